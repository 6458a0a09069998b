#include "device/LiveJournal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "data/UniqueFd.h"

namespace {

constexpr std::string_view kMagic = "DLS live journal 1";
// No line of a journal is anywhere near this long; a longer one is damage.
constexpr size_t kMaxLine = 4096;
// "fffff pppp\n": the length of every sample line the program writes.
constexpr size_t kSampleLineBytes = 11;

std::string WithoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return std::string(line);
}

} // namespace

std::string JournalHeader(const Storage& r, int64_t createdMicros) {
    std::ostringstream out;
    out << kMagic << '\n'
        << r.GetSampleInterval() << ' ' << r.GetFlowUnit() << ' ' << int(r.GetPressureOffset())
        << ' ' << int(r.GetPressureGainWhole()) << ' ' << int(r.GetPressureGainHundredths()) << ' '
        << int(static_cast<unsigned char>(r.GetPressureUnit())) << ' ' << r.GetSerialNumber() << ' '
        << createdMicros << '\n'
        << r.GetStartDateTime() << '\n'
        << r.GetTitle() << '\n';
    return out.str();
}

std::string JournalSampleLines(std::span<const RawSample> samples) {
    std::string text;
    text.reserve(samples.size() * kSampleLineBytes);
    char line[24];
    for (const RawSample& s : samples) {
        // Every line as long as the next: a reader counts the samples a damaged stretch held.
        const int n = std::snprintf(line, sizeof line, "%05u %04u\n", static_cast<unsigned>(s.flow),
                                    static_cast<unsigned>(s.pressure));
        text.append(line, static_cast<size_t>(n));
    }
    return text;
}

void JournalParser::Fail(std::string why) {
    m_unreadable = true;
    m_problem = std::move(why);
    m_partial.clear();
}

void JournalParser::Damage(size_t lineNumber, size_t bytes) {
    if (!m_damaged) m_problem = "damaged at line " + std::to_string(lineNumber);
    m_damaged = true;
    m_damagedBytes += bytes;
}

size_t JournalParser::Lost(size_t lineBytes) const {
    const size_t len = lineBytes > 0 ? lineBytes : kSampleLineBytes;
    return std::max<size_t>(1, (m_damagedBytes + len / 2) / len);
}

namespace {

// "flow pressure": two decimal numbers in range, one blank between them, a CR allowed after.
std::optional<RawSample> ParseSample(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    unsigned flow = 0, pressure = 0;
    const char* end = line.data() + line.size();
    const auto [afterFlow, e1] = std::from_chars(line.data(), end, flow);
    if (e1 != std::errc() || afterFlow >= end || *afterFlow != ' ') return std::nullopt;
    const auto [afterPressure, e2] = std::from_chars(afterFlow + 1, end, pressure);
    if (e2 != std::errc() || afterPressure != end || flow > 0x3FFF || pressure > 0x3FF)
        return std::nullopt;
    return RawSample{static_cast<uint16_t>(flow), static_cast<uint16_t>(pressure)};
}

} // namespace

void JournalParser::Take(RawSample sample, size_t bytes) {
    if (m_damagedBytes > 0) {
        // The samples the damage held: the ones after it keep their place in time.
        const size_t lost = Lost(bytes);
        m_record->SkipRawSamples(static_cast<int32_t>(std::min<size_t>(lost, INT32_MAX / 2)));
        m_skipped += lost;
        m_damagedBytes = 0;
    }
    m_lineBytes = bytes;
    m_record->AddRawSample(sample.flow, sample.pressure);
}

void JournalParser::DamagedLine(size_t lineNumber, size_t bytes) {
    // A hole of NUL bytes that ends where a line began takes that line's line end before it,
    // not the line: a whole sample line after the last NUL is read. Only a padded line is
    // that long, so a line cut by the hole is never taken for one.
    if (m_partialNul && m_afterNul.size() <= kSampleLineBytes) {
        std::string_view tail = m_afterNul;
        if (!tail.empty() && tail.back() == '\r') tail.remove_suffix(1);
        const std::optional<RawSample> sample =
            tail.size() == kSampleLineBytes - 1 ? ParseSample(tail) : std::nullopt;
        if (sample) {
            const size_t tailBytes = m_afterNul.size() + 1;
            Damage(lineNumber, bytes - tailBytes);
            Take(*sample, tailBytes);
            return;
        }
    }
    Damage(lineNumber, bytes);
}

