#include "data/WorkspaceFile.h"

#include "data/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#include "data/SampleLine.h"
#include "data/UniqueFd.h"

namespace {

// The in-memory writers only stage pieces before appending them to the string.

constexpr std::size_t kReadChunk = std::size_t{1} << 17;
// The fewest bytes a record (oldest layout, empty texts, one-digit numbers) and a sample line
// can take: counts beyond what the rest of the file could hold are rejected before anything is
// allocated for them.
constexpr uint64_t kMinRecordBytes = 12;
constexpr uint64_t kMinSampleBytes = 8;

// The lines of a text held in memory, or of a file streamed through one reused buffer.
constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

class LineSource {
  public:
    explicit LineSource(std::string_view text)
        : m_begin(text.data()), m_pos(text.data()), m_end(text.data() + text.size()), m_eof(true),
          m_size(text.size()) {}
    LineSource(int fd, uint64_t size, std::size_t chunk = kReadChunk)
        : m_fd(fd), m_capacity(std::max<std::size_t>(chunk, 1)),
          m_buffer(std::make_unique_for_overwrite<char[]>(m_capacity)), m_begin(m_buffer.get()),
          m_pos(m_begin), m_end(m_pos), m_size(size) {}
    // From byte `start` on, by pread: another thread may read the same file at the same time.
    LineSource(int fd, uint64_t size, std::size_t chunk, uint64_t start)
        : LineSource(fd, size, chunk) {
        m_consumedBefore = start;
        m_readAt = start;
    }

    // The next line without its line end (LF, or CR LF); false once the text is used up.
    bool Next(const char*& first, const char*& last) {
        std::size_t scanned = 0;
        for (;;) {
            const char* from = m_pos + scanned;
            const auto* lf = static_cast<const char*>(
                std::memchr(from, '\n', static_cast<std::size_t>(m_end - from)));
            if (lf) {
                first = m_pos;
                last = lf;
                m_pos = lf + 1;
                break;
            }
            scanned = static_cast<std::size_t>(m_end - m_pos);
            if (m_eof || !Fill()) {
                if (m_pos == m_end || !m_readError.empty()) return false;
                m_cutShort = true;
                first = m_pos;
                last = m_end;
                m_pos = m_end;
                break;
            }
        }
        if (last != first && last[-1] == '\r') --last;
        return true;
    }

    // Lines handed out from here on stay in place (View finds them by offset) until Release.
    void Hold() { m_holdFrom = Offset(); }
    void Release() { m_holdFrom = kNone; }
    // Back to where Hold was called, handing out those lines again.
    void Rewind() { m_pos = View(m_holdFrom, 0).data(); }
    std::string_view View(uint64_t offset, std::size_t length) const {
        return {m_begin + (offset - m_consumedBefore), length};
    }

    // Bytes not handed out yet (as far as the size known at the start tells).
    uint64_t Remaining() const {
        const uint64_t consumed = Offset();
        return m_size > consumed ? m_size - consumed : 0;
    }
    // Offset of the next byte to hand out.
    uint64_t Offset() const { return m_consumedBefore + static_cast<uint64_t>(m_pos - m_begin); }
    // The unread text at hand (without reading more), the bytes readable before it, and Skip to
    // hand out what was taken of it.
    const char* Peek() const { return m_pos; }
    std::size_t Available() const { return static_cast<std::size_t>(m_end - m_pos); }
    std::size_t Behind() const { return static_cast<std::size_t>(m_pos - m_begin); }
    void Skip(const char* to) { m_pos = to; }
    const std::string& ReadError() const { return m_readError; }
    // The last line handed out had no line end: every line the program writes has one, so the
    // file was cut short (a cut through a number could otherwise pass for a smaller number).
    bool CutShort() const { return m_cutShort; }
    // Bytes copied inside the reader to make room (what a long line must not multiply).
    uint64_t BytesMoved() const { return m_bytesMoved; }

  private:
    // Moves what is still needed to the front and reads more; false at the end of the file or
    // on a read error. A line longer than the buffer gets, in one step, room for the most the
    // file can still hold of it: its bytes are then read in place, never copied again.
    bool Fill() {
        const char* keep =
            m_holdFrom == kNone ? m_pos : std::min(m_pos, View(m_holdFrom, 0).data());
        const std::size_t rest = static_cast<std::size_t>(m_end - keep);
        const std::size_t line = static_cast<std::size_t>(m_end - m_pos);
        char* base = m_buffer.get();
        if (rest == m_capacity) {
            // No line of a workspace comes near this: a file with one is not a workspace, and
            // reading on would only take memory.
            if (line >= kMaxLineBytes) {
                m_readError = "a line is longer than " + std::to_string(kMaxLineBytes >> 20) +
                              " MiB, which no workspace holds";
                m_eof = true;
                return false;
            }
            const uint64_t read = m_consumedBefore + static_cast<uint64_t>(m_end - m_begin);
            const uint64_t fileLeft = m_size > read ? m_size - read : 0;
            const std::size_t room = static_cast<std::size_t>(
                std::max<uint64_t>(std::min<uint64_t>(fileLeft, kMaxLineBytes - line), m_capacity));
            auto grown = std::make_unique_for_overwrite<char[]>(rest + room);
            std::memcpy(grown.get(), keep, rest);
            m_bytesMoved += rest;
            m_buffer = std::move(grown);
            m_capacity = rest + room;
            base = m_buffer.get();
        } else if (keep != base) {
            std::memmove(base, keep, rest);
            m_bytesMoved += rest;
        }
        m_consumedBefore += static_cast<uint64_t>(keep - m_begin);
        m_pos = base + (m_pos - keep);
        m_begin = base;
        m_end = base + rest;
        for (;;) {
            const std::size_t room = m_capacity - rest;
            const ssize_t n = m_readAt == kNone
                                  ? read(m_fd, base + rest, room)
                                  : pread(m_fd, base + rest, room, static_cast<off_t>(m_readAt));
            if (n > 0) {
                if (m_readAt != kNone) m_readAt += static_cast<uint64_t>(n);
                m_end += n;
                return true;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) m_readError = std::strerror(errno);
            m_eof = true;
            return false;
        }
    }

