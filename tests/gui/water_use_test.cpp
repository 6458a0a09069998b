// The water-use windows: end uses with their summary, chart, hand-set categories (undo, saved
// beside the workspace) and export; the rules dialog; the supply curve; the statistics window.
#include "GuiTest.h"

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "analysis/SupplyCurve.h"
#include "app/Config.h"
#include "app/EndUseRulesDialog.h"
#include "app/EndUseWindow.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "app/StatisticsDialog.h"
#include "app/SupplyCurveFrame.h"
#include "app/WaterUseController.h"
#include "cli/Commands.h"
#include "data/WorkspaceFile.h"
#include "document/WorkspaceDocument.h"
#include "plot/WaterUseReport.h"
#include "plot/mpWindow.h"
#include "widgets/EndUseChart.h"

namespace {

// A supply with S = 3 bar and k = 0.01 bar per (L/min)^1.85: 17.5 L/min left at 1 bar.
constexpr double kStatic = 3.0, kK = 0.01;

// One-second samples: idle, a tap (20 s at 6 L/min), idle, a shower (6 min at 9 L/min), idle.
// The pressure follows the supply's curve.
Storage House(int flowUnit = 1) {
    Storage s("12/05/2009 7:00:00", 1000, flowUnit, false);
    s.SetTitle("House");
    s.SetPressureUnit('b');
    float volume = 0;
    int t = 0;
    auto run = [&](int seconds, float flow) {
        for (int i = 0; i < seconds; ++i) {
            volume += flow / 60;
            const double p = kStatic - kK * std::pow(flow, kSupplyExponent);
            s.AddSample(float(++t), flow, float(p), volume);
        }
    };
    run(30, 0);
    run(20, 6);
    run(60, 0);
    run(360, 9);
    run(30, 0);
    return s;
}

// Two hours that never stop at 2 L/min, one sample a minute, pressure steady.
Storage Leaking() {
    Storage s("13/05/2009 0:00:00", 60000, 1, false);
    s.SetTitle("Night");
    s.SetPressureUnit('b');
    for (int i = 1; i <= 120; ++i)
        s.AddSample(float(60 * i), 2, 3, 2.0f * i);
    return s;
}

class WaterUseTest : public FolderFrameTest {
  protected:
    void SetUp() override {
        FolderFrameTest::SetUp();
        // The rules and settings files go beside this test's own settings file.
        OverrideConfigFilePath(In("dlsv43.ini"));
    }
    void Click(long row) {
        for (long i = 0; i < frame->m_list->GetItemCount(); ++i)
            if (i != row) frame->m_list->Select(i, false);
        frame->m_list->Focus(row);
        frame->m_list->Select(row);
    }
    EndUseWindow* OpenEndUses() {
        SendMenu(frame, ID_END_USES);
        return dynamic_cast<EndUseWindow*>(wxWindow::FindWindowByName(EndUseWindow::kName, frame));
    }
    long RowOf(EndUseWindow* w, int record, int number) {
        for (long r = 0; r < w->Table()->GetItemCount(); ++r)
            if (w->EventAtRow(r).record == record && w->EventAtRow(r).number == number) return r;
        return -1;
    }
    wxString MenuLabels(int menu) {
        wxString all;
        for (wxMenuItem* item : frame->GetMenuBar()->GetMenu(menu)->GetMenuItems())
            all += item->GetItemLabel() + "|";
        return all;
    }
};

enum { kRecord, kEvent, kStart, kDuration, kVolume, kPeak, kMean, kCategory };

TEST_F(WaterUseTest, NewItemsComeLastWithoutAccelerators) {
    EXPECT_TRUE(MenuLabels(1).EndsWith("|Supply Curve|")) << MenuLabels(1);
    EXPECT_TRUE(MenuLabels(2).EndsWith("|End Use Rules...|End Uses...|")) << MenuLabels(2);
}

TEST_F(WaterUseTest, EndUsesTableSummaryChartHandSetCategoryAndExport) {
    frame->Model().Append(House());
    frame->Model().Append(Leaking());
    Click(0);
    EndUseWindow* w = OpenEndUses();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->ShowsAllRecords()) << "a plotted record: its events first";
    wxListView* table = w->Table();
    ASSERT_EQ(table->GetItemCount(), 2);
    EXPECT_EQ(table->GetItemText(1, kStart), "1:50");
    EXPECT_EQ(table->GetItemText(1, kDuration), "6:00");
    EXPECT_EQ(table->GetItemText(1, kVolume), "54.00");
    EXPECT_EQ(table->GetItemText(1, kPeak), "9");
    EXPECT_EQ(table->GetItemText(1, kCategory), "Shower");
    EXPECT_TRUE(w->LeakText().empty());

