#pragma once

#include <string>

#include <wx/string.h>

#include "app/Desktop.h"
#include "app/RecentWorkspaces.h"

class wxFileDialog;
class wxFrame;
class wxStatusBar;
class Workspace;

// Every file dialog of the main window and the windows it opens: they open in one folder, and
// a save dialog asks about the completed name before anything is written over.
class FileDialogs : public SaveDialogs {
  public:
    // The workspace gives the usual folder and the file no export may replace; the frame
    // parents the questions and shows what was done in its status bar.
    FileDialogs(wxFrame& frame, const Workspace& workspace);

    // In DialogFolder(); a confirmed choice's folder becomes the last folder used.
    int ShowFileDialog(wxFileDialog& dialog);
    // An export's save dialog: never written over the open workspace.
    wxString ChooseSavePath(wxFileDialog& dialog, const CompletePath& complete) override;
    // The workspace's own save dialog, which may name the open workspace file.
    wxString ChooseWorkspacePath(wxFileDialog& dialog, const CompletePath& complete);
    // The open workspace's folder, else the last folder used (also before a restart), else
    // Documents.
    wxString DialogFolder() const;
    // The last folder used is kept in recent, saved at path whenever it changes.
    void KeepLastFolderIn(RecentWorkspaces& recent, const wxString& path);
    // Says in the status bar what a finished save, export, report or erase did.
    void ReportDone(const wxString& what) override;
    // That message stands until the workspace it speaks of is another one (or, always, when
    // something else makes it wrong, such as a capture starting).
    void ForgetStaleReport(bool always);

  private:
    wxString AskSavePath(wxFileDialog& dialog, const CompletePath& complete, bool isExport);
    void UseFolder(const wxString& folder);

    wxFrame& m_frame;
    const Workspace& m_workspace;
    wxString m_lastFolder;
    RecentWorkspaces* m_recent = nullptr;
    wxString m_recentPath;
    bool m_reported = false;
    std::string m_reportedFile;
};

// The status bar's fields: the meter's state as wide as its longest text, and a message as wide
// as its text while the span readout shares the bar.
void FitStatusFields(wxStatusBar* bar);
