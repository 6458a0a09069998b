// A full meter's download: the transfers it needs (each about 1 ms on a real bus) beside the
// program's own work on the bytes (decoding, records, and the read-back check of the saved file).
#include <benchmark/benchmark.h>

#include <chrono>

#include "SimMeter.h"
#include "data/WorkspaceFile.h"
#include "device/MeterWorkflow.h"

namespace {

void FillMeter() {
    sim::Bus& bus = sim::Bus::Instance();
    bus.Reset();
    sim::Meter& m = bus.AddMeter(0x0403);
    std::vector<sim::Recording> recordings(8);
    for (size_t r = 0; r < recordings.size(); ++r)
        for (int k = 0; k < 6000; ++k)
            recordings[r].samples.emplace_back((k * 37 + r) % 16384, (k * 11) % 1024);
    m.SetRecordings(recordings); // as much as fits: a full memory
}

void BM_DownloadFullMeter(benchmark::State& state) {
    FillMeter();
    size_t transfers = 0, samples = 0;
    double work = 0;
    for (auto _ : state) {
        VornUSB link;
        MeterWorkflow meter(link);
        int version = 0;
        const auto settings = meter.ReadSettings(version);
        sim::Bus::Instance().ClearPackets();
        const auto start = std::chrono::steady_clock::now();
        DownloadResult r = meter.DownloadRecordings(*settings);
        // The read-back check of the saved workspace, from its text.
        const WorkspaceReadResult back = ParseWorkspace(FormatWorkspace(r.records));
        const bool same = back.ok && HoldsSameSamples(r.records, back.records);
        work = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!r.Ok() || !same) state.SkipWithError("download failed");
        transfers = sim::Bus::Instance().Packets().size();
        samples = 0;
        for (const Storage& s : r.records)
            samples += s.GetSampleCount();
    }
    // The simulated bus costs little, so work is (an upper bound of) the program's own part.
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["transfers"] = static_cast<double>(transfers);
    state.counters["bus_ms_at_1ms"] = static_cast<double>(transfers);
    state.counters["work_ms"] = work * 1e3;
    state.counters["work_pct_of_bus"] = 100.0 * work * 1e3 / static_cast<double>(transfers);
}

} // namespace

BENCHMARK(BM_DownloadFullMeter)->Unit(benchmark::kMillisecond)->Iterations(5);
