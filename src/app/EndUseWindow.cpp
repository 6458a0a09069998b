/*
 * Lists the flow events of the plotted record or of all records, with their totals, a chart and
 * the leaks found, and lets the user change an event's category by hand. Reload fetches the events
 * from the document into m_events, and m_order maps each table row to an index in it, so sorting
 * never moves the events themselves. Fill then brings headings, table, leak text, totals and chart
 * in line with that state. Edits, undo and redo go to the document or its model, whose listener
 * calls update the window. While live samples arrive, a one-shot timer gathers the ticks into one
 * Reload.
 */
#include "app/EndUseWindow.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/Desktop.h"
#include "app/WxText.h"
#include "data/UnitTexts.h"
#include "widgets/CloseOnEscape.h"
#include "widgets/EndUseChart.h"
#include "widgets/TextListView.h"

namespace {

enum { ID_SCOPE = wxID_HIGHEST + 1, ID_CATEGORY, ID_UNDO_CATEGORY, ID_REDO_CATEGORY, ID_EXPORT };

enum Column { Record, Event, Start, Duration, Volume, Peak, Mean, Category, ColumnCount };

// The category choice lists every end use, then the way back to the rules.
constexpr int kByTheRules = static_cast<int>(std::size(kAllEndUses));

// Seconds as h:mm:ss, or m:ss under an hour.
wxString Clock(double seconds) {
    if (!std::isfinite(seconds)) return "-";
    // Rounded before it is split, so 59.6 gives 1:00 and not 0:60, and 3725.4 gives 1:02:05.
    // Negative times show as 0:00.
    const long s = std::lround(std::max(seconds, 0.0));
    if (s >= 3600) return wxString::Format("%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return wxString::Format("%ld:%02ld", s / 60, s % 60);
}

// The record and event columns have no key here because SortByColumn handles them without
// comparing. Categories sort by their enum value, not by their label.
double SortValue(const FlowEvent& e, int column) {
    switch (column) {
    case Start:
        return e.start;
    case Duration:
        return e.duration;
    case Volume:
        return e.volume;
    case Peak:
        return e.peakFlow;
    case Mean:
        return e.meanFlow;
    case Category:
        return static_cast<double>(e.category);
    default:
        return 0;
    }
}

} // namespace

EndUseWindow::EndUseWindow(wxWindow* parent, WorkspaceDocument& document, SaveDialogs& saves,
                           std::function<void(const FlowEvent&)> showEvent)
    : wxFrame(parent, wxID_ANY, "End Uses", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, kName),
      m_document(document), m_saves(saves), m_showEvent(std::move(showEvent)), m_later(this) {
    auto* panel = new wxPanel(this);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* scopeRow = new wxBoxSizer(wxHORIZONTAL);
    scopeRow->Add(new wxStaticText(panel, wxID_ANY, "Events of:"), 0, wxALIGN_CENTER_VERTICAL);
    m_scope = new wxChoice(panel, ID_SCOPE);
    m_scope->Append("The plotted record");
    m_scope->Append("All records");
    // Starts with all records when nothing is plotted, as the first choice would then list no
    // events.
    m_scope->SetSelection(document.Model().Current() >= 0 ? 0 : 1);
    scopeRow->Add(m_scope, 0, wxLEFT, 8);
    top->Add(scopeRow, 0, wxALL, 10);

    // Cell texts come from CellText on request, so after a change Fill only has to set the item
    // count and refresh.
    m_table = new TextListView(panel, wxSize(800, 240),
                               [this](long row, long column) { return CellText(row, column); });
    const char* headings[ColumnCount] = {"Record", "Event",     "Start",     "Duration",
                                         "Volume", "Peak flow", "Mean flow", "Category"};
    for (int c = 0; c < ColumnCount; ++c)
        m_table->AppendColumn(headings[c], c == Category ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT,
                              c == Category ? 150 : 95);
    top->Add(m_table, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* editRow = new wxBoxSizer(wxHORIZONTAL);
    editRow->Add(new wxStaticText(panel, wxID_ANY, "Category of the selected event:"), 0,
                 wxALIGN_CENTER_VERTICAL);
    m_category = new wxChoice(panel, ID_CATEGORY);
    // Appended in the order of kAllEndUses, with the rules' entry last at index kByTheRules;
    // OnCategoryChoice reads the index back in that way.
    for (EndUse use : kAllEndUses)
        m_category->Append(EndUseLabel(use));
    m_category->Append("By the rules");
    editRow->Add(m_category, 0, wxLEFT | wxRIGHT, 8);
    m_undo = new wxButton(panel, ID_UNDO_CATEGORY, "Undo");
    m_redo = new wxButton(panel, ID_REDO_CATEGORY, "Redo");
    editRow->Add(m_undo, 0, wxRIGHT, 4);
    editRow->Add(m_redo);
    top->Add(editRow, 0, wxALL, 10);

    m_leaks = new wxStaticText(panel, wxID_ANY, "");
    m_leaks->SetForegroundColour(wxColour(180, 0, 0));
    top->Add(m_leaks, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* summaryRow = new wxBoxSizer(wxHORIZONTAL);
    m_summaryTable = new wxListView(panel, wxID_ANY, wxDefaultPosition, wxSize(400, 200),
                                    wxLC_REPORT | wxLC_SINGLE_SEL);
    // As wide as the longest category ("Washing machine"), not cut with an ellipsis.
    int useWidth = 120;
    for (EndUse use : kAllEndUses)
        useWidth = std::max(useWidth, m_summaryTable->GetTextExtent(EndUseLabel(use)).x + 24);
    m_summaryTable->AppendColumn("End use", wxLIST_FORMAT_LEFT, useWidth);
    for (const char* heading : {"Events", "Volume", "Share", "Per day"})
        m_summaryTable->AppendColumn(heading, wxLIST_FORMAT_LEFT, 72);
    m_summaryTable->SetMinSize(wxSize(useWidth + 4 * 72 + 8, 200));
    summaryRow->Add(m_summaryTable, 1, wxEXPAND | wxRIGHT, 10);
    m_chart = new EndUseChart(panel);
    summaryRow->Add(m_chart, 1, wxEXPAND);
    top->Add(summaryRow, 0, wxEXPAND | wxALL, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_export = new wxButton(panel, ID_EXPORT, "Export to CSV...");
    buttons->Add(m_export);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(panel, wxID_CLOSE, "Close"));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    panel->SetSizer(top);
    auto* whole = new wxBoxSizer(wxVERTICAL);
    whole->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(whole);

    m_scope->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { Reload(); });
    m_table->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortByColumn(e.GetColumn()); });
    m_table->Bind(wxEVT_LIST_ITEM_SELECTED, &EndUseWindow::OnSelect, this);
    m_table->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { ActivateRow(e.GetIndex()); });
    m_category->Bind(wxEVT_CHOICE, &EndUseWindow::OnCategoryChoice, this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Undo(); }, ID_UNDO_CATEGORY);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Redo(); }, ID_REDO_CATEGORY);
    Bind(wxEVT_BUTTON, &EndUseWindow::OnExport, this, ID_EXPORT);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_CLOSE);
    CloseOnEscape(this);
    // Closed, the window only hides: the menu shows it again, brought up to date.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        // A close that cannot be vetoed must really end the window, so it goes on to the default
        // handler, which destroys it.
        if (e.CanVeto())
            Hide();
        else
            e.Skip();
    });

    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { Reload(); }, m_later.GetId());
    // There are two sources: the model reports changes to the workspace, the document changes to
    // the end uses. The first Reload comes last, as Fill touches the controls made above.
    m_document.Model().AddListener(this);
    m_document.AddListener(this);
    m_attached = true;
    Reload();
}

