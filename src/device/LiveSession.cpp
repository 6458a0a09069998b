#include "device/LiveSession.h"

#include <filesystem>

#include "device/LiveJournal.h"

LiveSession::LiveSession(VornUSB& link, Workspace& workspace, std::string journalPath)
    : m_link(link), m_workspace(workspace), m_journalPath(std::move(journalPath)) {
    m_workspace.AddListener(this);
}

LiveSession::~LiveSession() {
    m_workspace.RemoveListener(this);
}

LiveSession::StartResult LiveSession::Start(std::time_t now) {
    StartResult result;
    if (Capturing()) {
        result.outcome = StartResult::Outcome::AlreadyRunning;
        return result;
    }
    MeterWorkflow meter(m_link);
    const std::optional<MeterSettings> settings = meter.ReadSettings(result.firmwareVersion);
    if (!settings) return result;
    result.settings = settings->block;
    if (!meter.StartLogging()) {
        result.outcome = StartResult::Outcome::LoggingFailed;
        return result;
    }
    result.outcome = StartResult::Outcome::Started;
    result.timerMs = LiveTimerMs(settings->block);

    Storage record = LiveRecord(settings->block, now);
    // One journal file: the capture before this one is either saved or given up by now.
    std::erase_if(m_journals, [](const Journal& j) { return !j.file || !j.file->IsOpen(); });
    auto journal = std::make_unique<LiveJournal>();
    std::error_code ignored;
    // The folder is made only when a capture needs it; looking for a journal never makes it.
    std::filesystem::create_directories(std::filesystem::path(m_journalPath).parent_path(),
                                        ignored);
    std::string error;
    const bool journaled = journal->Create(m_journalPath, record, &error);
    if (!journaled)
        result.warning =
            "The live recording cannot be kept safe in \"" + m_journalPath + "\": " + error;
    m_liveId = kNoRecord; // set before the workspace tells its views
    const int index = m_workspace.StartLive(std::move(record));
    m_liveId = m_workspace.IdAt(index);
    if (journaled) m_journals.push_back({m_liveId, std::move(journal)});
    return result;
}

LiveSession::TickResult LiveSession::Tick() {
    TickResult result;
    const int index = LiveIndex();
    if (index < 0) return result;
    const auto block = MeterWorkflow(m_link).ReadLiveBlock();
    if (!block) {
        result.lost = true;
        EndCapture();
        // The meter is gone: switching logging off may fail, and that is no news.
        MeterWorkflow(m_link).StopLogging();
        return result;
    }
    // On disk before on the screen: whatever was shown survives a crash.
    for (Journal& j : m_journals)
        if (j.id == m_liveId && j.file && j.file->IsOpen() && !j.file->Append(*block)) {
            j.file->Close();
            result.warning =
                "The live recording can no longer be kept safe on disk; it goes on in memory.";
        }
    m_workspace.AppendSamples(index, [&](Storage& record) {
        for (const RawSample& s : *block)
            record.AddRawSample(s.flow, s.pressure);
        if (!block->empty()) result.last = record.GetLastSample();
    });
    return result;
}

bool LiveSession::Stop() {
    if (!Capturing()) return true;
    EndCapture();
    return MeterWorkflow(m_link).StopLogging();
}

void LiveSession::EndCapture() {
    for (Journal& j : m_journals)
        if (j.id == m_liveId && j.file) j.file->Close();
    m_liveId = kNoRecord;
    m_workspace.EndLive();
}

void LiveSession::DropJournal(RecordId id) {
    const auto gone = std::erase_if(m_journals, [id](const Journal& j) { return j.id == id; });
    if (gone == 0) return;
    std::error_code ignored;
    std::filesystem::remove(m_journalPath, ignored);
}

void LiveSession::OnWorkspaceChanged(const WorkspaceChange& change) {
    // A capture whose record went (deleted, or all records replaced) is over.
    if (Capturing() && LiveIndex() < 0) {
        EndCapture();
        MeterWorkflow(m_link).StopLogging();
    }
    if (!change.rows && !change.saved) return;
    std::vector<RecordId> done;
    for (const Journal& j : m_journals) {
        if (j.id == m_liveId) continue;
        // Its samples are in the file now, or the user deleted the record.
        if (m_workspace.IsSaved() || m_workspace.IndexOf(j.id) < 0) done.push_back(j.id);
    }
    for (RecordId id : done)
        DropJournal(id);
}

LiveSession::Pending LiveSession::FindUnsaved() const {
    Pending pending;
    pending.path = m_journalPath;
    std::error_code ec;
    if (!std::filesystem::exists(m_journalPath, ec)) return pending;
    pending.record = ReadLiveJournal(m_journalPath, &pending.error);
    return pending;
}

void LiveSession::Adopt(Storage record) {
    const int index = m_workspace.Append(std::move(record));
    m_journals.push_back({m_workspace.IdAt(index), nullptr});
}

void LiveSession::Decline() {
    if (Capturing()) return;
    std::error_code ignored;
    std::filesystem::remove(m_journalPath, ignored);
}