    static constexpr uint64_t kNone = UINT64_MAX;
    int m_fd = -1;
    std::size_t m_capacity = 0;
    std::unique_ptr<char[]> m_buffer;
    const char* m_begin; // of the text or the buffer
    const char* m_pos;
    const char* m_end;
    bool m_eof = false;
    bool m_cutShort = false;
    uint64_t m_size;
    uint64_t m_consumedBefore = 0; // file offset of the buffer's first byte
    uint64_t m_readAt = kNone;     // next pread offset; read() where there is none
    uint64_t m_holdFrom = kNone;
    uint64_t m_bytesMoved = 0;
    std::string m_readError;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

const char* SkipBlanks(const char* p, const char* last) {
    while (p != last && IsBlank(*p))
        ++p;
    return p;
}

// A piece of a damaged line for an error message: short, and plain ASCII so the message stays
// valid text whatever bytes the file holds.
std::string Quote(const char* first, const char* last) {
    constexpr std::size_t kMax = 40;
    const std::size_t n = static_cast<std::size_t>(last - first);
    std::string s = "\"";
    for (std::size_t i = 0; i < n && i < kMax; ++i) {
        const auto c = static_cast<unsigned char>(first[i]);
        s += (c < 0x20 || c >= 0x7f) ? '?' : static_cast<char>(c);
    }
    if (n > kMax) s += "...";
    return s + "\"";
}

// Record 0: an item of the file itself.
std::string Of(const char* item, int record) {
    if (record == 0) return item;
    return std::string(item) + " of record " + std::to_string(record);
}

enum class Layout { Oldest, V410, V430 };

class TailRead;

class Parser {
  public:
    explicit Parser(LineSource& source, TailRead* tail = nullptr)
        : m_source(source), m_tail(tail) {}

    WorkspaceReadResult Run() { return Settle(ReadAll()); }

    // The records from a record boundary to the end of the file; from inside a sample block,
    // the sample lines up to the next record first (kept in Leading). Its messages may name
    // other lines and records than a whole read would: a failed tail is read again the whole
    // way.
    WorkspaceReadResult RunTail(Layout layout, bool insideSamples,
                                const std::atomic<bool>& cancel) {
        m_isTail = true;
        if (insideSamples && !ReadLeadingSamples(cancel)) return Settle(false);
        for (int r = 1; m_source.Remaining() > 0; ++r) {
            if (cancel.load(std::memory_order_relaxed)) {
                Fail(0, "cancelled");
                break;
            }
            if (!ReadRecord(layout, r)) break;
        }
        return Settle(m_result.error.empty());
    }

    // The second thread's records were taken.
    bool JoinedTail() const { return m_joined; }
    // The sample lines a tail read before its first record.
    std::vector<float>* Leading() { return m_leading; }

  private:
    enum class NumberStatus { Ok, Ended, NotNumber, TooLarge };

    WorkspaceReadResult Settle(bool ok) {
        if (!ok) m_result.records.clear();
        m_result.bytesMoved += m_source.BytesMoved();
        m_result.ok = m_result.error.empty();
        return std::move(m_result);
    }
    static constexpr int kBatch = 512;

