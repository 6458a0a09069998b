/*
 * Checks the main window as a user meets it: settings read at start and written back, closing with
 * and without unsaved records, menus, buttons, enable states, size limits and the tips event.
 * Tests drive a real MainFrame held in the fixture's frame pointer, and settings travel through
 * the file at configPath into global variables that outlive a frame. A test that needs other
 * settings therefore has to destroy the frame, prepare the file and construct a new one, in that
 * order. After a successful close the pointer is cleared and an idle pass lets wxWidgets delete
 * the window.
 */
#include "GuiTest.h"

#include <fstream>
#include <sstream>

#include <wx/filename.h>
#include "widgets/LevelBar.h"

#include "app/Config.h"
#include "tips/TipsDialog.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "widgets/wxVornButton.h"

namespace {

class ShellTest : public FrameTest {
  protected:
    // A new main window that starts from the given configuration file contents.
    void RestartWith(const std::string& config) {
        // The old frame goes first, so that nothing it writes on its way out can replace the
        // contents prepared next. The file in turn must exist before the constructor runs, because
        // that is where the settings are loaded.
        DestroyFrame();
        WriteFile(configPath, config);
        frame = new MainFrame("Untitled", wxDefaultPosition, wxSize(440, 440));
        frame->Show();
    }
    // Puts one record straight into the model, with no device or dialog involved. It counts as
    // unsaved until MarkSaved() is called, which is what makes closing ask its question.
    void AddRecord() { frame->Model().Append(Storage("01/02/2026 10:00:00", 1000, 1, false)); }
};

// Each case starts a frame from a given file, checks the globals, then destroys the frame and
// compares the file. The four lines are flow unit, pressure unit as a decimal character code,
// firmware and tips flag: "0\n112\n1027\n0\n" gives 0, 'p' (112), 1027 and false. With no file the
// defaults apply and a file is still created. A tips value of 5 loads as true and comes back as 1,
// so the text is normalised, not copied.
TEST_F(ShellTest, ConfigurationFileRoundTrips) {
    struct Case {
        const char* before; // nullptr: no file
        uint8_t flow;
        char pressure;
        int firmware;
        bool tips;
        const char* after;
    } cases[] = {
        {nullptr, 1, 'b', 0, true, "1\n98\n0\n1\n"},
        {"0\n112\n1027\n0\n", 0, 'p', 1027, false, "0\n112\n1027\n0\n"},
        {"1\n98\n1027\n5\n", 1, 'b', 1027, true, "1\n98\n1027\n1\n"},
    };
    for (const Case& c : cases) {
        DestroyFrame();
        // Needed for the nullptr case, which would otherwise start from the file left by the
        // previous frame.
        wxRemoveFile(configPath);
        g_flowUnitsMetric = 7; // not a value any case expects: the file decides
        if (c.before) WriteFile(configPath, c.before);
        // The frame isn't shown: constructing it is enough to load the settings, so the globals
        // can be checked at once.
        frame = new MainFrame("Untitled", wxDefaultPosition, wxSize(440, 440));
        EXPECT_EQ(g_flowUnitsMetric, c.flow);
        EXPECT_EQ(g_pressureUnit, c.pressure);
        EXPECT_EQ(g_firmwareVersion, c.firmware);
        EXPECT_EQ(g_showTipsAtStartup, c.tips);
        DestroyFrame();
        EXPECT_EQ(ReadFile(configPath), c.after);
    }
}

TEST_F(ShellTest, UnitsFromConfigurationLabelTheWindow) {
    RestartWith("0\n112\n1027\n0\n");
    EXPECT_EQ(frame->m_flowUnitLabel->GetLabel(), "GPM");
    EXPECT_EQ(frame->m_pressureUnitLabel->GetLabel(), "PSI");
    wxListItem column;
    // The mask tells GetColumn() which fields to fill in; without the text bit the header could
    // come back empty.
    column.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(frame->m_list->GetColumn(4, column));
    EXPECT_EQ(column.GetText(), "Volume (G)");

    RestartWith("1\n98\n0\n1\n");
    // The trailing blank is part of the label, so the comparison fails if it is trimmed.
    EXPECT_EQ(frame->m_flowUnitLabel->GetLabel(), "l/min ");
    EXPECT_EQ(frame->m_pressureUnitLabel->GetLabel(), "Bar");
    ASSERT_TRUE(frame->m_list->GetColumn(4, column));
    EXPECT_EQ(column.GetText(), "Volume (L)");
}

TEST_F(ShellTest, ConfigFileFallsBackToUserFolderWhenExecutableFolderIsNotWritable) {
    const wxString dir = wxFileName::GetTempDir();
    // The temporary folder stands for a writable program folder, so the file is expected beside
    // the program. The test needs write access there.
    EXPECT_EQ(ConfigFilePathFor(dir, "/home/u/.config"),
              wxFileName(dir, "dlsv43.ini").GetFullPath());
    EXPECT_EQ(ConfigFilePathFor("/nonexistent/bin", "/home/u/.config"),
              "/home/u/.config/dlsv43.ini");
    // Installed: per user, whoever runs it.
    EXPECT_EQ(ConfigFilePathFor("/usr/bin", "/home/u/.config"), "/home/u/.config/dlsv43.ini");
}

// No dialog is expected in either half, so Close() must succeed without asking: first with an
// empty model, then with a record that has been marked as saved.
TEST_F(ShellTest, ClosingAsksOnlyWithUnsavedRecords) {
    // No records: never a question, whatever the saved state says.
    frame->Model().Replace({}, false);
    EXPECT_TRUE(frame->Close());
    // Close() only schedules the window for destruction, and the idle pass deletes it. Clearing
    // the pointer first keeps later code from using or destroying a window that is already gone.
    frame = nullptr;
    wxTheApp->ProcessIdle();

    frame = new MainFrame("Untitled", wxDefaultPosition, wxSize(440, 440));
    AddRecord();
    frame->Model().MarkSaved("");
    EXPECT_TRUE(frame->Close());
    frame = nullptr;
    wxTheApp->ProcessIdle();
}

// Gives the question each answer in turn on the same frame. Yes and Cancel must leave the window
// open with its record, so only the last step, answering No, may end it.
TEST_F(ShellTest, OnlyNoCloses) {
    AddRecord();
    wxString message, caption;
    bool closed = true;
    // Close(true) asks for a close that can't be vetoed, yet the question must still appear and
    // the window must survive the answer Yes. wxTEST_DIALOG fails the test if the expected message
    // box doesn't show up.
    wxTEST_DIALOG(closed = frame->Close(true), ExpectMessage(wxID_YES, &message, &caption));
    EXPECT_EQ(message, "Do you wish to save data before closing?");
    EXPECT_EQ(caption, "Before you close");
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_EQ(frame->Records().size(), 1u);

    // File > Exit goes through the same question.
    wxTEST_DIALOG(SendMenu(frame, ID_EXIT), ExpectMessage(wxID_YES));
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));

    // Escape or the question's close box: the window stays and keeps its records.
    wxTEST_DIALOG(SendMenu(frame, ID_EXIT), ExpectMessage(wxID_CANCEL));
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_EQ(frame->Records().size(), 1u);

    wxTEST_DIALOG(closed = frame->Close(), ExpectMessage(wxID_NO));
    EXPECT_TRUE(closed);
    // Destruction is deferred, so the frame is still valid here and can be asked whether the close
    // was accepted. That stops being true after the idle pass below.
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    frame = nullptr;
    wxTheApp->ProcessIdle();
}

