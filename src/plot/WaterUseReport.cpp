/*
 * Turns a record's supply curve, flow test steps and end uses into labelled text items, and draws
 * the end-use page. WaterUseItems joins the item builders for one record, while OverviewOfEndUses
 * collects the events and summary of several records for DrawEndUsePage to lay out. Both take end
 * uses from the options' callback when it is set and otherwise find them by the options' rules and
 * settings. An event's record field ties it to its flow unit, so events and units must keep the
 * same record order.
 */
#include "plot/WaterUseReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wx/dc.h>

#include "data/UnitTexts.h"
#include "document/WorkspaceDocument.h"
#include "widgets/EndUseChart.h"

namespace {

// The format must take exactly one double. Text beyond 63 characters is cut off, since snprintf
// keeps within the buffer and ends it with a zero.
std::string Format(const char* format, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a);
    return buf;
}

wxFont Font(int points, bool bold = false) {
    return wxFont(wxFontInfo(points).Family(wxFONTFAMILY_SWISS).Bold(bold));
}

} // namespace

std::vector<ReportItem> SupplyCurveItems(const Storage& record, const SupplyFit& fit) {
    // A refused fit gives its reason as the single item, and none of its numbers are read.
    if (!fit.ok) return {{"Supply curve", fit.problem}};
    const std::string pressure = PlotPressureTexts(record.GetPressureUnit()).curveUnit;
    const std::string flow = FlowTexts(record.GetFlowUnit()).csvFlowUnit;
    std::vector<ReportItem> items = {
        {"Static pressure", Format("%.2f ", fit.staticPressure) + pressure},
        {"Flow at " + Format("%.2f ", fit.residualPressure) + pressure,
         Format("%.1f ", fit.flowAtResidual) + flow},
        {"Fit (R²)", Format("%.3f", fit.rSquared)}};
    if (!fit.warning.empty()) items.push_back({"Warning", fit.warning});
    return items;
}

std::vector<ReportItem> SupplyStepItems(const Storage& record) {
    const std::vector<SupplyStep> steps = FindSupplySteps(record);
    // Steps that do not amount to a flow test give an empty list, so callers can append the result
    // without a check.
    if (!IsFlowTest(steps)) return {};
    const std::string pressure = PlotPressureTexts(record.GetPressureUnit()).curveUnit;
    const std::string flow = FlowTexts(record.GetFlowUnit()).csvFlowUnit;
    std::vector<ReportItem> items;
    int n = 0;
    for (const SupplyStep& s : steps) {
        const std::string held = Format(", held %.0f s", s.seconds);
        std::string at = Format("%.2f ", s.pressure);
        at += pressure;
        at += held;
        // Flows under 0.5 count as standing water and take no step number: flows of 0, 12 and 20
        // become "Static reading", "Step 1" and "Step 2".
        if (s.flow < 0.5) {
            items.push_back({"Static reading", at});
        } else {
            std::string value = Format("%.1f ", s.flow);
            value += flow;
            value += " at ";
            value += at;
            items.push_back({"Step " + std::to_string(++n), value});
        }
    }
    return items;
}

WaterUseOptions DocumentWaterUse(WorkspaceDocument& document) {
    WaterUseOptions options;
    options.rules = document.Rules();
    options.settings = document.Settings();
    // The callback holds the document by reference, so the options must not be used after the
    // document is gone.
    options.endUses = [&document](const Storage& record) {
        // Records are matched by address, not by content: a copy of a document's record is not
        // recognised and gets its end uses from the rules, without the document's kept ones.
        const std::vector<Storage>& records = document.Records();
        for (std::size_t i = 0; i < records.size(); ++i)
            if (&records[i] == &record) return document.EndUses(static_cast<int>(i));
        return FindEndUses(record, 0, document.Settings().events, document.Rules());
    };
    return options;
}

std::vector<ReportItem> WaterUseItems(const Storage& record, const WaterUseOptions& options) {
    // This list is never empty, as a refused fit still yields an item, so the curve or its reason
    // comes first.
    std::vector<ReportItem> items = SupplyCurveItems(
        record, FitSupplyCurve(record, options.settings.ResidualFor(record.GetPressureUnit())));
    for (ReportItem& step : SupplyStepItems(record))
        items.push_back(std::move(step));
    const std::vector<FlowEvent> events =
        options.endUses ? options.endUses(record)
                        : FindEndUses(record, 0, options.settings.events, options.rules);
    for (const FlowEvent& e : events)
        if (e.leak) items.push_back({"Leak", LeakText(e, record.GetFlowUnit())});
    // These texts are drawn from the whole event list, not from the events marked as leaks above,
    // and share the same label.
    for (const std::string& text : IntermittentLeakTexts(events))
        items.push_back({"Leak", text});
    return items;
}

EndUseOverview OverviewOfEndUses(const std::vector<const Storage*>& records,
                                 const WaterUseOptions& options) {
    // Copies share their samples with the records: only the descriptions are copied.
    std::vector<Storage> copies;
    copies.reserve(records.size());
    EndUseOverview overview;
    for (const Storage* r : records) {
        copies.push_back(*r);
        overview.flowUnits.push_back(r->GetFlowUnit());
    }
    if (options.endUses) {
        for (std::size_t r = 0; r < records.size(); ++r)
            for (FlowEvent& e : options.endUses(*records[r])) {
                // The callback sees one record at a time, so its index is replaced by the position
                // in records, which is also the position in copies and flowUnits.
                e.record = static_cast<int>(r);
                overview.events.push_back(e);
            }
    } else {
        overview.events = FindEndUses(copies, options.settings.events, options.rules);
    }
    // Needs the events complete and their record indices set, as it gets them together with the
    // copies.
    overview.summary = SummariseEndUses(overview.events, copies);
    return overview;
}

