// The record list, its editing commands, the moving-average filter and undo of the main window.
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "app/FilterDialog.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "app/WxText.h"
#include "device/LiveSession.h"
#include "widgets/kwxLCD.h"
#include "widgets/wxVornButton.h"

void MainFrame::OnWorkspaceChanged(const WorkspaceChange& change) {
    if (change.rows) m_list->Reload();
    if (change.rows || change.current) ShowCurrentRow();
    if (change.history) UpdateUndoItems();
    m_filterButton->SetLatched(m_workspace.Filter().on);
    UpdateRecordCommands();
}

void MainFrame::ShowCurrentRow() {
    const long row = m_workspace.Current();
    m_selectingRows = true;
    for (long other = m_list->GetFirstSelected(); other >= 0;
         other = m_list->GetNextSelected(other))
        if (other != row) m_list->Select(other, false);
    if (row >= 0) {
        m_list->Focus(row);
        if (!m_list->IsSelected(row)) m_list->Select(row);
        m_list->EnsureVisible(row);
    }
    m_selectingRows = false;
}

bool MainFrame::ExactlyOneSelected() const {
    return m_list->GetSelectedItemCount() == 1;
}

void MainFrame::UpdateRecordCommands() {
    const long row = m_workspace.Current();
    const bool enable = row >= 0 && ExactlyOneSelected() && m_list->IsSelected(row);
    m_deleteButton->Enable(enable);
    m_titleButton->Enable(enable);
    m_infoButton->Enable(enable);
    m_dataMenu->Enable(ID_EXPORT_CSV, enable);
}

void MainFrame::UpdateUndoItems() {
    // A title may hold '&', which a menu label would take for a mnemonic.
    auto label = [](const char* verb, const std::string& what) {
        wxString text = ToWx(what);
        text.Replace("&", "&&");
        return what.empty() ? wxString(verb) : wxString(verb) + " " + text;
    };
    m_dataMenu->SetLabel(ID_UNDO, label("Undo", m_workspace.UndoName()));
    m_dataMenu->Enable(ID_UNDO, m_workspace.CanUndo());
    m_dataMenu->SetLabel(ID_REDO, label("Redo", m_workspace.RedoName()));
    m_dataMenu->Enable(ID_REDO, m_workspace.CanRedo());
}

long MainFrame::CurrentRow() const {
    return m_list->GetFocusedItem();
}

void MainFrame::ReplaceRecords(std::vector<Storage> records, bool saved,
                               const std::string& fileName) {
    // The user saved or gave up the old records: a capture among them ends.
    if (IsCapturing()) m_live->Stop(CaptureEnd::RecordsReplaced);
    m_document.Replace(std::move(records), saved, fileName);
    // Records that come from no file (a download) are saved under a name the user gives.
    if (fileName.empty()) SetTitle("Untitled");
}

void MainFrame::OnListItemSelected(wxListEvent& event) {
    if (m_selectingRows) return;
    if (Plot().Choosing()) {
        // The row chosen after "Compare with Plotted Record": compared, the plotted one stays.
        Plot().EndChoice();
        Plot().Compare(static_cast<int>(event.GetIndex()));
        ShowCurrentRow();
        UpdateRecordCommands();
        return;
    }
    if (ExactlyOneSelected()) {
        // A newly chosen record is shown unfiltered; the model says so once, the plot follows.
        const long row = CurrentRow();
        if (row >= 0 && row < static_cast<long>(m_workspace.Count()))
            m_workspace.SetCurrent(static_cast<int>(row));
    }
    UpdateRecordCommands();
}

void MainFrame::OnListItemDeselected(wxListEvent&) {
    if (m_selectingRows) return;
    m_deleteButton->Disable();
    m_titleButton->Disable();
    m_infoButton->Disable();
    m_dataMenu->Enable(ID_EXPORT_CSV, false);
}

void MainFrame::OnListItemActivated(wxListEvent&) {
    EditCurrentText(true);
}

void MainFrame::EditTitle(wxCommandEvent&) {
    EditCurrentText(true);
}

void MainFrame::EditInfo(wxCommandEvent&) {
    EditCurrentText(false);
}

void MainFrame::EditCurrentText(bool title) {
    if (!ExactlyOneSelected()) return;
    const int r = m_workspace.Current();
    if (r < 0) return;
    const Storage& record = m_workspace.Records()[static_cast<size_t>(r)];
    const std::string_view text = title ? record.TitleView() : record.InfoView();
    // The prompt is drawn: only the start of a very long text; the entry holds it whole.
    wxTextEntryDialog dialog(this, ToWx(DisplayText(text)),
                             title ? "Change Title name" : "Additional Info..",
                             ToWx(std::string(text)));
    if (dialog.ShowModal() == wxID_OK) {
        const std::string entered = dialog.GetValue().utf8_string();
        if (title)
            m_workspace.EditTitle(r, entered);
        else
            m_workspace.EditInfo(r, entered);
    }
    // OK or Cancel: the row is highlighted, focused and in view again.
    m_list->SetFocus();
    ShowCurrentRow();
    UpdateRecordCommands();
}

void MainFrame::DeleteRecord(wxCommandEvent&) {
    DeleteCurrentRecord();
}

void MainFrame::DeleteCurrentRecord() {
    if (!ExactlyOneSelected()) return;
    const int r = m_workspace.Current();
    if (r < 0) return;
    if (IsCapturing() && r == m_live->LiveIndex()) m_live->Stop(CaptureEnd::RecordDeleted);
    m_workspace.Delete(r);
    m_list->SetFocus();
}

void MainFrame::ToggleFilter(wxCommandEvent&) {
    m_workspace.ToggleFilter();
}

void MainFrame::FilterSettings(wxCommandEvent&) {
    ChooseFilterWidth();
}

void MainFrame::ChooseFilterWidth() {
    FilterDialog dialog(this, m_workspace.Filter().halfWidth);
    if (dialog.ShowModal() != wxID_OK) return;
    m_workspace.SetFilterWidth(dialog.GetHalfWidth());
}

void MainFrame::OnUndo(wxCommandEvent&) {
    m_workspace.Undo();
}

void MainFrame::OnRedo(wxCommandEvent&) {
    m_workspace.Redo();
}