    bool ReadAll() {
        int first = 0;
        const char* f = nullptr;
        const char* l = nullptr;
        switch (ReadNumberLine(first, f, l)) {
        case NumberStatus::Ok:
            break;
        case NumberStatus::Ended:
            if (!m_result.error.empty()) return false;
            if (!m_source.ReadError().empty()) return Ended("the format marker");
            return Fail(1, "The file is empty: it is not a workspace file.");
        default:
            return Fail(m_line, "Line " + std::to_string(m_line) +
                                    ": this is not a workspace file (it does not start with a "
                                    "number).");
        }
        Layout layout = Layout::Oldest;
        int count = first;
        if (first == kWorkspaceMarker || first == kWorkspaceMarker410) {
            layout = first == kWorkspaceMarker ? Layout::V430 : Layout::V410;
            if (!ReadNumber(count, "the record count", 0)) return false;
        }
        if (count < 0)
            return Fail(m_line, At() + "impossible record count " + std::to_string(count) + ".");
        if (static_cast<uint64_t>(count) > m_source.Remaining() / kMinRecordBytes + 1) {
            return Fail(m_line, At() + "the file claims " + std::to_string(count) +
                                    " records but is far too short to hold them.");
        }
        m_recordCount = count;
        // Bounded by the size check above; growing instead would need twice the room at the end.
        m_result.records.reserve(static_cast<std::size_t>(count));
        StartTail(layout);
        for (int r = 1; r <= count; ++r) {
            if (!ReadRecord(layout, r)) return false;
            if (m_joined || JoinTail(count - r)) return true;
        }
        return true;
    }

    void StartTail(Layout layout);
    // Once past the tail's first byte: true when this record ended exactly there and the tail
    // read the `left` records that follow without a fault; their records are then taken over.
    bool JoinTail(int left);
    // The same inside record r's sample block, `samples` lines before its end: the tail's
    // leading samples go to the record, its records are taken once the record is.
    bool JoinTailInside(Storage& record, int samples, int r);
    // Past the tail's first byte without joining it: read on alone.
    void DropTail();

    // Sample lines up to the first line that is none (left unread); false on a fault.
    bool ReadLeadingSamples(const std::atomic<bool>& cancel) {
        const char* f = nullptr;
        const char* l = nullptr;
        m_lastSample = true; // a cut line is looked at below
        // Gathered in batches: appending to four vectors one sample at a time costs as much as
        // the parsing.
        float columns[4][kBatch];
        int filled = 0;
        auto flush = [&] {
            for (int i = 0; i < 4; ++i)
                m_leading[i].insert(m_leading[i].end(), columns[i], columns[i] + filled);
            filled = 0;
        };
        for (;;) {
            if (filled == kBatch) {
                flush();
                if (cancel.load(std::memory_order_relaxed)) return Fail(0, "cancelled");
            }
            if (m_source.Remaining() == 0) break;
            float v[4];
            const char* next = nullptr;
            if (m_source.Available() >= kSampleLineWindow &&
                m_source.Behind() >= kSampleLineBefore &&
                ParseSampleLine(m_source.Peek(), v, next)) {
                m_source.Skip(next);
                ++m_line;
            } else {
                m_source.Hold();
                if (!NextLine(f, l)) break;
                const char* p = f;
                for (int i = 0; i < 4 && p; ++i) {
                    const char* q = SkipBlanks(p, l);
                    p = (i > 0 && q == p) || q == l ? nullptr : ParseFloat(q, l, v[i]);
                }
                if (!p || SkipBlanks(p, l) != l ||
                    (m_source.CutShort() && !WholeSampleLine(f, l))) {
                    m_source.Rewind();
                    m_source.Release();
                    --m_line;
                    break;
                }
                m_source.Release();
            }
            for (int i = 0; i < 4; ++i)
                columns[i][filled] = v[i];
            ++filled;
        }
        flush();
        m_lastSample = false;
        return true;
    }

    // Where a text line lies in the file: the record's texts stay in the reader's buffer until
    // the record is made, so even a very long one is copied only into the record.
    struct TextAt {
        uint64_t offset = 0;
        std::size_t length = 0;
    };

    bool ReadRecord(Layout layout, int r) {
        m_source.Hold();
        const bool ok = ReadRecordHeld(layout, r);
        m_source.Release();
        return ok;
    }

    bool ReadRecordHeld(Layout layout, int r) {
        TextAt title, start, info;
        int serial = 0, interval = 0, pressureUnit = 0, flowUnit = 0, flag = 0, samples = 0;
        if (!ReadText(title, r, "the title") || !ReadText(start, r, "the start date and time"))
            return false;
        if (layout != Layout::Oldest && !ReadText(info, r, "the annotation")) return false;
        if (layout == Layout::V430 && !ReadNumber(serial, "the serial number", r)) return false;
        if (!ReadNumber(interval, "the sample interval", r) ||
            !ReadNumber(pressureUnit, "the pressure unit", r) ||
            !ReadNumber(flowUnit, "the flow unit", r) || !ReadNumber(flag, "the flag", r) ||
            !ReadNumber(samples, "the sample count", r))
            return false;
        if (samples < 0) {
            return Fail(m_line, At() + "impossible sample count " + std::to_string(samples) +
                                    " in record " + std::to_string(r) + ".");
        }
        if (static_cast<uint64_t>(samples) > m_source.Remaining() / kMinSampleBytes + 1) {
            return Fail(m_line, At() + "record " + std::to_string(r) + " claims " +
                                    std::to_string(samples) +
                                    " samples but the file is far too short to hold them.");
        }

        Storage record(std::string(View(start)), interval, flowUnit, flag != 0);
        record.SetPressureUnit(static_cast<char>(static_cast<unsigned char>(pressureUnit & 0xFF)));
        // The texts go into one block, made again for each: the longest (the title) last.
        if (layout != Layout::Oldest) record.SetInfo(View(info));
        record.SetTitle(View(title));
        m_source.Release();
        if (layout == Layout::V430) record.SetSerialNumber(serial);
        record.Reserve(static_cast<std::size_t>(samples));
        if (!ReadSamples(record, samples, r)) return false;
        m_result.records.push_back(std::move(record));
        if (m_joined) {
            m_result.records.insert(m_result.records.end(),
                                    std::make_move_iterator(m_pending.begin()),
                                    std::make_move_iterator(m_pending.end()));
            m_pending.clear();
        }
        return true;
    }

