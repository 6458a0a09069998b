/*
 * Shows event statistics for a set of records, first one chosen record in a box and then a table
 * of them all with totals, and exports that table as CSV. The constructor computes the statistics
 * once into m_stats, which stays in record order and feeds the box, the table, the totals and the
 * export. Sorting changes only m_order, a list of indices into m_stats, and the table's text
 * callback looks each row up through it when the list asks for a cell. The export reads m_stats
 * directly, so the sort on screen does not reach the file.
 */
#include "app/StatisticsDialog.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "app/Desktop.h"
#include "app/WxText.h"
#include "widgets/TextListView.h"

namespace {

enum { ID_EXPORT_STATISTICS = wxID_HIGHEST + 1 };

// Columns: title and start, then one per statistic.
constexpr int kFixedColumns = 2;

} // namespace

StatisticsDialog::StatisticsDialog(wxWindow* parent, const std::vector<Storage>& records,
                                   int selected, SaveDialogs& saves,
                                   const WaterUseOptions& waterUse)
    : wxDialog(parent, wxID_ANY, "Event Statistics", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_saves(saves), m_stats(ComputeStatisticsTable(records)), m_order(m_stats.size()) {
    // Row i shows record i until the first sort. m_order gets its length from m_stats in the
    // initializer list, so m_stats has to stay declared before it in the class.
    std::iota(m_order.begin(), m_order.end(), size_t{0});
    auto* top = new wxBoxSizer(wxVERTICAL);

    // The same index is used on m_stats here and on records below, so the statistics must hold one
    // entry per record in the same order. Both -1 and an index past the end count as no selection.
    const bool hasSelected = selected >= 0 && static_cast<size_t>(selected) < m_stats.size();
    const EventStatistics none;
    // Both branches are objects that live until the constructor returns, so the reference stays
    // valid and nothing is copied. The empty one lets the notes below read its fields without
    // another check.
    const EventStatistics& one = hasSelected ? m_stats[static_cast<size_t>(selected)] : none;
    const wxString heading =
        hasSelected ? ToWx(one.title + " " + one.startDateTime) : wxString("No record selected");
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, heading);
    auto* grid = new wxFlexGridSizer(2, wxSize(16, 2));
    // The value labels are made even with no record selected, so m_values lines up with
    // kAllStatistics: entry k is the value of statistic k, or "-".
    for (Statistic which : kAllStatistics) {
        grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, StatisticName(which)));
        m_values.push_back(new wxStaticText(box->GetStaticBox(), wxID_ANY,
                                            hasSelected ? FormatStatistic(one, which) : "-"));
        grid->Add(m_values.back());
    }
    // These rows follow the statistics in the grid but stay out of m_values, which would otherwise
    // no longer match kAllStatistics. Their text is gathered in m_waterUseText instead.
    if (hasSelected)
        for (const ReportItem& item :
             WaterUseItems(records[static_cast<size_t>(selected)], waterUse)) {
            grid->Add(
                new wxStaticText(box->GetStaticBox(), wxID_ANY, wxString::FromUTF8(item.label)));
            grid->Add(
                new wxStaticText(box->GetStaticBox(), wxID_ANY, wxString::FromUTF8(item.value)));
            m_waterUseText += wxString::FromUTF8(item.label + ": " + item.value + "\n");
        }
    box->Add(grid, 0, wxALL, 5);
    wxString notes;
    if (one.filtered)
        notes += "The record is shown filtered: these are the statistics of its measured samples.";
    if (one.skippedSamples > 0)
        notes += wxString(notes.IsEmpty() ? "" : "\n") +
                 wxString::Format("%zu samples without a finite value were skipped.",
                                  one.skippedSamples);
    m_notes = new wxStaticText(box->GetStaticBox(), wxID_ANY, notes);
    box->Add(m_notes, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    top->Add(box, 0, wxEXPAND | wxALL, 10);

    // The callback reads m_order and m_stats through this at the time a cell is drawn, so a new
    // sort needs only a refresh and no refilling of the list.
    m_table = new TextListView(this, wxSize(900, 260), [this](long row, long column) -> wxString {
        if (row < 0 || static_cast<size_t>(row) >= m_order.size()) return {};
        const EventStatistics& s = m_stats[m_order[static_cast<size_t>(row)]];
        if (column == 0) return ToWx(s.title);
        if (column == 1) return ToWx(s.startDateTime);
        // Column 2 gives k = 0, the first statistic. A column below 2 that got this far would wrap
        // to a huge k, and the check that follows turns it into an empty cell.
        const size_t k = static_cast<size_t>(column - kFixedColumns);
        return k < std::size(kAllStatistics) ? wxString(FormatStatistic(s, kAllStatistics[k]))
                                             : wxString();
    });
    m_table->AppendColumn("Title", wxLIST_FORMAT_LEFT, 100);
    m_table->AppendColumn("Start", wxLIST_FORMAT_LEFT, 140);
    // As wide as its heading, with room for the header's padding and sort arrow.
    for (Statistic which : kAllStatistics)
        m_table->AppendColumn(StatisticName(which), wxLIST_FORMAT_RIGHT,
                              std::max(110, m_table->GetTextExtent(StatisticName(which)).x + 28));
    m_table->SetItemCount(static_cast<long>(m_stats.size()));
    // Bound to the table with this dialog as the handler; OnColumnClick passes the column on to
    // SortByColumn.
    m_table->Bind(wxEVT_LIST_COL_CLICK, &StatisticsDialog::OnColumnClick, this);
    top->Add(m_table, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    m_totals = new wxStaticText(this, wxID_ANY,
                                "Totals: " + wxString(FormatTotals(ComputeTotals(m_stats))));
    top->Add(m_totals, 0, wxALL, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* exportButton = new wxButton(this, ID_EXPORT_STATISTICS, "Export to CSV...");
    exportButton->Enable(!m_stats.empty());
    buttons->Add(exportButton, 0, wxRIGHT, 10);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CLOSE, "Close"));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    Bind(wxEVT_BUTTON, &StatisticsDialog::OnExport, this, ID_EXPORT_STATISTICS);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialog(wxID_CLOSE); }, wxID_CLOSE);
    // Escape as the Close button: the dialog has no Cancel for the toolkit to press.
    SetEscapeId(wxID_CLOSE);
    SetEscapeId(wxID_CLOSE);

    SetSizerAndFit(top);
}

