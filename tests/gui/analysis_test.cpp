/*
 * Drives the main window through its record list, menus and plot to check what is computed and
 * drawn for a record: the statistics dialog, a time span marked with shift and the mouse, and a
 * second record overlaid for comparison. The tests build synthetic records with constant flow, so
 * expected totals, means and peaks can be worked out by hand. Records go into the frame's model, a
 * simulated click plots one, and a command or mouse event then acts on the plotted or current row.
 * Row numbers follow the order of the Add calls, as each test starts with a fresh frame.
 */
#include "GuiTest.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include <wx/statusbr.h>
#include <wx/stattext.h>

#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "analysis/ReportStatistics.h"
#include "analysis/Span.h"
#include "app/StatisticsDialog.h"
#include "cli/Commands.h"
#include "plot/PlotMath.h"
#include "plot/mpAnalysisLayers.h"
#include "plot/mpWindow.h"

// Looks at the statistics dialog as it opens, then closes it.
ExpectOwnDialog<StatisticsDialog> ExpectStatistics(std::function<void(StatisticsDialog&)> check) {
    // The check runs while the dialog is modal, and wxID_CLOSE is then handed back as the dialog's
    // result.
    return {std::move(check), wxID_CLOSE};
}

namespace {

// Flow `flow` per minute for `count` one-second samples starting at `start` seconds.
Storage Event(const std::string& title, int flowUnit, float start, float flow, int count) {
    // The samples are 1000 ms apart. Flow unit 1 gives litres and 0 gallons, and flow and volume
    // are both in that unit.
    Storage s("12/05/2009 9:03:41", 1000, flowUnit, false);
    s.SetTitle(title);
    s.SetPressureUnit('b');
    float volume = 0;
    for (int i = 0; i < count; ++i) {
        // Volume is a running total that already includes the current sample: at 12 per minute
        // each second adds 0.2, so 60 samples end at 12.
        volume += flow / 60;
        // Pressure cycles through 2, 3 and 4, which gives the record a minimum and a maximum that
        // differ.
        s.AddSample(start + float(i), flow, 2.0f + float(i % 3), volume);
    }
    return s;
}

// Adds to the folder fixture the gestures and lookups the tests share. Events are processed
// synchronously, so a test can assert right after sending one.
class AnalysisTest : public FolderFrameTest {
  protected:
    void Add(Storage s) { frame->Model().Append(std::move(s)); }
    // What a click on a row does: that row alone selected and focused (which plots it).
    void Click(long row) {
        // The other rows are deselected first; a row left selected would make this a Ctrl+click,
        // which keeps the earlier record plotted.
        for (long i = 0; i < frame->m_list->GetItemCount(); ++i)
            if (i != row) frame->m_list->Select(i, false);
        frame->m_list->Focus(row);
        frame->m_list->Select(row);
    }
    // Compares layer addresses, so it tells whether this very layer is attached to the plot, not
    // whether one of the same kind is.
    bool InPlot(const mpLayer* layer) const {
        for (const auto& [key, l] : frame->Plot().m_plot->GetLayers())
            if (l == layer) return true;
        return false;
    }
    // Empty both when the third status field is blank and when the bar has no such field.
    wxString SpanField() const {
        wxStatusBar* bar = frame->GetStatusBar();
        return bar->GetFieldsCount() > 2 ? bar->GetStatusText(2) : wxString();
    }
    void ShiftMouse(wxEventType type, int x) {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, 100));
        // The button counts as held during a press and a motion but not on release, so a motion
        // event reads as a drag.
        e.m_leftDown = type != wxEVT_LEFT_UP;
        e.m_shiftDown = true;
        frame->Plot().m_plot->GetEventHandler()->ProcessEvent(e);
    }
};