    bool ReadSamples(Storage& record, int count, int r) {
        // Parsed in batches into columns: appending one sample at a time to four vectors costs
        // as much as the parsing.
        float columns[4][kBatch];
        int filled = 0;
        auto flush = [&] {
            record.AppendSamples(columns[0], columns[1], columns[2], columns[3],
                                 static_cast<std::size_t>(filled));
            filled = 0;
        };
        const char* f = nullptr;
        const char* l = nullptr;
        for (int k = 0; k < count; ++k) {
            if (m_source.Offset() >= m_tailInside) {
                flush();
                if (JoinTailInside(record, count - k, r)) return true;
            }
            if (m_source.Available() >= kSampleLineWindow &&
                m_source.Behind() >= kSampleLineBefore) {
                float v[4];
                const char* next = nullptr;
                if (ParseSampleLine(m_source.Peek(), v, next)) {
                    m_source.Skip(next);
                    if (m_line < INT_MAX) ++m_line;
                    for (int i = 0; i < 4; ++i)
                        columns[i][filled] = v[i];
                    if (++filled == kBatch) flush();
                    continue;
                }
            }
            // Like the numbers, a sample may be preceded by blank lines. A tail is joined only
            // when its last record is the file's last.
            m_lastSample = (m_isTail || r == m_recordCount) && k + 1 == count;
            const char* p;
            do {
                if (!NextLine(f, l))
                    return Ended("sample " + std::to_string(k + 1) + " of record " +
                                 std::to_string(r));
                p = SkipBlanks(f, l);
            } while (p == l);
            for (int i = 0; i < 4 && p; ++i) {
                if (i > 0) {
                    const char* q = SkipBlanks(p, l);
                    p = q == p ? nullptr : ParseFloat(q, l, columns[i][filled]);
                } else {
                    p = ParseFloat(p, l, columns[i][filled]);
                }
            }
            if (m_source.CutShort() && (!p || !WholeSampleLine(f, l))) return FailCut(f, l);
            if (!p || SkipBlanks(p, l) != l) {
                return Fail(m_line, At() + "expected sample " + std::to_string(k + 1) +
                                        " of record " + std::to_string(r) +
                                        " as four numbers (time, flow, pressure, volume) but "
                                        "found " +
                                        Quote(f, l) + ".");
            }
            if (++filled == kBatch) flush();
        }
        flush();
        return true;
    }

    // A text item is one whole line, blanks and all.
    bool ReadText(TextAt& out, int r, const char* what) {
        const uint64_t offset = m_source.Offset();
        const char* f = nullptr;
        const char* l = nullptr;
        if (!NextLine(f, l)) return Ended(Of(what, r));
        out = {offset, static_cast<std::size_t>(l - f)};
        return true;
    }
    std::string_view View(const TextAt& text) const {
        return m_source.View(text.offset, text.length);
    }

    // A number may have blanks around it and blank lines before it, as "%d\n" reading allowed.
    NumberStatus ReadNumberLine(int& out, const char*& f, const char*& l) {
        const char* p;
        do {
            if (!NextLine(f, l)) return NumberStatus::Ended;
            p = SkipBlanks(f, l);
        } while (p == l);
        bool tooLarge = false;
        const char* end = ParseInt(p, l, out, &tooLarge);
        if (tooLarge) return NumberStatus::TooLarge;
        if (!end || SkipBlanks(end, l) != l) return NumberStatus::NotNumber;
        return NumberStatus::Ok;
    }

    // The item's name is made only for a message: per record it would cost more than the reading.
    bool ReadNumber(int& out, const char* item, int r) {
        const char* f = nullptr;
        const char* l = nullptr;
        switch (ReadNumberLine(out, f, l)) {
        case NumberStatus::Ok:
            return true;
        case NumberStatus::Ended:
            return Ended(Of(item, r));
        case NumberStatus::TooLarge:
            return Fail(m_line, At() + Of(item, r) + " is too large: " + Quote(f, l) + ".");
        default:
            return Fail(m_line, At() + "expected " + Of(item, r) + " (a whole number) but found " +
                                    Quote(f, l) + ".");
        }
    }

    bool NextLine(const char*& f, const char*& l) {
        if (!m_source.Next(f, l)) return false;
        if (m_line < INT_MAX) ++m_line;
        if (m_source.CutShort() && !m_lastSample) return FailCut(f, l);
        return true;
    }

