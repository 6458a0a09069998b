/*
 * Holds the records with a parallel list of ids, the current and live rows and an undo history,
 * and tells listeners what changed. An undoable edit is built as a step, carried out and then
 * handed to Push; Undo and Redo pass steps between two stacks and run them through Apply. Steps
 * find their record by id, because rows shift as records come and go. The saved state is a
 * position in that history, so stepping back to it makes the workspace saved again. Appending
 * records or samples is no step and gives that position up.
 */
#include "data/Workspace.h"

#include <algorithm>
#include <utility>

void Workspace::AddListener(WorkspaceListener* listener) {
    m_listeners.push_back(listener);
}

// Takes out every entry equal to the pointer, so a listener added twice, and therefore told twice,
// is gone after one call.
void Workspace::RemoveListener(WorkspaceListener* listener) {
    std::erase(m_listeners, listener);
}

void Workspace::Notify(WorkspaceChange change) {
    // A listener may remove itself while being told.
    const std::vector<WorkspaceListener*> listeners = m_listeners;
    for (WorkspaceListener* listener : listeners)
        listener->OnWorkspaceChanged(change);
}

// A row out of range gives kNoRecord, which IndexOf turns back into -1, so the two can be chained
// without checks between them.
RecordId Workspace::IdAt(int index) const {
    return Valid(index) ? m_ids[static_cast<size_t>(index)] : kNoRecord;
}

int Workspace::IndexOf(RecordId id) const {
    if (id == kNoRecord) return -1;
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it == m_ids.end() ? -1 : static_cast<int>(it - m_ids.begin());
}

// An id stays meaningful after its record is deleted for as long as a Delete step in either stack
// carries it, since undoing that step inserts the record under the same id.
bool Workspace::CanComeBack(RecordId id) const {
    if (IndexOf(id) >= 0) return true;
    const auto holds = [id](const Edit& e) { return e.kind == Edit::Delete && e.id == id; };
    return std::any_of(m_undo.begin(), m_undo.end(), holds) ||
           std::any_of(m_redo.begin(), m_redo.end(), holds);
}

void Workspace::Insert(int index, Storage record, RecordId id) {
    m_records.insert(m_records.begin() + index, std::move(record));
    m_ids.insert(m_ids.begin() + index, id);
    // Both rows keep pointing at the same record: with row 2 current, an insert at 2 makes it 3. A
    // row of -1 stays, as index is never negative.
    for (int* i : {&m_current, &m_live})
        if (*i >= index) ++*i;
}

void Workspace::Erase(int index) {
    m_records.erase(m_records.begin() + index);
    m_ids.erase(m_ids.begin() + index);
    for (int* i : {&m_current, &m_live}) {
        // The erased record's own row becomes -1 and later rows move down by one. Apply picks a
        // new current row afterwards; a deleted live record leaves m_live at -1.
        if (*i == index)
            *i = -1;
        else if (*i > index)
            --*i;
    }
}

void Workspace::MakeCurrent(int index) {
    m_current = Valid(index) ? index : -1;
    // The button shows what the record shows.
    if (m_current >= 0) m_filter.on = m_records[static_cast<size_t>(m_current)].IsFiltered();
}

void Workspace::LoseSavedPoint() {
    m_savedAt = -1;
}

// Positions count the steps done, and step p leads from position p to p + 1. Undone steps lie in
// m_redo with the next one to redo at the back: with 2 done and 3 undone, step 2 is m_redo[2] and
// step 4 is m_redo[0].
bool Workspace::OnlyFilterSteps(long from, long to) const {
    if (from > to) std::swap(from, to);
    const long done = static_cast<long>(m_undo.size());
    for (long p = from; p < to; ++p) {
        const Edit& step = p < done ? m_undo[static_cast<size_t>(p)]
                                    : m_redo[m_redo.size() - 1 - static_cast<size_t>(p - done)];
        if (step.kind != Edit::Filter) return false;
    }
    return true;
}

bool Workspace::IsSaved() const {
    // Filter steps between the saved point and now do not count as changes, because files store
    // the measured values whether or not a record is shown filtered.
    return m_savedAt >= 0 && OnlyFilterSteps(m_savedAt, static_cast<long>(m_undo.size()));
}

