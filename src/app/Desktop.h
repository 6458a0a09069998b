#pragma once

#include <cstdint>
#include <functional>

#include <wx/aboutdlg.h>
#include <wx/string.h>

class wxFileDialog;
class wxFrame;
class wxWindow;

// What the status bar says once a file operation has finished.

// 2400 -> "2,400": the grouping is fixed, like the texts around it.
wxString GroupedCount(uint64_t n);
// "Saved job.kvo": the file's name without its folder.
wxString SavedText(const wxString& path);
// "Exported 2,400 samples to job.csv".
wxString ExportedText(uint64_t samples, const wxString& path);

// The About box: name, version, one-line description, copyright and licence.
wxAboutDialogInfo DlsAboutInfo();
// The user guide's HTML file as installed or as a build tree has it; empty when there is none.
wxString UserGuideFile();
// Opens the guide with the desktop's opener (xdg-open), without waiting for it: a browser may
// run as long as the user reads. When the opener fails (no browser, no desktop) the guide
// opens in the program's own window instead.
void OpenUserGuide(wxWindow* parent, const wxString& guide, const wxString& opener = "xdg-open");
// What the opener's exit status means: anything but 0 shows the guide in the program's window,
// which is returned; nothing otherwise.
wxFrame* GuideOpenerFinished(wxWindow* parent, const wxString& guide, int status);
inline constexpr const char* kGuideWindowName = "userGuide";

// A save dialog's choice as the file to write: the chosen path completed with its extension.
using CompletePath = std::function<wxString(const wxFileDialog& dialog)>;
// The CSV exports' rule: ".csv" is added unless the name holds it already.
wxString CompletedCsvPath(const wxFileDialog& dialog);

// What a window that saves an export needs from the main window.
class SaveDialogs {
  public:
    // Shows a save dialog (made without wxFD_OVERWRITE_PROMPT) in the usual folder and returns
    // the completed path to write, or "" when the user cancelled. A file already there under
    // the completed name is replaced only when the user says so, and an output that is the
    // open workspace file is refused; either shows the dialog again.
    virtual wxString ChooseSavePath(wxFileDialog& dialog, const CompletePath& complete) = 0;
    // Says what a finished save or export wrote.
    virtual void ReportDone(const wxString& what) = 0;

  protected:
    ~SaveDialogs() = default;
};
