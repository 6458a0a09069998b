/*
 * Draws the categories of a summary as labelled bars and wraps that drawing in a window.
 * SetSummary stores its own copy and requests a repaint; the paint handler then calls Render,
 * which hands a 6-pixel inset area to DrawEndUseBars. The bars are drawn in two passes: all texts
 * are measured first, because the room for bars is what the widest label and the widest value
 * leave over.
 */
#include "widgets/EndUseChart.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>

#include "data/UnitTexts.h"

wxColour EndUseColour(EndUse use) {
    switch (use) {
    case EndUse::Toilet:
        return wxColour(70, 110, 200);
    case EndUse::Tap:
        return wxColour(80, 170, 210);
    case EndUse::Shower:
        return wxColour(40, 160, 110);
    case EndUse::Bath:
        return wxColour(140, 100, 190);
    case EndUse::WashingMachine:
        return wxColour(230, 150, 40);
    case EndUse::Dishwasher:
        return wxColour(200, 120, 150);
    case EndUse::Irrigation:
        return wxColour(110, 170, 50);
    case EndUse::Leak:
        return wxColour(210, 50, 50);
    case EndUse::ToiletLeak:
        return wxColour(160, 40, 60);
    case EndUse::Other:
        break;
    }
    // Reached by Other and by values without a case. As the switch has no default label, compilers
    // can warn when a category is added without a colour.
    return wxColour(150, 150, 150);
}

void DrawEndUseBars(wxDC& dc, const wxRect& area, const EndUseSummary& summary) {
    // Points into summary.rows, which stays unchanged for the length of this call.
    std::vector<const EndUseTotal*> rows;
    double largest = 0;
    for (const EndUseTotal& row : summary.rows)
        if (row.count > 0) {
            rows.push_back(&row);
            largest = std::max(largest, row.volume);
        }
    dc.SetTextForeground(*wxBLACK);
    if (rows.empty()) {
        dc.DrawText("No events", area.x + 4, area.y + 4);
        return;
    }
    int labelWidth = 0, valueWidth = 0;
    const char* unit = FlowTexts(summary.flowUnit).csvVolumeUnit;
    std::vector<wxString> values;
    for (const EndUseTotal* row : rows) {
        labelWidth = std::max(labelWidth, dc.GetTextExtent(EndUseLabel(row->category)).GetWidth());
        values.push_back(
            wxString::Format("%.1f %s (%.0f %%)", row->volume, unit, row->share * 100));
        valueWidth = std::max(valueWidth, dc.GetTextExtent(values.back()).GetWidth());
    }
    const int gap = 6;
    const int barLeft = area.x + labelWidth + gap;
    // Keeps space for the value text after the longest bar: width 348 with labels 80 and values
    // 100 wide leaves 348 - 80 - 100 - 18 = 150 pixels. The floor of 1 stops a narrow window from
    // giving a negative length.
    const int barRoom = std::max(area.width - labelWidth - valueWidth - 3 * gap, 1);
    const int rowHeight = std::max(area.height / static_cast<int>(rows.size()), 1);
    // Leaves 4 pixels between bars and caps them at 24: in 188 pixels, 3 rows give rowHeight 62
    // and barHeight 24, 10 rows give 18 and 14.
    const int barHeight = std::max(std::min(rowHeight - 4, 24), 1);
    const int textHeight = dc.GetCharHeight();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int top = area.y + static_cast<int>(i) * rowHeight;
        const int middle = top + rowHeight / 2;
        dc.DrawText(EndUseLabel(rows[i]->category), area.x, middle - textHeight / 2);
        // With 150 pixels of room, a volume of 30 against a largest of 120 gives 37.5, rounded to
        // 38. The check avoids dividing by zero when the counted events have no volume.
        const int width =
            largest > 0 ? static_cast<int>(std::lround(barRoom * rows[i]->volume / largest)) : 0;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(EndUseColour(rows[i]->category)));
        if (width > 0) dc.DrawRectangle(barLeft, middle - barHeight / 2, width, barHeight);
        dc.DrawText(values[i], barLeft + width + gap, middle - textHeight / 2);
    }
}

EndUseChart::EndUseChart(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxWindow(parent, id, wxDefaultPosition, size, wxFULL_REPAINT_ON_RESIZE, "end_use_chart") {
    // wxAutoBufferedPaintDC requires this style, which also stops a separate background erase that
    // would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(size);
    Bind(wxEVT_PAINT, &EndUseChart::OnPaint, this);
}

void EndUseChart::SetSummary(const EndUseSummary& summary) {
    m_summary = summary;
    Refresh();
}

void EndUseChart::Render(wxDC& dc, wxSize size) const {
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(GetFont());
    DrawEndUseBars(dc, wxRect(wxPoint(6, 6), size - wxSize(12, 12)), m_summary);
}

void EndUseChart::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Render(dc, GetClientSize());
}