void JournalParser::Feed(std::string_view bytes) {
    while (!bytes.empty() && !Done()) {
        const size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        m_partialBytes += piece.size();
        if (m_partialBytes <= kMaxLine)
            m_partial.append(piece);
        else
            m_partial.clear(); // no line of a journal is this long: damage, counted, not kept
        // What follows the line's last NUL byte, while it is short enough to be a sample line.
        const size_t nul = piece.rfind('\0');
        if (nul != std::string_view::npos) {
            m_partialNul = true;
            m_afterNul.assign(piece.substr(nul + 1, kSampleLineBytes + 1));
        } else if (m_partialNul && m_afterNul.size() <= kSampleLineBytes) {
            m_afterNul.append(piece.substr(0, kSampleLineBytes + 1));
        }
        if (end == std::string_view::npos) return;
        const size_t lineBytes = m_partialBytes + 1;
        if (m_partialBytes > kMaxLine) {
            ++m_line;
            if (m_line <= 4)
                Fail("line " + std::to_string(m_line) + " is too long");
            else
                DamagedLine(m_line, lineBytes);
        } else {
            const std::string line = std::move(m_partial);
            Line(line, lineBytes);
        }
        m_partial.clear();
        m_partialBytes = 0;
        m_partialNul = false;
        m_afterNul.clear();
        bytes.remove_prefix(end + 1);
    }
}

void JournalParser::Finish() {
    // A last line without its end was cut short by the crash the journal is there for; a hole
    // of NUL bytes there held samples.
    if (m_record && !m_unreadable && (m_partialNul || m_partialBytes > kMaxLine))
        Damage(m_line + 1, m_partialBytes);
    m_partial.clear();
    m_partialBytes = 0;
    m_partialNul = false;
    m_afterNul.clear();
    if (m_damagedBytes > 0) {
        m_skipped += Lost(m_lineBytes);
        m_damagedBytes = 0;
    }
    if (!m_record && !m_unreadable) Fail("its header is incomplete");
}

void JournalParser::Line(std::string_view line, size_t bytes) {
    const size_t index = m_line++;
    if (index == 0) {
        if (WithoutCr(line) != kMagic) Fail("it is not a live journal");
        return;
    }
    if (index == 1) {
        m_numbers = WithoutCr(line);
        return;
    }
    if (index == 2) {
        m_start = WithoutCr(line);
        return;
    }
    if (index == 3) {
        long long interval = 0, flowUnit = 0, offset = 0, whole = 0, hundredths = 0, unit = 0,
                  serial = 0, created = 0;
        std::istringstream fields(m_numbers);
        if (!(fields >> interval >> flowUnit >> offset >> whole >> hundredths >> unit >> serial) ||
            interval <= 0 || interval > 1000000 || flowUnit < 0 || flowUnit > 1 || offset < 0 ||
            offset > 255 || whole < 0 || whole > 255 || hundredths < 0 || hundredths > 255 ||
            (unit != 'p' && unit != 'b') || serial < 0 || serial > 65535) {
            Fail("its header is damaged");
            return;
        }
        if (fields >> created) m_created = created; // older journals carry no creation time
        m_record.emplace(m_start, static_cast<int>(interval), static_cast<int>(flowUnit), false);
        m_record->SetCalibration(static_cast<uint8_t>(offset), static_cast<uint8_t>(whole),
                                 static_cast<uint8_t>(hundredths), static_cast<char>(unit));
        m_record->SetSerialNumber(static_cast<int>(serial));
        m_record->SetTitle(WithoutCr(line));
        return;
    }
    if (const std::optional<RawSample> sample = ParseSample(line))
        Take(*sample, bytes);
    else
        DamagedLine(index + 1, bytes);
}

std::optional<Storage> ReadLiveJournal(const std::string& path, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<Storage> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || fstat(fd.Get(), &st) != 0) return fail("it cannot be opened");
    if (!S_ISREG(st.st_mode)) return fail("it is not a regular file");
    JournalParser parser;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("it cannot be read");
        if (n == 0) break;
        parser.Feed(std::string_view(buffer, static_cast<size_t>(n)));
        if (parser.Done()) break;
    }
    parser.Finish();
    if (parser.Unreadable() || parser.Damaged()) return fail(parser.Problem());
    return parser.Record();
}
