// One live refresh: a million-point record that grows by a sample, replotted and repainted at
// 1200 x 600, beside the repaint alone and the empty plot. Goal: under 50 ms (5% of a tick).
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/wx.h>

#include "BenchTiming.h"
#include "app/Config.h"
#include "app/MainFrame.h"
#include "plot/mpWindow.h"
#include "SimMeter.h"

#include <map>

namespace {

const wxSize kPlotSize(1200, 600);
constexpr size_t kPoints = 1'000'000;

// A frame that touches no real configuration file, with the plot at the measured size.
struct BenchFrame {
    wxString configPath;
    MainFrame* frame = nullptr;

    explicit BenchFrame(bool pressure) {
        configPath = wxFileName::CreateTempFileName("dlsbench");
        wxRemoveFile(configPath);
        OverrideConfigFilePath(configPath);
        OverrideLiveJournalFolder(configPath + ".journals"); // never the user's data folder
        g_showTipsAtStartup = false;
        frame = new MainFrame("Untitled", wxDefaultPosition, wxSize(440, 440));
        frame->Plot().m_plot->SetClientSize(kPlotSize);
        if (pressure) {
            wxCommandEvent toggle(wxEVT_BUTTON, ID_PLOT_PRESSURE);
            frame->OnPlotTool(toggle);
        }
    }
    ~BenchFrame() {
        frame->Model().MarkSaved("");
        frame->Destroy();
        wxTheApp->ProcessIdle();
        wxRemoveFile(configPath);
        if (wxDirExists(configPath + ".journals"))
            wxFileName::Rmdir(configPath + ".journals", wxPATH_RMDIR_RECURSIVE);
        OverrideConfigFilePath("");
        OverrideLiveJournalFolder("");
    }
};

// The live capture's journals in a folder of the benchmark's own, removed with all it holds.
struct JournalFolder {
    wxString path;
    JournalFolder() : path(wxFileName::CreateTempFileName("dlsjournals")) {
        wxRemoveFile(path);
        OverrideLiveJournalFolder(path);
    }
    ~JournalFolder() {
        if (wxDirExists(path)) wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
        OverrideLiveJournalFolder("");
    }
};

// A noisy flow signal with a slow pressure swing, one sample a second.
void AppendSamples(Storage& record, size_t count, uint32_t& seed) {
    for (size_t k = 0; k < count; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (seed >> 8) / double(1u << 24) - 0.5;
        const double t = static_cast<double>(record.GetSampleCount() + 1);
        const int flow = static_cast<int>(40 + 25 * std::sin(t / 700.0) + 8 * noise);
        const int pressure = static_cast<int>(300 + 150 * std::sin(t / 3000.0) + 20 * noise);
        record.AddRawSample(flow, pressure);
    }
}

Storage MakeLiveRecord(size_t points, uint32_t& seed) {
    Storage record("01/02/2024 10:20:30", 1000, 1, false);
    record.SetTitle("Live");
    record.SetCalibration(20, 12, 50, 'p');
    record.Reserve(points + 100'000);
    AppendSamples(record, points, seed);
    return record;
}

void Paint(mpWindow* plot) {
    static wxBitmap bitmap(kPlotSize);
    wxMemoryDC dc(bitmap);
    plot->Render(dc, kPlotSize);
}

void BM_LiveRefresh(benchmark::State& state) {
    BenchFrame bench(state.range(0) != 0);
    uint32_t seed = 1;
    bench.frame->Model().Append(MakeLiveRecord(kPoints, seed));
    const int index = static_cast<int>(bench.frame->Records().size()) - 1;
    bench.frame->Model().SetCurrent(index);
    for (auto _ : state) {
        // The model replots the record on show as it grows.
        bench.frame->Model().AppendSamples(index, [&](Storage& r) { AppendSamples(r, 1, seed); });
        Paint(bench.frame->Plot().m_plot);
    }
    state.counters["points"] = static_cast<double>(bench.frame->Records()[index].GetSampleCount());
}
BENCHMARK(BM_LiveRefresh)->ArgName("pressure")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReplotOnly(benchmark::State& state) {
    BenchFrame bench(true);
    uint32_t seed = 1;
    bench.frame->Model().Append(MakeLiveRecord(kPoints, seed));
    bench.frame->Model().SetCurrent(0);
    for (auto _ : state)
        bench.frame->Plot().Refresh();
}
BENCHMARK(BM_ReplotOnly)->Unit(benchmark::kMillisecond);

void BM_RepaintOnly(benchmark::State& state) {
    BenchFrame bench(state.range(0) != 0);
    uint32_t seed = 1;
    bench.frame->Model().Append(MakeLiveRecord(kPoints, seed));
    bench.frame->Model().SetCurrent(0);
    for (auto _ : state)
        Paint(bench.frame->Plot().m_plot);
}
BENCHMARK(BM_RepaintOnly)->ArgName("pressure")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A repaint of the main window's plot, record shown, nothing changed since the last paint
// (a window uncovered, a tooltip gone): repaint_x_43690 compares 1,000,000 with 43,690 points,
// medians of thread CPU time.
std::map<long, double>& RepaintMs() {
    static std::map<long, double> ms;
    return ms;
}

void BM_RepaintInTheWindow(benchmark::State& state) {
    BenchFrame bench(true);
    uint32_t seed = 1;
    bench.frame->Model().Append(MakeLiveRecord(static_cast<size_t>(state.range(0)), seed));
    bench.frame->Model().SetCurrent(0);
    Paint(bench.frame->Plot().m_plot);
    std::vector<double> ms;
    for (auto _ : state)
        ms.push_back(Seconds([&] { Paint(bench.frame->Plot().m_plot); }) * 1e3);
    RepaintMs()[state.range(0)] = Median(ms);
    state.counters["repaint_cpu_ms"] = Median(ms);
}
BENCHMARK(BM_RepaintInTheWindow)
    ->ArgName("points")
    ->Arg(43690)
    ->Arg(1'000'000)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

void BM_RepaintInTheWindowRatio(benchmark::State& state) {
    for (auto _ : state) {
    }
    auto& ms = RepaintMs();
    if (ms.count(43690) && ms.count(1'000'000) && ms[43690] > 0)
        state.counters["repaint_x_43690"] = ms[1'000'000] / ms[43690];
}
BENCHMARK(BM_RepaintInTheWindowRatio)->Iterations(1);

// A live tick as the timer runs it (one live block from the simulated meter, append, journal,
// list, replot) and the repaint that follows, with the record already this long. The tick's
// own work should follow the new samples, not the record: tick_x_small compares 1,000,000 with
// 43,690 points.
std::map<long, double>& TickMs() {
    static std::map<long, double> ms;
    return ms;
}

void BM_LiveTick(benchmark::State& state) {
    sim::Bus& bus = sim::Bus::Instance();
    bus.Reset();
    double now = 1.7e9;
    bus.SetTimeSource([&now] { return now; });
    bus.AddMeter(0x0403).SetReload(0xFBFF); // about four samples a tick
    const JournalFolder journals;           // outlives the frame, which may still close its journal
    BenchFrame bench(true);
    wxCommandEvent start(wxEVT_BUTTON, ID_RECORD_LIVE);
    bench.frame->StartLiveCapture(start);
    uint32_t seed = 1;
    bench.frame->Model().AppendSamples(bench.frame->Model().Live(), [&](Storage& live) {
        live.Reserve(static_cast<size_t>(state.range(0)) + 100'000);
        AppendSamples(live, static_cast<size_t>(state.range(0)), seed);
    });
    wxTimerEvent tick(bench.frame->m_liveTimer);
    bench.frame->LiveCaptureTick(tick);
    double total = 0;
    for (auto _ : state) {
        now += 1.0;
        const auto t0 = std::chrono::steady_clock::now();
        bench.frame->LiveCaptureTick(tick);
        Paint(bench.frame->Plot().m_plot);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
    }
    TickMs()[state.range(0)] = total / static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(bench.frame->Records().back().GetSampleCount());
    state.counters["pct_of_period"] = TickMs()[state.range(0)] / 1000.0 * 100.0;
    bench.frame->StopLiveCapture(start);
    bus.Reset();
}
BENCHMARK(BM_LiveTick)
    ->ArgName("points")
    ->Arg(43690)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

void BM_LiveTickRatio(benchmark::State& state) {
    for (auto _ : state) {
    }
    auto& ms = TickMs();
    if (ms.count(43690) && ms.count(1'000'000) && ms[43690] > 0)
        state.counters["tick_x_small"] = ms[1'000'000] / ms[43690];
}
BENCHMARK(BM_LiveTickRatio)->Iterations(1);

void BM_EmptyPlot(benchmark::State& state) {
    BenchFrame bench(false);
    for (auto _ : state)
        Paint(bench.frame->Plot().m_plot);
}
BENCHMARK(BM_EmptyPlot)->Unit(benchmark::kMillisecond);

} // namespace
