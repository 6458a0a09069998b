// Where file dialogs open, what the status bar says after a finished operation, the About box
// and the user guide.
#include "GuiTest.h"

#include <wx/html/htmlwin.h>

#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/stdpaths.h>

#include <unistd.h>

#include "SimMeter.h"
#include "app/Desktop.h"
#include "app/Config.h"
#include "data/WorkspaceFile.h"
#include "app/WxText.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "app/StatisticsDialog.h"

namespace {

// Presses the statistics dialog's export button, then closes the dialog.
class ExportStatistics : public wxExpectModalBase<StatisticsDialog, ExportStatistics> {
  protected:
    int OnInvoked(StatisticsDialog* dlg) const override {
        wxWindow* button = wxWindow::FindWindowByLabel("Export to CSV...", dlg);
        EXPECT_NE(button, nullptr);
        if (button) SendCommand(dlg, button->GetId());
        return wxID_CLOSE;
    }
};

class DesktopTest : public FolderFrameTest {
  protected:
    void SetUp() override {
        FolderFrameTest::SetUp();
        Storage s("12/05/2009 9:03:41", 1000, 1, false);
        s.SetTitle("Long");
        for (int k = 0; k < 2400; ++k)
            s.AddSample(static_cast<float>(k), 10.0f, 2.0f, static_cast<float>(k) / 6.0f);
        frame->Model().Append(s);
        frame->m_list->Focus(0);
        frame->m_list->Select(0);
    }
    wxString Folder(const wxString& name) {
        const wxString path = In(name);
        wxFileName::Mkdir(path);
        return path;
    }
    // Opens the dialog of a command, answers it with path (empty: cancel) and returns the
    // folder it was opened in.
    wxString DialogOpensIn(int id, wxEventType type, const wxString& path = "") {
        ExpectFileDialog::Seen seen;
        ExpectFileDialog answer(path);
        wxTEST_DIALOG(SendCommand(frame, id, type), answer.Capture(&seen));
        return seen.directory;
    }
    wxString Status() const { return frame->GetStatusBar()->GetStatusText(0); }
};

TEST_F(DesktopTest, FileDialogsOpenInTheWorkspaceFolderElseTheLastOneUsed) {
    const wxString jobs = Folder("jobs");
    const wxString exports = Folder("exports");

    // Nothing used yet: the user's documents, not the working directory.
    EXPECT_EQ(DialogOpensIn(ID_CAPTURE, wxEVT_BUTTON), wxStandardPaths::Get().GetDocumentsDir());

    // Without a workspace file the last confirmed folder is taken, by every dialog.
    DialogOpensIn(ID_EXPORT_CSV, wxEVT_MENU, exports + "/run.csv");
    EXPECT_EQ(Status(), "Exported 2,400 samples to run.csv");
    EXPECT_EQ(DialogOpensIn(ID_CAPTURE, wxEVT_BUTTON), exports);
    EXPECT_EQ(DialogOpensIn(ID_SAVE_WORKSPACE, wxEVT_MENU), exports); // cancelled: nothing kept

    DialogOpensIn(ID_SAVE_WORKSPACE, wxEVT_MENU, jobs + "/job");
    EXPECT_EQ(Status(), "Saved job.kvo");
    // Once the workspace has a file, its folder comes first, even after another folder is used.
    DialogOpensIn(ID_EXPORT_CSV, wxEVT_MENU, exports + "/again.csv");
    EXPECT_EQ(DialogOpensIn(ID_OPEN_WORKSPACE, wxEVT_MENU), jobs);
    EXPECT_EQ(DialogOpensIn(ID_SAVE_WORKSPACE_AS, wxEVT_MENU), jobs);

    // A workspace folder that has gone gives way to the last folder used.
    wxFileName::Rmdir(jobs, wxPATH_RMDIR_RECURSIVE);
    EXPECT_EQ(DialogOpensIn(ID_CAPTURE, wxEVT_BUTTON), exports);
    EXPECT_TRUE(testlog::Errors().empty());
}

TEST_F(DesktopTest, TheStatusBarSaysWhatFinishedAndNothingAfterAFailure) {
    DialogOpensIn(ID_CAPTURE, wxEVT_BUTTON, In("plot.png"));
    EXPECT_EQ(Status(), "Saved plot.png");

    // A failed save (the name is taken by a folder) leaves the status as it was.
    wxFileName::Mkdir(In("taken.kvo"));
    wxTEST_DIALOG(SendMenu(frame, ID_SAVE_WORKSPACE_AS), ExpectFileDialog(In("taken.kvo")));
    EXPECT_EQ(testlog::Errors().size(), 1u);
    EXPECT_EQ(Status(), "Saved plot.png");

    sim::Bus::Instance().AddMeter(0x0403);
    wxTEST_DIALOG(SendCommand(frame, ID_CLEAR_MEMORY), ExpectMessage(wxID_OK));
    EXPECT_EQ(Status(), "Meter erased");
    frame->SetStatusText("", 0);
    sim::Bus::Instance().Unplug(0);
    wxTEST_DIALOG(SendCommand(frame, ID_CLEAR_MEMORY), ExpectMessage(wxID_OK));
    EXPECT_EQ(Status(), "");
}

// A message stands while it holds: another workspace opened clears "Saved site1.kvo". The left
// field shows the compare prompt whole.
TEST_F(DesktopTest, StatusMessagesShowWholeAndGoWhenTheyNoLongerHold) {
    DialogOpensIn(ID_SAVE_WORKSPACE, wxEVT_MENU, In("site1"));
    EXPECT_EQ(Status(), "Saved site1.kvo");
    frame->Model().EditTitle(0, "Renamed");
    EXPECT_EQ(Status(), "Saved site1.kvo") << "the same workspace: it still holds";
    std::vector<Storage> other(2, frame->Records()[0]);
    frame->ReplaceRecords(std::move(other), true, In("site2.kvo").utf8_string());
    EXPECT_EQ(Status(), "");

    frame->Model().SetCurrent(0);
    frame->Plot().BeginChoice();
    wxStatusBar* bar = frame->GetStatusBar();
    ASSERT_TRUE(Status().StartsWith("Choose another record"));
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(0, field));
    EXPECT_GE(field.width, bar->GetTextExtent(Status()).x) << "frame " << frame->GetSize().x;
    frame->Plot().EndChoice();
}

