#include "GuiTest.h"

#include <fstream>
#include <sstream>

#include <wx/filename.h>

#include "app/Config.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "plot/mpLayers.h"
#include "data/WorkspaceFile.h"
#include "widgets/kwxLCD.h"

namespace {

class WorkspaceCommandsTest : public FolderFrameTest {
  protected:
    void AddRecord(const std::string& title, int flowUnit, char pressureUnit) {
        Storage s("12/05/2009 9:03:41", 1000, flowUnit, false);
        s.SetTitle(title);
        s.SetPressureUnit(pressureUnit);
        s.AddSample(1.0f, 12.4f, 1.234f, 0.104f);
        frame->Model().Append(s);
    }
    void Click(long row) {
        frame->m_list->Focus(row);
        frame->m_list->Select(row);
    }
};

TEST_F(WorkspaceCommandsTest, SaveAndOpenRoundTripThroughTheDialogs) {
    AddRecord("First", 1, 'p');
    AddRecord("Second", 0, 'b');

    // A first Save asks for a name and completes it with .kvo.
    // Capture() returns a reference: a named expectation outlives the dialog, a temporary not.
    ExpectFileDialog::Seen seen;
    ExpectFileDialog saveAs(In("work"));
    wxTEST_DIALOG(SendCommand(frame, ID_SAVE_WORKSPACE), saveAs.Capture(&seen));
    EXPECT_EQ(seen.message, "Save Workspace dialog");
    EXPECT_EQ(seen.wildcard, "DLS files (*.kvo)|*.kvo||");
    // The program asks about the completed name; the dialog would ask about the typed one.
    EXPECT_FALSE(seen.style & wxFD_OVERWRITE_PROMPT);
    EXPECT_TRUE(frame->Model().IsSaved());
    EXPECT_EQ(wxString::FromUTF8(frame->Model().FileName()), In("work.kvo"));
    EXPECT_EQ(frame->GetTitle(), "work");
    EXPECT_EQ(ReadFile(In("work.kvo")).substr(0, 24), "430000\r\n2\r\nFirst\r\n12/05/");

    // Later saves go to the same file without asking.
    frame->Model().EditTitle(0, "Renamed");
    SendCommand(frame, ID_SAVE_WORKSPACE);
    EXPECT_TRUE(frame->Model().IsSaved());
    EXPECT_NE(ReadFile(In("work.kvo")).find("Renamed\r\n"), std::string::npos);

    // Opened with a row highlighted and plotted: the new workspace shows none of the old one.
    Click(1);
    ASSERT_TRUE(frame->Model().IsSaved());
    g_flowUnitsMetric = 1;
    g_pressureUnit = 'p';
    ExpectFileDialog open(In("work.kvo"));
    wxTEST_DIALOG(SendCommand(frame, ID_OPEN_BUTTON), open.Capture(&seen));
    EXPECT_EQ(seen.message, "Open KVO DLS workspace");
    EXPECT_EQ(seen.wildcard, "KVO files (*.kvo)|*.kvo");
    ASSERT_EQ(frame->Records().size(), 2u);
    EXPECT_EQ(frame->m_list->GetItemCount(), 2);
    EXPECT_EQ(frame->m_list->GetItemText(0), "Renamed");
    EXPECT_TRUE(frame->Model().IsSaved());
    EXPECT_EQ(frame->GetTitle(), "work.kvo");
    EXPECT_EQ(wxString::FromUTF8(frame->Model().FileName()), In("work.kvo"));
    EXPECT_EQ(frame->PlottedRecord(), -1);
    EXPECT_EQ(frame->m_list->GetSelectedItemCount(), 0);
    EXPECT_EQ(frame->Plot().m_flowSeries->GetCount(), 0u);
    EXPECT_EQ(g_flowUnitsMetric, 0); // the last record's units
    EXPECT_EQ(g_pressureUnit, 'b');
    EXPECT_TRUE(testlog::Errors().empty());
    // The row that was highlighted before plots when clicked.
    Click(1);
    EXPECT_EQ(frame->PlottedRecord(), 1);
    EXPECT_EQ(frame->Plot().m_flowSeries->GetCount(), 1u);
}

TEST_F(WorkspaceCommandsTest, AFileThatCannotBeReadChangesNothing) {
    struct Case {
        const char* what;
        const char* content; // nullptr: no file
        const char* error;   // expected in the logged message
    } cases[] = {
        {"missing", nullptr, "Cannot open File for Reading"},
        {"truncated",
         "430000\r\n1\r\nT\r\nS\r\n\r\n0\r\n1000\r\n112\r\n1\r\n0\r\n3\r\n"
         "1.0 2.0 3.0 4.0\r\n",
         "Line 13"},
        {"not a workspace", "hello\r\nworld\r\n", "Line 1:"},
        {"impossible count", "430000\r\n-4\r\n", "Line 2:"},
    };
    AddRecord("Kept", 1, 'p');
    frame->Model().MarkSaved("old.kvo");
    frame->SetTitle("old.kvo");
    Click(0);
    frame->Model().EditInfo(0, "changed since");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString path = In("bad.kvo");
        if (wxFileExists(path)) wxRemoveFile(path);
        if (c.content) WriteFile(path, c.content);
        testlog::Clear();
        EXPECT_FALSE(frame->ReadWorkspace(path));
        ASSERT_EQ(testlog::Errors().size(), 1u);
        EXPECT_NE(testlog::Errors()[0].find(c.error), wxString::npos) << testlog::Errors()[0];
        ASSERT_EQ(frame->Records().size(), 1u);
        EXPECT_EQ(frame->m_list->GetItemText(0), "Kept");
        EXPECT_EQ(wxString::FromUTF8(frame->Model().FileName()), "old.kvo");
        EXPECT_FALSE(frame->Model().IsSaved());
        EXPECT_EQ(frame->PlottedRecord(), 0);
    }
    // Through the Open command the window keeps its title too (the unsaved record is given up
    // for the new workspace, which then cannot be read).
    wxTEST_DIALOG(SendMenu(frame, ID_OPEN_WORKSPACE), ExpectMessage(wxID_NO),
                  ExpectFileDialog(In("bad.kvo")));
    EXPECT_EQ(frame->GetTitle(), "old.kvo");
}

