// Graph > Supply Curve of a million-sample record as a user meets it: the window made, shown and
// its plot painted on the screen, wall time (supply_curve_1M_ms, median of rounds; goal at most
// 50). Each round opens a new window on the same record.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/evtloop.h>
#include <wx/wx.h>

#include "BenchRecords.h"
#include "BenchTiming.h"
#include "app/SupplyCurveFrame.h"
#include "plot/mpWindow.h"

namespace {

mpWindow* FindPlotIn(wxWindow* w) {
    if (auto* plot = dynamic_cast<mpWindow*>(w)) return plot;
    for (wxWindow* child : w->GetChildren())
        if (mpWindow* plot = FindPlotIn(child)) return plot;
    return nullptr;
}

void BM_SupplyCurveWindow(benchmark::State& state) {
    Storage record("14/06/2026 7:42:10", 1000, 1, false);
    record.SetCalibration(20, 12, 50, 'b');
    uint32_t seed = 9;
    AddDownloadedSamples(record, 0, 1000000, seed);
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    std::vector<double> wall;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto* frame = new SupplyCurveFrame(nullptr, record, 1.5, {});
        mpWindow* plot = FindPlotIn(frame);
        int paints = 0;
        plot->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& e) {
            e.Skip();
            ++paints;
        });
        frame->Show();
        const auto deadline = start + std::chrono::seconds(10);
        // Counted once the paint handler has run: the first dispatch after the paint event.
        while (paints == 0 && std::chrono::steady_clock::now() < deadline)
            loop.Pending() ? (void)loop.Dispatch() : (void)loop.DispatchTimeout(5);
        plot->Update();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (paints == 0) state.SkipWithError("the supply curve was never painted");
        state.SetIterationTime(ms / 1e3);
        wall.push_back(ms);
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    if (!wall.empty()) {
        state.counters["supply_curve_1M_ms"] = Median(wall);
        state.counters["supply_curve_1M_min_ms"] = *std::min_element(wall.begin(), wall.end());
    }
}
BENCHMARK(BM_SupplyCurveWindow)
    ->Name("SupplyCurve/1000000pts_window_until_drawn")
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