EndUseWindow::~EndUseWindow() {
    Detach();
}

void EndUseWindow::Detach() {
    // A second call removes nothing, so the destructor can follow an earlier Detach. The timer is
    // stopped as well, otherwise a pending Reload could still read the document.
    if (m_attached) {
        m_document.Model().RemoveListener(this);
        m_document.RemoveListener(this);
    }
    m_attached = false;
    m_later.Stop();
}

void EndUseWindow::ShowAllRecords(bool all) {
    m_scope->SetSelection(all ? 1 : 0);
    Reload();
}

bool EndUseWindow::ShowsAllRecords() const {
    return m_scope->GetSelection() == 1;
}

void EndUseWindow::OnWorkspaceChanged(const WorkspaceChange& change) {
    // Hidden, it catches up when shown again.
    if (!IsShown()) return;
    // A live capture's samples: analysed a moment later, once for all the ticks until then.
    if (change.grew >= 0 && !change.current && !change.history) {
        // A running timer is left alone: restarting it at each tick would put the analysis off for
        // as long as samples keep coming. Growth of a record that is not shown is ignored.
        if (ShowsAllRecords() || change.grew == m_document.Model().Current())
            if (!m_later.IsRunning()) m_later.StartOnce(kLiveDelayMs);
        return;
    }
    // Records, their samples, what was set by hand or (when showing the plotted one) the
    // plotted record changed.
    if (change.rows || change.data || change.annotations || change.history ||
        (change.current && !ShowsAllRecords()))
        Reload();
}