TEST_F(WorkspaceCommandsTest, FailedOrCancelledSavesLeaveTheWorkspaceUnsaved) {
    AddRecord("Data", 1, 'p');
    wxTEST_DIALOG(SendMenu(frame, ID_SAVE_WORKSPACE_AS), ExpectFileDialog(""));
    wxTEST_DIALOG(SendMenu(frame, ID_SAVE_WORKSPACE), ExpectFileDialog(""));
    EXPECT_FALSE(frame->Model().IsSaved());
    EXPECT_TRUE(wxString::FromUTF8(frame->Model().FileName()).empty());
    EXPECT_EQ(frame->GetTitle(), "Untitled");

    frame->Model().MarkSaved(In("no such folder/work.kvo").utf8_string());
    frame->Model().EditInfo(0, "changed since");
    SendMenu(frame, ID_SAVE_WORKSPACE);
    EXPECT_EQ(testlog::Errors().size(), 1u);
    EXPECT_FALSE(frame->Model().IsSaved());

    // An existing workspace survives a failed save: here the target is a folder.
    wxFileName::Mkdir(In("taken.kvo"));
    testlog::Clear();
    wxTEST_DIALOG(SendMenu(frame, ID_SAVE_WORKSPACE_AS), ExpectFileDialog(In("taken.kvo")));
    EXPECT_EQ(testlog::Errors().size(), 1u);
    EXPECT_FALSE(frame->Model().IsSaved());
    EXPECT_EQ(wxString::FromUTF8(frame->Model().FileName()), In("no such folder/work.kvo"));
}