// Works downwards from the top of area, with y as the top of the next block: heading, table with
// the chart to its right, then leak lines while there is room.
void DrawEndUsePage(wxDC& dc, const EndUseOverview& overview, const wxRect& area) {
    const EndUseSummary& summary = overview.summary;
    const FlowUnitTexts& units = FlowTexts(summary.flowUnit);
    dc.SetTextForeground(*wxBLACK);
    dc.SetFont(Font(16, true));
    int y = area.y;
    dc.DrawText("End uses", area.x, y);
    y += dc.GetCharHeight() + 12;

    // The table: one row per category with events, then the total.
    const bool perDay = std::any_of(summary.rows.begin(), summary.rows.end(),
                                    [](const EndUseTotal& t) { return t.perDay.has_value(); });
    std::vector<std::vector<wxString>> cells;
    cells.push_back(
        {"End use", "Events", wxString::Format("Volume (%s)", units.csvVolumeUnit), "Share"});
    // Every row must add this cell under the same condition, because the column widths are sized
    // from the heading row and indexed by each row's cells.
    if (perDay) cells.back().push_back(wxString::Format("Per day (%s)", units.csvVolumeUnit));
    for (const EndUseTotal& t : summary.rows) {
        // Categories without events get no row, which also makes the table and its chart area
        // shorter.
        if (t.count == 0) continue;
        cells.push_back({EndUseLabel(t.category), wxString::Format("%zu", t.count),
                         wxString::Format("%.1f", t.volume),
                         wxString::Format("%.1f %%", t.share * 100)});
        if (perDay) cells.back().push_back(t.perDay ? wxString::Format("%.1f", *t.perDay) : "-");
    }
    cells.push_back({"Total", wxString::Format("%zu", summary.events),
                     wxString::Format("%.1f", summary.volume), "100.0 %"});
    // Less than one day shows "-", which also keeps a zero out of the division. A volume of 300
    // over 3 days gives 100.0.
    if (perDay)
        cells.back().push_back(
            summary.days >= 1 ? wxString::Format("%.1f", summary.volume / summary.days) : "-");
    std::vector<int> widths(cells.front().size(), 0);
    // Widths are measured in bold for all rows, though the middle ones are drawn in regular
    // weight, so that the heading and total fit too. The 16 added is the gap between columns.
    dc.SetFont(Font(10, true));
    const int lineHeight = dc.GetCharHeight() + 4;
    for (const auto& row : cells)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], dc.GetTextExtent(row[c]).GetWidth() + 16);
    for (size_t r = 0; r < cells.size(); ++r) {
        const bool bold = r == 0 || r + 1 == cells.size();
        dc.SetFont(Font(10, bold));
        int x = area.x;
        for (size_t c = 0; c < cells[r].size(); ++c) {
            // With x at 100, a column 76 wide and a text of 40, a number starts at 120 and ends at
            // 160, leaving the 16 gap before the next column at 176.
            const int w = dc.GetTextExtent(cells[r][c]).GetWidth();
            // Names to the left, numbers to the right of their column.
            dc.DrawText(cells[r][c], c == 0 ? x : x + widths[c] - 16 - w,
                        y + static_cast<int>(r) * lineHeight);
            x += widths[c];
        }
    }
    int tableWidth = 0;
    for (int w : widths)
        tableWidth += w;
    const int tableBottom = y + static_cast<int>(cells.size()) * lineHeight;

    const int chartLeft = area.x + tableWidth + 30;
    dc.SetFont(Font(10));
    // At least six lines high so that a short table does not flatten the chart, but not past the
    // bottom of area. With 20 per line, a table of 4 rows gets a chart of 120.
    const int chartHeight =
        std::min(std::max(tableBottom - y, lineHeight * 6), area.GetBottom() - y);
    // The width is held to at least 1 when the table leaves no room beside it.
    DrawEndUseBars(dc, wxRect(chartLeft, y, std::max(area.GetRight() - chartLeft, 1), chartHeight),
                   summary);

    y = std::max(tableBottom, y + chartHeight) + 20;
    dc.SetFont(Font(10));
    for (const FlowEvent& e : overview.events) {
        // A line that would cross the bottom is left out. As y then stays put, the leaks after it
        // are left out too.
        if (!e.leak || y + lineHeight > area.GetBottom()) continue;
        dc.DrawText(
            wxString::Format("Record %d, event %d: ", e.record + 1, e.number) +
                wxString::FromUTF8(LeakText(e, overview.flowUnits[static_cast<size_t>(e.record)])),
            area.x, y);
        y += lineHeight;
    }
    // Drawn after the single leaks, so these are the first to go when the page is full.
    for (const std::string& text : IntermittentLeakTexts(overview.events)) {
        if (y + lineHeight > area.GetBottom()) break;
        dc.DrawText(wxString::FromUTF8(text), area.x, y);
        y += lineHeight;
    }
}
