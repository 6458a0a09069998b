#pragma once

// The journal of a live capture: a small text file that holds the live record's description
// and every raw sample in the order it arrived, flushed to the disk on every tick before the
// samples are shown. A crash, a killed process or a power cut then loses nothing that was on
// the screen: the next start offers the journal back as a record.
//
// Text: "DLS live journal 1", a line of numbers (interval, flow unit, pressure zero, scale whole
// part, scale hundredths, pressure unit code, serial number and, optionally, when the journal
// was created in microseconds since 1970), the start text, the title, then one "flow pressure"
// line per sample (written zero-padded, "00123 0456", so that every sample line has one length;
// older journals have lines without the padding).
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

// Reads journal text as it comes, in pieces of any size. A sample line that does not read
// (a crash's hole of NUL bytes, a scribbled line) is damage: it is skipped, and reading goes on
// at the next sample line that does; the samples after it keep their times, so the record shows
// the gap. Lines may end in CR LF. A last line without its line end was cut by a crash and is
// left out without counting as damage.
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
    // Samples lost to damage: counted from the damaged bytes, since the program writes every
    // sample line at the same length.
    size_t Skipped() const { return m_skipped; }
    // Why the journal is unreadable, or where its damage begins.
    const std::string& Problem() const { return m_problem; }
    int64_t CreatedMicros() const { return m_created; }
    // Whether more text could still change the result.
    bool Done() const { return m_unreadable; }

  private:
    // A whole line without its line end; bytes counts what it took in the file.
    void Line(std::string_view line, size_t bytes);
    void Damage(size_t lineNumber, size_t bytes);
    // A sample line that does not read; the sample it may still end with is taken.
    void DamagedLine(size_t lineNumber, size_t bytes);
    // A sample that read, after the gap the damage before it left.
    void Take(RawSample sample, size_t bytes);
    // The samples the damaged bytes since the last good line held, lines being this long.
    size_t Lost(size_t lineBytes) const;
    void Fail(std::string why);

    std::string m_partial;
    size_t m_partialBytes = 0; // the line being read, also past kMaxLine (not kept then)
    bool m_partialNul = false;
    std::string m_afterNul; // the line's bytes after its last NUL, while they are few
    size_t m_line = 0;
    std::string m_numbers, m_start;
    std::optional<Storage> m_record;
    int64_t m_created = 0;
    bool m_unreadable = false, m_damaged = false;
    size_t m_damagedBytes = 0; // since the last sample line that read
    size_t m_lineBytes = 0;    // of the last sample line that read
    size_t m_skipped = 0;
    std::string m_problem;
};