TEST_F(ShellTest, MenusCarryTheirLabelsHelpAndPictures) {
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(bar->GetMenuLabelText(0), "File");
    EXPECT_EQ(bar->GetMenuLabelText(1), "Graph");
    EXPECT_EQ(bar->GetMenuLabelText(2), "Data");
    EXPECT_EQ(bar->GetMenuLabelText(3), "Help");
    struct Item {
        int id;
        const char* label;
        const char* help;
        bool picture;
    } items[] = {
        {ID_OPEN_WORKSPACE, "Open Workspace", "Opens a saved workspace", true},
        {ID_SAVE_WORKSPACE, "Save Workspace", "Saves the current workspace", true},
        {ID_SAVE_WORKSPACE_AS, "Save Workspace as", "Saves the current workspace", true},
        {ID_PRINT_GRAPH, "Print Graph", "Prints the current plot", true},
        {ID_PRINT_PREVIEW, "Print with Preview", "Preview and Prints the current plot", true},
        {ID_EXIT, "Exit", "Closes Application", false},
        {ID_COLOUR_FLOW, "Flow", "Change Flow Colour", false},
        {ID_COLOUR_PRESSURE, "Pressure", "Change Pressure Colour", false},
        {ID_LINE_VOLUME, "Volume", "Change Volume plot Tickness", false},
        {ID_EXPORT_CSV, "Export to Excel", "Exports the currently selected data to Microsoft Excel",
         false},
        {ID_FILTER_SETTINGS, "Filter Settings", "Change the data filter settings", false},
        {ID_SHOW_TIPS, "Show Startup Tips", "Display startup help tips", false},
    };
    for (const Item& item : items) {
        // FindItem() looks through submenus as well, so the table needs no menu positions and
        // items can move without breaking the test.
        wxMenuItem* mi = bar->FindItem(item.id);
        ASSERT_NE(mi, nullptr) << item.label;
        EXPECT_EQ(mi->GetItemLabelText(), item.label);
        EXPECT_EQ(mi->GetHelp(), item.help);
        EXPECT_EQ(mi->GetBitmap().IsOk(), item.picture) << item.label;
        // Null means that the item has no keyboard shortcut.
        EXPECT_TRUE(mi->GetAccel() == nullptr) << item.label;
    }
}

