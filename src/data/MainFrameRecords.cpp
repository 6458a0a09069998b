// Placeholder: the record list, editing, workspace files, filter and export.
#include "app/MainFrame.h"

void MainFrame::RefreshRecordList() {}
// Gives -1 whatever the list shows, so a caller must test the result before using it as an index.
long MainFrame::CurrentRow() const { return -1; }
void MainFrame::OnListItemSelected(wxListEvent&) {}
void MainFrame::OnListItemDeselected(wxListEvent&) {}
void MainFrame::OnListItemActivated(wxListEvent&) {}
void MainFrame::EditTitle(wxCommandEvent&) {}
void MainFrame::EditInfo(wxCommandEvent&) {}
void MainFrame::DeleteRecord(wxCommandEvent&) {}
void MainFrame::OpenWorkspace(wxCommandEvent&) {}
// Returns false for each path without opening it, so a caller always takes its failure branch.
bool MainFrame::ReadWorkspace(const wxString&) { return false; }
void MainFrame::SaveWorkspace(wxCommandEvent&) {}
void MainFrame::SaveWorkspaceAs(wxCommandEvent&) {}
void MainFrame::ToggleFilter(wxCommandEvent&) {}
void MainFrame::FilterSettings(wxCommandEvent&) {}
void MainFrame::ExportCsv(wxCommandEvent&) {}
