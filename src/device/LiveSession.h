#pragma once

// A live capture without a window: the meter's logging, the live record in the workspace and
// the journals that keep unsaved captures safe on disk. Every tick writes the journal first,
// then appends to the record, then the workspace tells its views. Each journal belongs to one
// record (by its id) and goes when that record is saved, declined, or can no longer come back
// (out of the list and out of the undo history).

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/Workspace.h"
#include "device/JournalStore.h"
#include "device/LiveEvents.h"
#include "device/MeterWorkflow.h"

class LiveSession : private WorkspaceListener {
  public:
    // Journals are kept in journalFolder, one file per capture.
    LiveSession(VornUSB& link, Workspace& workspace, std::string journalFolder);
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    struct StartResult {
        enum class Outcome { Started, NoMeter, LoggingFailed, AlreadyRunning };
        Outcome outcome = Outcome::NoMeter;
        int firmwareVersion = 0;
        std::optional<SettingsBlock> settings; // read whenever the meter answered
        int timerMs = 0;
        std::string warning; // the capture runs, but without its journal
    };
    void AddListener(LiveListener* listener) { m_listeners.push_back(listener); }
    void RemoveListener(LiveListener* listener) { std::erase(m_listeners, listener); }

    // Reads the settings, switches logging on, adds the live record (current) and its journal.
    // Listeners hear of it only when the capture runs.
    StartResult Start(std::time_t now);

    struct TickResult {
        bool lost = false;          // the meter no longer answers: the capture has stopped
        std::optional<Sample> last; // the newest sample of the tick
        std::string warning;        // the journal failed; the capture goes on in memory
    };
    TickResult Tick();

    // Logging off at the meter, and the samples it gathered since the last tick appended; false
    // when the meter refused (the capture ends all the same). Listeners hear why.
    bool Stop(CaptureEnd why = CaptureEnd::Stopped);

    bool Capturing() const { return m_liveId != kNoRecord; }
    int LiveIndex() const { return m_workspace.IndexOf(m_liveId); }

    // ---- captures that were never saved, found at start-up ----
    // Every journal no running instance holds, oldest first; each readable one is this session's
    // until it is adopted or declined, or its RecoveredJournal goes (left for the next start).
    std::vector<RecoveredJournal> FindUnsaved() { return m_store.Recover(); }
    const std::string& JournalFolder() const { return m_store.Folder(); }
    // The record joins the workspace and keeps its journal until it is saved or can no longer
    // come back.
    void Adopt(RecoveredJournal found);
    // The user does not want it back: its journal goes.
    static void Decline(RecoveredJournal& found);
    // The window closes with its records given up: every journal of this session goes (a
    // capture must have ended). Captures left for later are not this session's.
    void DiscardJournals();

  private:
    void OnWorkspaceChanged(const WorkspaceChange& change) override;
    // Journal first, then the record; a journal that fails says so in *warning.
    std::optional<Sample> Append(const std::vector<RawSample>& block, std::string* warning);
    void EndCapture(const CaptureEnded& ended);
    void DropJournal(RecordId id);

    struct Journal {
        RecordId id = kNoRecord;
        std::unique_ptr<CaptureJournal> file;
    };

    VornUSB& m_link;
    Workspace& m_workspace;
    JournalStore m_store;
    RecordId m_liveId = kNoRecord;
    std::vector<Journal> m_journals;
    std::vector<LiveListener*> m_listeners;
};
