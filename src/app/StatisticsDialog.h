#pragma once

#include <optional>
#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

#include "analysis/EventStatistics.h"
#include "data/Storage.h"
#include "plot/WaterUseReport.h"

class wxStaticText;
class SaveDialogs;

// "Event Statistics": the statistics of one record, then a table of every record (sorted by a
// click on a column's header) with totals, and its export as CSV.
class StatisticsDialog : public wxDialog {
  public:
    // selected: the record shown on its own (-1: none), with its supply curve and leaks. The
    // export's file dialog goes through saves.
    StatisticsDialog(wxWindow* parent, const std::vector<Storage>& records, int selected,
                     SaveDialogs& saves, const WaterUseOptions& waterUse = {});

    // Writes the table to path as CSV; false with the reason when it could not.
    bool ExportTo(const wxString& path, wxString* error);
    // A click on a column's header: sorts by it, ascending, and descending on a second click.
    void SortByColumn(int column);

    wxListView* Table() const { return m_table; }
    // The record at a row of the table as it is sorted now.
    size_t RecordAtRow(long row) const { return m_order[static_cast<size_t>(row)]; }
    // The single record's values as shown ("-" for none), in the order of kAllStatistics.
    const std::vector<wxStaticText*>& SelectedValues() const { return m_values; }
    // The selected record's supply curve and leaks, "label: value" one a line.
    wxString WaterUseText() const { return m_waterUseText; }
    wxString TotalsText() const;
    wxString NotesText() const;

  private:
    void OnColumnClick(wxListEvent& event);
    void OnExport(wxCommandEvent& event);

    SaveDialogs& m_saves;
    std::vector<EventStatistics> m_stats;
    std::vector<size_t> m_order;
    int m_sortColumn = -1;
    bool m_ascending = true;
    wxListView* m_table = nullptr;
    std::vector<wxStaticText*> m_values;
    wxStaticText* m_totals = nullptr;
    wxStaticText* m_notes = nullptr;
    wxString m_waterUseText;
};
