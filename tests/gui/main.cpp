// The GUI test binary: starts wxWidgets once (under Xvfb in `make test`), turns wx asserts and
// forgotten dialogs into failures, and captures the error log.

#include "GuiTest.h"

#include <fstream>
#include <sstream>

#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>

#include "SimMeter.h"
#include "app/Config.h"
#include "app/MainFrame.h"

namespace {

class TestApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

class CaptureLog : public wxLog {
  protected:
    // Takes each record before wx formats or shows it, so a logged error opens no dialog. Lower
    // levels are more severe: an error lands in both lists, a warning only in Messages().
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        testlog::Messages().push_back(msg);
        if (level <= wxLOG_Error) testlog::Errors().push_back(msg);
    }
};

// Registered for the whole run and asked last: any modal dialog that no wxTEST_DIALOG
// expected fails the test and is cancelled, so a forgotten dialog never hangs the suite.
class CatchAllHook : public wxModalDialogHook {
  protected:
    int Enter(wxDialog* dlg) override {
        ADD_FAILURE() << "Unexpected modal dialog \"" << dlg->GetTitle().utf8_string() << "\""
                      << (dynamic_cast<wxMessageDialog*>(dlg)
                              ? ": " +
                                    static_cast<wxMessageDialog*>(dlg)->GetMessage().utf8_string()
                              : std::string());
        // Any result other than wxID_NONE makes ShowModal() return it at once without showing the
        // dialog.
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// The failure carries the file and line of the assert itself, and the handler returns, so the test
// runs on after it.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assert in " << func.utf8_string() << ": " << cond.utf8_string() << " "
        << msg.utf8_string();
}

} // namespace

namespace testlog {
std::vector<wxString>& Errors() {
    static std::vector<wxString> errors;
    return errors;
}
std::vector<wxString>& Messages() {
    static std::vector<wxString> messages;
    return messages;
}
void Clear() {
    Errors().clear();
    Messages().clear();
}
} // namespace testlog

int ExpectFileDialog::OnInvoked(wxFileDialog* dlg) const {
    if (m_seen) {
        m_seen->message = dlg->GetMessage();
        m_seen->wildcard = dlg->GetWildcard();
        m_seen->filename = dlg->GetFilename();
        m_seen->directory = dlg->GetDirectory();
        m_seen->style = dlg->GetWindowStyle();
    }
    // OK without a path counts as Cancel, since there is no file to hand back; any other id passes
    // through unchanged.
    if (m_id != wxID_OK || m_path.empty()) return m_id == wxID_OK ? wxID_CANCEL : m_id;
    if (m_filter >= 0) dlg->SetFilterIndex(m_filter);
    dlg->SetPath(m_path);
    // The chooser may take the path only once events have run. The result is dropped here because
    // the check below reports a timeout.
    YieldUntil([&] { return dlg->GetPath() == m_path; }, 2000);
    EXPECT_EQ(dlg->GetPath(), m_path) << "file dialog did not take the path";
    return wxID_OK;
}

int ExpectTextEntry::OnInvoked(wxTextEntryDialog* dlg) const {
    if (m_caption) *m_caption = dlg->GetTitle();
    if (m_initial) *m_initial = dlg->GetValue();
    if (m_id == wxID_OK) dlg->SetValue(m_text);
    return m_id;
}

int ExpectMessage::OnInvoked(wxMessageDialog* dlg) const {
    if (m_message) *m_message = dlg->GetMessage();
    if (m_caption) *m_caption = dlg->GetTitle();
    return m_id;
}

namespace {
// The dialog's protected ColourDataToDialog pushes the data into the GTK widget.
class ColourDialogAccess : public wxColourDialog {
  public:
    // Naming the member through the derived class satisfies the protected access check, while the
    // pointer still has the base class's type and so works on a dialog that is no
    // ColourDialogAccess.
    static void Push(wxColourDialog* dlg) { (dlg->*(&ColourDialogAccess::ColourDataToDialog))(); }
};
} // namespace

