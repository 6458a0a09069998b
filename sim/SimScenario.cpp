// Ready-made buses for the demo and for runs under LD_PRELOAD, by name or from a small text file:
//
//   scenario demo                       start from a named scenario (demo, empty, none, ...)
//   meter 0x0403                        add a meter with this firmware version
//   other 0x1234 0x5678                 add a device that is not a meter
//   reload 0xF000 | unit b | litres 1 | battery 200 | serial 4711 | error 3
//   clock 2024-06-14 07:42:10           set the meter's clock
//   recording 2024-06-14 07:42:10 shower 480    tap, shower or irrigation, seconds long
//   fail 23 [times] | timeout 21 [times] | hostile 1234 | unplug-after 30
//   log-after-reads 1 2024-06-14 09:00:00 tap 60   once the directory was read this many times,
//                                       the meter logs this recording (as between a download
//                                       and the erase that follows it)
//   swap-in-after-reads 1               the meter added last starts unplugged and, once the
//                                       directory was read this many times, replaces the others
//   place 2 5                           the meter added last sits on bus 2 at device address 5
//
// Settings lines apply to the meter added last. '#' starts a comment.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "SimBusImpl.h"
#include "SimSignal.h"

namespace sim {

namespace {

DateTime LocalNow(double now, int64_t offsetSeconds = 0) {
    const std::time_t t = static_cast<std::time_t>(now) + offsetSeconds;
    std::tm tm{};
    localtime_r(&t, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

Calibration CalibrationOf(Meter& m) {
    const auto& mem = m.Memory();
    return Calibration{mem[14], mem[13], mem[15], (mem[4] & 1) != 0};
}

int PeriodMs(uint16_t reload) {
    return 1 + (65535 - reload) * 8000 / 32768;
}

DateTime At(DateTime day, int hour, int minute, int second) {
    day.hour = hour;
    day.minute = minute;
    day.second = second;
    return day;
}

// A meter that has been in use for a few days: its clock in local time, calibrated a year ago,
// and three flow events in memory.
void Demo(Bus& bus) {
    Meter& m = bus.AddMeter(0x0403);
    const double now = bus.Now();
    const DateTime today = LocalNow(now);
    m.SetClock(today.year, today.month, today.day, today.hour, today.minute, today.second);
    const DateTime calibrated = LocalNow(now, -370 * 86400);
    m.Memory()[29] = ToBcd(calibrated.day);
    m.Memory()[30] = ToBcd(calibrated.month);
    m.Memory()[31] = ToBcd(calibrated.year % 100);
    m.Memory()[32] = 24;
    m.SetBattery(190);

    const Calibration c = CalibrationOf(m);
    const int period = PeriodMs(m.Reload());
    const DateTime twoDaysAgo = LocalNow(now, -2 * 86400);
    const DateTime yesterday = LocalNow(now, -86400);
    m.SetRecordings({
        MakeEvent(*ShapeByName("irrigation"), At(twoDaysAgo, 6, 30, 0), 40 * 60, period, c),
        MakeEvent(*ShapeByName("shower"), At(yesterday, 7, 12, 44), 8 * 60, period, c),
        MakeEvent(*ShapeByName("tap"), At(yesterday, 18, 5, 9), 2 * 60, period, c),
    });
}

bool ParseDateTime(const std::string& date, const std::string& time, DateTime& out) {
    char a, b, c, d;
    std::istringstream in(date + " " + time);
    return static_cast<bool>(in >> out.year >> a >> out.month >> b >> out.day >> out.hour >> c >>
                             out.minute >> d >> out.second) &&
           a == '-' && b == '-' && c == ':' && d == ':';
}

long Number(const std::string& text) {
    return std::stol(text, nullptr, 0);
}

bool LoadNamed(Bus& bus, const std::string& name);

bool LoadFile(Bus& bus, std::istream& in) {
    Meter* meter = nullptr;
    std::vector<std::vector<Recording>> recordings; // per meter, oldest first
    std::string line;
    int lineNumber = 0;
    try {
        while (std::getline(in, line)) {
            ++lineNumber;
            if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
            std::istringstream words(line);
            std::string key, a, b, c, d, e;
            if (!(words >> key)) continue;
            words >> a >> b >> c >> d >> e;
            if (key == "scenario") {
                if (!LoadNamed(bus, a)) throw std::invalid_argument("unknown scenario");
                meter = bus.MeterCount() ? &bus.meter(bus.MeterCount() - 1) : nullptr;
                continue;
            }
            if (key == "meter") {
                meter = &bus.AddMeter(static_cast<uint16_t>(a.empty() ? 0x0403 : Number(a)));
                continue;
            }
            if (key == "other") {
                bus.AddOtherDevice(static_cast<uint16_t>(Number(a)),
                                   static_cast<uint16_t>(Number(b)));
                continue;
            }
            if (key == "fail") {
                bus.FailRequest(static_cast<uint8_t>(Number(a)), b.empty() ? -1 : Number(b));
                continue;
            }
            if (key == "timeout") {
                bus.TimeoutRequest(static_cast<uint8_t>(Number(a)), b.empty() ? -1 : Number(b));
                continue;
            }
            if (key == "hostile") {
                bus.Hostile(static_cast<uint32_t>(Number(a)));
                continue;
            }
            if (key == "unplug-after") {
                bus.UnplugAt(bus.Now() + std::stod(a), bus.MeterCount() ? bus.MeterCount() - 1 : 0);
                continue;
            }
            if (!meter) throw std::invalid_argument("no meter yet");
            if (key == "log-after-reads") {
                DateTime t;
                const auto shape = ShapeByName(d);
                if (!ParseDateTime(b, c, t) || !shape) throw std::invalid_argument("bad recording");
                const Recording r = MakeEvent(*shape, t, static_cast<int>(Number(e)),
                                              PeriodMs(meter->Reload()), CalibrationOf(*meter));
                bus.AfterDirectoryReads(static_cast<size_t>(Number(a)),
                                        [meter, r](Bus&, size_t) { meter->AppendRecording(r); });
                continue;
            }
            if (key == "swap-in-after-reads") {
                const size_t index = bus.MeterCount() - 1;
                bus.Unplug(index);
                bus.AfterDirectoryReads(static_cast<size_t>(Number(a)), [index](Bus& b, size_t) {
                    for (size_t i = 0; i < b.MeterCount(); ++i)
                        if (i != index) b.Unplug(i);
                    b.Plug(index);
                });
                continue;
            }
            if (key == "place") {
                bus.Place(bus.MeterCount() - 1, static_cast<uint8_t>(Number(a)),
                          static_cast<uint8_t>(Number(b)));
                continue;
            }
            if (key == "reload")
                meter->SetReload(static_cast<uint16_t>(Number(a)));
            else if (key == "unit")
                meter->SetPressureUnit(a.empty() ? 'p' : a[0]);
            else if (key == "litres")
                meter->SetLitres(Number(a) != 0);
            else if (key == "battery")
                meter->SetBattery(static_cast<uint16_t>(Number(a)));
            else if (key == "serial")
                meter->SetSerialNumber(static_cast<uint16_t>(Number(a)));
            else if (key == "error")
                meter->SetErrorCode(static_cast<uint8_t>(Number(a)));
            else if (key == "clock" || key == "recording") {
                DateTime t;
                if (!ParseDateTime(a, b, t)) throw std::invalid_argument("bad date");
                if (key == "clock") {
                    meter->SetClock(t.year, t.month, t.day, t.hour, t.minute, t.second);
                } else {
                    const auto shape = ShapeByName(c);
                    if (!shape) throw std::invalid_argument("unknown event kind");
                    const size_t index = bus.MeterCount() - 1;
                    recordings.resize(bus.MeterCount());
                    recordings[index].push_back(MakeEvent(*shape, t, static_cast<int>(Number(d)),
                                                          PeriodMs(meter->Reload()),
                                                          CalibrationOf(*meter)));
                }
            } else {
                throw std::invalid_argument("unknown key");
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dlssim: scenario line %d: %s\n", lineNumber, e.what());
        return false;
    }
    for (size_t i = 0; i < recordings.size(); ++i)
        if (!recordings[i].empty()) bus.meter(i).SetRecordings(recordings[i]);
    return true;
}

bool LoadNamed(Bus& bus, const std::string& name) {
    bus.Reset();
    if (name == "none") return true;
    if (name == "empty") {
        Meter& m = bus.AddMeter(0x0403);
        const DateTime now = LocalNow(bus.Now());
        m.SetClock(now.year, now.month, now.day, now.hour, now.minute, now.second);
        return true;
    }
    if (name == "demo") {
        Demo(bus);
        return true;
    }
    if (name == "unplugged") { // found, then lost half a minute later
        Demo(bus);
        bus.UnplugAt(bus.Now() + 30);
        return true;
    }
    if (name == "hostile") {
        bus.AddMeter(0x0403);
        bus.Hostile(static_cast<uint32_t>(bus.Now()));
        return true;
    }
    return false;
}

} // namespace

bool Bus::LoadScenario(const std::string& nameOrFile) {
    if (LoadNamed(*this, nameOrFile)) return true;
    std::ifstream file(nameOrFile);
    if (!file) return false;
    return LoadFile(*this, file);
}

} // namespace sim