TEST_F(AnalysisTest, StatisticsDialogShowsSelectedRecordTableAndTotals) {
    Add(Event("Shower", 1, 1, 12, 60));
    // 3 gallons a minute over 120 seconds is 6 gallons, or 22.71 L. With the shower's 12 L that
    // makes the 34.71 L expected below, and 60 s + 120 s makes the 180 s.
    Add(Event("Garden", 0, 1, 3, 120));
    Add(Storage("13/05/2009 8:00:00", 1000, 1, false)); // empty: dashes
    Click(1);
    frame->Model().ToggleFilter(); // selecting showed it unfiltered

    const wxString csv = In("stats.csv");
    // A failing ASSERT inside the check leaves only the lambda; the dialog is still closed and the
    // test goes on to read the exported file.
    wxTEST_DIALOG(SendMenu(frame, ID_EVENT_STATISTICS), ExpectStatistics([&](StatisticsDialog& d) {
                      const std::vector<wxStaticText*>& values = d.SelectedValues();
                      // The labels stand in the order of kAllStatistics, so the indexes below are
                      // positions in that array.
                      ASSERT_EQ(values.size(), std::size(kAllStatistics));
                      EXPECT_EQ(values[0]->GetLabel(), "120.0 s");
                      EXPECT_EQ(values[2]->GetLabel(), "6.00 G");
                      EXPECT_EQ(values[5]->GetLabel(), "3.00 G/min");
                      EXPECT_NE(d.NotesText().Find("measured samples"), wxNOT_FOUND);

                      wxListView* table = d.Table();
                      ASSERT_EQ(table->GetItemCount(), 3);
                      EXPECT_EQ(table->GetItemText(2, 4), "-"); // the empty record's volume
                      EXPECT_EQ(table->GetItemText(2, 3), "0");
                      // Litres and gallons: the total is in litres.
                      EXPECT_EQ(d.TotalsText(), "Totals: 3 events, 34.71 L, 180.0 s");

                      d.SortByColumn(4); // volume, ascending; no value last
                      EXPECT_EQ(table->GetItemText(0, 0), "Garden");
                      EXPECT_EQ(table->GetItemText(1, 0), "Shower");
                      EXPECT_EQ(table->GetItemText(2, 4), "-");
                      // Sorting by the same column again reverses the order.
                      d.SortByColumn(4);
                      EXPECT_EQ(table->GetItemText(0, 0), "Shower");

                      wxString error;
                      EXPECT_TRUE(d.ExportTo(csv, &error)) << error;
                  }));
    const std::string text = ReadFile(csv);
    // A match is only accepted at position 0, so the file must begin with the UTF-8 byte order
    // mark, directly followed by the header.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBFTitle,Start,", 0), 0u);
    // One header line and three records: the empty record gets a row too.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    EXPECT_NE(text.find("\r\nGarden,12/05/2009 9:03:41,120.0,120,0,6.00,G,"), std::string::npos);
}