void EndUseWindow::OnEndUsesChanged() {
    if (IsShown()) Reload();
}

void EndUseWindow::Reload() {
    // This reload covers whatever a pending timer was waiting to show.
    m_later.Stop();
    const int plotted = m_document.Model().Current();
    if (ShowsAllRecords())
        m_events = m_document.AllEndUses();
    else if (plotted >= 0)
        m_events = m_document.EndUses(plotted);
    else
        m_events.clear();
    // The old indexes mean nothing for the new events, so the order starts again from 0, 1, 2
    // before any sorting.
    m_order.resize(m_events.size());
    std::iota(m_order.begin(), m_order.end(), size_t{0});
    if (m_sortColumn >= 0) {
        // Keep the order the user chose.
        m_ascending = !m_ascending;
        SortByColumn(m_sortColumn);
    }
    const auto& records = m_document.Records();
    // Per day over the time recorded: the plotted record's own span when it is shown alone.
    m_summary = SummariseEndUses(m_events, records, {ShowsAllRecords() ? -1 : plotted, 0});
    // The first event's unit is the reference. With no events any_of never calls the test, so
    // front() is not reached on an empty list.
    m_mixedUnits = std::any_of(m_events.begin(), m_events.end(), [&](const FlowEvent& e) {
        return records[static_cast<size_t>(e.record)].GetFlowUnit() !=
               records[static_cast<size_t>(m_events.front().record)].GetFlowUnit();
    });
    Fill();
}