    // Sorted by volume, largest first.
    w->SortByColumn(kVolume);
    w->SortByColumn(kVolume);
    EXPECT_EQ(table->GetItemText(0, kEvent), "2");

    // Every record: the night's leak is flagged with its rate.
    w->ShowAllRecords(true);
    ASSERT_EQ(table->GetItemCount(), 3);
    EXPECT_NE(w->LeakText().Find("Record 2, event 1: Flow never stopped for 2 h"), wxNOT_FOUND)
        << w->LeakText();
    EXPECT_NE(w->LeakText().Find("2.0 L/min"), wxNOT_FOUND) << w->LeakText();
    EXPECT_EQ(table->GetItemText(RowOf(w, 1, 1), kCategory), "Leak");

    // The chart draws the shower's bar in its colour, the longest bar of all.
    const wxSize size(360, 200);
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        w->Chart()->Render(dc, size);
    }
    const wxImage image = bitmap.ConvertToImage();
    const wxColour shower = EndUseColour(EndUse::Shower);
    int showerPixels = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            showerPixels += image.GetRed(x, y) == shower.Red() &&
                            image.GetGreen(x, y) == shower.Green() &&
                            image.GetBlue(x, y) == shower.Blue();
    EXPECT_GT(showerPixels, 500);

    // A category by hand, undone and redone; the summary follows.
    const long showerRow = RowOf(w, 0, 2);
    w->SetCategoryOfRow(showerRow, EndUse::Bath);
    EXPECT_EQ(table->GetItemText(RowOf(w, 0, 2), kCategory), "Bath (by hand)");
    auto countOf = [w](EndUse use) {
        for (const EndUseTotal& t : w->Summary().rows)
            if (t.category == use) return t.count;
        return size_t{0};
    };
    EXPECT_EQ(countOf(EndUse::Bath), 1u);
    EXPECT_EQ(countOf(EndUse::Shower), 0u);
    w->Undo();
    EXPECT_EQ(table->GetItemText(RowOf(w, 0, 2), kCategory), "Shower");
    w->Redo();
    EXPECT_EQ(table->GetItemText(RowOf(w, 0, 2), kCategory), "Bath (by hand)");

    // A category changed since the save is worth a question before other records replace these.
    frame->Model().MarkSaved("");
    w->Undo();
    wxString asked;
    wxTEST_DIALOG(SendMenu(frame, ID_OPEN_WORKSPACE), ExpectMessage(wxID_CANCEL, &asked));
    EXPECT_NE(asked.Find("unsaved"), wxNOT_FOUND);
    w->Redo();

    // Saved beside the workspace and read back when it opens.
    const wxString kvo = In("house.kvo");
    wxTEST_DIALOG(SendMenu(frame, ID_SAVE_WORKSPACE_AS), ExpectFileDialog(kvo));
    ASSERT_TRUE(wxFileExists(kvo + ".enduses"));
    frame->Model().Replace({}, true);
    ASSERT_TRUE(frame->ReadWorkspace(kvo));
    ASSERT_EQ(table->GetItemCount(), 3);
    EXPECT_EQ(table->GetItemText(RowOf(w, 0, 2), kCategory), "Bath (by hand)");

    // A damaged file beside it is left out with a message, and kept.
    WriteFile(kvo + ".enduses", "not what we write\n");
    testlog::Clear();
    ASSERT_TRUE(frame->ReadWorkspace(kvo));
    EXPECT_EQ(table->GetItemText(RowOf(w, 0, 2), kCategory), "Shower");
    ASSERT_EQ(testlog::Messages().size(), 1u);
    EXPECT_NE(testlog::Messages()[0].Find("kept"), wxNOT_FOUND) << testlog::Messages()[0];
    EXPECT_EQ(ReadFile(kvo + ".enduses"), "not what we write\n");

    // A double-click plots the record zoomed to the event.
    w->ActivateRow(RowOf(w, 0, 2));
    EXPECT_EQ(frame->PlottedRecord(), 0);
    mpWindow* plot = frame->Plot().m_plot;
    // Between the axes: the event and a tenth of its length on either side.
    const int width = plot->GetClientSize().x;
    ASSERT_GT(width, 200);
    EXPECT_NEAR(plot->XValueAt(50), 110 - 36, 3);
    EXPECT_NEAR(plot->XValueAt(width - 50), 470 + 36, 3);

    wxString error;
    ASSERT_TRUE(w->ExportTo(In("uses.csv"), &error)) << error;
    const std::string csv = ReadFile(In("uses.csv"));
    EXPECT_NE(csv.find("record,event,start,duration_s,volume,peak_flow,mean_flow,category"),
              std::string::npos);
    EXPECT_NE(csv.find("leak"), std::string::npos);
}