    bool FailCut(const char* f, const char* l) {
        if (std::memchr(f, '\r', static_cast<std::size_t>(l - f)))
            Fail(m_line, At() + "the line ends are not recognised: the lines are separated by "
                                "carriage returns alone.");
        else
            Fail(m_line, At() + "the file ends in the middle of this line: it was cut short.");
        return false;
    }

    // A sample line as the writer ends it: every number with its six decimals. A line that
    // lost its end anywhere else was cut inside a number.
    static bool WholeSampleLine(const char* f, const char* l) {
        int numbers = 0;
        for (const char* p = f; p < l;) {
            while (p < l && (*p == ' ' || *p == '\t'))
                ++p;
            if (p == l) break;
            const char* q = p;
            while (q < l && *q != ' ' && *q != '\t')
                ++q;
            const char* dot =
                static_cast<const char*>(std::memchr(p, '.', static_cast<std::size_t>(q - p)));
            if (!dot || q - dot - 1 != 6) return false;
            ++numbers;
            p = q;
        }
        return numbers == 4;
    }

    bool Ended(const std::string& what) {
        if (!m_result.error.empty()) return false;
        const int line = m_line + 1;
        const std::string at = "Line " + std::to_string(line) + ": ";
        if (!m_source.ReadError().empty())
            return Fail(line, at + "cannot read the file (" + m_source.ReadError() + ").");
        return Fail(line, at + "the file ends early: " + what + " is missing.");
    }

    std::string At() const { return "Line " + std::to_string(m_line) + ": "; }

    bool Fail(int line, std::string message) {
        m_result.line = line;
        m_result.error = std::move(message);
        return false;
    }

    LineSource& m_source;
    TailRead* m_tail;
    // The tail's first byte when it starts inside a sample block.
    uint64_t m_tailInside = UINT64_MAX;
    std::vector<Storage> m_pending; // the tail's records, joined inside a sample block
    std::vector<float> m_leading[4];
    bool m_isTail = false;
    bool m_joined = false;
    int m_line = 0;
    int m_recordCount = 0;
    // The last sample of the file may lack its line end (a text editor's save); any other line
    // without one was cut short.
    bool m_lastSample = false;
    WorkspaceReadResult m_result;
};

// The second half of a file read on another thread, from a record boundary found near its
// middle, while the calling thread reads the first half.
class TailRead {
  public:
    TailRead(int fd, uint64_t size, std::size_t chunk, uint64_t at, bool insideSamples)
        : m_source(fd, size, chunk, at), m_at(at), m_insideSamples(insideSamples) {}
    TailRead(const TailRead&) = delete;
    TailRead& operator=(const TailRead&) = delete;
    ~TailRead() { Cancel(); }