// In the table an empty label means that the label isn't checked, and a size of -1 means that no
// minimum size is checked. Tooltips are compared for every row.
TEST_F(ShellTest, ControlsHaveTheirIdsLabelsTooltipsAndSizes) {
    struct Control {
        int id;
        const char* label;
        const char* tooltip;
        wxSize size;
    } controls[] = {
        {ID_OPEN_BUTTON, "Open", "Open previously saved work", {55, 60}},
        {ID_SAVE_WORKSPACE, "Save", "Save the current data", {55, 60}},
        {ID_PRINT_PLOT, "Print Plot", "Print the current plot", {55, 60}},
        {ID_CAPTURE, "Capture", "Save an image with the current plot", {55, 60}},
        {ID_ZOOM_IN, "Zoom In", "Zoom in on the current plot", {55, 50}},
        {ID_ZOOM_OUT, "Zoom Out", "Zoom out from the current plot", {55, 50}},
        {ID_MEASURE_FLOW, "Measure F", "Select to measure flow point on plot", {55, 50}},
        {ID_MEASURE_PRESSURE, "Measure P", "Select to measure pressure point on plot", {55, 50}},
        {ID_GRID, "Grid", "Display grid on plot", {55, 50}},
        {ID_SAMPLES, "Samples", "Show or hide data points", {55, 50}},
        {ID_FILTER, "Filter", "Apply averaging filter to data plot", {55, 50}},
        {ID_PLOT_FLOW, "Plot Flow", "Display or hide the flow data", {55, 60}},
        {ID_PLOT_VOLUME, "Plot Volume", "Display or hide the volume data", {55, 60}},
        {ID_PLOT_PRESSURE, "Plot Pressure", "Display or hide the pressure data", {55, 60}},
        {ID_RECORD_LIVE, "", "Record live data", {50, 50}},
        {ID_STOP_LIVE, "", "Stop live data capture", {50, 50}},
        {ID_DEVICE_SETTINGS, "", "Change device settings", {70, 50}},
        {ID_CLEAR_MEMORY, "", "Clear device memory", {50, 50}},
        {ID_UPLOAD_ALL, "", "Upload all data from device", {50, 50}},
        {ID_DELETE, "Delete", "Remove data record from work", {-1, -1}},
        {ID_EDIT_TITLE, "Edit Graph Title", "Add or change data record title", {-1, -1}},
        {ID_ADDITIONAL_INFO, "Additional Info", "Add additional info graph", {-1, -1}},
    };
    for (const Control& c : controls) {
        // Searches windows only, so ID_SAVE_WORKSPACE finds the button here although a menu item
        // carries the same id.
        wxWindow* w = frame->FindWindow(c.id);
        ASSERT_NE(w, nullptr) << c.tooltip;
        if (*c.label) {
            EXPECT_EQ(w->GetLabel(), c.label);
        }
        ASSERT_NE(w->GetToolTip(), nullptr) << c.tooltip;
        EXPECT_EQ(w->GetToolTipText(), c.tooltip);
        // Sizers may stretch a control; its own size is its minimum, grown to show the label.
        if (c.size.x > 0) {
            // Width is a lower bound and height is exact. For "Open" with {55, 60}, a minimum of
            // 70 by 60 passes, while 55 by 61 fails.
            EXPECT_GE(w->GetMinSize().x, c.size.x) << c.tooltip;
            EXPECT_EQ(w->GetMinSize().y, c.size.y) << c.tooltip;
        }
        if (*c.label) {
            // Compares the size after layout with the text measured in the control's own font, so
            // a label that would be cut off fails on whatever font the machine uses.
            EXPECT_GE(w->GetSize().x, w->GetTextExtent(c.label).x) << c.label;
        }
    }
    // Id 0 belongs to the version logo, the same id that VersionLogoClickDoesNothing sends as a
    // command.
    wxWindow* version = frame->FindWindow(0);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->GetLabel(), "DLS Version 4.5");
    EXPECT_GE(version->GetMinSize().x, 100);
    EXPECT_EQ(version->GetMinSize().y, 70);
    EXPECT_EQ(version->GetToolTip(), nullptr);
    EXPECT_EQ(frame->m_memoryGauge->GetRange(), 700);
    EXPECT_EQ(frame->m_batteryGauge->GetRange(), 700);
    EXPECT_EQ(frame->m_memoryText->GetLabel(), " ");
    EXPECT_EQ(frame->m_list->GetColumnWidth(4), 150);
}