// A workspace dropped on the window opens as File > Open opens it: unsaved records first.
TEST_F(DesktopTest, ADroppedWorkspaceOpensAfterTheQuestionAboutUnsavedRecords) {
    ASSERT_TRUE(WriteWorkspaceFile(ToPath(In("site2.kvo")), {frame->Records()[0]}, nullptr));
    auto* drop = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_TRUE(drop);
    wxArrayString files;
    files.Add(In("notes.txt"));
    EXPECT_FALSE(drop->OnDropFiles(0, 0, files)) << "no workspace among them";
    files.Add(In("site2.kvo"));
    ASSERT_TRUE(drop->OnDropFiles(0, 0, files));
    wxTEST_DIALOG(wxTheApp->ProcessPendingEvents(), ExpectMessage(wxID_CANCEL));
    EXPECT_EQ(frame->Model().FileName(), "") << "cancelled: the unsaved records stay";
    ASSERT_TRUE(drop->OnDropFiles(0, 0, files));
    wxTEST_DIALOG(wxTheApp->ProcessPendingEvents(), ExpectMessage(wxID_NO)); // discard them
    EXPECT_EQ(FromPath(frame->Model().FileName()), In("site2.kvo"));
    EXPECT_EQ(frame->GetTitle(), "site2.kvo");
}