wxString StatisticsDialog::TotalsText() const {
    return m_totals->GetLabel();
}

wxString StatisticsDialog::NotesText() const {
    return m_notes->GetLabel();
}

void StatisticsDialog::SortByColumn(int column) {
    if (column < 0 || column >= kFixedColumns + static_cast<int>(std::size(kAllStatistics))) return;
    // The same column again flips the direction, and another column starts ascending. As
    // m_sortColumn begins at -1, the first click on any column sorts ascending.
    m_ascending = column == m_sortColumn ? !m_ascending : true;
    m_sortColumn = column;
    if (column == 1) {
        // The records' own order is the order they were recorded in.
        std::iota(m_order.begin(), m_order.end(), size_t{0});
        if (!m_ascending) std::reverse(m_order.begin(), m_order.end());
    } else {
        // No statistic stands for the title column. For the others the two fixed columns are taken
        // off, so column 3 sorts by kAllStatistics[1]. Column 1 never gets here, which keeps the
        // index from going below 0.
        const std::optional<Statistic> by =
            column == 0 ? std::nullopt
                        : std::optional<Statistic>(kAllStatistics[column - kFixedColumns]);
        m_order = SortedRows(m_stats, by, m_ascending);
    }
    // The number of rows is the same after a sort, so a redraw is enough to fetch the texts in the
    // new order.
    m_table->Refresh();
}

void StatisticsDialog::OnColumnClick(wxListEvent& event) {
    SortByColumn(event.GetColumn());
}

// Writes in record order, whatever column the table is sorted by. The error text is set only on
// failure and may be null when the caller does not want it.
bool StatisticsDialog::ExportTo(const wxString& path, wxString* error) {
    std::string reason;
    if (WriteStatisticsCsvFile(ToPath(path), m_stats, &reason)) return true;
    if (error) *error = wxString::FromUTF8(reason);
    return false;
}

void StatisticsDialog::OnExport(wxCommandEvent&) {
    wxFileDialog dialog(this, "Export Statistics", "", "statistics.csv", "CSV files (*.csv)|*.csv",
                        wxFD_SAVE);
    // An empty path means that no file was chosen, and the export ends without a message.
    const wxString path = m_saves.ChooseSavePath(dialog, CompletedCsvPath);
    if (path.empty()) return;
    wxString error;
    if (!ExportTo(path, &error))
        wxMessageBox("Cannot write the statistics file: " + error, "Message", wxOK | wxICON_ERROR,
                     this);
    else
        m_saves.ReportDone(SavedText(path));
}
