// Studying records in the main window: the statistics dialog and another record laid over the
// plotted one (the plot keeps the span and the comparison).
#include "app/MainFrame.h"
#include "app/WaterUseController.h"

#include <wx/menu.h>

#include "app/RecordListView.h"
#include "app/StatisticsDialog.h"

void MainFrame::ShowEventStatistics(wxCommandEvent&) {
    long selected = CurrentRow();
    if (selected < 0 || selected >= static_cast<long>(Records().size())) selected = PlottedRecord();
    StatisticsDialog dialog(this, Records(), static_cast<int>(selected), m_files,
                            m_waterUse->ReportOptions());
    dialog.ShowModal();
}

void MainFrame::CompareWithPlotted(wxCommandEvent&) {
    // With the plotted row current, the row chosen next is the one compared.
    if (!Plot().Compare(static_cast<int>(CurrentRow())) && PlottedRecord() >= 0)
        Plot().BeginChoice();
}

void MainFrame::StopComparing(wxCommandEvent&) {
    Plot().EndChoice();
    Plot().EndComparison();
}

void MainFrame::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && Plot().Choosing()) {
        Plot().EndChoice();
        return;
    }
    event.Skip();
}

void MainFrame::OnRecordRightClick(wxListEvent& event) {
    const int row = static_cast<int>(event.GetIndex());
    wxMenu menu;
    menu.Append(ID_COMPARE_RECORD, "Compare with Plotted Record");
    menu.Append(ID_STOP_COMPARING, "Stop Comparing");
    menu.Enable(ID_COMPARE_RECORD, PlottedRecord() >= 0 && row >= 0 && row != PlottedRecord() &&
                                       static_cast<size_t>(row) < Records().size());
    menu.Enable(ID_STOP_COMPARING, Plot().Comparing());
    // The choice is taken here, for the row clicked, rather than sent as a menu command (which
    // would act on the current row).
    const int chosen = m_list->GetPopupMenuSelectionFromUser(menu);
    if (chosen == ID_COMPARE_RECORD) Plot().Compare(row);
    if (chosen == ID_STOP_COMPARING) Plot().EndComparison();
}