TEST_F(WaterUseTest, RulesDialogEditsInTheRecordsUnitAndIsKept) {
    frame->Model().Append(House(0));
    Click(0);
    EndUseWindow* w = OpenEndUses();
    ASSERT_TRUE(w);

    // A bad number keeps the dialog's values from being taken.
    wxTEST_DIALOG(SendMenu(frame, ID_END_USE_RULES),
                  ExpectOwnDialog<EndUseRulesDialog>(
                      [](EndUseRulesDialog& d) {
                          EXPECT_NE(d.Grid()->GetColLabelValue(3).Find("(G)"), wxNOT_FOUND);
                          d.Grid()->SetCellValue(0, 1, "ten");
                          EndUseRules rules;
                          WaterUseSettings settings;
                          wxString error;
                          EXPECT_FALSE(d.Read(rules, settings, &error));
                          EXPECT_NE(error.Find("\"ten\""), wxNOT_FOUND);
                      },
                      wxID_CANCEL));

    // One rule: up to 10 gallons is a tap; everything else is Other.
    wxTEST_DIALOG(SendMenu(frame, ID_END_USE_RULES), ExpectOwnDialog<EndUseRulesDialog>(
                                                         [](EndUseRulesDialog& d) {
                                                             d.ShowRules({EndUseRule{}});
                                                             d.Grid()->SetCellValue(0, 0, "Tap");
                                                             d.Grid()->SetCellValue(0, 4, "10");
                                                             d.GapField()->SetValue("5");
                                                         },
                                                         wxID_OK));
    const WorkspaceDocument& state = frame->Document();
    ASSERT_EQ(state.Rules().size(), 1u);
    EXPECT_NEAR(*state.Rules()[0].volume.max, 37.854, 0.01) << "kept in litres";
    EXPECT_EQ(state.Settings().events.gapSeconds, 5);
    ASSERT_EQ(w->Table()->GetItemCount(), 2);
    EXPECT_EQ(w->Table()->GetItemText(0, kCategory), "Tap");
    EXPECT_EQ(w->Table()->GetItemText(1, kCategory), "Other");

    // Kept in the rules file beside the settings file; Restore Defaults brings the defaults.
    EXPECT_TRUE(wxFileExists(In("end-use-rules.ini")));
    WorkspaceDocument reread;
    reread.LoadUserSettings(In("").ToStdString());
    EXPECT_EQ(reread.Rules().size(), 1u);
    EXPECT_EQ(reread.Settings().events.gapSeconds, 5);
    wxTEST_DIALOG(SendMenu(frame, ID_END_USE_RULES),
                  ExpectOwnDialog<EndUseRulesDialog>(
                      [](EndUseRulesDialog& d) { d.RestoreDefaults(); }, wxID_OK));
    EXPECT_EQ(state.Rules().size(), DefaultEndUseRules().size());
    EXPECT_EQ(state.Settings().events.gapSeconds, 10);
}

