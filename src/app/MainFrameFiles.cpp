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

namespace {

// Writes the workspace and marks it saved; a failed write is reported and changes nothing.
bool WriteWorkspaceTo(MainFrame& frame, const wxString& path) {
    std::string error;
    if (!WriteWorkspaceFile(ToPath(path), frame.m_records, &error)) {
        wxLogError("%s", wxString::FromUTF8(error));
        return false;
    }
    frame.m_saved = true;
    frame.ReportDone(SavedText(path));
    // The samples are in the workspace file now: the capture's journal has done its work.
    if (frame.m_journalPending) frame.DropLiveJournal();
    return true;
}

} // namespace

bool MainFrame::ConfirmReplaceRecords() {
    if (m_saved || m_records.empty()) return true;
    wxMessageDialog ask(this,
                        "The records of this workspace have unsaved changes. Save them first?",
                        "Unsaved records", wxYES_NO | wxCANCEL | wxICON_QUESTION);
    ask.SetYesNoCancelLabels("&Save", "&Discard", "&Cancel");
    switch (ask.ShowModal()) {
    case wxID_YES: {
        wxCommandEvent save(wxEVT_MENU, ID_SAVE_WORKSPACE);
        SaveWorkspace(save);
        return m_saved;
    }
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
    if (ShowFileDialog(dialog) != wxID_OK) return;
    if (ReadWorkspace(dialog.GetPath())) SetTitle(dialog.GetFilename());
    UpdateRecordCommands();
}

bool MainFrame::ReadWorkspace(const wxString& path) {
    // The whole file is read before anything changes: a damaged file leaves the open
    // workspace, its name and its saved state as they were.
    WorkspaceReadResult result = ReadWorkspaceFile(ToPath(path));
    if (!result.ok) {
        if (result.cannotOpen)
            wxLogError("Cannot open File for Reading");
        else
            wxLogError("%s", wxString::Format("Cannot read the workspace \"%s\": %s", path,
                                              wxString::FromUTF8(result.error)));
        return false;
    }
    ReplaceRecords(std::move(result.records));
    m_fileName = path;
    if (!m_records.empty()) {
        // The last record's units become the program's current units.
        g_flowUnitsMetric = static_cast<uint8_t>(m_records.back().GetFlowUnit() & 0xff);
        g_pressureUnit = m_records.back().GetPressureUnit();
    }
    RefreshRecordList();
    m_saved = true;
    return true;
}

void MainFrame::SaveWorkspace(wxCommandEvent& event) {
    if (m_fileName.empty()) {
        SaveWorkspaceAs(event);
        return;
    }
    WriteWorkspaceTo(*this, m_fileName);
}

void MainFrame::SaveWorkspaceAs(wxCommandEvent&) {
    wxFileDialog dialog(this, "Save Workspace dialog", "", "", "DLS files (*.kvo)|*.kvo||",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (ShowFileDialog(dialog) != wxID_OK) return;
    const wxString path = FromPath(WorkspaceCompletePath(ToPath(dialog.GetPath())));
    // The name is taken only once the file is written, so a failed save leaves the window
    // pointing at the file that still holds the last saved workspace.
    if (!WriteWorkspaceTo(*this, path)) return;
    m_fileName = path;
    SetTitle(dialog.GetFilename());
}

void MainFrame::ExportCsv(wxCommandEvent&) {
    const long row = CurrentRow();
    if (row < 0 || row >= static_cast<long>(m_records.size())) return;
    const Storage& record = m_records[static_cast<size_t>(row)];
    wxFileDialog dialog(this, "Excel Export", "",
                        FromPath(CsvDefaultFileName(record.GetStartDateTime())),
                        "Excel files (*.csv)|*.csv||", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (ShowFileDialog(dialog) != wxID_OK) return;
    const std::string path = CsvCompletePath(ToPath(dialog.GetPath()));
    std::string error;
    if (!WriteCsvFile(path, record, &error)) {
        wxLogInfo("%s", wxString::FromUTF8(error));
        wxMessageBox("Cannot open Excel File: It may be in use by another application", "Message",
                     wxOK);
        return;
    }
    ReportDone(ExportedText(record.GetSampleCount(), FromPath(path)));
}