TEST_F(AnalysisTest, ReportSummaryWindowAndSpanAgreeOnAFilteredRecord) {
    // A spike the filter smooths away: the measured peak is 50, the smoothed one far less.
    Storage record = Event("Spike", 1, 1, 10, 30);
    Storage spiked("12/05/2009 9:03:41", 1000, 1, false);
    spiked.SetPressureUnit('b');
    for (std::size_t k = 0; k < record.GetSampleCount(); ++k) {
        const Sample v = record.GetSample(k);
        // Only sample 15 changes, to flow 50 and pressure 9. The volumes are carried over, so the
        // record's total stays at 5 L, and the lowest pressure is still 2 from other samples.
        spiked.AddSample(v.time, k == 15 ? 50.0f : v.flow, k == 15 ? 9.0f : v.pressure, v.volume);
    }
    spiked.ApplyFilter(true, 3);
    // Without a visible effect of the filter, measured and smoothed peaks would agree and the
    // comparisons below would prove nothing.
    ASSERT_LT(spiked.Flow()[15], 49.0f);

    std::map<std::string, std::string> report;
    for (const ReportItem& item : ReportStatistics(spiked))
        report[item.label] = item.value;
    const std::string summary = FormatSummary({spiked});
    StatisticsDialog window(frame, {spiked}, 0, frame->Saves());
    // The limits lie far outside the sample times, so the span covers the whole record and must
    // give the same figures.
    const SpanStatistics span = ComputeSpanStatistics(spiked, -1e9, 1e9);
    const struct {
        Statistic which;
        const char* label;
        std::optional<double> spanValue;
    } shown[] = {
        {Statistic::Volume, "Volume", span.volume},
        {Statistic::PeakFlow, "Peak flow", span.peakFlow},
        {Statistic::MinPressure, "Minimum pressure", span.minPressure},
        {Statistic::MaxPressure, "Maximum pressure", span.maxPressure},
    };
    for (const auto& s : shown) {
        const auto index =
            std::find(std::begin(kAllStatistics), std::end(kAllStatistics), s.which) -
            std::begin(kAllStatistics);
        const std::string inWindow = window.SelectedValues()[index]->GetLabel().utf8_string();
        EXPECT_EQ(report[s.label], inWindow) << s.label;
        // Looks for the value anywhere in the summary, not beside its label.
        EXPECT_NE(summary.find(inWindow), std::string::npos) << s.label << "\n" << summary;
        ASSERT_TRUE(s.spanValue.has_value()) << s.label;
        // The window's text carries a unit and the span's value does not, so the text is cut at
        // the first space: "50.00 L/min" becomes "50.00".
        EXPECT_EQ(inWindow.substr(0, inWindow.find(' ')), FixedText(*s.spanValue, 2)) << s.label;
    }
    // Pins the measured value itself; the loop only shows that the views agree, which they also
    // would if all of them used the smoothed peak.
    EXPECT_EQ(report["Peak flow"], "50.00 L/min");
    window.Destroy();
}

TEST_F(AnalysisTest, SpanTakenWithShiftStaysOnTheDataAndClears) {
    Add(Event("Shower", 1, 1, 12, 60));
    Add(Event("Bath", 1, 1, 30, 60));
    Click(0);
    mpWindow* plot = frame->Plot().m_plot;
    const int mouseX = plot->GetMouseX();
    const int w = plot->GetClientSize().x;
    ASSERT_GT(w, 200);
    // Both points lie either side of the middle, at 200 and 300 in a window 500 wide, so they can
    // stay in view after zooming in.
    const int x1 = w * 2 / 5, x2 = w * 3 / 5;

    // Press and release at the same place make a click, which sets one end of the span; the second
    // click sets the other.
    ShiftMouse(wxEVT_LEFT_DOWN, x1);
    ShiftMouse(wxEVT_LEFT_UP, x1);
    EXPECT_NE(SpanField().Find("shift+click its end"), wxNOT_FOUND);
    EXPECT_TRUE(InPlot(frame->Plot().m_spanLayer));
    ShiftMouse(wxEVT_LEFT_DOWN, x2);
    ShiftMouse(wxEVT_LEFT_UP, x2);
    // A reference to the layer's own cursors, so the later checks see them change. The start and
    // end are copied, to compare after the zoom.
    const SpanCursors& span = frame->Plot().m_spanLayer->Cursors();
    ASSERT_TRUE(span.IsComplete());
    const double start = *span.Start(), end = *span.End();
    EXPECT_DOUBLE_EQ(start, plot->XValueAt(x1));
    EXPECT_DOUBLE_EQ(end, plot->XValueAt(x2));
    EXPECT_EQ(plot->GetMouseX(), mouseX) << "the measuring cursor stays where it was";
    EXPECT_EQ(SpanField().Find("Span "), 0);
    // 12 is the shower's constant flow; the other record would give 30.
    EXPECT_NE(SpanField().Find("mean 12.00 L/min, peak 12.00 L/min"), wxNOT_FOUND);

    // Zoomed, the band is still over the same seconds, drawn between the axes.
    SendCommand(frame, ID_ZOOM_IN);
    EXPECT_EQ(*span.Start(), start);
    const wxSize size = plot->GetClientSize();
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        plot->Render(dc, size);
    }
    const wxImage image = bitmap.ConvertToImage();
    const plotmath::View& v = plot->GetView();
    // PixelX counts from the middle of the window, hence the added half width.
    const int inside = plotmath::PixelX((start + end) / 2, v.posX, v.scaleX) + size.x / 2;
    const int outside = plotmath::PixelX(end, v.posX, v.scaleX) + size.x / 2 + 10;
    const int y = size.y / 2 + 20;
    // The sample point beside the band must still be inside the window after the zoom, or the
    // pixel read there would mean nothing.
    ASSERT_LT(outside, size.x - 10);
    EXPECT_LT(image.GetRed(inside, y), 250) << "shaded";
    // More blue than red means the band is tinted, not merely darker.
    EXPECT_GT(image.GetBlue(inside, y), image.GetRed(inside, y));
    EXPECT_EQ(image.GetRed(outside, y), 255);
    EXPECT_EQ(image.GetRed(inside, 2), 255) << "nothing above the curve area";

    // Escape clears it; a shift-drag takes a new one.
    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    plot->GetEventHandler()->ProcessEvent(escape);
    EXPECT_FALSE(span.HasStart());
    EXPECT_EQ(SpanField(), "");
    EXPECT_FALSE(InPlot(frame->Plot().m_spanLayer)) << "no band layer without a span";
    ShiftMouse(wxEVT_LEFT_DOWN, x2);
    ShiftMouse(wxEVT_MOTION, x1);
    ShiftMouse(wxEVT_LEFT_UP, x1);
    ASSERT_TRUE(span.IsComplete());
    // The drag ran from right to left, and the end is where the button was released, even though
    // that is the earlier time.
    EXPECT_DOUBLE_EQ(*span.End(), plot->XValueAt(x1));

    // The same record shown again keeps it; another record clears it.
    frame->Plot().Refresh();
    EXPECT_TRUE(span.IsComplete());
    Click(1);
    EXPECT_FALSE(span.HasStart());
    EXPECT_EQ(SpanField(), "");
}

