#pragma once

// The open workspace without a window: its records, which record is current (the one shown),
// which one a live capture grows, whether it matches its file, and the undo history of record
// edits. Every operation keeps the indices on the same records and then tells the listeners once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/Storage.h"

// Names a record for as long as it lives, across deletes, inserts and undo; never stored in files.
using RecordId = uint64_t;
inline constexpr RecordId kNoRecord = 0;

// What a change touched, so that a view redraws only that.
struct WorkspaceChange {
    bool rows = false;    // records added, removed, or their list texts changed
    bool current = false; // another record became current (or none): not for edits of it
    bool data = false;    // the current record's samples or texts changed
    bool saved = false;   // the saved state changed
    bool history = false; // what undo and redo offer changed
    // History steps were dropped: a record only they held can no longer come back.
    bool forgotten = false;
    // A step kept beside the records (a per-event annotation) was done, undone or redone.
    bool annotations = false;
    // New samples were appended to the record at this index (a live capture): views that
    // analyse them may follow later.
    int grew = -1;
};

// A step of the history that changes what is kept beside the records (the document's per-event
// annotations), so that it is undone and redone in order with the record edits.
class HistoryStep {
  public:
    virtual ~HistoryStep() = default;
    virtual void Apply(bool forward) = 0;
    virtual std::size_t Bytes() const = 0;
    virtual const char* Name() const = 0; // "End use": the menu says End use "Kitchen tap"
};

class WorkspaceListener {
  public:
    virtual void OnWorkspaceChanged(const WorkspaceChange& change) = 0;

  protected:
    ~WorkspaceListener() = default;
};

// The moving-average filter as the Filter button shows it, and its half-width.
struct FilterState {
    bool on = false;
    int halfWidth = 2;
};

class Workspace {
  public:
    Workspace() = default;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    void AddListener(WorkspaceListener* listener);
    void RemoveListener(WorkspaceListener* listener);

    const std::vector<Storage>& Records() const { return m_records; }
    size_t Count() const { return m_records.size(); }
    bool Empty() const { return m_records.empty(); }
    bool Valid(int index) const { return index >= 0 && static_cast<size_t>(index) < Count(); }
    RecordId IdAt(int index) const;
    int IndexOf(RecordId id) const; // -1 when the record is gone
    // Whether the record is in the list or an undo or redo step can bring it back.
    bool CanComeBack(RecordId id) const;

    // The current record is the highlighted row and the plotted record; -1 for none.
    int Current() const { return m_current; }
    // The record a running capture grows; -1 for none.
    int Live() const { return m_live; }

    // The records are what the file holds. Filter steps do not count: files keep the measured
    // samples, never the filtered ones.
    bool IsSaved() const;
    const std::string& FileName() const { return m_fileName; }
    const FilterState& Filter() const { return m_filter; }

    // ---- changes that cannot be undone ----

    // All records replaced (open, download): none current, no history. fileName is the file they
    // came from; empty leaves the workspace untitled, so that a Save asks for a name instead of
    // writing over the file that was open. saved: they are what fileName holds.
    void Replace(std::vector<Storage> records, bool saved, const std::string& fileName = {});
    // A record added at the end (a restored capture, a test's fixture); returns its index.
    int Append(Storage record);
    // The workspace is now what fileName holds.
    void MarkSaved(const std::string& fileName);
    // The records are in fileName now, but not all of the workspace is (the file beside it
    // could not be written): a Save goes there again, and the workspace is not saved.
    void MarkPartlySaved(const std::string& fileName);
    // Something kept beside the records changed outside the history: no longer saved.
    void MarkUnsaved();
    // Makes a record current; it is shown unfiltered and the filter button off. -1: none.
    void SetCurrent(int index);
    // A new live record at the end, current; returns its index.
    int StartLive(Storage record);
    void EndLive() { m_live = -1; }
    // New samples for a record: append adds samples and nothing else.
    void AppendSamples(int index, const std::function<void(Storage&)>& append);
    // A measured value kept with the record (the spreadsheet export writes it); not an edit.
    void SetMeasurement(int index, const std::optional<std::string>& flow,
                        const std::optional<std::string>& pressure);