TEST_F(WaterUseTest, SupplyCurveDrawsDotsAndTheFittedLineOrSaysWhyNot) {
    frame->Model().Append(House());
    Storage still("14/05/2009 8:00:00", 1000, 1, false);
    still.SetTitle("Still");
    still.SetPressureUnit('p');
    for (int i = 1; i <= 30; ++i)
        still.AddSample(float(i), 0, 45, 0);
    frame->Model().Append(still);

    SendMenu(frame, ID_SUPPLY_CURVE); // nothing plotted: nothing opens
    EXPECT_FALSE(wxWindow::FindWindowByName(SupplyCurveFrame::kName, frame));

    Click(0);
    SendMenu(frame, ID_SUPPLY_CURVE);
    auto* w =
        dynamic_cast<SupplyCurveFrame*>(wxWindow::FindWindowByName(SupplyCurveFrame::kName, frame));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Fit().ok) << w->Fit().problem;
    const double flowAt1 = std::pow((kStatic - 1.4) / kK, 1 / kSupplyExponent);
    EXPECT_NEAR(w->Fit().flowAtResidual, flowAt1, flowAt1 * 0.005);
    const std::vector<wxString>& lines = w->Layers().text->Lines();
    // The house's use drops the pressure by a fifth: a fit, with a warning.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Static pressure: 3.00 Bar");
    EXPECT_TRUE(lines[3].StartsWith("Warning: The pressure fell only 19 %")) << lines[3];
    EXPECT_EQ(lines[1], wxString::Format("Flow at 1.40 Bar: %.1f L/min", flowAt1));
    EXPECT_EQ(lines[2], wxString::FromUTF8("Fit (R²): 1.000"));

    // The fitted line is straight on the scaled axis: red where the curve says, at 12 L/min.
    mpWindow* plot = w->Plot();
    const wxSize size = plot->GetClientSize();
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        plot->Render(dc, size);
    }
    const wxImage image = bitmap.ConvertToImage();
    const plotmath::View& v = plot->GetView();
    const double q = 12;
    const int x = plotmath::PixelX(SupplyAxisX(q), v.posX, v.scaleX) + size.x / 2;
    const int y = plotmath::PixelY(kStatic - kK * SupplyAxisX(q), v.posY, v.scaleY) + size.y / 2;
    bool red = false;
    for (int dy = -3; dy <= 3; ++dy)
        red |= image.GetRed(x, y + dy) > 200 && image.GetGreen(x, y + dy) < 80;
    EXPECT_TRUE(red) << "no fitted line at " << x << "," << y;

    // Another residual pressure is kept as the setting of bar records.
    EXPECT_FALSE(w->SetResidual("low"));
    ASSERT_TRUE(w->SetResidual("2"));
    EXPECT_NEAR(w->Fit().flowAtResidual, std::pow(1.0 / kK, 1 / kSupplyExponent), 0.1);
    EXPECT_EQ(frame->Document().Settings().residualBar, 2);
    EXPECT_NE(ReadFile(In("water-use.ini")).find("residual_bar=2"), std::string::npos);

    // No flow: the refusal is written on the plot, the dots still shown.
    Click(1);
    SendMenu(frame, ID_SUPPLY_CURVE);
    SupplyCurveFrame* refused = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* f = dynamic_cast<SupplyCurveFrame*>(child); f && f != w) refused = f;
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->Fit().ok);
    EXPECT_EQ(refused->Layers().curve, nullptr);
    EXPECT_EQ(refused->Layers().dots->GetCount(), 1u); // 30 samples, all the same pair
    ASSERT_EQ(refused->Layers().text->Lines().size(), 1u);
    EXPECT_EQ(refused->Layers().text->Lines()[0],
              "Supply curve: " + wxString::FromUTF8(refused->Fit().problem));
}

TEST_F(WaterUseTest, StatisticsShowTheSupplyCurveAndLeaks) {
    frame->Model().Append(House());
    frame->Model().Append(Leaking());
    Click(0);
    wxString text;
    const ExpectOwnDialog<StatisticsDialog> statistics(
        [&text](StatisticsDialog& d) { text = d.WaterUseText(); }, wxID_CLOSE);
    wxTEST_DIALOG(SendMenu(frame, ID_EVENT_STATISTICS), statistics);
    EXPECT_NE(text.Find("Static pressure: 3.00 Bar"), wxNOT_FOUND) << text;
    EXPECT_EQ(text.Find("Leak"), wxNOT_FOUND) << text;
    Click(1);
    wxTEST_DIALOG(SendMenu(frame, ID_EVENT_STATISTICS), statistics);
    EXPECT_NE(text.Find("Leak: Flow never stopped for 2 h"), wxNOT_FOUND) << text;
}

// Data > Undo and the end-use window's Undo and Redo are the one history, in order.
TEST_F(WaterUseTest, EndUseWindowAndDataMenuWalkOneHistory) {
    frame->Model().Append(House());
    Click(0);
    EndUseWindow* w = OpenEndUses();
    ASSERT_TRUE(w);
    const auto category = [&] { return w->Table()->GetItemText(RowOf(w, 0, 2), kCategory); };
    const auto undoLabel = [&] { return frame->m_dataMenu->GetLabelText(ID_UNDO); };
    w->SetCategoryOfRow(RowOf(w, 0, 2), EndUse::Bath);
    EXPECT_EQ(undoLabel(), "Undo End use \"House\"");
    ASSERT_TRUE(frame->Model().EditTitle(0, "Kitchen"));
    EXPECT_EQ(undoLabel(), "Undo Title \"House\"");

    SendMenu(frame, ID_UNDO);
    EXPECT_EQ(frame->Records()[0].GetTitle(), "House");
    EXPECT_EQ(category(), "Bath (by hand)");
    w->Undo();
    EXPECT_EQ(category(), "Shower");
    EXPECT_FALSE(frame->m_dataMenu->IsEnabled(ID_UNDO));
    SendMenu(frame, ID_REDO);
    EXPECT_EQ(category(), "Bath (by hand)");
    w->Redo();
    EXPECT_EQ(frame->Records()[0].GetTitle(), "Kitchen");
    EXPECT_FALSE(frame->m_dataMenu->IsEnabled(ID_REDO));
}