void EndUseWindow::Fill() {
    const FlowUnitTexts& units = FlowTexts(m_summary.flowUnit);
    auto heading = [this](int column, const wxString& text) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        item.SetText(text);
        m_table->SetColumn(column, item);
    };
    // With mixed units a heading would be wrong for some rows, so ValueText puts the unit in each
    // cell instead.
    const bool unitsInHeadings = !m_mixedUnits;
    heading(Volume, unitsInHeadings ? wxString::Format("Volume (%s)", units.csvVolumeUnit)
                                    : wxString("Volume"));
    heading(Peak, unitsInHeadings ? wxString::Format("Peak (%s)", units.csvFlowUnit)
                                  : wxString("Peak flow"));
    heading(Mean, unitsInHeadings ? wxString::Format("Mean (%s)", units.csvFlowUnit)
                                  : wxString("Mean flow"));
    m_table->SetItemCount(static_cast<long>(m_events.size()));
    // The count may be the same as before while the texts differ, so a redraw is asked for.
    m_table->Refresh();

    wxString leaks;
    const auto& records = m_document.Records();
    for (const FlowEvent& e : m_events)
        if (e.leak) {
            // The event's own record decides the unit. The :: below is needed because the member
            // LeakText hides the free function.
            const int unit = records[static_cast<size_t>(e.record)].GetFlowUnit();
            leaks += wxString(leaks.empty() ? "" : "\n") +
                     wxString::Format("Record %d, event %d: ", e.record + 1, e.number) +
                     wxString::FromUTF8(::LeakText(e, unit));
        }
    for (const std::string& text : IntermittentLeakTexts(m_events))
        leaks += wxString(leaks.empty() ? "" : "\n") + wxString::FromUTF8(text);
    m_leaks->SetLabel(leaks);

    m_summaryTable->DeleteAllItems();
    long row = 0;
    for (const EndUseTotal& total : m_summary.rows) {
        // Categories without events get no row, and row counts only those shown, which puts Total
        // right below the last.
        if (total.count == 0) continue;
        m_summaryTable->InsertItem(row, EndUseLabel(total.category));
        m_summaryTable->SetItem(row, 1, wxString::Format("%zu", total.count));
        m_summaryTable->SetItem(row, 2,
                                wxString::Format("%.1f %s", total.volume, units.csvVolumeUnit));
        // The share is a fraction: 0.125 shows as 12.5 %.
        m_summaryTable->SetItem(row, 3, wxString::Format("%.1f %%", total.share * 100));
        m_summaryTable->SetItem(
            row, 4,
            total.perDay ? wxString::Format("%.1f %s", *total.perDay, units.csvVolumeUnit)
                         : wxString("-"));
        ++row;
    }
    m_summaryTable->InsertItem(row, "Total");
    m_summaryTable->SetItem(row, 1, wxString::Format("%zu", m_summary.events));
    m_summaryTable->SetItem(row, 2,
                            wxString::Format("%.1f %s", m_summary.volume, units.csvVolumeUnit));
    m_chart->SetSummary(m_summary);
    // The leak text can change its number of lines, so the sizers have to place what is below it
    // anew.
    GetSizer()->Layout();
    UpdateCommands();
}

void EndUseWindow::UpdateCommands() {
    const long selected = m_table->GetFirstSelected();
    // After a reload the selected row can lie beyond a shorter list, so it is tested before
    // EventAtRow uses it.
    m_category->Enable(selected >= 0 && static_cast<size_t>(selected) < m_events.size());
    if (m_category->IsEnabled()) {
        const FlowEvent& e = EventAtRow(selected);
        // Needs the enum values to match the positions in kAllEndUses. SetSelection sends no
        // choice event, so showing a category does not set it again.
        m_category->SetSelection(static_cast<int>(e.category));
    } else {
        m_category->SetSelection(wxNOT_FOUND);
    }
    m_undo->Enable(m_document.Model().CanUndo());
    m_redo->Enable(m_document.Model().CanRedo());
    m_export->Enable(!m_events.empty());
}

wxString EndUseWindow::ValueText(const FlowEvent& event, double value, int decimals,
                                 bool volume) const {
    if (!std::isfinite(value)) return "-";
    // 12.5 with two decimals gives 12.50; with mixed units the unit of the event's own record
    // follows.
    wxString text = wxString::Format("%.*f", decimals, value);
    if (m_mixedUnits) {
        const int unit = m_document.Records()[static_cast<size_t>(event.record)].GetFlowUnit();
        text += " ";
        text += volume ? FlowTexts(unit).csvVolumeUnit : FlowTexts(unit).csvFlowUnit;
    }
    return text;
}

wxString EndUseWindow::CellText(long row, long column) const {
    if (row < 0 || static_cast<size_t>(row) >= m_order.size()) return {};
    const FlowEvent& e = EventAtRow(row);
    switch (column) {
    case Record:
        return wxString::Format("%d", e.record + 1);
    case Event:
        return wxString::Format("%d", e.number);
    case Start:
        return Clock(e.start);
    case Duration:
        return Clock(e.duration);
    case Volume:
        return ValueText(e, e.volume, 2, true);
    case Peak:
        return ValueText(e, e.peakFlow, 0, false);
    case Mean:
        return ValueText(e, e.meanFlow, 1, false);
    case Category: {
        wxString text = EndUseLabel(e.category);
        if (e.handSet) text += " (by hand)";
        // The leak flag is separate from the category, so a flagged event filed elsewhere still
        // shows it, as in "Washing machine (by hand), flow never stopped".
        if (e.leak && e.category != EndUse::Leak) text += ", flow never stopped";
        return text;
    }
    default:
        return {};
    }
}

