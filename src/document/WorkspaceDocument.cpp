/*
 * Keeps the records, the categories set by hand and the classified events in step. Events are
 * computed from samples, rules and settings and cached by record id; the hand-set categories sit
 * in a separate map keyed by record id and start, and are laid over a copy of the events when
 * asked for. A new category travels as a step of the workspace's history, while a change of rules
 * or settings raises m_generation, which makes the cached events stale. Annotations that no longer
 * match an event are dropped with a message. Open and Save treat the workspace and the file beside
 * it as a pair.
 */
#include "document/WorkspaceDocument.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "data/SmallFile.h"
#include "data/WorkspaceFile.h"

namespace {

// Starts are kept to the millisecond; an event starting within this is the one meant.
constexpr int64_t kSameStartMs = 10;

// Rounds to the nearest millisecond, so 12.3456 s gives 12346. NaN and infinity give 0, because
// llround has no defined result for them.
int64_t StartMs(double seconds) {
    return std::isfinite(seconds) ? std::llround(seconds * 1000) : 0;
}

// The event of events (sorted by start) that starts at ms, or none.
const FlowEvent* EventAt(const std::vector<FlowEvent>& events, int64_t ms) {
    // Finds the first start not below ms - 10, then checks that it is not above ms + 10. For ms =
    // 5000 and starts at 4985 and 5008, the first is passed over and 5008 is returned. With
    // several in the window the earliest wins, not the nearest. The pointer goes into events and
    // is good only while that vector is unchanged.
    const auto at =
        std::lower_bound(events.begin(), events.end(), ms - kSameStartMs,
                         [](const FlowEvent& e, int64_t from) { return StartMs(e.start) < from; });
    if (at == events.end() || StartMs(at->start) > ms + kSameStartMs) return nullptr;
    return &*at;
}

// Drops the part below a second and lets the hours run past 24: 3723456 ms is 3723 s, shown as
// 1:02:03.
std::string ClockText(int64_t ms) {
    const int64_t s = ms / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

void AddLine(std::string& text, const std::string& line) {
    // Lets callers pass on the "" of DropUnmatched without leaving a blank line in the message.
    if (line.empty()) return;
    text += (text.empty() ? "" : "\n") + line;
}

} // namespace

// One change of a hand-set category, holding the annotation before and after it, so either
// direction is a plain assignment through Annotate. It names the event by key, not by index, and
// refers to the document, which must therefore outlive it.
class WorkspaceDocument::AnnotationStep : public HistoryStep {
  public:
    AnnotationStep(WorkspaceDocument& document, EventKey key, EventAnnotation before,
                   EventAnnotation after)
        : m_document(document), m_key(key), m_before(before), m_after(after) {}
    void Apply(bool forward) override { m_document.Annotate(m_key, forward ? m_after : m_before); }
    std::size_t Bytes() const override { return sizeof *this; }
    const char* Name() const override { return "End use"; }