void Workspace::Replace(std::vector<Storage> records, bool saved, const std::string& fileName) {
    // Both flags are read before the history is emptied, as they are worked out from it.
    const bool wasSaved = IsSaved();
    const bool hadHistory = CanUndo() || CanRedo();
    m_records = std::move(records);
    m_ids.clear();
    // m_nextId runs on instead of starting over, so the new records do not take over ids of the
    // replaced ones.
    for (size_t i = 0; i < m_records.size(); ++i)
        m_ids.push_back(m_nextId++);
    m_current = m_live = -1;
    DropSteps(m_undo, m_undo.size());
    DropSteps(m_redo, m_redo.size());
    m_fileName = fileName;
    m_savedAt = saved ? 0 : -1;
    Notify({.rows = true,
            .current = true,
            .saved = wasSaved != IsSaved(),
            .history = hadHistory,
            .forgotten = hadHistory});
}

int Workspace::Append(Storage record) {
    const bool wasSaved = IsSaved();
    const int index = static_cast<int>(m_records.size());
    Insert(index, std::move(record), m_nextId++);
    LoseSavedPoint();
    // Without a saved point IsSaved is false, so the saved state changed exactly if it was true
    // before. The other callers of LoseSavedPoint rely on this too.
    Notify({.rows = true, .saved = wasSaved});
    return index;
}

void Workspace::MarkSaved(const std::string& fileName) {
    const bool wasSaved = IsSaved();
    // An empty name keeps the current file name.
    if (!fileName.empty()) m_fileName = fileName;
    m_savedAt = static_cast<long>(m_undo.size());
    Notify({.saved = !wasSaved});
}

void Workspace::MarkPartlySaved(const std::string& fileName) {
    const bool wasSaved = IsSaved();
    if (!fileName.empty()) m_fileName = fileName;
    LoseSavedPoint();
    Notify({.saved = wasSaved});
}

void Workspace::MarkUnsaved() {
    const bool wasSaved = IsSaved();
    LoseSavedPoint();
    if (wasSaved) Notify({.saved = true});
}

// Choosing a record is not an undoable step, even when it switches that record's filter off. An
// invalid row means no current record and leaves the filter button's state alone.
void Workspace::SetCurrent(int index) {
    if (!Valid(index)) index = -1;
    bool changed = false;
    if (index >= 0) {
        Storage& record = m_records[static_cast<size_t>(index)];
        // A record is always shown unfiltered when it is chosen.
        if (record.IsFiltered()) {
            record.ApplyFilter(false, m_filter.halfWidth);
            changed = true;
        }
    }
    const bool wasSaved = IsSaved();
    const bool other = index != m_current;
    m_current = index;
    if (index >= 0) m_filter.on = false;
    Notify({.rows = changed, .current = other, .data = changed, .saved = wasSaved != IsSaved()});
}

int Workspace::StartLive(Storage record) {
    const bool wasSaved = IsSaved();
    const int index = static_cast<int>(m_records.size());
    Insert(index, std::move(record), m_nextId++);
    LoseSavedPoint();
    // Set after Insert, which would otherwise move it on by one, since it shifts rows at or beyond
    // the insertion point.
    m_live = index;
    MakeCurrent(index);
    Notify({.rows = true, .current = true, .saved = wasSaved});
    return index;
}

void Workspace::AppendSamples(int index, const std::function<void(Storage&)>& append) {
    if (!Valid(index)) return;
    const bool wasSaved = IsSaved();
    // The callback works on a reference into m_records, so it must not add or remove records while
    // it runs.
    append(m_records[static_cast<size_t>(index)]);
    LoseSavedPoint();
    Notify({.rows = true, .data = index == m_current, .saved = wasSaved, .grew = index});
}

// A text passed as nullopt is left as it is. This makes no step, notifies nobody and keeps the
// saved point.
void Workspace::SetMeasurement(int index, const std::optional<std::string>& flow,
                               const std::optional<std::string>& pressure) {
    if (!Valid(index)) return;
    Storage& record = m_records[static_cast<size_t>(index)];
    if (flow) record.SetFlowMeasurement(*flow);
    if (pressure) record.SetPressureMeasurement(*pressure);
}