    uint64_t At() const { return m_at; }
    bool InsideSamples() const { return m_insideSamples; }
    // The sample lines read before the first record (after Join).
    std::vector<float>* Leading() { return m_leading; }
    void Start(Layout layout) {
        if (m_thread.joinable()) return;
        try {
            m_thread = std::thread([this, layout] {
                try {
                    Parser parser(m_source);
                    m_result = parser.RunTail(layout, m_insideSamples, m_cancel);
                    for (int i = 0; i < 4; ++i)
                        m_leading[i] = std::move(parser.Leading()[i]);
                } catch (const std::bad_alloc&) {
                    m_result = {}; // read again on the calling thread
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the calling thread reads on past the boundary.
        }
    }
    // The records that follow the boundary; not ok when the tail failed or never ran.
    WorkspaceReadResult Join() {
        if (!m_thread.joinable()) return {};
        m_thread.join();
        return std::move(m_result);
    }
    void Cancel() {
        m_cancel = true;
        if (m_thread.joinable()) m_thread.join();
    }

  private:
    LineSource m_source;
    uint64_t m_at;
    bool m_insideSamples;
    std::vector<float> m_leading[4];
    std::atomic<bool> m_cancel{false};
    WorkspaceReadResult m_result;
    std::thread m_thread;
};

void Parser::StartTail(Layout layout) {
    if (!m_tail) return;
    m_tail->Start(layout);
    if (m_tail->InsideSamples()) m_tailInside = m_tail->At();
}

void Parser::DropTail() {
    if (m_tail) std::exchange(m_tail, nullptr)->Cancel();
    m_tailInside = UINT64_MAX;
}

bool Parser::JoinTailInside(Storage& record, int samples, int r) {
    if (m_source.Offset() != m_tailInside) {
        DropTail();
        return false;
    }
    TailRead* tail = std::exchange(m_tail, nullptr);
    m_tailInside = UINT64_MAX;
    WorkspaceReadResult rest = tail->Join();
    std::vector<float>* leading = tail->Leading();
    if (!rest.ok || leading[0].size() != static_cast<std::size_t>(samples) ||
        rest.records.size() != static_cast<std::size_t>(m_recordCount - r))
        return false;
    record.AppendSamples(leading[0].data(), leading[1].data(), leading[2].data(), leading[3].data(),
                         leading[0].size());
    m_pending = std::move(rest.records);
    m_result.bytesMoved += rest.bytesMoved;
    m_joined = true;
    return true;
}

bool Parser::JoinTail(int left) {
    if (!m_tail) return false;
    const uint64_t at = m_source.Offset();
    if (at < m_tail->At()) return false;
    TailRead* tail = std::exchange(m_tail, nullptr);
    m_tailInside = UINT64_MAX;
    if (at > tail->At()) {
        // The boundary was not one (a sample count that disagrees with the lines, say).
        tail->Cancel();
        return false;
    }
    WorkspaceReadResult rest = tail->Join();
    if (!rest.ok || rest.records.size() != static_cast<std::size_t>(left) ||
        !tail->Leading()[0].empty())
        return false;
    m_result.records.insert(m_result.records.end(), std::make_move_iterator(rest.records.begin()),
                            std::make_move_iterator(rest.records.end()));
    m_result.bytesMoved += rest.bytesMoved;
    m_joined = true;
    return true;
}

// A sample line as the writer makes it (inf and nan included), or near enough.
bool SampleLike(const char* f, const char* l) {
    bool blank = false;
    for (const char* p = f; p != l; ++p) {
        if (*p == ' ')
            blank = true;
        else if (*p == '\0' || !std::strchr("0123456789.-+eEinfa\t\r", *p))
            return false;
    }
    return blank;
}

bool IntegerLike(const char* f, const char* l) {
    while (l != f && IsBlank(l[-1]))
        --l;
    f = SkipBlanks(f, l);
    if (f != l && *f == '-') ++f;
    if (f == l) return false;
    for (const char* p = f; p != l; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

struct SplitPoint {
    uint64_t at = 0; // 0: none
    bool insideSamples = false;
};

// Where a second thread may start reading, at or after `near`: a likely record start (a line
// after a sample line, followed by the text lines and then the number lines of a record header
// in the file's layout) within reach, or else a line inside a sample block (sample lines are
// read alike wherever they stand; the record's count tells where they end). Only a guess: the
// first half's reader confirms it.
SplitPoint FindSplit(int fd, uint64_t size, uint64_t near) {
    char head[16] = "";
    const ssize_t headBytes = pread(fd, head, sizeof head - 1, 0);
    int marker = 0;
    if (headBytes <= 0 || !ParseInt(head, head + headBytes, marker)) return {};
    // Where the header's number lines start after the title, and how many there are.
    const std::size_t firstNumber =
        marker == kWorkspaceMarker || marker == kWorkspaceMarker410 ? 3 : 2;
    const std::size_t numbers = marker == kWorkspaceMarker ? 6 : 5;
    const std::size_t header = firstNumber + numbers;

    constexpr std::size_t kWindow = std::size_t{1} << 20;
    constexpr int kWindows = 8;
    // A record start this close after a sample line is taken instead: joining there copies
    // nothing.
    constexpr uint64_t kRecordReach = 64 << 10;
    // A little before `near`, for the sample line in front of a boundary right there.
    constexpr uint64_t kBehind = 256;
    uint64_t from = near > kBehind ? near - kBehind : 0;
    std::vector<char> buffer(kWindow);
    std::vector<std::pair<const char*, const char*>> lines;
    uint64_t sampleAt = 0;
    for (int w = 0; w < kWindows && from < size; ++w) {
        const ssize_t n = pread(fd, buffer.data(), kWindow, static_cast<off_t>(from));
        if (n <= 0) break;
        const char* begin = buffer.data();
        const char* end = begin + n;
        // Whole lines only: from after the first line end to the last one.
        const char* p = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
        if (!p) break;
        lines.clear();
        for (++p; p < end;) {
            const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
            if (!lf) break;
            lines.emplace_back(p, lf);
            p = lf + 1;
        }
        for (std::size_t i = 1; i + header < lines.size(); ++i) {
            const uint64_t at = from + static_cast<uint64_t>(lines[i].first - begin);
            if (at < near || !SampleLike(lines[i - 1].first, lines[i - 1].second)) continue;
            std::size_t k = 0;
            while (k < numbers &&
                   IntegerLike(lines[i + firstNumber + k].first, lines[i + firstNumber + k].second))
                ++k;
            if (k == numbers) return {at, false};
            if (sampleAt == 0 && SampleLike(lines[i].first, lines[i].second)) sampleAt = at;
            if (sampleAt != 0 && at - sampleAt > kRecordReach) return {sampleAt, true};
        }
        // Lines cut at the window's end are looked at again in the next one.
        if (lines.size() <= header + 1) break;
        from += static_cast<uint64_t>(lines[lines.size() - header - 1].first - begin);
    }
    return {sampleAt, sampleAt != 0};
}

// Processors this thread may run on.
int UsableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
}

// Below this a second thread gains less than it costs to start.
constexpr uint64_t kSplitBytes = uint64_t{8} << 20;

void PutTextLine(OutBuffer& out, const std::string& text) {
    // A line break inside a text would split the item and shift every later line of the file.
    if (text.find_first_of("\r\n") == std::string::npos) {
        out.Put(text);
    } else {
        std::string oneLine = text;
        for (char& c : oneLine) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        out.Put(oneLine);
    }
    out.Put("\r\n");
}

void PutNumberLine(OutBuffer& out, long long v) {
    char* p = FormatInt(out.Room(32), v);
    *p++ = '\r';
    *p++ = '\n';
    out.Commit(p);
}

} // namespace

namespace {

constexpr std::size_t kLineRoom = 4 * kMaxNumberChars + 8;

// A record's columns as a file keeps them: the filter is a view, a file always keeps the
// measured samples.
struct StoredColumns {
    explicit StoredColumns(const Storage& record)
        : time(record.Time().data()), flow(record.MeasuredFlow().data()),
          pressure(record.MeasuredPressure().data()), volume(record.MeasuredVolume().data()) {}
    // Sample line k at p, which has kLineRoom bytes; returns its end.
    char* Line(char* p, std::size_t k) const {
        p = FormatFixed6(p, time[k]);
        *p++ = ' ';
        p = FormatFixed6(p, flow[k]);
        *p++ = ' ';
        p = FormatFixed6(p, pressure[k]);
        *p++ = ' ';
        p = FormatFixed6(p, volume[k]);
        *p++ = '\r';
        *p++ = '\n';
        return p;
    }
    const float *time, *flow, *pressure, *volume;
};

void PutSampleLines(OutBuffer& out, const Storage& record, std::size_t from, std::size_t to) {
    const StoredColumns columns(record);
    for (std::size_t k = from; k < to; ++k)
        out.Commit(columns.Line(out.Room(kLineRoom), k));
}

void PutRecordHead(OutBuffer& out, const Storage& record) {
    PutTextLine(out, record.GetTitle());
    PutTextLine(out, record.GetStartDateTime());
    PutTextLine(out, record.GetInfo());
    PutNumberLine(out, record.GetSerialNumber());
    PutNumberLine(out, record.GetSampleInterval());
    PutNumberLine(out, static_cast<int>(record.GetPressureUnit()));
    PutNumberLine(out, record.GetFlowUnit());
    PutNumberLine(out, record.GetSpareFlag() ? 1 : 0);
    PutNumberLine(out, static_cast<long long>(record.GetSampleCount()));
}

void WriteOnOneThread(OutBuffer& out, const std::vector<Storage>& records) {
    PutNumberLine(out, kWorkspaceMarker);
    PutNumberLine(out, static_cast<long long>(records.size()));
    for (const Storage& record : records) {
        if (out.Failed()) return;
        PutRecordHead(out, record);
        PutSampleLines(out, record, 0, record.GetSampleCount());
    }
}

// The samples cut into pieces of pieceLines lines, numbered through the whole file: the calling
// thread formats the even pieces straight into out, a second thread the odd ones into two
// buffers it takes turns with, which the calling thread then puts in their place. Formatting is
// nearly all of writing, and both threads write the same way, so the bytes do not change.
class SecondFormatter {
  public:
    SecondFormatter(const std::vector<Storage>& records, std::size_t pieceLines)
        : m_records(records), m_pieceLines(pieceLines) {
        for (Slot& slot : m_slots)
            slot.text = std::make_unique_for_overwrite<char[]>(pieceLines * kLineRoom);
        m_thread = std::thread([this] { Run(); });
    }
    SecondFormatter(const SecondFormatter&) = delete;
    SecondFormatter& operator=(const SecondFormatter&) = delete;
    ~SecondFormatter() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // The text of odd piece `piece` once formatted, valid until Done.
    std::string_view Wait(std::size_t piece) {
        Slot& slot = m_slots[piece / 2 % 2];
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return slot.piece == piece; });
        return {slot.text.get(), slot.size};
    }
    void Done(std::size_t piece) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_slots[piece / 2 % 2].piece = kFree;
        }
        m_changed.notify_all();
    }

