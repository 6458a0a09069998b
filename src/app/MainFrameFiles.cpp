// Workspace files and the spreadsheet export of the main window.
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "app/Config.h"
#include "app/Desktop.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "app/WxText.h"
#include "data/CsvExport.h"
#include "data/WorkspaceFile.h"
#include "device/LiveSession.h"

// Writes the workspace and the file beside it, and marks it saved under that name. A failed
// workspace write is reported and changes nothing; when only the file beside it failed, the
// records are in the file under that name, and the workspace is still unsaved.
bool MainFrame::SaveWorkspaceTo(const wxString& path) {
    const DocumentSave save = m_document.Save(ToPath(path));
    if (!save.notice.empty()) wxLogWarning("%s", wxString::FromUTF8(save.notice));
    if (!save.error.empty()) wxLogError("%s", wxString::FromUTF8(save.error));
    if (save.complete) m_files.ReportDone(SavedText(path));
    return save.records;
}

bool MainFrame::SaveWorkspaceNow() {
    if (m_workspace.FileName().empty()) return SaveUnderNewName();
    return SaveWorkspaceTo(FromPath(m_workspace.FileName()));
}

bool MainFrame::ConfirmReplaceRecords() {
    if (m_document.IsSaved() || m_workspace.Empty()) return true;
    wxMessageDialog ask(this,
                        "The records of this workspace have unsaved changes. Save them first?",
                        "Unsaved records", wxYES_NO | wxCANCEL | wxICON_QUESTION);
    ask.SetYesNoCancelLabels("&Save", "&Discard", "&Cancel");
    switch (ask.ShowModal()) {
    case wxID_YES:
        return SaveWorkspaceNow() && m_document.IsSaved();
    case wxID_NO:
        return true;
    default:
        return false;
    }
}

void MainFrame::OpenWorkspace(wxCommandEvent&) {
    if (!ConfirmReplaceRecords()) return;
    wxFileDialog dialog(this, "Open KVO DLS workspace", "", "", "KVO files (*.kvo)|*.kvo",
                        wxFD_OPEN);
    if (m_files.ShowFileDialog(dialog) != wxID_OK) return;
    if (ReadWorkspace(dialog.GetPath())) SetTitle(dialog.GetFilename());
}

bool MainFrame::ReadWorkspace(const wxString& path) {
    // The whole file is read before anything changes: a damaged file leaves the open
    // workspace, its name and its saved state as they were.
    // The user's water-use settings first: they decide which events the file beside it names.
    const DocumentOpen open = Document().Open(ToPath(path), [this] {
        // The user saved or gave up the old records: a capture among them ends.
        if (IsCapturing()) m_live->Stop(CaptureEnd::RecordsReplaced);
    });
    if (!open.ok) {
        if (open.cannotOpen)
            wxLogError("Cannot open File for Reading");
        else
            wxLogError("%s", wxString::Format("Cannot read the workspace \"%s\": %s", path,
                                              wxString::FromUTF8(open.error)));
        return false;
    }
    if (!Records().empty()) {
        // The last record's units become the program's current units.
        g_flowUnitsMetric = static_cast<uint8_t>(Records().back().GetFlowUnit() & 0xff);
        g_pressureUnit = Records().back().GetPressureUnit();
    }
    if (!open.notice.empty()) wxLogWarning("%s", wxString::FromUTF8(open.notice));
    return true;
}

void MainFrame::SaveWorkspace(wxCommandEvent&) {
    SaveWorkspaceNow();
}

void MainFrame::SaveWorkspaceAs(wxCommandEvent&) {
    SaveUnderNewName();
}

bool MainFrame::SaveUnderNewName() {
    wxFileDialog dialog(this, "Save Workspace dialog", "", "", "DLS files (*.kvo)|*.kvo||",
                        wxFD_SAVE);
    const wxString path = m_files.ChooseWorkspacePath(dialog, [](const wxFileDialog& d) {
        return FromPath(WorkspaceCompletePath(ToPath(d.GetPath())));
    });
    if (path.empty()) return false;
    // The name is taken only once the file is written, so a failed save leaves the window
    // pointing at the file that still holds the last saved workspace.
    if (!SaveWorkspaceTo(path)) return false;
    SetTitle(dialog.GetFilename());
    return true;
}

void MainFrame::ExportCsv(wxCommandEvent&) {
    const int row = m_workspace.Current();
    if (row < 0) return;
    const Storage& record = m_workspace.Records()[static_cast<size_t>(row)];
    wxFileDialog dialog(this, "Excel Export", "",
                        FromPath(CsvDefaultFileName(record.GetStartDateTime())),
                        "Excel files (*.csv)|*.csv||", wxFD_SAVE);
    const wxString chosen = m_files.ChooseSavePath(dialog, CompletedCsvPath);
    if (chosen.empty()) return;
    const std::string path = ToPath(chosen);
    std::string error;
    if (!WriteCsvFile(path, record, &error)) {
        wxLogInfo("%s", wxString::FromUTF8(error));
        wxMessageBox("Cannot open Excel File: It may be in use by another application", "Message",
                     wxOK);
        return;
    }
    m_files.ReportDone(ExportedText(record.GetSampleCount(), FromPath(path)));
}
