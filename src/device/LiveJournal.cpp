#include "device/LiveJournal.h"

#include <cerrno>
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
    text.reserve(samples.size() * 12);
    char line[24];
    for (const RawSample& s : samples) {
        const int n = std::snprintf(line, sizeof line, "%u %u\n", s.flow, s.pressure);
        text.append(line, static_cast<size_t>(n));
    }
    return text;
}

void JournalParser::Fail(std::string why, bool header) {
    (header ? m_unreadable : m_damaged) = true;
    m_problem = std::move(why);
    m_partial.clear();
}

void JournalParser::Feed(std::string_view bytes) {
    while (!bytes.empty() && !Done()) {
        const size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (m_partial.size() + piece.size() > kMaxLine) {
            Fail("line " + std::to_string(m_line + 1) + " is too long", m_line < 4);
            return;
        }
        if (end == std::string_view::npos) {
            m_partial.append(piece);
            return;
        }
        if (m_partial.empty()) {
            Line(piece);
        } else {
            m_partial.append(piece);
            const std::string line = std::move(m_partial);
            m_partial.clear();
            Line(line);
        }
        bytes.remove_prefix(end + 1);
    }
}

void JournalParser::Finish() {
    m_partial.clear(); // cut short by the crash the journal is there for
    if (!m_record && !m_unreadable) Fail("its header is incomplete", true);
}

void JournalParser::Line(std::string_view line) {
    const size_t index = m_line++;
    if (index == 0) {
        if (WithoutCr(line) != kMagic) Fail("it is not a live journal", true);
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
            Fail("its header is damaged", true);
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
    // "flow pressure": two decimal numbers in range, one blank between them.
    unsigned flow = 0, pressure = 0;
    const char* p = line.data();
    const char* end = line.data() + line.size();
    auto [afterFlow, e1] = std::from_chars(p, end, flow);
    bool ok = e1 == std::errc() && afterFlow < end && *afterFlow == ' ';
    if (ok) {
        auto [afterPressure, e2] = std::from_chars(afterFlow + 1, end, pressure);
        ok = e2 == std::errc() && afterPressure == end && flow <= 0x3FFF && pressure <= 0x3FF;
    }
    if (!ok) {
        Fail("line " + std::to_string(index + 1) + " and everything after it is damaged", false);
        return;
    }
    m_record->AddRawSample(static_cast<int32_t>(flow), static_cast<int32_t>(pressure));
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