  private:
    WorkspaceDocument& m_document;
    EventKey m_key;
    EventAnnotation m_before, m_after;
};

WorkspaceDocument::WorkspaceDocument() {
    m_workspace.AddListener(this);
}

WorkspaceDocument::~WorkspaceDocument() {
    m_workspace.RemoveListener(this);
}

void WorkspaceDocument::AddListener(DocumentListener* listener) {
    m_listeners.push_back(listener);
}

void WorkspaceDocument::RemoveListener(DocumentListener* listener) {
    std::erase(m_listeners, listener);
}

void WorkspaceDocument::NotifyEndUses() {
    // Iterates over a copy, so a listener may add or remove listeners from its callback without
    // invalidating the loop; the round goes to those registered when it began.
    const std::vector<DocumentListener*> listeners = m_listeners;
    for (DocumentListener* listener : listeners)
        listener->OnEndUsesChanged();
}

void WorkspaceDocument::OnWorkspaceChanged(const WorkspaceChange& change) {
    // Steps dropped from the history: what only they could bring back is gone for good.
    if (!change.forgotten) return;
    // Until then both maps may hold entries for a record that is no longer in the workspace, so
    // that bringing it back brings its categories too. HandSetEntries skips such entries.
    std::erase_if(m_annotations,
                  [this](const auto& a) { return !m_workspace.CanComeBack(a.first.record); });
    std::erase_if(m_cache, [this](const auto& c) { return !m_workspace.CanComeBack(c.first); });
}

// ---- rules and settings ----

std::string WorkspaceDocument::LoadUserSettings(const std::string& folder) {
    UserWaterUse user = LoadUserWaterUse(folder);
    m_folder = folder;
    m_rules = std::move(user.rules);
    m_settings = user.settings;
    // Raised before the listeners are told: one that asks for EndUses in its callback must find
    // the cached events stale.
    ++m_generation;
    NotifyEndUses();
    return user.problems;
}

// The settings folder stays set, so a later SetRulesAndSettings still writes there.
void WorkspaceDocument::UseRules(const EndUseRules& rules) {
    m_rules = rules;
    ++m_generation;
    NotifyEndUses();
}

bool WorkspaceDocument::SetRulesAndSettings(const EndUseRules& rules,
                                            const WaterUseSettings& settings, std::string* error,
                                            std::string* dropped) {
    // Taken over before the writes, so a failed save affects only the files and the return value.
    // With no folder set, nothing is written and the result is true.
    m_rules = rules;
    m_settings = settings;
    ++m_generation;
    std::string problems;
    if (!m_folder.empty()) {
        // Each is written whatever became of the other: a failed rules write keeps the gap.
        std::string why;
        if (!SaveUserRules(m_folder, rules, &why))
            AddLine(problems, "The end-use rules were not saved: " + why);
        if (!SaveUserSettings(m_folder, settings, &why))
            AddLine(problems, "The water-use settings were not saved: " + why);
    }
    // Needs the new generation, so that matching runs against events found under the new settings.
    // It also comes before NotifyEndUses: otherwise a view's call to EndUses would do the dropping
    // and report it as a notice instead of through *dropped.
    const std::string lost = DropUnmatchedEverywhere();
    if (dropped) *dropped = lost;
    NotifyEndUses();
    if (error) *error = problems;
    return problems.empty();
}

bool WorkspaceDocument::SetSettings(const WaterUseSettings& settings, std::string* error,
                                    std::string* dropped) {
    // The rules go along unchanged, and their file is written again too.
    return SetRulesAndSettings(m_rules, settings, error, dropped);
}

// ---- files ----

DocumentOpen WorkspaceDocument::Open(const std::string& path,
                                     const std::function<void()>& beforeReplace) {
    DocumentOpen open;
    WorkspaceReadResult read = ReadWorkspaceFile(path);
    // Returns before anything is touched, so the document that was open stays whole.
    if (!read.ok) {
        open.cannotOpen = read.cannotOpen;
        open.error = read.error;
        return open;
    }
    open.ok = true;
    if (beforeReplace) beforeReplace();
    // Read before the records change, so the views are told once, with the categories.
    const std::string sidecar = EndUseFilePath(path);
    const EndUseFileRead entries = ReadEndUseFile(sidecar);
    m_annotations.clear();
    m_cache.clear();
    m_keptSidecar.clear();
    // Must come before the loop below, because the entries name records by index and the ids that
    // key m_annotations come from the new records.
    m_workspace.Replace(std::move(read.records), true, path);
    std::string notice = entries.problem;
    int orphans = 0;
    for (const HandSetEndUse& e : entries.entries) {
        if (!m_workspace.Valid(e.record)) {
            ++orphans;
            continue;
        }
        // Two entries for the same record and millisecond share a key, and the later one wins.
        m_annotations[{m_workspace.IdAt(e.record), StartMs(e.start)}] = {e.category, e.number};
    }
    if (orphans > 0)
        AddLine(notice, sidecar + ": " + std::to_string(orphans) +
                            " categories set by hand name a record the workspace does not have; "
                            "they were left out.");
    // Checks each record's entries against its events; records without entries are not classified
    // here.
    for (int index = 0; index < static_cast<int>(m_workspace.Count()); ++index)
        AddLine(notice, DropUnmatched(index));
    // Remembers the path if anything was left out, so that Save does not overwrite the only copy
    // of those entries.
    if (entries.incomplete || !notice.empty()) {
        m_keptSidecar = sidecar;
        AddLine(notice, "The file is kept as it is; the next Save moves it aside as \"" + sidecar +
                            ".damaged\".");
    }
    // Taken as it is on disk: what was left out is still there.
    m_workspace.MarkSaved(path);
    open.notice = notice;
    NotifyEndUses();
    return open;
}

DocumentSave WorkspaceDocument::Save(const std::string& path) {
    DocumentSave save;
    // The records go first; if they cannot be written, the file beside them is not touched.
    if (!WriteWorkspaceFile(path, Records(), &save.error)) return save;
    save.records = true;

    const std::string sidecar = EndUseFilePath(path);
    std::string error;
    bool ok = true;
    struct stat st {};
    // lstat looks at the name itself, so a link is seen as a link and not as the file it points
    // to.
    const bool there = lstat(sidecar.c_str(), &st) == 0;
    // A file not read whole, or anything but a regular file (a link, a pipe), is never written
    // over or through: it goes aside, kept.
    if (there && (sidecar == m_keptSidecar || !S_ISREG(st.st_mode))) {
        const std::string aside = MoveAside(sidecar, ".damaged", &error);
        if (aside.empty()) {
            ok = false;
            error += " It was kept, and nothing was written over it.";
        } else {
            save.notice = "\"" + sidecar + "\" was " +
                          (S_ISREG(st.st_mode) ? "not read whole when the workspace was opened"
                                               : "not a regular file") +
                          "; it was kept as \"" + aside + "\".";
            // Cleared only once the move has succeeded; after a failed one the next Save tries
            // again.
            m_keptSidecar.clear();
        }
    }
    if (ok) {
        const std::vector<HandSetEndUse> entries = HandSetEntries();
        if (entries.empty()) {
            // No hand-set categories means no file, so one that is already absent (ENOENT) counts
            // as success.
            if (unlink(sidecar.c_str()) != 0 && errno != ENOENT) {
                ok = false;
                error = "Cannot remove \"" + sidecar + "\": " + std::strerror(errno) + ".";
            }
        } else {
            const std::string text = FormatEndUseFile(entries);
            ok = WriteSmallFile(
                sidecar, [&text](OutBuffer& out) { out.Put(text); }, &error);
            // The one there describes the records as they were: it must not name the new ones'
            // events.
            if (!ok && lstat(sidecar.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                sidecar != m_keptSidecar)
                unlink(sidecar.c_str());
        }
    }
    if (!ok) {
        // Here records is true and complete false, which tells the caller that only the first of
        // the two files is up to date.
        m_workspace.MarkPartlySaved(path);
        save.error = "The records were saved in \"" + path +
                     "\", but the end uses set by hand were not: " + error +
                     " The workspace is still unsaved.";
        return save;
    }
    m_workspace.MarkSaved(path);
    save.complete = true;
    return save;
}

void WorkspaceDocument::Replace(std::vector<Storage> records, bool saved,
                                const std::string& fileName) {
    // Emptied before the records change, so nothing that runs during the replacement can find the
    // old records' annotations.
    m_annotations.clear();
    m_cache.clear();
    m_keptSidecar.clear();
    m_workspace.Replace(std::move(records), saved, fileName);
}

// ---- end uses ----

const std::vector<FlowEvent>& WorkspaceDocument::Classified(int index) {
    const Storage& record = Records()[static_cast<std::size_t>(index)];
    Cached& cached = m_cache[m_workspace.IdAt(index)];
    // A new entry has generation 0 and m_generation starts at 1, so the first call computes. Later
    // the events are found again when the rules, the settings or the number of samples changed.
    if (cached.generation != m_generation || cached.samples != record.GetSampleCount()) {
        cached.events = FindEndUses(record, index, m_settings.events, m_rules);
        cached.samples = record.GetSampleCount();
        cached.generation = m_generation;
        ++m_computations;
    }
    return cached.events;
}

std::string WorkspaceDocument::DropUnmatched(int index) {
    const RecordId id = m_workspace.IdAt(index);
    // Keys sort by record, then start, so the smallest possible start leads to the record's first
    // annotation. A record without any returns at once, sparing the classification.
    auto from = m_annotations.lower_bound({id, INT64_MIN});
    if (from == m_annotations.end() || from->first.record != id) return {};
    const std::vector<FlowEvent>& events = Classified(index);
    std::string text;
    while (from != m_annotations.end() && from->first.record == id) {
        if (EventAt(events, from->first.startMs)) {
            ++from;
            continue;
        }
        AddLine(text, "Record " + std::to_string(index + 1) +
                          ": the end use set by hand on the "
                          "event at " +
                          ClockText(from->first.startMs) +
                          " names no event any more and was dropped.");
        // erase returns the next entry, which keeps the loop's iterator valid.
        from = m_annotations.erase(from);
    }
    // The file beside the workspace may still hold the dropped entry, so the document now differs
    // from the disk.
    if (!text.empty()) m_workspace.MarkUnsaved();
    return text;
}

std::string WorkspaceDocument::DropUnmatchedEverywhere() {
    std::string text;
    for (int index = 0; index < static_cast<int>(m_workspace.Count()); ++index)
        AddLine(text, DropUnmatched(index));
    return text;
}

std::vector<FlowEvent> WorkspaceDocument::EndUses(int index) {
    if (!m_workspace.Valid(index)) return {};
    const std::size_t computed = m_computations;
    // A copy: the hand-set categories written below must not reach the cache, or clearing one
    // could not bring back the category given by the rules.
    std::vector<FlowEvent> events = Classified(index);
    // New samples may have moved an event an annotation names.
    if (computed != m_computations) {
        if (const std::string dropped = DropUnmatched(index); !dropped.empty()) {
            const std::vector<DocumentListener*> listeners = m_listeners;
            for (DocumentListener* listener : listeners)
                listener->OnDocumentNotice(dropped);
        }
    }
    const RecordId id = m_workspace.IdAt(index);
    // Set on each call because the cache goes by record id, and a record's index may differ from
    // when its events were computed.
    for (FlowEvent& e : events)
        e.record = index;
    for (auto a = m_annotations.lower_bound({id, INT64_MIN});
         a != m_annotations.end() && a->first.record == id; ++a) {
        const FlowEvent* at = EventAt(events, a->first.startMs);
        if (!at || !a->second.category) continue;
        // EventAt gives a const pointer; its distance from the start of the vector is the index of
        // the event to change.
        FlowEvent& e = events[static_cast<std::size_t>(at - events.data())];
        e.category = *a->second.category;
        e.handSet = true;
    }
    return events;
}

// Within a record the events stay sorted by start. Since it goes through EndUses, it too may drop
// annotations and send notices.
std::vector<FlowEvent> WorkspaceDocument::AllEndUses() {
    std::vector<FlowEvent> all;
    for (int index = 0; index < static_cast<int>(m_workspace.Count()); ++index) {
        std::vector<FlowEvent> events = EndUses(index);
        all.insert(all.end(), events.begin(), events.end());
    }
    return all;
}

void WorkspaceDocument::Annotate(const EventKey& key, const EventAnnotation& annotation) {
    // An empty annotation is removed, not stored, so undoing the first category set on an event
    // leaves no entry behind.
    if (annotation.Empty())
        m_annotations.erase(key);
    else
        m_annotations[key] = annotation;
}

bool WorkspaceDocument::SetCategory(const FlowEvent& event, std::optional<EndUse> category) {
    const RecordId id = m_workspace.IdAt(event.record);
    if (id == kNoRecord) return false;
    // The annotation already on this event may have been kept a millisecond off its start.
    EventKey key{id, StartMs(event.start)};
    // Reuses the key of an annotation within 10 ms, so one event does not end up with two. If one
    // is kept at 12000 and the event now starts at 12004, the search begins at 11994, finds 12000
    // and changes that entry.
    auto near = m_annotations.lower_bound({id, key.startMs - kSameStartMs});
    EventAnnotation before;
    if (near != m_annotations.end() && near->first.record == id &&
        near->first.startMs <= key.startMs + kSameStartMs) {
        key = near->first;
        before = near->second;
    }
    EventAnnotation after = before;
    after.category = category;
    after.number = event.number;
    // Only the category counts as a change; a new event number alone makes no history step.
    if (before.category == after.category) return false;
    // The map is not changed here directly: the change is left to the step's Apply, the same path
    // that undo and redo take.
    return m_workspace.PushStep(event.record,
                                std::make_unique<AnnotationStep>(*this, key, before, after));
}

std::vector<HandSetEndUse> WorkspaceDocument::HandSetEntries() const {
    std::vector<HandSetEndUse> entries;
    for (const auto& [key, annotation] : m_annotations) {
        const int index = m_workspace.IndexOf(key.record);
        if (index < 0 || !annotation.category) continue;
        int number = annotation.number;
        // The event's number now, when the events are known (older readers look for it).
        if (const auto cached = m_cache.find(key.record);
            cached != m_cache.end() && cached->second.generation == m_generation)
            if (const FlowEvent* e = EventAt(cached->second.events, key.startMs))
                number = e->number;
        entries.push_back(
            {index, number, static_cast<double>(key.startMs) / 1000, *annotation.category});
    }
    // The map is ordered by record id, which need not follow the order of the records in the
    // workspace.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.record != b.record ? a.record < b.record : a.start < b.start;
    });
    return entries;
}
