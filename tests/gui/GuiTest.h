#pragma once

// Shared pieces of the GUI test binary: a modal hook that reports through GoogleTest, the
// captured error log, dialog expectations for GTK, a fresh-MainFrame fixture and helpers that
// send commands and paint windows into images.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <wx/modalhook.h>

// Failures of wxTEST_DIALOG become test failures, and an unexpected dialog is cancelled
// instead of opening for real (which would hang the run).
class GtestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GtestModalHook
#include <wx/testing.h>

class GtestModalHook : public wxTestingModalHook {
  public:
    GtestModalHook(const char* file = nullptr, int line = 0, const char* func = nullptr)
        : wxTestingModalHook(file, line, func), m_file(file ? file : __FILE__), m_line(line) {}

  protected:
    int Enter(wxDialog* dlg) override {
        const int id = wxTestingModalHook::Enter(dlg);
        return id == wxID_NONE ? wxID_CANCEL : id;
    }
    void ReportFailure(const wxString& msg) override {
        ADD_FAILURE_AT(m_file, m_line) << msg.utf8_string();
    }

  private:
    const char* m_file;
    int m_line;
};

#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/textdlg.h>

// GTK applies a file dialog's path asynchronously: set it and wait until it reads back.
// Answers wxID_OK with the path, or wxID_CANCEL when the path is empty.
class ExpectFileDialog : public wxExpectModalBase<wxFileDialog, ExpectFileDialog> {
  public:
    explicit ExpectFileDialog(const wxString& path, int id = wxID_OK) : m_path(path), m_id(id) {}
    // What the dialog was opened with, for assertions.
    struct Seen {
        wxString message, wildcard, filename, directory;
        long style = 0;
    };
    // Returns a copy: wxTEST_DIALOG binds its arguments to const references, which keep a
    // returned temporary alive but not one reached through a reference.
    ExpectFileDialog Capture(Seen* seen) const {
        ExpectFileDialog copy(*this);
        copy.m_seen = seen;
        return copy;
    }
    // Chooses this entry of the wildcard's filters before the path.
    ExpectFileDialog WithFilter(int filter) const {
        ExpectFileDialog copy(*this);
        copy.m_filter = filter;
        return copy;
    }

  protected:
    int OnInvoked(wxFileDialog* dlg) const override;

  private:
    wxString m_path;
    int m_id;
    Seen* m_seen = nullptr;
    int m_filter = -1;
};

// Answers wxGetTextFromUser / wxTextEntryDialog with a text, or cancels.
class ExpectTextEntry : public wxExpectModalBase<wxTextEntryDialog, ExpectTextEntry> {
  public:
    explicit ExpectTextEntry(const wxString& text, int id = wxID_OK) : m_text(text), m_id(id) {}
    ExpectTextEntry Capture(wxString* caption, wxString* initial) const {
        ExpectTextEntry copy(*this);
        copy.m_caption = caption;
        copy.m_initial = initial;
        return copy;
    }

  protected:
    int OnInvoked(wxTextEntryDialog* dlg) const override;

  private:
    wxString m_text;
    int m_id;
    wxString* m_caption = nullptr;
    wxString* m_initial = nullptr;
};

// Answers a message box and records its text and caption. Answer with wxID_YES, wxID_NO,
// wxID_OK or wxID_CANCEL (not wxYES...): wxMessageBox maps those ids to its own return codes.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
  public:
    explicit ExpectMessage(int id, wxString* message = nullptr, wxString* caption = nullptr)
        : m_id(id), m_message(message), m_caption(caption) {}

  protected:
    int OnInvoked(wxMessageDialog* dlg) const override;

  private:
    int m_id;
    wxString* m_message;
    wxString* m_caption;
};

// Picks a colour in the GTK colour dialog (the widget's colour is copied back after the hook).
class ExpectColour : public wxExpectModalBase<wxColourDialog, ExpectColour> {
  public:
    explicit ExpectColour(const wxColour& colour, int id = wxID_OK, wxColourData* seen = nullptr)
        : m_colour(colour), m_id(id), m_seen(seen) {}

  protected:
    int OnInvoked(wxColourDialog* dlg) const override;

  private:
    wxColour m_colour;
    int m_id;
    wxColourData* m_seen;
};

// Lets a test look at, and work, one of the program's own dialogs as it opens, then answers.
template <class Dialog>
class ExpectOwnDialog : public wxExpectModalBase<Dialog, ExpectOwnDialog<Dialog>> {
  public:
    ExpectOwnDialog(std::function<void(Dialog&)> act, int id) : m_act(std::move(act)), m_id(id) {}

  protected:
    int OnInvoked(Dialog* dlg) const override {
        m_act(*dlg);
        return m_id;
    }

  private:
    std::function<void(Dialog&)> m_act;
    int m_id;
};

// What went to the error log (wxLogError and friends) instead of a modal box.
namespace testlog {
std::vector<wxString>& Errors();
std::vector<wxString>& Messages(); // every level
void Clear();
} // namespace testlog

class MainFrame;

// Whole-file helpers for tests that check what the program wrote.
std::string ReadFile(const wxString& path);
void WriteFile(const wxString& path, const std::string& text);

// Runs the event loop until cond() holds or the deadline passes; true when it held.
bool YieldUntil(const std::function<bool()>& cond, int timeoutMs = 2000);

// Sends a command event of the given type to a window, as a click or a menu choice would.
void SendCommand(wxWindow* target, int id, wxEventType type = wxEVT_BUTTON);
void SendMenu(wxWindow* target, int id);

// Paints a window through its paint handler into an image (client area).
wxImage PaintWindow(wxWindow* window);

// A fresh main window per test, with no tips dialog and a configuration file of its own.
class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Destroys the frame now (writes the configuration file).
    void DestroyFrame();

    MainFrame* frame = nullptr;
    wxString configPath; // a temporary file the frame reads and writes
};

// A fresh main window and a scratch folder of its own for the files a test writes.
class FolderFrameTest : public FrameTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    wxString In(const wxString& name) const { return dir + wxFILE_SEP_PATH + name; }

    wxString dir;
};