// The caller checks the row first. The reference points into m_events and lasts only until the
// next Reload replaces them.
const FlowEvent& EndUseWindow::EventAtRow(long row) const {
    return m_events[m_order[static_cast<size_t>(row)]];
}

void EndUseWindow::SortByColumn(int column) {
    if (column < 0 || column >= ColumnCount) return;
    // A new column starts ascending, and the same one again reverses.
    m_ascending = column == m_sortColumn ? !m_ascending : true;
    m_sortColumn = column;
    // Record and event number are the events' own order.
    std::iota(m_order.begin(), m_order.end(), size_t{0});
    // The sort is stable, so equal values keep the events' own order: durations 30, 10, 20 give
    // the order 1, 2, 0. Descending reverses the whole list, ties included.
    if (column != Record && column != Event)
        std::stable_sort(m_order.begin(), m_order.end(), [&](size_t a, size_t b) {
            return SortValue(m_events[a], column) < SortValue(m_events[b], column);
        });
    if (!m_ascending) std::reverse(m_order.begin(), m_order.end());
    m_table->Refresh();
    // The selected row may now hold another event, so the category choice is set again.
    UpdateCommands();
}

void EndUseWindow::OnSelect(wxListEvent&) {
    UpdateCommands();
}

void EndUseWindow::SetCategoryOfRow(long row, std::optional<EndUse> category) {
    // Also turns away -1, which GetFirstSelected returns when nothing is selected.
    if (row < 0 || static_cast<size_t>(row) >= m_order.size()) return;
    // The document tells the window, which shows it again.
    m_document.SetCategory(EventAtRow(row), category);
}

void EndUseWindow::OnCategoryChoice(wxCommandEvent&) {
    const int choice = m_category->GetSelection();
    if (choice < 0) return;
    // No category hands the event back to the rules; otherwise the position in the choice is the
    // index into kAllEndUses.
    SetCategoryOfRow(m_table->GetFirstSelected(), choice == kByTheRules
                                                      ? std::nullopt
                                                      : std::optional<EndUse>(kAllEndUses[choice]));
}

void EndUseWindow::Undo() {
    // The model holds the history, so nothing is changed here directly; the window follows through
    // its listener calls.
    m_document.Model().Undo();
}

void EndUseWindow::Redo() {
    m_document.Model().Redo();
}

void EndUseWindow::ActivateRow(long row) {
    if (row < 0 || static_cast<size_t>(row) >= m_order.size()) return;
    if (m_showEvent) m_showEvent(EventAtRow(row));
}

wxString EndUseWindow::LeakText() const {
    return m_leaks->GetLabel();
}

bool EndUseWindow::ExportTo(const wxString& path, wxString* error) const {
    std::string reason;
    // Writes the events of the chosen scope in their own order, whatever sorting the table shows.
    // The error text is set only on failure.
    if (WriteEndUsesCsvFile(ToPath(path), m_events, &reason)) return true;
    if (error) *error = wxString::FromUTF8(reason);
    return false;
}

void EndUseWindow::OnExport(wxCommandEvent&) {
    // There is no overwrite prompt here, because it would ask about the name as typed: "june" is
    // written as june.csv, and ChooseSavePath asks about that one.
    wxFileDialog dialog(this, "Export End Uses", "", "end-uses.csv", "CSV files (*.csv)|*.csv",
                        wxFD_SAVE);
    const wxString path = m_saves.ChooseSavePath(dialog, CompletedCsvPath);
    if (path.empty()) return;
    wxString error;
    if (!ExportTo(path, &error)) {
        wxMessageBox("Cannot write the end-use file: " + error, "Message", wxOK | wxICON_ERROR,
                     this);
        return;
    }
    m_saves.ReportDone(wxString::Format("%zu events exported to %s", m_events.size(), path));
}
