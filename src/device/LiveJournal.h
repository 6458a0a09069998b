#pragma once

// The journal of a live capture: a small text file that holds the live record's description
// and every raw sample in the order it arrived, flushed to the disk on every tick before the
// samples are shown. A crash, a killed process or a power cut then loses nothing that was on
// the screen: the next start offers the journal back as a record.
//
// Text: "DLS live journal 1", a line of numbers (interval, flow unit, pressure zero, scale whole
// part, scale hundredths, pressure unit code, serial number and, optionally, when the journal
// was created in microseconds since 1970), the start text, the title, then one "flow pressure"
// line per sample.
//
// JournalStore (device/JournalStore.h) keeps one such file per capture and writes it; this file
// holds the text both share and the reader.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/Storage.h"
#include "device/MeterLayout.h"

// A journal read back: the record it describes with its samples replayed in order. A last line
// cut short by a crash is left out; anything else that does not read is refused (error says
// why) and the file is left as it is.
std::optional<Storage> ReadLiveJournal(const std::string& path, std::string* error = nullptr);

// ---- the text, for the writers and readers ----

std::string JournalHeader(const Storage& record, int64_t createdMicros);
std::string JournalSampleLines(std::span<const RawSample> samples);

// Reads journal text as it comes, in pieces of any size. Samples are taken up to the first
// line that does not read; what follows it counts as damaged. A last line without its line end
// was cut by a crash and is left out without counting as damage.
class JournalParser {
  public:
    void Feed(std::string_view bytes);
    void Finish();

    // The header read: the record with every sample taken so far. None while the header is
    // incomplete or when it is damaged (Unreadable then).
    const std::optional<Storage>& Record() const { return m_record; }
    Storage TakeRecord() { return std::move(*m_record); }
    bool Unreadable() const { return m_unreadable; }
    bool Damaged() const { return m_damaged; }
    // Why the journal is unreadable or damaged.
    const std::string& Problem() const { return m_problem; }
    int64_t CreatedMicros() const { return m_created; }
    // Whether more text could still change the result.
    bool Done() const { return m_unreadable || m_damaged; }

  private:
    void Line(std::string_view line);
    void Fail(std::string why, bool header);

    std::string m_partial;
    size_t m_line = 0;
    std::string m_numbers, m_start;
    std::optional<Storage> m_record;
    int64_t m_created = 0;
    bool m_unreadable = false, m_damaged = false;
    std::string m_problem;
};
