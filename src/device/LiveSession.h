#pragma once

// A live capture without a window: the meter's logging, the live record in the workspace and
// the journals that keep unsaved captures safe on disk. Every tick writes the journal first,
// then appends to the record, then the workspace tells its views. Each journal belongs to one
// record (by its id) and goes when that record is saved, deleted or declined.

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/Workspace.h"
#include "device/MeterWorkflow.h"

class LiveJournal;

class LiveSession : private WorkspaceListener {
  public:
    LiveSession(VornUSB& link, Workspace& workspace, std::string journalPath);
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
    // Reads the settings, switches logging on, adds the live record (current) and its journal.
    StartResult Start(std::time_t now);

    struct TickResult {
        bool lost = false;          // the meter no longer answers: the capture has stopped
        std::optional<Sample> last; // the newest sample of the tick
        std::string warning;        // the journal failed; the capture goes on in memory
    };
    TickResult Tick();

    // Logging off at the meter; false when the meter refused (the capture ends all the same).
    bool Stop();

    bool Capturing() const { return m_liveId != kNoRecord; }
    int LiveIndex() const { return m_workspace.IndexOf(m_liveId); }

    // ---- a capture that was never saved, found at start-up ----
    struct Pending {
        std::optional<Storage> record; // none when there is no journal or it does not read
        std::string error;             // why it does not read; empty when there is none
        std::string path;
    };
    Pending FindUnsaved() const;
    // The record joins the workspace and keeps its journal until it is saved or deleted.
    void Adopt(Storage record);
    // The user does not want it back: its journal goes.
    void Decline();

  private:
    void OnWorkspaceChanged(const WorkspaceChange& change) override;
    void EndCapture();
    void DropJournal(RecordId id);

    struct Journal {
        RecordId id = kNoRecord;
        std::unique_ptr<LiveJournal> file;
    };

    VornUSB& m_link;
    Workspace& m_workspace;
    std::string m_journalPath;
    RecordId m_liveId = kNoRecord;
    std::vector<Journal> m_journals;
};