// Expects the edit to be carried out already and only records it. The caller fills in which parts
// changed; the saved, history and forgotten flags are settled here.
void Workspace::Push(Edit edit, WorkspaceChange change) {
    const bool wasSaved = IsSaved();
    // The saved point among the undone steps is out of reach once they are dropped.
    const long done = static_cast<long>(m_undo.size());
    // With 2 steps done and the saved point at 4, it moves to 2 if both undone steps are filter
    // steps, otherwise it is lost.
    if (m_savedAt > done) m_savedAt = OnlyFilterSteps(done, m_savedAt) ? done : -1;
    DropSteps(m_redo, m_redo.size());
    m_undo.push_back(std::move(edit));
    // The oldest steps beyond the bounds; the newest always stays, whatever it holds.
    std::size_t bytes = 0;
    std::size_t keep = 0;
    for (auto step = m_undo.rbegin(); step != m_undo.rend(); ++step, ++keep) {
        bytes += StepBytes(*step);
        // Counts from the newest step: with a bound of 100 bytes and steps of 10, 60 and 50, the
        // sum runs 10, 70, 120, so two are kept and the oldest goes.
        if (keep > 0 && (keep == kHistoryLimit || bytes > m_historyBytes)) break;
    }
    const std::size_t dropped = m_undo.size() - keep;
    if (dropped > 0) {
        DropSteps(m_undo, dropped);
        // Positions shift with the dropped steps: after losing 3, a saved point at 5 becomes 2,
        // while one at 1 can no longer be reached and becomes -1.
        m_savedAt =
            m_savedAt >= static_cast<long>(dropped) ? m_savedAt - static_cast<long>(dropped) : -1;
        change.forgotten = true;
    }
    change.saved = wasSaved != IsSaved();
    change.history = true;
    Notify(change);
}

// An estimate for the history bound, governed by the samples of deleted records: 100,000 of them
// count as 1.6 MB, or 2.8 MB when filtered.
std::size_t Workspace::StepBytes(const Edit& edit) {
    const Storage& r = edit.record;
    // Four series, and three more copies while the record is shown filtered.
    const std::size_t series = r.IsFiltered() ? 7 : 4;
    return sizeof edit + (edit.other ? edit.other->Bytes() : 0) + edit.name.size() +
           edit.before.size() + edit.after.size() + r.GetSampleCount() * sizeof(float) * series +
           r.TitleView().size() + r.InfoView().size() + r.StartDateTimeView().size();
}

void Workspace::DropSteps(std::vector<Edit>& history, std::size_t oldest) {
    // Every step that leaves a history leaves here: the records deleted in them are gone for
    // good once this returns.
    history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(oldest));
}

// The index must be valid. The title is copied before the edit runs, so the step's name shows the
// title from before a rename.
Workspace::Edit Workspace::MakeEdit(Edit::Kind kind, int index) const {
    return Edit(kind, IdAt(index), m_records[static_cast<size_t>(index)].GetTitle());
}

bool Workspace::Delete(int index) {
    if (!Valid(index)) return false;
    Edit edit = MakeEdit(Edit::Delete, index);
    edit.row = index;
    // Compared by id and not by row, because after a deletion the same row number may belong to
    // another record.
    const RecordId was = IdAt(m_current);
    Apply(edit, true);
    Push(std::move(edit), {.rows = true, .current = IdAt(m_current) != was});
    return true;
}

bool Workspace::EditTitle(int index, const std::string& title) {
    if (!Valid(index)) return false;
    Edit edit = MakeEdit(Edit::Title, index);
    edit.before = edit.name;
    // A title is never stored empty through here; a dash takes its place.
    edit.after = title.empty() ? "-" : title;
    const RecordId was = IdAt(m_current);
    Apply(edit, true);
    Push(std::move(edit), {.rows = true, .current = IdAt(m_current) != was, .data = true});
    return true;
}

bool Workspace::EditInfo(int index, const std::string& info) {
    if (!Valid(index) || info.empty()) return false;
    Edit edit = MakeEdit(Edit::Info, index);
    edit.before = m_records[static_cast<size_t>(index)].GetInfo();
    edit.after = info;
    const RecordId was = IdAt(m_current);
    Apply(edit, true);
    Push(std::move(edit), {.current = IdAt(m_current) != was, .data = true});
    return true;
}

bool Workspace::ToggleFilter() {
    if (m_current < 0) return false;
    const Storage& record = m_records[static_cast<size_t>(m_current)];
    Edit edit = MakeEdit(Edit::Filter, m_current);
    edit.filterBefore = m_filter;
    // The button's state and the record's are kept separately, each before and after, so undo can
    // restore both. Turning on a half width of 3 stores {false, 3} and {true, 3}.
    edit.filterAfter = {!m_filter.on, m_filter.halfWidth};
    edit.recordBefore = {record.IsFiltered(), m_filter.halfWidth};
    edit.recordAfter = {edit.filterAfter.on, m_filter.halfWidth};
    Apply(edit, true);
    Push(std::move(edit), {.rows = true, .data = true});
    return true;
}

