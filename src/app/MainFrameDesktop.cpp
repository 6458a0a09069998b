// The main window's desktop comforts: where file dialogs open, what the status bar says after a
// finished operation, the About box and the user guide.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "app/Desktop.h"
#include "app/MainFrame.h"
#include "app/WxText.h"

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