TEST_F(AnalysisTest, ComparedRecordOverlaidAlignedInPlottedUnits) {
    Add(Event("Shower", 1, 1, 12, 60));
    Add(Event("Garden", 0, 5, 10, 30)); // gallons, starting later
    Click(0);
    EXPECT_FALSE(frame->m_dataMenu->IsEnabled(ID_STOP_COMPARING));

    // A right click on a row reports that row and leaves the selection (and the plot) alone.
    long reported = -1;
    // The handler does not call Skip, so the event stops here and no popup menu opens to block the
    // run.
    auto report = [&](wxListEvent& e) { reported = e.GetIndex(); }; // no menu in a test
    frame->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, report);
    wxWindow* rows = frame->m_list->RowsWindow();
    ASSERT_TRUE(rows);
    int flags = 0, rowY = 0;
    // Searches downwards for a pixel that belongs to row 1, so the test does not depend on header
    // or row heights. It gives up at 200.
    while (rowY < 200 && frame->m_list->HitTest(wxPoint(10, rowY), flags) != 1)
        ++rowY;
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    right.SetPosition(wxPoint(10, rowY));
    right.m_rightDown = true;
    rows->GetEventHandler()->ProcessEvent(right);
    // Unbind finds the handler by the same functor object, which is why the lambda has a name. It
    // captures local variables and must not stay bound after the test.
    frame->Unbind(wxEVT_LIST_ITEM_RIGHT_CLICK, report);
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(frame->m_list->IsSelected(1));
    EXPECT_EQ(frame->PlottedRecord(), 0);
    // Ctrl+click: the second row current, the first still plotted.
    frame->m_list->Focus(1);
    // Unlike Click, this leaves row 0 selected.
    frame->m_list->Select(1);
    ASSERT_EQ(frame->PlottedRecord(), 0);
    SendMenu(frame, ID_COMPARE_RECORD);

    ASSERT_TRUE(frame->Plot().Comparing());
    EXPECT_TRUE(InPlot(frame->Plot().m_layers.m_compareFlow));
    EXPECT_FALSE(InPlot(frame->Plot().m_layers.m_comparePressureVorn)) << "pressure is not shown";
    EXPECT_EQ(frame->Plot().m_layers.m_compareFlow->GetLegendName(), "Flow (Garden)");
    double x = 0, y = 0;
    ASSERT_TRUE(frame->Plot().m_layers.m_compareFlow->GetXYAt(0, x, y));
    // The garden record starts at 5 s and the plotted one at 1 s, so its curve is shifted 4 s to
    // the left.
    EXPECT_DOUBLE_EQ(x, 1.0) << "aligned at the plotted record's start";
    EXPECT_NEAR(y, 10 * 3.785411784, 1e-4) << "in litres, like the plotted record";
    EXPECT_GE(frame->Plot().m_plot->GetMaxY(), y) << "the scale fits both";
    EXPECT_TRUE(frame->m_dataMenu->IsEnabled(ID_STOP_COMPARING));

    SendCommand(frame, ID_PLOT_PRESSURE);
    EXPECT_TRUE(InPlot(frame->Plot().m_layers.m_comparePressureVorn));
    EXPECT_EQ(frame->Plot().m_layers.m_comparePressureVorn->GetLegendName(), "Pressure (Garden)");

    SendMenu(frame, ID_STOP_COMPARING);
    EXPECT_FALSE(frame->Plot().Comparing());
    EXPECT_FALSE(InPlot(frame->Plot().m_layers.m_compareFlow));
    EXPECT_FALSE(InPlot(frame->Plot().m_layers.m_comparePressureVorn));
    // The scale has shrunk back to the 12 L/min curve; the overlay had needed at least 37.85.
    EXPECT_LT(frame->Plot().m_plot->GetMaxY(), 20);

    // Comparing a record with itself does nothing.
    Click(0);
    // With the plotted row current the command starts a choice of another row, so nothing is
    // overlaid yet.
    SendMenu(frame, ID_COMPARE_RECORD);
    EXPECT_FALSE(frame->Plot().Comparing());
}