TEST_F(ShellTest, EnableStatesAfterStartUp) {
    EXPECT_TRUE(frame->m_recordButton->IsEnabled());
    EXPECT_FALSE(frame->m_stopButton->IsEnabled());
    EXPECT_FALSE(frame->m_deleteButton->IsEnabled());
    EXPECT_FALSE(frame->m_titleButton->IsEnabled());
    EXPECT_FALSE(frame->m_infoButton->IsEnabled());
    EXPECT_FALSE(frame->m_dataMenu->IsEnabled(ID_EXPORT_CSV));
    EXPECT_TRUE(frame->m_uploadButton->IsEnabled());
    EXPECT_TRUE(frame->m_zoomInButton->IsEnabled());
    EXPECT_TRUE(frame->Plot().Style().m_flowShown);
    // Everything optional starts switched off. The flags are joined into one check, so a failure
    // doesn't tell which of them was on.
    EXPECT_FALSE(frame->Plot().Style().m_volumeShown || frame->Plot().Style().m_pressureShown ||
                 frame->Plot().Style().m_gridShown || frame->Plot().Style().m_samplesShown ||
                 frame->Plot().MeasuringFlow() || frame->Plot().MeasuringPressure() ||
                 frame->Model().Filter().on);
    // The filter already has a width while it is off, so switching it on needs no settings first.
    EXPECT_EQ(frame->Model().Filter().halfWidth, 2);
    EXPECT_TRUE(frame->m_statusTimer.IsRunning());
    // In milliseconds: the status timer fires every five seconds and repeats, while the live timer
    // waits for a recording.
    EXPECT_EQ(frame->m_statusTimer.GetInterval(), 5000);
    EXPECT_FALSE(frame->m_statusTimer.IsOneShot());
    EXPECT_FALSE(frame->m_liveTimer.IsRunning());
    EXPECT_NE(frame->m_device, nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 2);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Welcome to DLS-4.5 Quorvel");
    EXPECT_EQ(frame->GetTitle(), "Untitled");
}

TEST_F(ShellTest, FrameCannotShrinkBelowItsControls) {
    const wxSize min = frame->GetMinSize();
    // 440 is the width passed to the constructor elsewhere in these tests. The controls need more,
    // so the frame must open at its minimum size instead of the requested one.
    EXPECT_GT(min.x, 440);
    EXPECT_EQ(frame->GetSize(), min);
    frame->SetSize(200, 200);
    EXPECT_GE(frame->GetSize().x, min.x);
    EXPECT_GE(frame->GetSize().y, min.y);
}

TEST_F(ShellTest, VersionLogoClickDoesNothing) {
    const auto before = frame->Records().size();
    SendCommand(frame, 0);
    EXPECT_EQ(frame->Records().size(), before);
    EXPECT_TRUE(testlog::Errors().empty());
}

TEST_F(ShellTest, TipsCheckBoxEventSetsTheStartupFlag) {
    // The 0 is the window id. The event's own value is left at its default, also 0, which stands
    // for an unticked box.
    wxCommandEvent off(EVT_SHOW_TIPS_CHANGED, 0);
    frame->GetEventHandler()->ProcessEvent(off);
    EXPECT_FALSE(g_showTipsAtStartup);
    DestroyFrame();
    // Only the fourth line, the tips flag, differs from the defaults "1\n98\n0\n1\n".
    EXPECT_EQ(ReadFile(configPath), "1\n98\n0\n0\n");
}

TEST_F(FrameTest, SettingsThatCannotBeWrittenAreDroppedQuietly) {
    // A folder that cannot be made: its parent is a file.
    const wxString blocker = configPath + ".file";
    WriteFile(blocker, "x");
    // Failure must be reported through the return value alone. The check of the error log below
    // makes sure that the user sees no message about it.
    EXPECT_FALSE(SaveConfig(blocker + "/sub/dlsv43.ini"));
    wxRemoveFile(blocker);
    EXPECT_TRUE(testlog::Errors().empty());
}

} // namespace