  private:
    static constexpr std::size_t kFree = static_cast<std::size_t>(-1);
    struct Slot {
        std::unique_ptr<char[]> text;
        std::size_t size = 0;
        std::size_t piece = kFree; // whose text it holds
    };

    void Run() {
        std::size_t piece = 0;
        for (const Storage& record : m_records) {
            const std::size_t n = record.GetSampleCount();
            for (std::size_t from = 0; from < n; from += m_pieceLines, ++piece) {
                if (piece % 2 == 0) continue;
                Slot& slot = m_slots[piece / 2 % 2];
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_changed.wait(lock, [&] { return m_stop || slot.piece == kFree; });
                    if (m_stop) return;
                }
                const std::size_t to = std::min(n, from + m_pieceLines);
                const StoredColumns columns(record);
                char* end = slot.text.get();
                for (std::size_t k = from; k < to; ++k)
                    end = columns.Line(end, k);
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    slot.size = static_cast<std::size_t>(end - slot.text.get());
                    slot.piece = piece;
                }
                m_changed.notify_all();
            }
        }
    }

    const std::vector<Storage>& m_records;
    const std::size_t m_pieceLines;
    Slot m_slots[2];
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::thread m_thread;
};

void WriteOnTwoThreads(OutBuffer& out, const std::vector<Storage>& records,
                       std::size_t pieceLines) {
    std::unique_ptr<SecondFormatter> second;
    try {
        second = std::make_unique<SecondFormatter>(records, pieceLines);
    } catch (const std::system_error&) {
        WriteOnOneThread(out, records); // no thread to be had
        return;
    }
    PutNumberLine(out, kWorkspaceMarker);
    PutNumberLine(out, static_cast<long long>(records.size()));
    std::size_t piece = 0;
    for (const Storage& record : records) {
        if (out.Failed()) return;
        PutRecordHead(out, record);
        const std::size_t n = record.GetSampleCount();
        for (std::size_t from = 0; from < n; from += pieceLines, ++piece) {
            if (piece % 2 == 0) {
                PutSampleLines(out, record, from, std::min(n, from + pieceLines));
            } else {
                out.Put(second->Wait(piece));
                second->Done(piece);
            }
        }
    }
}

