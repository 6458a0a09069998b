#pragma once

// The open workspace as one document: its records (the Workspace with its history), what the
// user set by hand on single events, and the water-use rules and settings the user keeps. One
// history and one saved flag cover all of it; opening, saving and replacing the records take
// the files beside the workspace along. Window-free: the window, the command line and the tests
// drive the same object.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/FlowEvents.h"
#include "data/Workspace.h"
#include "document/EndUseFile.h"
#include "document/WaterUseSettings.h"

// An event by its record and its start to the millisecond. Its number is no part of it: another
// gap renumbers the events, but one that still starts there is the same event.
struct EventKey {
    RecordId record = kNoRecord;
    int64_t startMs = 0;
    auto operator<=>(const EventKey&) const = default;
};

// What the user set by hand on one event. A new kind (a split or merge point) is a field here,
// written by the sidecar in a new layout; the history and the checks take it along.
struct EventAnnotation {
    std::optional<EndUse> category;
    int number = 0; // the event's number when it was set (older readers look for it)
    bool Empty() const { return !category; }
    bool operator==(const EventAnnotation&) const = default;
};

// What the document tells its views beside the workspace's own changes.
class DocumentListener {
  public:
    // Rules or settings changed: every end use may have.
    virtual void OnEndUsesChanged() {}
    // Something the user should know that no command returned (annotations dropped because
    // their record's samples changed).
    virtual void OnDocumentNotice(const std::string& /*text*/) {}

  protected:
    ~DocumentListener() = default;
};

struct DocumentOpen {
    bool ok = false;
    bool cannotOpen = false;
    std::string error;  // the workspace could not be read: nothing changed
    std::string notice; // read, but something beside it was not taken (it is kept)
};

struct DocumentSave {
    bool records = false;  // the .kvo is written
    bool complete = false; // and the file beside it: the document is saved
    std::string error;     // what failed
    std::string notice;    // what else happened (a damaged file moved aside)
};

class WorkspaceDocument : private WorkspaceListener {
  public:
    WorkspaceDocument();
    ~WorkspaceDocument();
    WorkspaceDocument(const WorkspaceDocument&) = delete;
    WorkspaceDocument& operator=(const WorkspaceDocument&) = delete;

    Workspace& Model() { return m_workspace; }
    const Workspace& Model() const { return m_workspace; }
    const std::vector<Storage>& Records() const { return m_workspace.Records(); }

    void AddListener(DocumentListener* listener);
    void RemoveListener(DocumentListener* listener);

    // ---- the user's rules and settings ----

    // Reads them from folder (empty: the defaults, and nothing is written). Returns what was
    // wrong with the files there (they are kept; the defaults stand in).
    std::string LoadUserSettings(const std::string& folder);
    const std::string& SettingsFolder() const { return m_folder; }
    const EndUseRules& Rules() const { return m_rules; }
    const WaterUseSettings& Settings() const { return m_settings; }
    // The rules for this document only (the command line's --rules): nothing is written.
    void UseRules(const EndUseRules& rules);
    // Both take effect now, whatever the writes do; each file is written (atomically, never
    // through a link). False with *error naming what was not kept. *dropped (when given) says
    // which hand-set categories name no event under the new settings (they are dropped).
    bool SetRulesAndSettings(const EndUseRules& rules, const WaterUseSettings& settings,
                             std::string* error, std::string* dropped = nullptr);
    bool SetSettings(const WaterUseSettings& settings, std::string* error,
                     std::string* dropped = nullptr);

    // ---- files ----

    // Reads the workspace, then the hand-set categories beside it. A damaged workspace changes
    // nothing; a damaged file beside it is reported and kept (moved aside at the next Save).
    // beforeReplace runs once the file is known good, before the records change.
    DocumentOpen Open(const std::string& path, const std::function<void()>& beforeReplace = {});
    // Writes the workspace, then the file beside it (or removes the one there when nothing was
    // set by hand). The document is saved only when both are on disk; when the second fails,
    // the records are in path, the document stays unsaved and error says so.
    DocumentSave Save(const std::string& path);
    // All records replaced (download, restored captures): hand-set categories and history go.
    void Replace(std::vector<Storage> records, bool saved, const std::string& fileName = {});
    bool IsSaved() const { return m_workspace.IsSaved(); }

    // ---- end uses ----

    // The events of the record at index, classified, the hand-set categories over them; kept
    // until the record's samples, the rules or the settings change.
    std::vector<FlowEvent> EndUses(int index);
    // Every record's, in record order.
    std::vector<FlowEvent> AllEndUses();
    // Sets an event's category by hand; none returns it to the rules. One step of the
    // workspace's history; false when nothing changed.
    bool SetCategory(const FlowEvent& event, std::optional<EndUse> category);
    // The hand-set annotations as the file beside the workspace keeps them.
    std::vector<HandSetEndUse> HandSetEntries() const;
    std::size_t AnnotationCount() const { return m_annotations.size(); }

    // How many times the end uses of a record were computed (benchmarks, tests).
    std::size_t Computations() const { return m_computations; }

  private:
    class AnnotationStep;
    struct Cached {
        std::size_t samples = 0;
        uint64_t generation = 0;
        std::vector<FlowEvent> events; // classified, without the hand-set categories
    };

    void OnWorkspaceChanged(const WorkspaceChange& change) override;
    const std::vector<FlowEvent>& Classified(int index);
    // Drops the annotations of a record that name none of its events; "" when none did.
    std::string DropUnmatched(int index);
    std::string DropUnmatchedEverywhere();
    void Annotate(const EventKey& key, const EventAnnotation& annotation);
    void NotifyEndUses();

    Workspace m_workspace;
    std::string m_folder;
    EndUseRules m_rules = DefaultEndUseRules();
    WaterUseSettings m_settings;
    uint64_t m_generation = 1;
    std::map<EventKey, EventAnnotation> m_annotations;
    std::map<RecordId, Cached> m_cache;
    std::size_t m_computations = 0;
    // The file beside the open workspace that was not read whole: moved aside, never lost.
    std::string m_keptSidecar;
    std::vector<DocumentListener*> m_listeners;
};
