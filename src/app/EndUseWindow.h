#pragma once

// "End Uses": the flow events of the plotted record or of every record, with their end uses,
// a summary by category and its bar chart, leaks, CSV export and categories set by hand.
// Follows the document while open: at once for edits, a moment later for a live capture's
// samples, so that the capture never waits on the analysis.

#include <functional>
#include <optional>
#include <vector>

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include "analysis/EndUseSummary.h"
#include "document/WorkspaceDocument.h"

class EndUseChart;
class SaveDialogs;
class wxButton;
class wxChoice;
class wxStaticText;

class EndUseWindow : public wxFrame, private WorkspaceListener, private DocumentListener {
  public:
    static constexpr const char* kName = "end_uses";
    // How long new samples of a live capture wait before they are analysed, at most once in it.
    static constexpr int kLiveDelayMs = 1000;

    // saves: the export's file dialog; showEvent: a double-clicked event is shown there.
    EndUseWindow(wxWindow* parent, WorkspaceDocument& document, SaveDialogs& saves,
                 std::function<void(const FlowEvent&)> showEvent);
    ~EndUseWindow() override;

    // Stops following the document (it is going).
    void Detach();

    // Every record's events, or only the plotted record's.
    void ShowAllRecords(bool all);
    bool ShowsAllRecords() const;
    // Takes the events again (rules, settings or records changed).
    void Reload();
    // New samples waiting to be shown (a live capture's).
    bool ReloadPending() const { return m_later.IsRunning(); }

    // A click on a column's header: sorts by it, ascending, and descending on a second click.
    void SortByColumn(int column);
    // The event at a row of the table as it is sorted now.
    const FlowEvent& EventAtRow(long row) const;
    const std::vector<FlowEvent>& Events() const { return m_events; }
    const EndUseSummary& Summary() const { return m_summary; }

    // The event of a row gets a category by hand; none returns it to the rules.
    void SetCategoryOfRow(long row, std::optional<EndUse> category);
    // The document's one history, the same steps as Data > Undo and Redo.
    void Undo();
    void Redo();
    // A double-click on a row: its record is plotted, zoomed to the event.
    void ActivateRow(long row);
    // Writes the events as CSV; false with the reason when it could not.
    bool ExportTo(const wxString& path, wxString* error) const;

    wxListView* Table() const { return m_table; }
    wxListView* SummaryTable() const { return m_summaryTable; }
    EndUseChart* Chart() const { return m_chart; }
    wxString LeakText() const;

  private:
    void OnWorkspaceChanged(const WorkspaceChange& change) override;
    void OnEndUsesChanged() override;
    void Fill();
    void UpdateCommands();
    void OnSelect(wxListEvent& event);
    void OnCategoryChoice(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    wxString CellText(long row, long column) const;
    wxString ValueText(const FlowEvent& event, double value, int decimals, bool volume) const;

    WorkspaceDocument& m_document;
    SaveDialogs& m_saves;
    std::function<void(const FlowEvent&)> m_showEvent;
    wxTimer m_later;
    std::vector<FlowEvent> m_events;
    std::vector<size_t> m_order;
    EndUseSummary m_summary;
    bool m_mixedUnits = false;
    bool m_attached = false;
    int m_sortColumn = -1;
    bool m_ascending = true;

    wxChoice* m_scope = nullptr;
    wxListView* m_table = nullptr;
    wxChoice* m_category = nullptr;
    wxButton* m_undo = nullptr;
    wxButton* m_redo = nullptr;
    wxButton* m_export = nullptr;
    wxStaticText* m_leaks = nullptr;
    wxListView* m_summaryTable = nullptr;
    EndUseChart* m_chart = nullptr;
};