void Workspace::SetFilterWidth(int halfWidth) {
    // With no current record there is nothing to undo, so the width is just remembered. Otherwise
    // a step is pushed even while the filter is off.
    if (m_current < 0) {
        m_filter.halfWidth = halfWidth;
        return;
    }
    const Storage& record = m_records[static_cast<size_t>(m_current)];
    Edit edit = MakeEdit(Edit::Filter, m_current);
    edit.filterBefore = m_filter;
    edit.filterAfter = {m_filter.on, halfWidth};
    edit.recordBefore = {record.IsFiltered(), m_filter.halfWidth};
    edit.recordAfter = {m_filter.on, halfWidth};
    Apply(edit, true);
    Push(std::move(edit), {.rows = true, .data = true});
}

bool Workspace::PushStep(int index, std::unique_ptr<HistoryStep> step) {
    if (!Valid(index) || !step) return false;
    Edit edit = MakeEdit(Edit::Other, index);
    edit.other = std::move(step);
    // Done where the user stands; undo and redo bring its record back current, as any step.
    edit.other->Apply(true);
    Push(std::move(edit), {.annotations = true});
    return true;
}

void Workspace::SetRecordFilter(Storage& record, RecordFilter state) {
    // Switching off first brings back the measured values, so a new width smooths those and not
    // values already smoothed.
    record.ApplyFilter(false, state.halfWidth);
    if (state.filtered) record.ApplyFilter(true, state.halfWidth);
}

void Workspace::Apply(Edit& edit, bool forward) {
    // A deleted record moves between the workspace and its step, never copied: it is held once.
    if (edit.kind == Edit::Delete) {
        if (forward) {
            const int index = IndexOf(edit.id);
            if (index < 0) return;
            // The record has to be moved out before Erase destroys its slot.
            edit.record = std::move(m_records[static_cast<size_t>(index)]);
            Erase(index);
            // The record above becomes current: deleting row 3 selects row 2, deleting row 0
            // selects the one that moved up into row 0.
            MakeCurrent(m_records.empty() ? -1 : std::max(index - 1, 0));
        } else {
            // Clamped to the end of the list, so the insertion position is valid however many
            // records there are now.
            const int row = std::min(edit.row, static_cast<int>(m_records.size()));
            Insert(row, std::exchange(edit.record, Storage("", 0, 1, false)), edit.id);
            MakeCurrent(row);
        }
        return;
    }
    const int index = IndexOf(edit.id);
    if (index < 0) return;
    Storage& record = m_records[static_cast<size_t>(index)];
    switch (edit.kind) {
    case Edit::Title:
        record.SetTitle(forward ? edit.after : edit.before);
        break;
    case Edit::Info:
        record.SetInfo(forward ? edit.after : edit.before);
        break;
    case Edit::Filter:
        SetRecordFilter(record, forward ? edit.recordAfter : edit.recordBefore);
        m_filter = forward ? edit.filterAfter : edit.filterBefore;
        break;
    case Edit::Other:
        edit.other->Apply(forward);
        break;
    case Edit::Delete:
        break;
    }
    // Undo and redo thus lead to the record they changed, and the button's on state is taken from
    // the record once more.
    MakeCurrent(index);
}

namespace {

std::string StepName(const char* what, const std::string& title) {
    return std::string(what) + " \"" + title + "\"";
}

} // namespace

const char* Workspace::StepKindName(const Edit& edit) {
    // Indexed by edit.kind, so the order must match the enum. Steps that carry their own object
    // give their own name and never reach the table.
    static const char* const names[] = {"Delete", "Title", "Notes", "Filter"};
    return edit.other ? edit.other->Name() : names[edit.kind];
}

std::string Workspace::UndoName() const {
    return m_undo.empty() ? std::string()
                          : StepName(StepKindName(m_undo.back()), m_undo.back().name);
}

std::string Workspace::RedoName() const {
    return m_redo.empty() ? std::string()
                          : StepName(StepKindName(m_redo.back()), m_redo.back().name);
}

bool Workspace::Undo() {
    return Step(m_undo, m_redo, false);
}

bool Workspace::Redo() {
    return Step(m_redo, m_undo, true);
}

bool Workspace::Step(std::vector<Edit>& from, std::vector<Edit>& to, bool forward) {
    if (from.empty()) return false;
    // The saved state is read before the pop and again after the push, because between them the
    // step is in neither stack and positions would not add up.
    const bool wasSaved = IsSaved();
    const RecordId was = IdAt(m_current);
    Edit edit = std::move(from.back());
    from.pop_back();
    Apply(edit, forward);
    const bool annotations = edit.kind == Edit::Other;
    to.push_back(std::move(edit));
    Notify({.rows = true,
            .current = IdAt(m_current) != was,
            .data = true,
            .saved = wasSaved != IsSaved(),
            .history = true,
            .annotations = annotations});
    return true;
}
