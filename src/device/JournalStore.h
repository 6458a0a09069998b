#pragma once

// One journal file per live capture, in a folder of their own, so that no capture, restored
// record or other running instance of the program ever writes over another one's samples.
//
//   JournalStore store(folder);
//   auto journal = store.Create(liveRecord, &error);  // at the start of a capture
//   journal->Append(block);                           // every tick, before the samples show
//   journal->Finish();                                // capture stopped, record not yet saved
//   journal->Remove();                                // record saved, or gone for good
//
//   for (RecoveredJournal& r : store.Recover())       // at start-up, oldest first
//       r.readable ? offer r.record, keep r.journal until saved, Remove() when declined
//                  : report r.problem (the file stays as it is)
//
// Who holds a journal: its name carries the tag of the running instance that owns it, and that
// instance holds an advisory lock (flock) on one small lock file of that tag for as long as it
// owns a journal; the kernel drops the lock when the program dies. A journal whose owner's lock
// is free (or gone) is taken over by renaming it to the taker's tag, which only one taker can
// do. So an instance keeps two files open at most (its lock, the journal of a running capture)
// however many journals it owns. Locks belong to the open file, so two stores, even in one
// process, act as two running instances. Journals are created under a new name each time
// (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600) and never opened for writing again; Recover reads
// only regular files, never follows a symbolic link and never blocks on a pipe.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

#include "data/Storage.h"
#include "data/UniqueFd.h"
#include "device/MeterLayout.h"

class JournalOwner; // the lock of one running instance's tag

class CaptureJournal {
  public:
    // Closes the file without removing it: the samples stay for the next start.
    ~CaptureJournal();
    CaptureJournal(const CaptureJournal&) = delete;
    CaptureJournal& operator=(const CaptureJournal&) = delete;

    // Appends the samples and flushes them to the disk; the cost follows the new samples only.
    // False (with *error) after a failed write, and from then on: the journal keeps what it
    // had, and the capture goes on in memory only.
    bool Append(std::span<const RawSample> samples, std::string* error = nullptr);
    // No more samples: the file is closed, and stays while the record is unsaved.
    void Finish();
    bool Finished() const { return m_finished; }
    // The record is saved, declined or gone for good: the file goes.
    bool Remove(std::string* error = nullptr);
    const std::string& Path() const { return m_path; }

  private:
    friend class JournalStore;
    CaptureJournal(std::shared_ptr<JournalOwner> owner, UniqueFd fd, std::string path,
                   bool finished);

    std::shared_ptr<JournalOwner> m_owner;
    UniqueFd m_fd; // while samples may come
    std::string m_path;
    dev_t m_device = 0; // the file this journal is, for Remove
    ino_t m_inode = 0;
    bool m_finished = false;
    bool m_failed = false;
};

struct RecoveredJournal {
    std::string path;
    // False when nothing could be read (not a journal, its header damaged, not a regular file):
    // there is no record and no journal then, and the file is left as it is.
    bool readable = false;
    Storage record{"", 1000, 1, false}; // its header and every sample that could be read
    size_t sampleCount = 0;
    std::string startText;
    int64_t createdMicros = 0; // when the capture began (the file's time for older journals)
    // Damaged lines are skipped (skipped samples lost, a gap in the record's time); problem
    // says where. Also the reason when !readable.
    bool damaged = false;
    size_t skipped = 0;
    std::string problem;
    // Held (finished) until the record is saved or declined; null when !readable.
    std::unique_ptr<CaptureJournal> journal;
};

class JournalStore {
  public:
    explicit JournalStore(std::string folder) : m_folder(std::move(folder)) {}

    // A new journal holding the header of this empty record, created (with its folder, mode
    // 0700, when missing) and owned. Null with *error when it cannot be made.
    std::unique_ptr<CaptureJournal> Create(const Storage& header, std::string* error = nullptr);

    // Every journal in the folder that no running instance owns, oldest first; each readable
    // one is taken over for the caller. Reads one file at a time.
    std::vector<RecoveredJournal> Recover();

    const std::string& Folder() const { return m_folder; }

  private:
    // This store's lock, made when none of its journals holds it any more.
    std::shared_ptr<JournalOwner> Owner(std::string* error);

    std::string m_folder;
    std::weak_ptr<JournalOwner> m_owner;
};
