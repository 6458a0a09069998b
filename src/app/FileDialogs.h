#pragma once

#include <string>

#include <wx/string.h>

#include "app/Desktop.h"

class wxFileDialog;
class wxFrame;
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
    // The open workspace's folder, else the last folder used this session, else Documents.
    wxString DialogFolder() const;
    // Says in the status bar what a finished save, export, report or erase did.
    void ReportDone(const wxString& what) override;

  private:
    wxString AskSavePath(wxFileDialog& dialog, const CompletePath& complete, bool isExport);

    wxFrame& m_frame;
    const Workspace& m_workspace;
    wxString m_lastFolder;
};
