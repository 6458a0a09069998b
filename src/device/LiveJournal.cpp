#include "device/LiveJournal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

constexpr const char* kMagic = "DLS live journal 1";

// Header fields, one per line, texts last so that they may hold blanks.
std::string Header(const Storage& r) {
    std::ostringstream out;
    out << kMagic << '\n'
        << r.GetSampleInterval() << ' ' << r.GetFlowUnit() << ' ' << int(r.GetPressureOffset())
        << ' ' << int(r.GetPressureGainWhole()) << ' ' << int(r.GetPressureGainHundredths()) << ' '
        << int(static_cast<unsigned char>(r.GetPressureUnit())) << ' ' << r.GetSerialNumber()
        << '\n'
        << r.GetStartDateTime() << '\n'
        << r.GetTitle() << '\n';
    return out.str();
}

} // namespace

bool LiveJournal::Create(const std::string& path, const Storage& record, std::string* error) {
    m_fd.Reset(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!m_fd.Valid() || !WriteAll(m_fd.Get(), Header(record)) || fdatasync(m_fd.Get()) != 0) {
        if (error) *error = std::strerror(errno);
        m_fd.Reset();
        return false;
    }
    return true;
}

bool LiveJournal::Append(std::span<const RawSample> samples) {
    if (!m_fd.Valid()) return false;
    if (samples.empty()) return true;
    std::string text;
    text.reserve(samples.size() * 12);
    char line[24];
    for (const RawSample& s : samples) {
        const int n = std::snprintf(line, sizeof line, "%u %u\n", s.flow, s.pressure);
        text.append(line, static_cast<size_t>(n));
    }
    return WriteAll(m_fd.Get(), text) && fdatasync(m_fd.Get()) == 0;
}

std::optional<Storage> ReadLiveJournal(const std::string& path, std::string* error) {
    auto fail = [error](const char* why) -> std::optional<Storage> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("it cannot be opened");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream lines(text);
    std::string magic, numbers, start, title;
    if (!std::getline(lines, magic) || magic != kMagic) return fail("it is not a live journal");
    if (!std::getline(lines, numbers) || !std::getline(lines, start) || !std::getline(lines, title))
        return fail("its header is incomplete");
    int interval = 0, flowUnit = 0, offset = 0, whole = 0, hundredths = 0, unit = 0, serial = 0;
    std::istringstream fields(numbers);
    if (!(fields >> interval >> flowUnit >> offset >> whole >> hundredths >> unit >> serial) ||
        interval <= 0 || offset < 0 || offset > 255 || whole < 0 || whole > 255 || hundredths < 0 ||
        hundredths > 255 || (unit != 'p' && unit != 'b'))
        return fail("its header is damaged");
    Storage record(start, interval, flowUnit, false);
    record.SetCalibration(static_cast<uint8_t>(offset), static_cast<uint8_t>(whole),
                          static_cast<uint8_t>(hundredths), static_cast<char>(unit));
    record.SetSerialNumber(serial);
    record.SetTitle(title);
    std::string line;
    while (std::getline(lines, line)) {
        // A last line without its end was cut by the crash the journal is there for.
        if (lines.eof()) break;
        unsigned flow = 0, pressure = 0;
        char extra = 0;
        if (std::sscanf(line.c_str(), "%u %u %c", &flow, &pressure, &extra) != 2 || flow > 0x3FFF ||
            pressure > 0x3FF)
            return fail("a sample line is damaged");
        record.AddRawSample(static_cast<int32_t>(flow), static_cast<int32_t>(pressure));
    }
    return record;
}
