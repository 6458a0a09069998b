/*
 * Chooses the folder a file dialog opens in and repeats a save dialog until the user cancels or
 * settles on a usable name. Both save entry points run through one loop and differ only in whether
 * the open workspace's file is refused. The folder of the last confirmed choice is shared by all
 * dialogs and kept only in memory.
 */
#include "app/FileDialogs.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include "app/WxText.h"
#include "data/OutputPath.h"
#include "data/Workspace.h"

FileDialogs::FileDialogs(wxFrame& frame, const Workspace& workspace)
    : m_frame(frame), m_workspace(workspace) {}

wxString FileDialogs::DialogFolder() const {
    // Without this test an unnamed workspace would become the current directory, which exists, and
    // hide the two fallbacks below.
    if (!FromPath(m_workspace.FileName()).empty()) {
        wxFileName workspace(FromPath(m_workspace.FileName()));
        workspace.MakeAbsolute();
        if (workspace.DirExists()) return workspace.GetPath();
    }
    if (!m_lastFolder.empty() && wxDirExists(m_lastFolder)) return m_lastFolder;
    return wxStandardPaths::Get().GetDocumentsDir();
}

int FileDialogs::ShowFileDialog(wxFileDialog& dialog) {
    dialog.SetDirectory(DialogFolder());
    const int answer = dialog.ShowModal();
    if (answer == wxID_OK) m_lastFolder = wxFileName(dialog.GetPath()).GetPath();
    return answer;
}

wxString FileDialogs::ChooseSavePath(wxFileDialog& dialog, const CompletePath& complete) {
    return AskSavePath(dialog, complete, true);
}

wxString FileDialogs::ChooseWorkspacePath(wxFileDialog& dialog, const CompletePath& complete) {
    return AskSavePath(dialog, complete, false);
}

wxString FileDialogs::AskSavePath(wxFileDialog& dialog, const CompletePath& complete,
                                  bool isExport) {
    // The dialog's own question would be about the name as typed, not the file written.
    wxASSERT(!dialog.HasFlag(wxFD_OVERWRITE_PROMPT));
    // Questions belong to the window that opened the dialog, or to the main frame when it has no
    // parent.
    wxWindow* parent = dialog.GetParent() ? dialog.GetParent() : &m_frame;
    int answer = ShowFileDialog(dialog);
    while (answer == wxID_OK) {
        const wxString path = complete ? complete(dialog) : dialog.GetPath();
        m_lastFolder = wxFileName(path).GetPath();
        const std::string workspace = m_workspace.FileName();
        const std::string problem =
            isExport && !workspace.empty() ? OutputPathProblem(ToPath(path), {workspace}) : "";
        if (!problem.empty()) {
            wxMessageBox(wxString::FromUTF8(problem), "Message", wxOK | wxICON_WARNING, parent);
        } else if (!wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW) ||
                   wxDirExists(path)) {
            // Nothing to replace: no such name, not even a dangling symbolic link, or the name is
            // a folder.
            return path;
        } else {
            wxMessageDialog ask(
                parent,
                wxString::Format("\"%s\" already exists. Do you want to replace it?",
                                 wxFileName(path).GetFullName()),
                "Replace file?", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
            ask.SetYesNoLabels("&Replace", "&No");
            if (ask.ShowModal() == wxID_YES) return path;
        }
        // Again, offering the completed name.
        dialog.SetPath(path);
        // Shown directly, since ShowFileDialog would set the directory again after the path was
        // offered.
        answer = dialog.ShowModal();
    }
    return "";
}

// A frame without a status bar is passed over, because SetStatusText asserts there.
void FileDialogs::ReportDone(const wxString& what) {
    if (m_frame.GetStatusBar()) m_frame.SetStatusText(what, 0);
}