int ExpectColour::OnInvoked(wxColourDialog* dlg) const {
    // Copied before the colour is replaced, so the test sees what the dialog was opened with.
    if (m_seen) *m_seen = dlg->GetColourData();
    if (m_id == wxID_OK) {
        dlg->GetColourData().SetColour(m_colour);
        ColourDialogAccess::Push(dlg);
    }
    return m_id;
}

// A file that cannot be opened reads as an empty string; binary mode keeps line ends as they are.
std::string ReadFile(const wxString& path) {
    std::ifstream in(path.fn_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const wxString& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text can be read back right
    // after the call.
    std::ofstream(path.fn_str(), std::ios::binary) << text;
}

// Tests the condition before the clock, so one that already holds succeeds without yielding, even
// with a timeout of 0. It runs events between checks.
bool YieldUntil(const std::function<bool()>& cond, int timeoutMs) {
    wxStopWatch watch;
    while (!cond()) {
        if (watch.Time() > timeoutMs) return false;
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    return true;
}

void SendCommand(wxWindow* target, int id, wxEventType type) {
    wxCommandEvent event(type, id);
    event.SetEventObject(target);
    // Runs the handlers before returning, so a test can check their effect on the next line.
    target->GetEventHandler()->ProcessEvent(event);
}

void SendMenu(wxWindow* target, int id) {
    SendCommand(target, id, wxEVT_MENU);
}

wxImage PaintWindow(wxWindow* window) {
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size);
    {
        // The inner scope ends the DC's hold on the bitmap before it is converted.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // Windows that can render themselves offer Render(wxDC&, wxSize); others are grabbed.
        wxClientDC source(window);
        dc.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    return bitmap.ConvertToImage();
}

void FrameTest::SetUp() {
    testlog::Clear();
    sim::Bus::Instance().Reset();
    configPath = wxFileName::CreateTempFileName("dlscfg");
    // CreateTempFileName also creates the file to reserve its name.
    wxRemoveFile(configPath); // start without a file: defaults
    // Both overrides must stand before the frame is built, or it could pick up the user's own
    // files.
    OverrideConfigFilePath(configPath);
    OverrideLiveJournalFolder(configPath + ".journals");
    frame = new MainFrame("Untitled", wxDefaultPosition, wxSize(440, 440));
    frame->Show();
}

// Does nothing once the frame is gone, so a test may call it early and TearDown() can call it
// again.
void FrameTest::DestroyFrame() {
    if (!frame) return;
    frame->Model().MarkSaved(""); // no close question from teardown
    frame->Destroy();
    frame = nullptr;
    // Destroy() only queues a top-level window for deletion; idle processing carries it out.
    wxTheApp->ProcessIdle();
}

void FrameTest::TearDown() {
    DestroyFrame();
    wxRemoveFile(configPath);
    if (wxFileExists(RecentWorkspacesPath())) wxRemoveFile(RecentWorkspacesPath());
    if (wxDirExists(configPath + ".journals"))
        wxFileName::Rmdir(configPath + ".journals", wxPATH_RMDIR_RECURSIVE);
    OverrideLiveJournalFolder("");
    OverrideConfigFilePath("");
}

void FolderFrameTest::SetUp() {
    FrameTest::SetUp();
    dir = wxFileName::CreateTempFileName("dlstest");
    // The reserved name belongs to a plain file, which has to go before a directory can take its
    // place.
    wxRemoveFile(dir);
    wxFileName::Mkdir(dir);
}

void FolderFrameTest::TearDown() {
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    FrameTest::TearDown();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Set before wxEntryStart(), which would otherwise create an application object of its own.
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "Cannot start wxWidgets: is there a display (DISPLAY)?\n");
        return 2;
    }
    // No main loop is started; tests run events themselves, for example through YieldUntil().
    wxTheApp->CallOnInit();
    wxSetAssertHandler(FailOnAssert);
    // SetActiveTarget() hands back the previous target, which the caller must delete; wx owns the
    // new one.
    delete wxLog::SetActiveTarget(new CaptureLog);
    CatchAllHook catchAll;
    // Hooks registered later are asked first, so a test's own expectations come before this one.
    catchAll.Register();
    wxInitAllImageHandlers();

    const int result = RUN_ALL_TESTS();

    // The hook lives on the stack and must leave wx's list before it is destroyed.
    catchAll.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
