#pragma once

// The journal of a live capture: a small text file that holds the live record's description
// and every raw sample in the order it arrived, flushed to the disk on every tick before the
// samples are shown. A crash, a killed process or a power cut then loses nothing that was on
// the screen: the next start offers the journal back as a record.

#include <optional>
#include <span>
#include <string>

#include "data/Storage.h"
#include "data/UniqueFd.h"
#include "device/MeterLayout.h"

class LiveJournal {
  public:
    // Creates (or replaces) the journal with the header of this new, empty record.
    bool Create(const std::string& path, const Storage& record, std::string* error = nullptr);
    // Appends the samples and flushes them to the disk; the cost follows the new samples only.
    bool Append(std::span<const RawSample> samples);
    // Closes the file; the journal stays on disk until the program removes it.
    void Close() { m_fd.Reset(); }
    bool IsOpen() const { return m_fd.Valid(); }

  private:
    UniqueFd m_fd;
};

// A journal read back: the record it describes with its samples replayed in order. A last line
// cut short by a crash is left out; anything else that does not read is refused (error says
// why) and the file is left as it is.
std::optional<Storage> ReadLiveJournal(const std::string& path, std::string* error = nullptr);