TEST_F(WorkspaceCommandsTest, ExportWritesTheCurrentRecord) {
    AddRecord("Pump", 0, 'p');
    SendMenu(frame, ID_EXPORT_CSV); // no current row: no dialog, nothing written

    Click(0);
    ExpectFileDialog::Seen seen;
    ExpectFileDialog exportTo(In("out"));
    wxTEST_DIALOG(SendMenu(frame, ID_EXPORT_CSV), exportTo.Capture(&seen));
    EXPECT_EQ(seen.message, "Excel Export");
    EXPECT_EQ(seen.wildcard, "Excel files (*.csv)|*.csv||");
    EXPECT_EQ(seen.filename, "12_05_2009 9_03_41");
    // The program asks about the completed name; the dialog would ask about the typed one.
    EXPECT_FALSE(seen.style & wxFD_OVERWRITE_PROMPT);
    const std::string csv = ReadFile(In("out.csv"));
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF"
                        "File Name," +
                            In("out.csv").utf8_string() + "\r\n",
                        0),
              0u)
        << csv;
    EXPECT_NE(csv.find("Time (s),Flow (G/min),Volume (G),Pressure (PSI)\r\n1.00,12,0,1.23\r\n"),
              std::string::npos)
        << csv;

    wxFileName::Mkdir(In("busy.csv"));
    wxString message, caption;
    wxTEST_DIALOG(SendMenu(frame, ID_EXPORT_CSV), ExpectFileDialog(In("busy.csv")),
                  ExpectMessage(wxID_OK, &message, &caption));
    EXPECT_EQ(message, "Cannot open Excel File: It may be in use by another application");
    EXPECT_EQ(caption, "Message");
    EXPECT_FALSE(frame->Model().IsSaved());
}

Storage Noisy(const std::string& title) {
    Storage r("1/01/2020 1:00:00", 1000, 1, false);
    r.SetTitle(title);
    for (int k = 0; k < 30; ++k)
        r.AddSample(float(k), float(k % 3 * 10), float(k % 2), float(k));
    return r;
}

TEST_F(FrameTest, SavingAFilteredRecordKeepsTheMeasuredSamples) {
    frame->Model().Append(Noisy("A"));
    frame->m_list->Focus(0);
    frame->m_list->Select(0);
    SendCommand(frame, ID_FILTER);
    ASSERT_TRUE(frame->Records()[0].IsFiltered());
    const wxString path = configPath + ".kvo";
    wxTEST_DIALOG(SendMenu(frame, ID_SAVE_WORKSPACE_AS), ExpectFileDialog(path));
    const WorkspaceReadResult back = ReadWorkspaceFile(path.ToStdString());
    wxRemoveFile(path);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.records[0].Flow(), Noisy("A").Flow());
}

TEST_F(FrameTest, OpeningAnotherWorkspaceAsksForUnsavedRecordsAndClearsThePlot) {
    const wxString path = configPath + ".kvo";
    ASSERT_TRUE(WriteWorkspaceFile(path.ToStdString(), {Noisy("Other")}, nullptr));
    frame->Model().Append(Noisy("Mine"));
    frame->Model().SetCurrent(0);
    // Cancel: nothing is asked further, nothing replaced.
    wxTEST_DIALOG(SendMenu(frame, ID_OPEN_WORKSPACE), ExpectMessage(wxID_CANCEL));
    ASSERT_EQ(frame->Records().size(), 1u);
    EXPECT_EQ(frame->Records()[0].GetTitle(), "Mine");
    // Discard: the other workspace comes, and the old record leaves the plot.
    wxTEST_DIALOG(SendMenu(frame, ID_OPEN_WORKSPACE), ExpectMessage(wxID_NO),
                  ExpectFileDialog(path));
    wxRemoveFile(path);
    ASSERT_EQ(frame->Records().size(), 1u);
    EXPECT_EQ(frame->Records()[0].GetTitle(), "Other");
    EXPECT_EQ(frame->PlottedRecord(), -1);
    EXPECT_TRUE(frame->Plot().m_flowSeries->GetName().empty());
    EXPECT_EQ(frame->m_flowDisplay->GetValue(), "0"); // the readouts as at start-up
    EXPECT_EQ(frame->m_pressureDisplay->GetValue(), "0.0");
    EXPECT_FALSE(frame->m_deleteButton->IsEnabled());
}

} // namespace
