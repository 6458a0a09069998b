// Event statistics of big records and the repaint while a span's end is dragged over one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <random>

#include <wx/dcmemory.h>
#include <wx/wx.h>

#include "BenchTiming.h"
#include "app/Desktop.h"
#include "analysis/EventStatistics.h"
#include "analysis/Span.h"
#include "app/StatisticsDialog.h"
#include "plot/mpAnalysisLayers.h"
#include "plot/mpWindow.h"

namespace {

// A noisy flow with a few swings and the odd NaN, one sample a second.
Storage MakeRecord(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0, 1.5f);
    Series t(n), f(n), p(n), v(n);
    const double w = 2 * M_PI * 4 / double(n);
    float volume = 0;
    for (size_t i = 0; i < n; ++i) {
        t[i] = float(i);
        f[i] = std::max(0.0f, float(20 + 10 * std::sin(i * w)) + noise(rng));
        p[i] = float(3 + std::sin(i * w / 3)) + 0.1f * noise(rng);
        volume += f[i] / 60;
        v[i] = volume;
        if (i % 9973 == 5000) f[i] = NAN;
    }
    Storage r("12/05/2009 9:03:41", 1000, 1, false);
    r.SetPressureUnit('b');
    r.AppendSamples(t.data(), f.data(), p.data(), v.data(), n);
    return r;
}

const wxSize kSize(1200, 600);

const Storage& Million() {
    static const Storage r = MakeRecord(1000000, 1);
    return r;
}

// What was kept with a record is dropped, so that the pass over the samples is what is timed.
void ForgetKept(const std::vector<Storage>& records) {
    for (const Storage& r : records)
        r.KeepSummary(nullptr);
}

void BM_StatisticsOfMillion(benchmark::State& state) {
    for (auto _ : state) {
        Million().KeepSummary(nullptr);
        benchmark::DoNotOptimize(ComputeStatistics(Million()));
    }
}
BENCHMARK(BM_StatisticsOfMillion)
    ->Name("EventStatistics/1000000pts(goal<=10ms)")
    ->Unit(benchmark::kMillisecond);

void BM_StatisticsTable(benchmark::State& state) {
    std::vector<Storage> records;
    for (unsigned k = 0; k < 1000; ++k)
        records.push_back(MakeRecord(1000, k));
    for (auto _ : state) {
        ForgetKept(records);
        benchmark::DoNotOptimize(ComputeStatisticsTable(records));
    }
}
BENCHMARK(BM_StatisticsTable)
    ->Name("StatisticsTable/1000records_of_1000pts(goal<=100ms)")
    ->Unit(benchmark::kMillisecond);

// The statistics window over 1,000 records of 43,690 samples (a full meter's worth each), built
// and shown without a modal loop, wall time, median of rounds: the first open after the records
// were read, when nothing is kept with them yet (stats_window_1000_first_ms), and an open again
// with the statistics kept with the records (stats_window_1000_reopen_ms).
// The window's export is not used here: no dialog opens.
class NoSaves : public SaveDialogs {
  public:
    wxString ChooseSavePath(wxFileDialog&, const CompletePath&) override { return ""; }
    void ReportDone(const wxString&) override {}
};

void BM_StatisticsWindow(benchmark::State& state) {
    NoSaves saves;
    std::vector<Storage> records;
    records.reserve(1000);
    for (unsigned k = 0; k < 1000; ++k)
        records.push_back(MakeRecord(43690, k));
    const auto open = [&records, &saves] {
        const auto start = std::chrono::steady_clock::now();
        auto* window = new StatisticsDialog(nullptr, records, 0, saves);
        window->Show();
        window->Update();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        window->Destroy();
        wxTheApp->ProcessIdle();
        return ms;
    };
    std::vector<double> first, again;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            ForgetKept(records);
            first.push_back(open());
            again.push_back(open());
        }
    }
    state.counters["stats_window_1000_first_ms"] = Median(first);
    state.counters["stats_window_1000_first_min_ms"] =
        *std::min_element(first.begin(), first.end());
    state.counters["stats_window_1000_reopen_ms"] = Median(again);
}
BENCHMARK(BM_StatisticsWindow)
    ->Name("StatisticsWindow/1000records_of_43690pts(goal_first<=100ms)")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The flow + pressure view of the million-sample record, painted into a 1200 x 600 bitmap,
// with or without a span.
class SpanPlot {
  public:
    explicit SpanPlot(bool withSpan) {
        m_frame = new wxFrame(nullptr, wxID_ANY, "bench");
        m_window = new mpWindow(new wxPanel(m_frame), wxID_ANY, wxDefaultPosition, kSize);
        m_flow.SetPen(wxPen(wxColour(0, 0, 255), 2));
        m_pressure.SetPen(wxPen(wxColour(255, 0, 0), 2));
        m_flow.SetContinuity(true);
        m_pressure.SetContinuity(true);
        m_flow.SetData(Million().TimePtr(), Million().FlowPtr());
        m_pressure.SetData(Million().TimePtr(), Million().PressurePtr());
        for (mpLayer* l : std::initializer_list<mpLayer*>{&m_time, &m_axis, &m_flow, &m_right,
                                                          &m_pressure, &m_legend})
            m_window->AddLayer(l);
        if (withSpan) {
            m_window->AddLayer(&m_span);
            m_window->SetSpanLayer(&m_span);
            m_span.Cursors().Click(200000);
        }
        const plotmath::BBox box{m_flow.GetMinX(), m_flow.GetMaxX(),     m_flow.GetMinY(),
                                 m_flow.GetMaxY(), m_pressure.GetMinY(), m_pressure.GetMaxY()};
        m_window->SetView(plotmath::FitView(plotmath::View{}, box, kSize.x, kSize.y));
        m_bitmap.Create(kSize);
        m_dc.SelectObject(m_bitmap);
    }
    ~SpanPlot() {
        m_dc.SelectObject(wxNullBitmap);
        m_frame->Destroy();
    }

    void Repaint() { m_window->Render(m_dc, kSize); }

    // One drag step: the end moves, the readout is worked out again, the plot repainted.
    void MoveEndAndRepaint() {
        m_end = m_end > 900000 ? 300000 : m_end + 37000;
        m_span.Cursors().DragTo(m_end);
        benchmark::DoNotOptimize(ComputeSpanStatistics(Million(), 200000, m_end));
        Repaint();
    }

  private:
    wxFrame* m_frame;
    mpWindow* m_window;
    mpScaleX m_time{"Time (m:s)", mpALIGN_PROGRAM, true, true};
    mpScaleY m_axis{"Flow (l/min)", mpALIGN_PROGRAM, true, true};
    mpFXYVector m_flow{"Run", 0};
    mpScaleYVorn m_right{"Pressure (bar)", mpALIGN_BORDER_FAR, true};
    mpFXYVectorVorn m_pressure{"", 0};
    mpInfoLegend m_legend{wxRect(200, 20, 40, 40), wxTRANSPARENT_BRUSH};
    mpSpanLayer m_span;
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
    double m_end = 300000;
};

void BM_SpanDragRepaint(benchmark::State& state) {
    SpanPlot plain(false), spanned(true);
    std::vector<double> own, base;
    for (auto _ : state) {
        const double t = Seconds([&] { spanned.MoveEndAndRepaint(); });
        state.SetIterationTime(t);
        own.push_back(t);
        base.push_back(Seconds([&] { plain.Repaint(); }));
    }
    state.counters["x_plain_repaint(goal<=1.5)"] = Median(own) / Median(base);
}
BENCHMARK(BM_SpanDragRepaint)
    ->Name("SpanDrag/1000000pts")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
