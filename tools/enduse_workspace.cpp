// Writes a workspace of synthetic water use with known answers, for trying the end-use window,
// the supply curve and the command line by hand: a day of household use with a leak through
// the night, and a flow test of a supply.
//   dls_enduse_workspace OUT.kvo [SEED]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "EndUseSignal.h"
#include "data/WorkspaceFile.h"

namespace {

Storage Fill(const char* title, const char* start, const std::vector<float>& flow,
             const std::vector<float>& pressure, int intervalMs) {
    Storage r(start, intervalMs, 1, false);
    r.SetTitle(title);
    r.SetPressureUnit('b');
    const float dt = static_cast<float>(intervalMs) / 1000.0f;
    float volume = 0;
    for (std::size_t i = 0; i < flow.size(); ++i) {
        volume += flow[i] * dt / 60;
        r.AddSample(static_cast<float>(i + 1) * dt, flow[i], pressure[i], volume);
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT.kvo [SEED]\n", argv[0]);
        return 2;
    }
    const uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::vector<Storage> records;

    // The night: a dripping cistern valve under a toilet flush and a glass of water.
    const sim::EndUseRecording night = sim::MakeEndUseRecording({"toilet", "tap"}, seed, 1000, 1.6);
    std::vector<float> flow = night.flow, pressure = night.pressure;
    for (std::size_t i = flow.size(); i < 2 * 3600; ++i) {
        flow.push_back(sim::MeterReading(1.6, seed * 7 + i));
        pressure.push_back(4.18f);
    }
    records.push_back(Fill("Night", "01/03/2026 01:00:00", flow, pressure, 1000));

    // The day: a household's morning and evening.
    const sim::EndUseRecording day =
        sim::MakeEndUseRecording({"toilet", "shower", "tap", "tap", "toilet", "washing-machine",
                                  "tap", "irrigation", "tap", "toilet", "bath", "tap", "toilet"},
                                 seed + 1, 1000);
    records.push_back(Fill("Day", "01/03/2026 07:00:00", day.flow, day.pressure, 1000));

    // A flow test: a hydrant opened in steps to 60 L/min and closed again.
    std::vector<float> testFlow, testPressure;
    for (int step = 0; step <= 24; ++step) {
        const double q = 5.0 * (step <= 12 ? step : 24 - step);
        for (int k = 0; k < 20; ++k) {
            const float reading = sim::MeterReading(q, seed * 13 + step * 20 + k);
            testFlow.push_back(reading);
            testPressure.push_back(
                static_cast<float>(4.2 - 0.0009 * std::pow(reading, 1.85) + 0.01 * std::sin(k)));
        }
    }
    records.push_back(Fill("Flow test", "02/03/2026 10:00:00", testFlow, testPressure, 1000));

    std::string error;
    if (!WriteWorkspaceFile(argv[1], records, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