std::map<EndUse, std::size_t> Counts(const EndUseSummary& summary) {
    std::map<EndUse, std::size_t> counts;
    for (const EndUseTotal& t : summary.rows)
        if (t.count > 0) counts[t.category] = t.count;
    return counts;
}

// One workspace, one answer: the user's rules and gap and the category set by hand beside the
// workspace give the same counts on the command line, in its report, in the window's report
// and in the end-use window.
TEST_F(WaterUseTest, EveryViewOfEndUsesAgrees) {
    const std::string folder = In("").ToStdString();
    const std::string kvo = In("agree.kvo").ToStdString();
    ASSERT_TRUE(WriteWorkspaceFile(kvo, {House(), House()}, nullptr));
    // Up to 10 L a tap, anything more a bath; a gap of 70 s makes the tap and the shower one.
    EndUseRule tap;
    tap.category = EndUse::Tap;
    tap.volume.max = 10;
    EndUseRule bath;
    bath.category = EndUse::Bath;
    WriteFile(In("end-use-rules.ini"), FormatEndUseRules({tap, bath}));
    WriteFile(In("water-use.ini"), "gap_seconds=70\n");
    WriteFile(kvo + ".enduses", "enduses 1\r\n2 1 30.000 toilet\r\n");
    const std::map<EndUse, std::size_t> expected = {{EndUse::Toilet, 1}, {EndUse::Bath, 1}};

    std::ostringstream out, err;
    ASSERT_EQ(
        RunCommand(ParseCommandLine({"--end-uses", kvo}), "x", PdfReportWriter(), out, err, folder),
        0)
        << err.str();
    std::map<EndUse, std::size_t> cli;
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The category is the eighth column (the unit and the start time follow it).
        std::size_t at = 0;
        for (int column = 0; column < 7; ++column)
            at = line.find(',', at) + 1;
        if (const auto use = EndUseFromName(line.substr(at, line.find(',', at) - at))) ++cli[*use];
    }
    EXPECT_EQ(cli, expected) << out.str();

    EndUseSummary cliReport;
    const ReportWriter writer = [&cliReport](const std::string& output, WorkspaceDocument& document,
                                             const std::string& name, std::string* error) {
        std::vector<const Storage*> pages;
        for (const Storage& r : document.Records())
            pages.push_back(&r);
        cliReport = OverviewOfEndUses(pages, DocumentWaterUse(document)).summary;
        return PdfReportWriter()(output, document, name, error);
    };
    ASSERT_EQ(RunCommand(ParseCommandLine({"--export-report", kvo, In("r.pdf").ToStdString()}), "x",
                         writer, out, err, folder),
              0)
        << err.str();
    EXPECT_EQ(Counts(cliReport), expected);

    ASSERT_TRUE(frame->ReadWorkspace(kvo));
    std::vector<const Storage*> pages;
    for (const Storage& r : frame->Records())
        pages.push_back(&r);
    EXPECT_EQ(Counts(OverviewOfEndUses(pages, frame->WaterUseReportOptions()).summary), expected);

    EndUseWindow* w = OpenEndUses();
    ASSERT_TRUE(w);
    w->ShowAllRecords(true);
    EXPECT_EQ(Counts(w->Summary()), expected);
}

// Escape closes the tool windows as it closes a dialog.
TEST_F(WaterUseTest, EscapeClosesTheToolWindows) {
    frame->Model().Append(House());
    Click(0);
    const auto escape = [](wxWindow* w) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(key);
    };
    EndUseWindow* uses = OpenEndUses();
    ASSERT_TRUE(uses);
    escape(uses);
    EXPECT_FALSE(uses->IsShown());

    SendMenu(frame, ID_SUPPLY_CURVE);
    wxWindow* curve = wxWindow::FindWindowByName(SupplyCurveFrame::kName, frame);
    ASSERT_TRUE(curve);
    escape(curve);
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(wxWindow::FindWindowByName(SupplyCurveFrame::kName, frame));

    StatisticsDialog statistics(frame, frame->Records(), 0, frame->Saves());
    statistics.Show();
    escape(&statistics);
    EXPECT_FALSE(statistics.IsShown());
}

} // namespace
