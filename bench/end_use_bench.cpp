// Flow events split and named, and the supply curve fitted, over a million samples each.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include <chrono>

#include <wx/wx.h>

#include "BenchTiming.h"
#include "EndUseSignal.h"
#include "analysis/FlowEvents.h"
#include "analysis/SupplyCurve.h"
#include "app/Desktop.h"
#include "app/EndUseWindow.h"
#include "document/WorkspaceDocument.h"

namespace {

constexpr std::size_t kMillion = 1000000;

// Builds a record from two equally long columns: the length comes from flow alone, so pressure
// must hold at least as many values. Time runs from 1 to n, one second a sample.
Storage Fill(const std::vector<float>& flow, const std::vector<float>& pressure) {
    const std::size_t n = flow.size();
    Series t(n), v(n);
    float volume = 0;
    for (std::size_t i = 0; i < n; ++i) {
        t[i] = static_cast<float>(i + 1);
        // Flow is per minute and samples are a second apart, so each adds a sixtieth: a flow of 12
        // adds 0.2.
        volume += flow[i] / 60;
        v[i] = volume;
    }
    Storage r("01/03/2026 00:00:00", 1000, 1, false);
    r.SetPressureUnit('b');
    r.AppendSamples(t.data(), flow.data(), pressure.data(), v.data(), n);
    return r;
}

// Eleven and a half days of household use at a sample a second, a leak under part of it.
const Storage& Household() {
    // Built on the first call and kept, so later calls cost nothing.
    static const Storage r = [] {
        std::vector<std::string> uses;
        // The size is tested only between days, so the last day is always whole and the list may
        // pass 2400. A kind goes in twice on days 0, 5, 10 and so on, or whenever it starts with
        // 't', otherwise once.
        for (int day = 0; uses.size() < 2400; ++day)
            for (const char* kind : sim::kEndUseKinds)
                uses.insert(uses.end(), day % 5 == 0 || kind[0] == 't' ? 2 : 1, kind);
        sim::EndUseRecording g = sim::MakeEndUseRecording(uses, 5, 1000);
        // Cuts or pads both columns to the same length, which Fill relies on; padding is no flow
        // at a steady 4.2.
        g.flow.resize(kMillion, 0.0f);
        g.pressure.resize(kMillion, 4.2f);
        // The leak is a floor under the last 20,000 samples: a larger flow already there stays as
        // it is.
        for (std::size_t i = kMillion - 20000; i < kMillion; ++i)
            g.flow[i] = std::max(g.flow[i], sim::MeterReading(1.5, i));
        return Fill(g.flow, g.pressure);
    }();
    return r;
}

// A flow test: flow stepped up and down in whole units, pressure on a supply curve.
const Storage& FlowTest() {
    static const Storage r = [] {
        std::vector<float> flow(kMillion), pressure(kMillion);
        for (std::size_t i = 0; i < kMillion; ++i) {
            // Each flow is held for 1000 samples, from 0 up to 60, then starts over: sample 60,999
            // has 60, sample 61,000 has 0.
            flow[i] = static_cast<float>((i / 1000) % 61);
            // Gives 4.2 at no flow and about 2.45 at 60, with a repeatable ripple of at most 0.01
            // in place of random noise.
            pressure[i] = static_cast<float>(4.2 - 0.0009 * std::pow(flow[i], 1.85) +
                                             0.01 * std::sin(static_cast<double>(i)));
        }
        return Fill(flow, pressure);
    }();
    return r;
}

void BM_EndUses(benchmark::State& state) {
    // Fetched before the timed rounds, so that making the record is not counted.
    const Storage& record = Household();
    const EndUseRules rules = DefaultEndUseRules();
    std::size_t events = 0;
    Timed(state, "end_uses", [&] {
        const std::vector<FlowEvent> found = FindEndUses(record, 0, EventSettings(), rules);
        events = found.size();
        benchmark::DoNotOptimize(found.data());
    });
    state.counters["events"] = static_cast<double>(events);
    state.counters["end_uses_1M_ms"] = Best()["end_uses"] * 1e3;
}
BENCHMARK(BM_EndUses)->Name("EndUses/1000000pts(goal<=20ms)")->Unit(benchmark::kMillisecond);

void BM_SupplyFit(benchmark::State& state) {
    const Storage& record = FlowTest();
    Timed(state, "supply_fit", [&] {
        const SupplyFit fit = FitSupplyCurve(record, 1.0);
        benchmark::DoNotOptimize(fit.flowAtResidual);
    });
    state.counters["supply_fit_1M_ms"] = Best()["supply_fit"] * 1e3;
}
BENCHMARK(BM_SupplyFit)->Name("SupplyFit/1000000pts(goal<=20ms)")->Unit(benchmark::kMillisecond);

// The end-use window on every record of 100 household records of 43,690 samples (a meter's
// worth each): the first show, when the end uses are found, and a show again, when the document
// has them kept (end_uses_window_100_ms, min of rounds, wall time).
class NoSaves : public SaveDialogs {
  public:
    // Returns at once without showing anything, so a run can never wait for a person.
    wxString ChooseSavePath(wxFileDialog&, const CompletePath&) override { return ""; }
    void ReportDone(const wxString&) override {}
};

void BM_EndUseWindow(benchmark::State& state) {
    NoSaves saves;
    WorkspaceDocument document;
    std::vector<Storage> records;
    std::vector<std::string> uses;
    for (int day = 0; uses.size() < 160; ++day)
        for (const char* kind : sim::kEndUseKinds)
            uses.push_back(kind);
    sim::EndUseRecording g = sim::MakeEndUseRecording(uses, 5, 1000);
    g.flow.resize(43690, 0.0f);
    g.pressure.resize(43690, 4.2f);
    const Storage household = Fill(g.flow, g.pressure);
    for (int k = 0; k < 100; ++k)
        records.push_back(household);
    document.Replace(std::move(records), true);
    const auto show = [&document, &saves] {
        const auto start = std::chrono::steady_clock::now();
        auto* window = new EndUseWindow(nullptr, document, saves, {});
        window->ShowAllRecords(true);
        window->Show();
        // Paints now instead of at a later event, so that drawing falls inside the measured time.
        window->Update();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // The time is already taken, so closing is not counted. Destroy only queues a top-level
        // window for deletion; the idle pass carries it out before the next show.
        window->Detach();
        window->Destroy();
        wxTheApp->ProcessIdle();
        return ms;
    };
    std::vector<double> again;
    double first = 0;
    for (auto _ : state) {
        // Must come before the repeats, while the document has nothing kept yet.
        first = show();
        for (int round = 0; round < 7; ++round)
            again.push_back(show());
    }
    state.counters["end_uses_window_100_ms"] = *std::min_element(again.begin(), again.end());
    state.counters["end_uses_window_100_median_ms"] = Median(again);
    state.counters["end_uses_window_100_first_ms"] = first;
}
// One iteration only: a second would overwrite the first-show time with that of a document already
// holding its results.
BENCHMARK(BM_EndUseWindow)
    ->Name("EndUseWindow/100records_of_43690pts(goal<=50ms_again,150ms_first)")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
