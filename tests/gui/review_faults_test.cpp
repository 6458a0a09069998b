// Faults found by using the window as a new user would.
#include "GuiTest.h"

#include <dlfcn.h>

#include "app/Config.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "data/WorkspaceFile.h"
#include "plot/mpLayers.h"
#include "plot/mpWindow.h"
#include "tips/TipsDialog.h"

#include <wx/button.h>

namespace {

TEST_F(FrameTest, APressureWithoutFiniteValuesIsShownWithoutHarm) {
    Storage r("01/02/2024 10:20:30", 1000, 1, false);
    r.SetCalibration(20, 0, 0, 'b'); // a pressure scale of zero: inf and NaN
    // Raw readings alternate between 400 and 10, so the zero scale meets values on both sides of
    // whatever it is compared with.
    for (int k = 0; k < 20; ++k)
        r.AddRawSample(100 + k, k % 2 ? 10 : 400);
    // The record goes straight into the frame's vector, which tells nobody, so the test calls
    // PlotRecord itself.
    frame->m_records.push_back(r);
    // A fixed size gives the painting and the bitmap captures a real area to draw on.
    frame->m_plot->SetClientSize(600, 300);
    frame->PlotRecord(0);
    SendCommand(frame, ID_PLOT_PRESSURE); // beside flow: the right scale
    PaintWindow(frame->m_plot);
    frame->m_plot->CaptureBitmap();
    SendCommand(frame, ID_PLOT_FLOW); // pressure alone
    PaintWindow(frame->m_plot);
    frame->m_plot->CaptureBitmap();
    // Zooms while the pressure is the only curve left, so the view has no finite curve to go by.
    frame->m_plot->ZoomIn();
    frame->m_plot->CaptureBitmap();
    // Nothing is compared: the test passes if painting, capturing and zooming all return without a
    // crash or a failure.
    SUCCEED();
}

TEST_F(FrameTest, ReturnInTheTipsPressesOk) {
    // Created on the heap and ended with Destroy, as wxWidgets expects of its windows. It is shown
    // without being modal, so the test can go on and look inside.
    auto* tips = new TipsDialog(frame, true);
    tips->Show();
    // Return presses a dialog's default item, so it is enough to check that this item is the OK
    // button.
    EXPECT_EQ(tips->GetDefaultItem(), tips->FindWindow(wxID_OK));
    tips->Destroy();
}

TEST_F(FrameTest, RecordListDurationsBeyondADay) {
    Storage r("1/01/2020 1:00:00", 1000, 1, false);
    for (int k = 0; k < 25 * 3600 + 61; ++k)
        r.AddSample(float(k), 0, 0, 0);
    // Appending to the vector does not reach the list; the refresh on the next line does. The
    // 90061 samples of one second make 25:01:01.
    frame->m_records.push_back(r);
    frame->RefreshRecordList();
    EXPECT_EQ(frame->m_list->GetItemText(0, 3), "25:01:01");
}

// Flow steps through 0, 10 and 20 again and again, so a moving average is sure to change it. The
// values depend on the index alone, so a second call gives the same series to compare with.
Storage Noisy(const std::string& title) {
    Storage r("1/01/2020 1:00:00", 1000, 1, false);
    r.SetTitle(title);
    for (int k = 0; k < 30; ++k)
        r.AddSample(float(k), float(k % 3 * 10), float(k % 2), float(k));
    return r;
}

TEST_F(FrameTest, SavingAFilteredRecordKeepsTheMeasuredSamples) {
    frame->m_records.push_back(Noisy("A"));
    frame->RefreshRecordList();
    frame->m_list->Focus(0);
    frame->m_list->Select(0);
    SendCommand(frame, ID_FILTER);
    // If the filter were not on, the comparison at the end would pass without proving anything.
    ASSERT_TRUE(frame->m_records[0].IsFiltered());
    const wxString path = configPath + ".kvo";
    wxTEST_DIALOG(SendMenu(frame, ID_SAVE_WORKSPACE_AS), ExpectFileDialog(path));
    // The whole file is read into memory first, so it can be removed before the checks and does
    // not stay behind if one of them fails.
    const WorkspaceReadResult back = ReadWorkspaceFile(path.ToStdString());
    wxRemoveFile(path);
    ASSERT_TRUE(back.ok);
    // What comes back must equal a fresh unfiltered record, so saving has to write the measured
    // flow and not the smoothed one on screen.
    EXPECT_EQ(back.records[0].Flow(), Noisy("A").Flow());
}

TEST_F(FrameTest, OpeningAnotherWorkspaceAsksForUnsavedRecordsAndClearsThePlot) {
    const wxString path = configPath + ".kvo";
    // Prepared before the window has any record of its own, so that the later open has a valid
    // file to load.
    ASSERT_TRUE(WriteWorkspaceFile(path.ToStdString(), {Noisy("Other")}, nullptr));
    frame->m_records.push_back(Noisy("Mine"));
    frame->RefreshRecordList();
    frame->PlotRecord(0);
    // Set by hand, because adding to the vector directly does not mark the workspace as changed,
    // and the question about unsaved records depends on this flag.
    frame->m_saved = false;
    // Cancel: nothing is asked further, nothing replaced.
    wxTEST_DIALOG(SendMenu(frame, ID_OPEN_WORKSPACE), ExpectMessage(wxID_CANCEL));
    ASSERT_EQ(frame->m_records.size(), 1u);
    EXPECT_EQ(frame->m_records[0].GetTitle(), "Mine");
    // Discard: the other workspace comes, and the old record leaves the plot.
    wxTEST_DIALOG(SendMenu(frame, ID_OPEN_WORKSPACE), ExpectMessage(wxID_NO),
                  ExpectFileDialog(path));
    wxRemoveFile(path);
    ASSERT_EQ(frame->m_records.size(), 1u);
    EXPECT_EQ(frame->m_records[0].GetTitle(), "Other");
    // -1 stands for no plotted record. Index 0 would be valid again after the open, but it would
    // now mean a different record.
    EXPECT_EQ(frame->m_plottedRecord, -1);
    EXPECT_TRUE(frame->m_flowSeries->GetName().empty());
    EXPECT_FALSE(frame->m_deleteButton->IsEnabled());
}

TEST_F(FrameTest, TheRecordListShowsAHundredThousandRecordsAsTheyAre) {
    for (int i = 0; i < 100000; ++i) {
        frame->m_records.emplace_back("1/01/2020 1:00:00", 1000, 1, false);
        std::string title = "R"; // ("R" + to_string trips a false GCC 12 overflow warning)
        title += std::to_string(i);
        frame->m_records.back().SetTitle(title);
    }
    // One refresh after all the records are in, instead of one for each.
    frame->RefreshRecordList();
    EXPECT_EQ(frame->m_list->GetItemCount(), 100000);
    EXPECT_EQ(frame->m_list->GetItemText(99999, 0), "R99999");
    frame->m_list->Focus(77777);
    frame->m_list->Select(77777);
    EXPECT_EQ(frame->CurrentRow(), 77777);
    EXPECT_TRUE(frame->m_deleteButton->IsEnabled());
}

TEST_F(FrameTest, SettingsThatCannotBeWrittenAreDroppedQuietly) {
    // A folder that cannot be made: its parent is a file.
    const wxString blocker = configPath + ".file";
    WriteFile(blocker, "x");
    // The failure is told by the return value alone; the check below makes sure that no error is
    // logged for it.
    EXPECT_FALSE(SaveConfig(blocker + "/sub/dlsv43.ini"));
    wxRemoveFile(blocker);
    EXPECT_TRUE(testlog::Errors().empty());
}

TEST_F(FrameTest, ThePlotsScrollBarsDoNotCoverTheFooter) {
    // GTK's overlay scroll bars would lie over the bottom rows, where the footer is drawn.
    using GetOverlay = int (*)(void*);
    // The GTK function is looked up by name in the running process, so the test needs no GTK
    // headers. The assertion stops the test if it is not there, before the null pointer could be
    // called.
    const auto overlay = reinterpret_cast<GetOverlay>(
        dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_overlay_scrolling"));
    ASSERT_NE(overlay, nullptr);
    // The handle is the plot's outer GTK widget, and 0 is GTK's FALSE, meaning that the overlay
    // bars are off.
    EXPECT_EQ(overlay(frame->m_plot->GetHandle()), 0);
}

} // namespace
