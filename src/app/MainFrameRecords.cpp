// The record list, its editing commands and the moving-average filter of the main window.
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "app/WxText.h"
#include "app/FilterDialog.h"
#include "data/RecordListText.h"
#include "widgets/wxVornButton.h"

namespace {

enum class EditField { Title, Info };

void EnableRecordCommands(MainFrame& frame, bool enable) {
    frame.m_deleteButton->Enable(enable);
    frame.m_titleButton->Enable(enable);
    frame.m_infoButton->Enable(enable);
    frame.m_dataMenu->Enable(ID_EXPORT_CSV, enable);
}

} // namespace

void MainFrame::ReplaceRecords(std::vector<Storage> records) {
    // The user saved or gave up the old records: a capture among them ends, its journal too.
    StopCaptureForLostRecord(
        "The live capture was stopped: the workspace's records were replaced.");
    DropLiveJournal();
    ClearPlot();
    m_records = std::move(records);
}

void MainFrame::RefreshRecordList() {
    m_list->Reload();
    UpdateRecordCommands();
}

void MainFrame::UpdateRecordCommands() {
    const long row = CurrentRow();
    EnableRecordCommands(*this, m_list->GetSelectedItemCount() == 1 && row >= 0 &&
                                    row < static_cast<long>(m_records.size()) &&
                                    m_list->IsSelected(row));
}

long MainFrame::CurrentRow() const {
    return m_list->GetFocusedItem();
}

namespace {

// The record of the current row, or -1 when there is none. The row can briefly outlive its
// record (the list is rebuilt after the records change), so the index is checked too.
int CurrentRecord(const MainFrame& frame) {
    const long row = frame.CurrentRow();
    if (row < 0 || row >= static_cast<long>(frame.m_records.size())) return -1;
    return static_cast<int>(row);
}

bool ExactlyOneSelected(const MainFrame& frame) {
    return frame.m_list->GetSelectedItemCount() == 1;
}

// Makes one row the highlighted, focused and current one (and only that row); the row that
// is highlighted is always the one shown and the one the record commands act on.
void Reselect(MainFrame& frame, long row) {
    wxListView* list = frame.m_list;
    list->SetFocus();
    for (long other = list->GetFirstSelected(); other >= 0; other = list->GetNextSelected(other))
        if (other != row) list->Select(other, false);
    const long count = list->GetItemCount();
    if (row < 0 || row >= count) {
        EnableRecordCommands(frame, false);
        return;
    }
    list->Focus(row);
    list->Select(row);
    list->EnsureVisible(row);
    EnableRecordCommands(frame, true);
}

void EditText(MainFrame& frame, EditField field) {
    if (!ExactlyOneSelected(frame)) return;
    const int r = CurrentRecord(frame);
    if (r < 0) return;
    Storage& record = frame.m_records[static_cast<size_t>(r)];
    const bool title = field == EditField::Title;
    const std::string_view text = title ? record.TitleView() : record.InfoView();
    // The prompt is drawn: only the start of a very long text; the entry holds it whole.
    wxTextEntryDialog dialog(&frame, ToWx(DisplayText(text)),
                             title ? "Change Title name" : "Additional Info..",
                             ToWx(std::string(text)));
    if (dialog.ShowModal() == wxID_OK) {
        const std::string entered = dialog.GetValue().utf8_string();
        if (title)
            record.SetTitle(entered.empty() ? "-" : entered);
        else if (!entered.empty())
            record.SetInfo(entered);
        frame.RefreshRecordList();
        frame.PlotRecord(r);
        frame.m_saved = false;
    }
    Reselect(frame, r);
}

} // namespace

void MainFrame::OnListItemSelected(wxListEvent&) {
    if (ExactlyOneSelected(*this)) {
        // A newly chosen record is always shown unfiltered: with the state forced on, the
        // toggle switches it off (and leaves it on when there is no current row).
        m_filterOn = true;
        wxCommandEvent toggle(wxEVT_BUTTON, ID_FILTER);
        ToggleFilter(toggle);
        PlotRecord(CurrentRecord(*this));
    }
    EnableRecordCommands(*this, true);
}

void MainFrame::OnListItemDeselected(wxListEvent&) {
    EnableRecordCommands(*this, false);
}

void MainFrame::OnListItemActivated(wxListEvent&) {
    wxCommandEvent edit(wxEVT_BUTTON, ID_EDIT_TITLE);
    EditTitle(edit);
}

void MainFrame::EditTitle(wxCommandEvent&) {
    EditText(*this, EditField::Title);
}

void MainFrame::EditInfo(wxCommandEvent&) {
    EditText(*this, EditField::Info);
}

void MainFrame::DeleteRecord(wxCommandEvent&) {
    if (!ExactlyOneSelected(*this)) return;
    const int r = CurrentRecord(*this);
    if (r < 0) return;
    const bool liveRecord = r == m_liveRecord;
    m_records.erase(m_records.begin() + r);
    // A capture writes only into its own record: it follows the record's new index, and ends
    // when the record itself goes.
    if (m_liveRecord > r) --m_liveRecord;
    if (liveRecord) {
        m_liveRecord = -1;
        EndLiveCapture(true);
        DropLiveJournal();
        wxMessageBox("The live capture was stopped: its record was deleted.", "Message",
                     wxOK | wxICON_INFORMATION, this);
    }
    // Keep the plotted index on the same record, so a later measurement never lands in
    // another one; a deleted record leaves the plot.
    const bool plotted = m_plottedRecord == r;
    for (int* index : {&m_plottedRecord, &m_lastMarkedRecord}) {
        if (*index == r)
            *index = -1;
        else if (*index > r)
            --*index;
    }
    if (plotted) ClearPlot();
    RefreshRecordList();
    m_saved = false;
    // The row before the deleted one (the first when the first went) becomes the current one,
    // highlighted and shown.
    const int next = r == 0 ? 0 : r - 1;
    Reselect(*this, next);
    if (next < static_cast<int>(m_records.size())) PlotRecord(next);
}

void MainFrame::ToggleFilter(wxCommandEvent&) {
    const int r = CurrentRecord(*this);
    if (r < 0) return;
    m_filterOn = !m_filterOn;
    m_filterButton->SetLatched(m_filterOn);
    m_records[static_cast<size_t>(r)].ApplyFilter(m_filterOn, m_filterPoints);
    PlotRecord(r);
}

void MainFrame::FilterSettings(wxCommandEvent& event) {
    FilterDialog dialog(this, m_filterPoints);
    if (dialog.ShowModal() != wxID_OK) return;
    m_filterPoints = dialog.GetHalfWidth();
    const int r = CurrentRecord(*this);
    if (r < 0) return;
    // Back to the raw values, then the toggle (inverted first) re-applies the filter with the
    // new width only when it was on.
    m_records[static_cast<size_t>(r)].ApplyFilter(false, m_filterPoints);
    m_filterOn = !m_filterOn;
    ToggleFilter(event);
}
