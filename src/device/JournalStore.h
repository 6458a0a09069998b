#pragma once

// One journal file per live capture, in a folder of their own, so that no capture, restored
// record or other running instance of the program ever writes over another one's samples.
//
//   JournalStore store(folder);
//   auto journal = store.Create(liveRecord, &error);  // at the start of a capture
//   journal->Append(block);                           // every tick, before the samples show
//   journal->Finish();                                // capture stopped, record not yet saved
//   journal->Remove();                                // record saved, deleted or given up
//
//   for (RecoveredJournal& r : store.Recover())       // at start-up, oldest first
//       r.readable ? offer r.record, keep r.journal until saved, Remove() when declined
//                  : report r.problem (the file stays as it is)
//
// A journal is held with an advisory lock (flock on its open file) from its creation until it
// is removed or its CaptureJournal is destroyed; the kernel drops the lock when the program
// dies. Locks belong to the open file, so two stores, even in one process, act as two running
// instances. Journals are created under a new name each time (O_CREAT | O_EXCL | O_NOFOLLOW,
// mode 0600) and never opened for writing again; Recover reads only regular files, never
// follows a symbolic link and never blocks on a pipe.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "data/Storage.h"
#include "data/UniqueFd.h"
#include "device/MeterLayout.h"

class CaptureJournal {
  public:
    // Closes the file without removing it: the lock goes, the samples stay for the next start.
    ~CaptureJournal() = default;
    CaptureJournal(const CaptureJournal&) = delete;
    CaptureJournal& operator=(const CaptureJournal&) = delete;

    // Appends the samples and flushes them to the disk; the cost follows the new samples only.
    // False (with *error) after a failed write, and from then on: the journal keeps what it
    // had, and the capture goes on in memory only.
    bool Append(std::span<const RawSample> samples, std::string* error = nullptr);
    // No more samples. The file and the lock stay while the record is unsaved.
    void Finish() { m_finished = true; }
    bool Finished() const { return m_finished; }
    // The record is saved, deleted or declined: the file goes, then the lock.
    bool Remove(std::string* error = nullptr);
    const std::string& Path() const { return m_path; }

  private:
    friend class JournalStore;
    CaptureJournal(UniqueFd fd, std::string path, bool finished)
        : m_fd(std::move(fd)), m_path(std::move(path)), m_finished(finished) {}

    UniqueFd m_fd;
    std::string m_path;
    bool m_finished = false;
    bool m_failed = false;
};

struct RecoveredJournal {
    std::string path;
    // False when nothing could be read (not a journal, its header damaged, not a regular file):
    // there is no record and no journal then, and the file is left as it is.
    bool readable = false;
    Storage record{"", 1000, 1, false}; // its header and every sample before any damage
    size_t sampleCount = 0;
    std::string startText;
    int64_t createdMicros = 0; // when the capture began (the file's time for older journals)
    // Samples after a damaged line are lost; problem says where. Also the reason when
    // !readable.
    bool damaged = false;
    std::string problem;
    // Held (locked, finished) until the record is saved or declined; null when !readable.
    std::unique_ptr<CaptureJournal> journal;
};

class JournalStore {
  public:
    explicit JournalStore(std::string folder) : m_folder(std::move(folder)) {}

    // A new journal holding the header of this empty record, created (with its folder, mode
    // 0700, when missing) and locked. Null with *error when it cannot be made.
    std::unique_ptr<CaptureJournal> Create(const Storage& header, std::string* error = nullptr);

    // Every journal in the folder that no running instance holds, oldest first; each readable
    // one is taken over (locked) for the caller.
    std::vector<RecoveredJournal> Recover();

    const std::string& Folder() const { return m_folder; }

  private:
    std::string m_folder;
};