// The last workspaces under File > "Recent Workspaces", and the last folder the dialogs used,
// both kept across a restart.
TEST_F(DesktopTest, RecentWorkspacesAndTheLastFolderOutliveTheWindow) {
    const wxString jobs = Folder("jobs");
    const wxString exports = Folder("exports");
    DialogOpensIn(ID_SAVE_WORKSPACE, wxEVT_MENU, jobs + "/site1");
    DialogOpensIn(ID_SAVE_WORKSPACE_AS, wxEVT_MENU, jobs + "/site2");
    DialogOpensIn(ID_EXPORT_CSV, wxEVT_MENU, exports + "/run.csv");
    const auto recentLabels = [this] {
        wxMenu* file = frame->GetMenuBar()->GetMenu(0);
        wxMenuItem* last = file->FindItemByPosition(file->GetMenuItemCount() - 1);
        EXPECT_EQ(last->GetItemLabelText(), "Recent Workspaces") << "after the File menu's items";
        std::vector<wxString> labels;
        if (!last->IsSubMenu()) return labels;
        for (wxMenuItem* item : last->GetSubMenu()->GetMenuItems()) {
            labels.push_back(item->GetItemLabelText());
            EXPECT_EQ(item->GetAccel(), nullptr);
        }
        return labels;
    };
    EXPECT_EQ(recentLabels(), (std::vector<wxString>{"site2.kvo", "site1.kvo"}));

    DestroyFrame();
    frame = new MainFrame("Untitled", wxDefaultPosition, wxSize(440, 440));
    frame->Show();
    EXPECT_EQ(recentLabels(), (std::vector<wxString>{"site2.kvo", "site1.kvo"}));
    EXPECT_EQ(DialogOpensIn(ID_CAPTURE, wxEVT_BUTTON), exports);
    SendMenu(frame, ID_RECENT_FIRST + 1);
    EXPECT_EQ(FromPath(frame->Model().FileName()), jobs + "/site1.kvo");
    EXPECT_EQ(recentLabels(), (std::vector<wxString>{"site1.kvo", "site2.kvo"}));
}

TEST_F(DesktopTest, EverySaveAsksAboutTheCompletedNameAndNoExportWritesOverTheWorkspace) {
    DialogOpensIn(ID_SAVE_WORKSPACE_AS, wxEVT_MENU, In("work"));
    const std::string workspace = ReadFile(In("work.kvo"));
    const struct {
        const char* what;
        int id;
        wxEventType type;
        const char* extension;
    } cases[] = {
        {"record CSV", ID_EXPORT_CSV, wxEVT_MENU, "csv"},
        {"all records CSV", ID_EXPORT_ALL_CSV, wxEVT_MENU, "csv"},
        {"report", ID_EXPORT_REPORT, wxEVT_MENU, "pdf"},
        {"image", ID_CAPTURE, wxEVT_BUTTON, "bmp"},
        {"statistics", ID_EVENT_STATISTICS, wxEVT_MENU, "csv"},
        {"workspace", ID_SAVE_WORKSPACE_AS, wxEVT_MENU, "kvo"}, // last: it renames the workspace
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString taken = In("B.") + c.extension;
        WriteFile(taken, "old");
        // "B" typed: B.<extension> is what would be written, so that is what is asked about.
        // No shows the dialog again, in the workspace's folder.
        wxString question;
        ExpectFileDialog::Seen seen;
        ExpectFileDialog typed(In("B"));
        wxTEST_DIALOG(SendCommand(frame, c.id, c.type), ExportStatistics().Optional(),
                      typed.Capture(&seen), ExpectMessage(wxID_NO, &question),
                      ExpectFileDialog(""));
        EXPECT_EQ(seen.directory, dir);
        EXPECT_FALSE(seen.style & wxFD_OVERWRITE_PROMPT);
        EXPECT_TRUE(question.Contains("\"B." + wxString(c.extension) + "\"")) << question;
        EXPECT_EQ(ReadFile(taken), "old");
        // Yes replaces it, and the status bar says what was written.
        frame->SetStatusText("", 0);
        wxTEST_DIALOG(SendCommand(frame, c.id, c.type), ExportStatistics().Optional(),
                      ExpectFileDialog(In("B")), ExpectMessage(wxID_YES));
        EXPECT_NE(ReadFile(taken), "old");
        EXPECT_TRUE(Status().EndsWith(" B." + wxString(c.extension))) << Status();
        if (std::string_view(c.what) == "workspace") break;

        // A name that leads to the open workspace file is refused; the dialog comes again.
        const wxString link = In("link.") + c.extension;
        if (!wxFileName::Exists(link, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW)) {
            ASSERT_EQ(symlink(In("work.kvo").fn_str(), link.fn_str()), 0);
        }
        wxString refusal;
        wxTEST_DIALOG(SendCommand(frame, c.id, c.type), ExportStatistics().Optional(),
                      ExpectFileDialog(In("link")), ExpectMessage(wxID_OK, &refusal),
                      ExpectFileDialog(""));
        EXPECT_FALSE(refusal.empty());
        EXPECT_EQ(ReadFile(In("work.kvo")), workspace);
    }
    EXPECT_TRUE(testlog::Errors().empty());
}

