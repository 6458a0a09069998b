#include "GuiTest.h"

#include <fstream>
#include <sstream>

#include <wx/filename.h>

#include "app/Config.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"

namespace {

class WorkspaceCommandsTest : public FolderFrameTest {
  protected:
    void AddRecord(const std::string& title, int flowUnit, char pressureUnit) {
        Storage s("12/05/2009 9:03:41", 1000, flowUnit, false);
        s.SetTitle(title);
        s.SetPressureUnit(pressureUnit);
        s.AddSample(1.0f, 12.4f, 1.234f, 0.104f);
        frame->m_records.push_back(s);
        frame->RefreshRecordList();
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
    EXPECT_TRUE(seen.style & wxFD_OVERWRITE_PROMPT);
    EXPECT_TRUE(frame->m_saved);
    EXPECT_EQ(frame->m_fileName, In("work.kvo"));
    EXPECT_EQ(frame->GetTitle(), "work");
    EXPECT_EQ(ReadFile(In("work.kvo")).substr(0, 24), "430000\r\n2\r\nFirst\r\n12/05/");

    // Later saves go to the same file without asking.
    frame->m_records[0].SetTitle("Renamed");
    frame->m_saved = false;
    SendCommand(frame, ID_SAVE_WORKSPACE);
    EXPECT_TRUE(frame->m_saved);
    EXPECT_NE(ReadFile(In("work.kvo")).find("Renamed\r\n"), std::string::npos);

    frame->m_records.clear();
    frame->RefreshRecordList();
    frame->m_saved = false;
    frame->m_plottedRecord = 1;
    g_flowUnitsMetric = 1;
    g_pressureUnit = 'p';
    ExpectFileDialog open(In("work.kvo"));
    wxTEST_DIALOG(SendCommand(frame, ID_OPEN_BUTTON), open.Capture(&seen));
    EXPECT_EQ(seen.message, "Open KVO DLS workspace");
    EXPECT_EQ(seen.wildcard, "KVO files (*.kvo)|*.kvo");
    ASSERT_EQ(frame->m_records.size(), 2u);
    EXPECT_EQ(frame->m_list->GetItemCount(), 2);
    EXPECT_EQ(frame->m_list->GetItemText(0), "Renamed");
    EXPECT_TRUE(frame->m_saved);
    EXPECT_EQ(frame->GetTitle(), "work.kvo");
    EXPECT_EQ(frame->m_fileName, In("work.kvo"));
    EXPECT_EQ(frame->m_plottedRecord, -1);
    EXPECT_EQ(g_flowUnitsMetric, 0); // the last record's units
    EXPECT_EQ(g_pressureUnit, 'b');
    EXPECT_TRUE(testlog::Errors().empty());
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
    frame->m_fileName = "old.kvo";
    frame->SetTitle("old.kvo");
    frame->m_plottedRecord = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString path = In("bad.kvo");
        if (wxFileExists(path)) wxRemoveFile(path);
        if (c.content) WriteFile(path, c.content);
        testlog::Clear();
        EXPECT_FALSE(frame->ReadWorkspace(path));
        ASSERT_EQ(testlog::Errors().size(), 1u);
        EXPECT_NE(testlog::Errors()[0].find(c.error), wxString::npos) << testlog::Errors()[0];
        ASSERT_EQ(frame->m_records.size(), 1u);
        EXPECT_EQ(frame->m_list->GetItemText(0), "Kept");
        EXPECT_EQ(frame->m_fileName, "old.kvo");
        EXPECT_FALSE(frame->m_saved);
        EXPECT_EQ(frame->m_plottedRecord, 0);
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
    EXPECT_FALSE(frame->m_saved);
    EXPECT_TRUE(frame->m_fileName.empty());
    EXPECT_EQ(frame->GetTitle(), "Untitled");

    frame->m_fileName = In("no such folder/work.kvo");
    SendMenu(frame, ID_SAVE_WORKSPACE);
    EXPECT_EQ(testlog::Errors().size(), 1u);
    EXPECT_FALSE(frame->m_saved);

    // An existing workspace survives a failed save: here the target is a folder.
    wxFileName::Mkdir(In("taken.kvo"));
    testlog::Clear();
    wxTEST_DIALOG(SendMenu(frame, ID_SAVE_WORKSPACE_AS), ExpectFileDialog(In("taken.kvo")));
    EXPECT_EQ(testlog::Errors().size(), 1u);
    EXPECT_FALSE(frame->m_saved);
    EXPECT_EQ(frame->m_fileName, In("no such folder/work.kvo"));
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
    EXPECT_TRUE(seen.style & wxFD_OVERWRITE_PROMPT);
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
    EXPECT_FALSE(frame->m_saved);
}

} // namespace
