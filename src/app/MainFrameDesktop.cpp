// The main window's desktop comforts: where file dialogs open, what the status bar says after a
// finished operation, the About box and the user guide.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "app/Desktop.h"
#include "app/MainFrame.h"
#include "app/WxText.h"
#include "data/OutputPath.h"

wxString MainFrame::DialogFolder() const {
    if (!FromPath(m_workspace.FileName()).empty()) {
        wxFileName workspace(FromPath(m_workspace.FileName()));
        workspace.MakeAbsolute();
        if (workspace.DirExists()) return workspace.GetPath();
    }
    if (!m_lastFolder.empty() && wxDirExists(m_lastFolder)) return m_lastFolder;
    return wxStandardPaths::Get().GetDocumentsDir();
}

int MainFrame::ShowFileDialog(wxFileDialog& dialog) {
    dialog.SetDirectory(DialogFolder());
    const int answer = dialog.ShowModal();
    if (answer == wxID_OK) m_lastFolder = wxFileName(dialog.GetPath()).GetPath();
    return answer;
}

wxString MainFrame::ChooseSavePath(wxFileDialog& dialog, const CompletePath& complete) {
    return AskSavePath(dialog, complete, true);
}

wxString MainFrame::AskSavePath(wxFileDialog& dialog, const CompletePath& complete, bool isExport) {
    // The dialog's own question would be about the name as typed, not the file written.
    wxASSERT(!dialog.HasFlag(wxFD_OVERWRITE_PROMPT));
    wxWindow* parent = dialog.GetParent() ? dialog.GetParent() : this;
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
        answer = dialog.ShowModal();
    }
    return "";
}

void MainFrame::ReportDone(const wxString& what) {
    if (GetStatusBar()) SetStatusText(what, 0);
}

void MainFrame::ShowAbout(wxCommandEvent&) {
    // The generic box is a modal dialog like the program's others (GTK's own is not).
    wxGenericAboutDialog about(DlsAboutInfo(), this);
    about.ShowModal();
}

void MainFrame::ShowUserGuide(wxCommandEvent&) {
    const wxString guide = UserGuideFile();
    if (guide.empty()) {
        wxLogError("The user guide is not installed with this copy of DLS.");
        return;
    }
    if (!wxLaunchDefaultBrowser(wxFileName::FileNameToURL(guide)))
        wxLogError("%s",
                   wxString::Format("No web browser could open the user guide \"%s\".", guide));
}