TEST(DesktopTexts, CountsAreGroupedAndFilesNamedWithoutTheirFolder) {
    const struct {
        uint64_t samples;
        const char* text;
    } cases[] = {{0, "Exported 0 samples to a.csv"},
                 {1, "Exported 1 sample to a.csv"},
                 {999, "Exported 999 samples to a.csv"},
                 {1000, "Exported 1,000 samples to a.csv"},
                 {2400, "Exported 2,400 samples to a.csv"},
                 {123456789, "Exported 123,456,789 samples to a.csv"}};
    for (const auto& c : cases)
        EXPECT_EQ(ExportedText(c.samples, "/tmp/x/a.csv"), c.text) << c.samples;
    EXPECT_EQ(SavedText("/home/me/jobs/job.kvo"), "Saved job.kvo");
}

// Every static text of a dialog, its collapsed panes included.
void CollectTexts(wxWindow* window, wxString& texts) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) texts += text->GetLabel() + "\n";
        CollectTexts(child, texts);
    }
}

class ExpectAbout : public wxExpectModalBase<wxGenericAboutDialog, ExpectAbout> {
  public:
    ExpectAbout(wxString* title, wxString* texts) : m_title(title), m_texts(texts) {}

  protected:
    int OnInvoked(wxGenericAboutDialog* dlg) const override {
        *m_title = dlg->GetTitle();
        CollectTexts(dlg, *m_texts);
        return wxID_OK;
    }

  private:
    wxString* m_title;
    wxString* m_texts;
};

TEST_F(FrameTest, HelpMenuEndsWithUserGuideAndAboutWhichShowsVersionAndLicence) {
    wxMenu* help = frame->GetMenuBar()->GetMenu(frame->GetMenuBar()->FindMenu("Help"));
    ASSERT_NE(help, nullptr);
    std::vector<wxString> labels;
    for (wxMenuItem* item : help->GetMenuItems()) {
        labels.push_back(item->GetItemLabel());
        EXPECT_EQ(item->GetAccel(), nullptr) << item->GetItemLabel();
    }
    EXPECT_EQ(labels, (std::vector<wxString>{"Show Startup Tips", "User Guide", "About DLS"}));

    wxString title, texts;
    wxTEST_DIALOG(SendMenu(frame, ID_ABOUT), ExpectAbout(&title, &texts));
    EXPECT_EQ(title, "About DLS");
    EXPECT_TRUE(texts.Contains("DLS 4.5")) << texts;
    EXPECT_TRUE(texts.Contains("flow and pressure meter")) << texts;
    EXPECT_TRUE(texts.Contains("GNU General Public License, version 3 or later")) << texts;
    EXPECT_TRUE(texts.Contains("MERCHANTABILITY")) << texts;
}

TEST(DesktopGuide, TheBuildTreeHasTheGuideAsHtml) {
    const wxString guide = UserGuideFile();
    ASSERT_FALSE(guide.empty());
    EXPECT_TRUE(guide.EndsWith("guide.html"));
    const std::string html = ReadFile(guide);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<h1"), std::string::npos);
    EXPECT_NE(html.find("href=\"workspace-format.html\""), std::string::npos);
}

// Without a browser (the opener fails) the guide opens in the program's own window.
TEST_F(FrameTest, WithoutABrowserTheGuideOpensInTheProgramsWindow) {
    const wxString guide = UserGuideFile();
    ASSERT_FALSE(guide.empty());
    EXPECT_EQ(GuideOpenerFinished(frame, guide, 0), nullptr) << "a browser has it";
    wxFrame* own = GuideOpenerFinished(frame, guide, 3);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->GetName(), kGuideWindowName);
    EXPECT_TRUE(own->IsShown());
    wxHtmlWindow* html = nullptr;
    for (wxWindow* child : own->GetChildren())
        if (auto* h = dynamic_cast<wxHtmlWindow*>(child)) html = h;
    ASSERT_TRUE(html);
    EXPECT_NE(html->ToText().Find("Where things are kept"), wxNOT_FOUND);
    own->Destroy();
}

} // namespace