    // ---- edits, each one step of the history ----

    // Removes a record; the row before it (the first row when it was the first) becomes current.
    bool Delete(int index);
    // An empty title becomes "-".
    bool EditTitle(int index, const std::string& title);
    // An empty note keeps the old one; false when nothing changed.
    bool EditInfo(int index, const std::string& info);
    // The filter button on the current record; false when there is none.
    bool ToggleFilter();
    // A new half-width; the current record is filtered again with it when it was filtered.
    void SetFilterWidth(int halfWidth);
    // A step of another owner's on the record at index: applied now, then undone and redone
    // like the others. False (and nothing done) when there is no such record.
    bool PushStep(int index, std::unique_ptr<HistoryStep> step);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // What undo and redo would do, e.g. Delete "Kitchen tap"; empty when nothing.
    std::string UndoName() const;
    std::string RedoName() const;
    // The record the step touches comes back current.
    bool Undo();
    bool Redo();

    // How many steps the history keeps, and how much memory (deleted records) at most: the
    // oldest steps beyond either are dropped, though never the newest one.
    static constexpr size_t kHistoryLimit = 100;
    static constexpr size_t kHistoryBytes = size_t{512} << 20;
    // Another memory bound (tests).
    void SetHistoryBytes(size_t bytes) { m_historyBytes = bytes; }

  private:
    struct RecordFilter {
        bool filtered = false;
        int halfWidth = 2;
    };
    struct Edit {
        enum Kind { Delete, Title, Info, Filter, Other };
        Edit(Kind k, RecordId r, std::string title) : kind(k), id(r), name(std::move(title)) {}
        Kind kind;
        RecordId id;
        std::string name;                // the record's title when the edit was made
        int row = 0;                     // Delete: where the record stood
        Storage record{"", 0, 1, false}; // Delete: the record itself
        std::string before, after;       // Title, Info
        FilterState filterBefore, filterAfter;
        RecordFilter recordBefore, recordAfter;
        std::unique_ptr<HistoryStep> other; // Other
    };

    Edit MakeEdit(Edit::Kind kind, int index) const;
    static const char* StepKindName(const Edit& edit);
    // The memory a step holds.
    static std::size_t StepBytes(const Edit& edit);
    // Drops the oldest steps of a history: the one place where steps (and the records deleted
    // in them) are let go for good.
    void DropSteps(std::vector<Edit>& history, std::size_t oldest);
    void Apply(Edit& edit, bool forward);
    // Moves the last step of one history to the other, undoing or redoing it.
    bool Step(std::vector<Edit>& from, std::vector<Edit>& to, bool forward);
    void Push(Edit edit, WorkspaceChange change);
    // A change outside the history: the saved point can no longer be reached by undo or redo.
    void LoseSavedPoint();
    // Whether every history step between two positions (the undone ones after the done ones)
    // is a filter step.
    bool OnlyFilterSteps(long from, long to) const;
    void Insert(int index, Storage record, RecordId id);
    void Erase(int index);
    void MakeCurrent(int index);
    static void SetRecordFilter(Storage& record, RecordFilter state);
    void Notify(WorkspaceChange change);

    std::vector<Storage> m_records;
    std::vector<RecordId> m_ids; // beside m_records, same order
    RecordId m_nextId = 1;
    int m_current = -1;
    int m_live = -1;
    std::string m_fileName;
    FilterState m_filter;
    std::vector<Edit> m_undo;
    std::vector<Edit> m_redo;
    // The history position that matches the file; -1 when none does.
    long m_savedAt = -1;
    size_t m_historyBytes = kHistoryBytes;
    std::vector<WorkspaceListener*> m_listeners;
};