// The menu command, with the plotted row current, compares the row chosen next.
TEST_F(AnalysisTest, CompareTakesTheNextChosenRowAndEscapeEndsTheChoice) {
    Add(Event("Shower", 1, 1, 12, 60));
    Add(Event("Garden", 0, 5, 10, 30));
    Add(Event("Bath", 1, 1, 30, 60));
    Click(0);
    SendMenu(frame, ID_COMPARE_RECORD);
    EXPECT_FALSE(frame->Plot().Comparing());
    EXPECT_TRUE(frame->Plot().Choosing());
    EXPECT_NE(frame->GetStatusBar()->GetStatusText(0).Find("Choose another record"), wxNOT_FOUND);
    // While a choice is pending, a click picks the record to compare instead of plotting it.
    Click(1);
    EXPECT_EQ(frame->PlottedRecord(), 0);
    EXPECT_TRUE(frame->Plot().Comparing());
    EXPECT_EQ(frame->Plot().Compared(), 1);
    EXPECT_FALSE(frame->Plot().Choosing());
    EXPECT_TRUE(frame->m_list->IsSelected(0)) << "the plotted row stays highlighted";
    EXPECT_FALSE(frame->m_list->IsSelected(1));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0).Find("Choose another record"), wxNOT_FOUND);

    // Escape ends a choice: the row clicked next is shown, not compared.
    SendMenu(frame, ID_STOP_COMPARING);
    // This starts a new choice only because the plotted row became current again after the last
    // one.
    SendMenu(frame, ID_COMPARE_RECORD);
    ASSERT_TRUE(frame->Plot().Choosing());
    // Sent to the frame as a char hook, which wxWidgets delivers before ordinary key events,
    // whereas the span's Escape goes to the plot as a key press.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    frame->GetEventHandler()->ProcessEvent(escape);
    EXPECT_FALSE(frame->Plot().Choosing());
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0).Find("Choose another record"), wxNOT_FOUND);
    Click(2);
    EXPECT_EQ(frame->PlottedRecord(), 2);
    EXPECT_FALSE(frame->Plot().Comparing());
}

} // namespace