// Below this many samples a second thread gains less than it costs to start.
constexpr std::size_t kTwoThreadSamples = std::size_t{1} << 20;

} // namespace

void WriteWorkspace(OutBuffer& out, const std::vector<Storage>& records, FormatThreads threads,
                    std::size_t pieceLines) {
    if (threads == FormatThreads::Auto) {
        std::size_t samples = 0;
        for (const Storage& record : records)
            samples += record.GetSampleCount();
        threads = samples >= kTwoThreadSamples && UsableCpus() > 1 ? FormatThreads::Two
                                                                   : FormatThreads::One;
    }
    if (threads == FormatThreads::Two && pieceLines > 0)
        WriteOnTwoThreads(out, records, pieceLines);
    else
        WriteOnOneThread(out, records);
}

WorkspaceReadResult ParseWorkspace(std::string_view text) {
    LineSource source(text);
    return Parser(source).Run();
}

WorkspaceReadResult ReadWorkspaceFile(const std::string& path) {
    // Never blocks on open (a named pipe without a writer would wait for ever), and takes only
    // regular files: a device such as /dev/zero never ends.
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd.Valid() || fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) {
        WorkspaceReadResult result;
        result.cannotOpen = true;
        result.error = "Cannot open File for Reading";
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        WorkspaceReadResult result;
        result.error = "it is not a regular file (a device, a pipe or a socket), so it cannot be "
                       "a workspace.";
        return result;
    }
    const int flags = fcntl(fd.Get(), F_GETFL);
    if (flags >= 0) fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size >= kSplitBytes && UsableCpus() > 1)
        return ReadWorkspaceFdSplit(fd.Get(), size, kReadChunk, size / 2);
    return ReadWorkspaceFd(fd.Get(), size, kReadChunk);
}

WorkspaceReadResult ReadWorkspaceFd(int fd, uint64_t size, std::size_t chunk) {
    LineSource source(fd, size, chunk);
    return Parser(source).Run();
}

WorkspaceReadResult ReadWorkspaceFdSplit(int fd, uint64_t size, std::size_t chunk, uint64_t near,
                                         bool* joined) {
    if (joined) *joined = false;
    const SplitPoint split = FindSplit(fd, size, near);
    if (split.at == 0) return ReadWorkspaceFd(fd, size, chunk);
    TailRead tail(fd, size, chunk, split.at, split.insideSamples);
    LineSource source(fd, size, chunk);
    Parser parser(source, &tail);
    WorkspaceReadResult result = parser.Run();
    if (joined) *joined = parser.JoinedTail();
    return result;
}

std::string FormatWorkspace(const std::vector<Storage>& records) {
    return FormatToString([&](OutBuffer& out) { WriteWorkspace(out, records); });
}

bool WriteWorkspaceFile(const std::string& path, const std::vector<Storage>& records,
                        std::string* error) {
    return WriteFileAtomically(
        path, [&records](OutBuffer& out) { WriteWorkspace(out, records); }, error);
}

bool HoldsSameSamples(const std::vector<Storage>& records, const std::vector<Storage>& stored) {
    if (records.size() != stored.size()) return false;
    auto same = [](const Series& written, const Series& read) {
        char text[kMaxNumberChars + 8];
        for (std::size_t k = 0; k < written.size(); ++k) {
            float expected = 0;
            const char* end = FormatFixed6(text, written[k]);
            if (ParseFloat(text, end, expected) != end) return false;
            // The same bits: -0 and NaN must come back as they were written too.
            if (std::bit_cast<uint32_t>(expected) != std::bit_cast<uint32_t>(read[k])) return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Storage& a = records[i];
        const Storage& b = stored[i];
        if (a.GetSampleCount() != b.GetSampleCount()) return false;
        if (!same(a.Time(), b.Time()) || !same(a.MeasuredFlow(), b.Flow()) ||
            !same(a.MeasuredPressure(), b.Pressure()) || !same(a.MeasuredVolume(), b.Volume()))
            return false;
    }
    return true;
}

std::string WorkspaceCompletePath(const std::string& chosen) {
    return chosen.find(".kvo") == std::string::npos ? chosen + ".kvo" : chosen;
}
