#include "device/LiveSession.h"

#include <unordered_set>

LiveSession::LiveSession(VornUSB& link, Workspace& workspace, std::string journalFolder)
    : m_link(link), m_workspace(workspace), m_store(std::move(journalFolder)) {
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
    // A journal of its own: earlier captures keep theirs until their records are saved.
    std::string error;
    std::unique_ptr<CaptureJournal> journal = m_store.Create(record, &error);
    if (!journal)
        result.warning =
            "The live recording cannot be kept safe in \"" + m_store.Folder() + "\": " + error;
    m_liveId = kNoRecord; // set before the workspace tells its views
    const int index = m_workspace.StartLive(std::move(record));
    m_liveId = m_workspace.IdAt(index);
    if (journal) m_journals.push_back({m_liveId, std::move(journal)});
    for (LiveListener* l : std::vector<LiveListener*>(m_listeners))
        l->OnCaptureStarted();
    return result;
}

LiveSession::TickResult LiveSession::Tick() {
    TickResult result;
    const int index = LiveIndex();
    if (index < 0) return result;
    const auto block = MeterWorkflow(m_link).ReadLiveBlock();
    if (!block) {
        result.lost = true;
        // The meter is gone: switching logging off may fail, and that is no news.
        const bool off = MeterWorkflow(m_link).StopLogging().stopped;
        EndCapture({CaptureEnd::MeterLost, off, {}});
        return result;
    }
    result.last = Append(*block, &result.warning);
    return result;
}

std::optional<Sample> LiveSession::Append(const std::vector<RawSample>& block,
                                          std::string* warning) {
    const int index = LiveIndex();
    if (index < 0) return std::nullopt;
    // On disk before on the screen: whatever was shown survives a crash.
    std::string error;
    for (Journal& j : m_journals)
        if (j.id == m_liveId && j.file && !j.file->Finished() && !j.file->Append(block, &error)) {
            j.file->Finish(); // said once; what it holds stays
            *warning = "The live recording can no longer be kept safe on disk (" + error +
                       "); it goes on in memory.";
        }
    std::optional<Sample> last;
    m_workspace.AppendSamples(index, [&](Storage& record) {
        for (const RawSample& s : block)
            record.AddRawSample(s.flow, s.pressure);
        if (!block.empty()) last = record.GetLastSample();
    });
    return last;
}

bool LiveSession::Stop(CaptureEnd why) {
    if (!Capturing()) return true;
    MeterWorkflow::LoggingStop stop = MeterWorkflow(m_link).StopLogging();
    // What the meter measured since the last tick belongs to the capture too.
    std::string warning;
    if (!stop.last.empty()) Append(stop.last, &warning);
    EndCapture({why, stop.stopped, warning});
    return stop.stopped;
}

void LiveSession::EndCapture(const CaptureEnded& ended) {
    for (Journal& j : m_journals)
        if (j.id == m_liveId && j.file) j.file->Finish();
    m_liveId = kNoRecord;
    m_workspace.EndLive();
    // A copy: a listener may register or leave while it is told.
    for (LiveListener* l : std::vector<LiveListener*>(m_listeners))
        l->OnCaptureEnded(ended);
}

void LiveSession::DropJournal(RecordId id) {
    for (Journal& j : m_journals)
        if (j.id == id && j.file) j.file->Remove();
    std::erase_if(m_journals, [id](const Journal& j) { return j.id == id; });
}

void LiveSession::OnWorkspaceChanged(const WorkspaceChange& change) {
    // A capture whose record went (deleted, or all records replaced) is over.
    if (Capturing() && LiveIndex() < 0) {
        // The samples still in the meter have no record to go to.
        const bool off = MeterWorkflow(m_link).StopLogging().stopped;
        EndCapture({CaptureEnd::RecordRemoved, off, {}});
    }
    if (!change.rows && !change.saved && !change.forgotten) return;
    std::unordered_set<RecordId> listed; // many restored captures: one pass over the list
    for (int i = 0; i < static_cast<int>(m_workspace.Count()); ++i)
        listed.insert(m_workspace.IdAt(i));
    const bool saved = m_workspace.IsSaved();
    std::vector<RecordId> done;
    for (const Journal& j : m_journals) {
        if (j.id == m_liveId) continue;
        // Its samples are in the file now, or nothing can bring the record back. A deleted
        // record that Undo can restore keeps its journal, saved workspace or not.
        const bool isListed = listed.contains(j.id);
        if ((isListed && saved) || (!isListed && !m_workspace.CanComeBack(j.id)))
            done.push_back(j.id);
    }
    for (RecordId id : done)
        DropJournal(id);
}

void LiveSession::DiscardJournals() {
    for (Journal& j : m_journals)
        if (j.file) j.file->Remove();
    m_journals.clear();
}

void LiveSession::Adopt(RecoveredJournal found) {
    if (!found.readable) return;
    const int index = m_workspace.Append(std::move(found.record));
    m_journals.push_back({m_workspace.IdAt(index), std::move(found.journal)});
}

void LiveSession::Decline(RecoveredJournal& found) {
    if (found.journal) found.journal->Remove();
    found.journal.reset();
}
