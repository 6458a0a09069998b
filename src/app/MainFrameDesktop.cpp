// The main window's About box and user guide.
#include <wx/filename.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "app/Desktop.h"
#include "app/MainFrame.h"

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
