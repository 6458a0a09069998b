/*
 * Paints a framed bar whose filled part is the value's share of the range. The constructor raises
 * the range to at least 1, which keeps the division in Render valid, and SetValue repaints only
 * when the clamped value changes.
 */
#include "widgets/LevelBar.h"

#include <algorithm>

#include <wx/dcbuffer.h>

LevelBar::LevelBar(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos,
                   const wxSize& size, const wxString& name)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, name),
      m_range(std::max(range, 1)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(40, 14));
    Bind(wxEVT_PAINT, &LevelBar::OnPaint, this);
}

void LevelBar::SetValue(int value) {
    value = std::clamp(value, 0, m_range);
    if (value == m_value) return;
    m_value = value;
    Refresh();
}

void LevelBar::Render(wxDC& dc, wxSize size) const {
    dc.SetPen(wxPen(wxColour(120, 120, 120)));
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, 0, size.x, size.y);
    const int inner = std::max(size.x - 2, 0);
    // Multiplying in long long avoids int overflow. The division rounds down: 98 inner pixels in a
    // range of 100 give 49 at value 50 and none at value 1.
    const int filled = static_cast<int>(static_cast<long long>(inner) * m_value / m_range);
    if (filled > 0 && size.y > 2) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(GetForegroundColour()));
        dc.DrawRectangle(1, 1, filled, size.y - 2);
    }
}

void LevelBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Render(dc, GetClientSize());
}
