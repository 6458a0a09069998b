// Repaint cost of the plot with big records, as ratios to baselines timed in the same run
// (interleaved, medians): the empty plot, the 43,690-point record, and the naive drawing of
// every segment with its own DrawLine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <functional>
#include <cmath>
#include <memory>
#include <random>

#include <cairo.h>

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/wx.h>

#include "BenchTiming.h"
#include "plot/mpWindow.h"

namespace {

const wxSize kSize(1200, 600);
constexpr size_t kMemory = 43690;
constexpr size_t kLong = 1000000;

struct Record {
    ConstSeriesPtr time, flow, pressure;
};

// A noisy flow of a few slow swings over the whole record, so that both records fill the
// plot alike and differ only in how many samples fall in each pixel column.
Record MakeRecord(size_t n) {
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0, 1.5f);
    auto t = std::make_shared<Series>(), f = std::make_shared<Series>(),
         p = std::make_shared<Series>();
    const double w = 2 * M_PI * 4 / double(n);
    for (size_t i = 0; i < n; ++i) {
        t->push_back(float(i));
        f->push_back(float(20 + 10 * std::sin(i * w)) + noise(rng));
        p->push_back(float(3 + std::sin(i * w / 3)) + 0.1f * noise(rng));
    }
    return {t, f, p};
}

// The flow + pressure view as the program builds it, painted into a 1200 x 600 bitmap.
class Plot {
  public:
    explicit Plot(const Record* record) {
        m_frame = new wxFrame(nullptr, wxID_ANY, "bench");
        m_window = new mpWindow(new wxPanel(m_frame), wxID_ANY, wxDefaultPosition, kSize);
        const wxFont font(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
        for (mpLayer* l : std::initializer_list<mpLayer*>{&m_time, &m_axis, &m_flow, &m_right,
                                                          &m_pressure, &m_legend})
            l->SetFont(font);
        m_flow.SetPen(wxPen(wxColour(0, 0, 255), 2));
        m_pressure.SetPen(wxPen(wxColour(255, 0, 0), 2));
        m_flow.SetContinuity(true);
        m_pressure.SetContinuity(true);
        for (mpLayer* l : std::initializer_list<mpLayer*>{&m_time, &m_axis, &m_flow, &m_right,
                                                          &m_pressure, &m_legend})
            m_window->AddLayer(l);
        if (record) {
            m_flow.SetData(record->time, record->flow);
            m_pressure.SetData(record->time, record->pressure);
        }
        const plotmath::BBox box{m_flow.GetMinX(), m_flow.GetMaxX(),     m_flow.GetMinY(),
                                 m_flow.GetMaxY(), m_pressure.GetMinY(), m_pressure.GetMaxY()};
        m_window->SetView(plotmath::FitView(plotmath::View{}, box, kSize.x, kSize.y));
        m_window->SetMeasurePrimary(true);
        m_window->SetMeasureSecondary(true);
        m_bitmap.Create(kSize);
        m_dc.SelectObject(m_bitmap);
    }
    ~Plot() {
        m_dc.SelectObject(wxNullBitmap);
        m_frame->Destroy();
    }

    // One repaint with the cursor moved, as a mouse drag while measuring causes.
    void Repaint() {
        m_mouse = (m_mouse + 37) % kSize.x;
        m_window->SetMouseX(m_mouse);
        m_window->Measure();
        m_window->Render(m_dc, kSize);
    }

    // The same record drawn segment by segment (the plotting kit's way).
    void RepaintNaive(const Record& r) {
        m_window->Render(m_dc, kSize);
        m_dc.SetDeviceOrigin(kSize.x / 2, kSize.y / 2);
        const plotmath::View& v = m_window->GetView();
        DrawAll(*r.time, *r.flow, m_flow.GetPen(), v.posY, v.scaleY, v);
        DrawAll(*r.time, *r.pressure, m_pressure.GetPen(), v.posY2, v.scaleY2, v);
        m_dc.SetDeviceOrigin(0, 0);
    }

  private:
    void DrawAll(const Series& xs, const Series& ys, const wxPen& pen, double posY, double scaleY,
                 const plotmath::View& v) {
        m_dc.SetPen(pen);
        int px = 0, py = 0;
        for (size_t i = 0; i < xs.size(); ++i) {
            const int x = plotmath::PixelX(xs[i], v.posX, v.scaleX);
            const int y = plotmath::PixelY(ys[i], posY, scaleY);
            if (i == 0) px = x, py = y;
            m_dc.DrawLine(px, py, x, y);
            px = x, py = y;
        }
    }

    wxFrame* m_frame;
    mpWindow* m_window;
    mpScaleX m_time{"Time (m:s)", mpALIGN_PROGRAM, true, true};
    mpScaleY m_axis{"Flow (l/min)", mpALIGN_PROGRAM, true, true};
    mpFXYVector m_flow{"Live", 0};
    mpScaleYVorn m_right{"Pressure (bar)", mpALIGN_BORDER_FAR, true};
    mpFXYVectorVorn m_pressure{"", 0};
    mpInfoLegend m_legend{wxRect(200, 20, 40, 40), wxTRANSPARENT_BRUSH};
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
    int m_mouse = 0;
};

const Record& Memory() {
    static const Record r = MakeRecord(kMemory);
    return r;
}
const Record& Long() {
    static const Record r = MakeRecord(kLong);
    return r;
}

// Times `measured` (manual time, thread CPU) and, interleaved, each baseline; reports
// measured / baseline medians as counters.
void Compare(benchmark::State& state, const std::function<void()>& measured,
             const std::vector<std::pair<const char*, std::function<void()>>>& baselines) {
    std::vector<double> own;
    std::vector<std::vector<double>> base(baselines.size());
    for (auto _ : state) {
        const double t = Seconds(measured);
        state.SetIterationTime(t);
        own.push_back(t);
        for (size_t k = 0; k < baselines.size(); ++k)
            base[k].push_back(Seconds(baselines[k].second));
    }
    for (size_t k = 0; k < baselines.size(); ++k)
        state.counters[baselines[k].first] = Median(own) / Median(base[k]);
}

void BM_RepaintMemoryRecord(benchmark::State& state) {
    Plot empty(nullptr), plot(&Memory());
    Compare(state, [&] { plot.Repaint(); }, {{"x_empty", [&] { empty.Repaint(); }}});
}
BENCHMARK(BM_RepaintMemoryRecord)
    ->Name("Repaint/43690pts_cursor_on")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_RepaintLongRecord(benchmark::State& state) {
    Plot empty(nullptr), memory(&Memory()), plot(&Long());
    Compare(state, [&] { plot.Repaint(); },
            {{"x_empty(goal<=40)", [&] { empty.Repaint(); }},
             {"x_43690(goal<=1.5)", [&] { memory.Repaint(); }}});
}
BENCHMARK(BM_RepaintLongRecord)
    ->Name("Repaint/1000000pts_cursor_on")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_RepaintNaive(benchmark::State& state) {
    const Record& r = state.range(0) == 0 ? Memory() : Long();
    Plot empty(nullptr), plot(&r), naive(nullptr);
    Compare(state, [&] { naive.RepaintNaive(r); },
            {{"x_empty", [&] { empty.Repaint(); }}, {"x_reduced", [&] { plot.Repaint(); }}});
}
BENCHMARK(BM_RepaintNaive)
    ->Name("NaiveDrawLinePerSegment/43690pts")
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintNaive)
    ->Name("NaiveDrawLinePerSegment/1000000pts")
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A live capture replots every second with a new data version: SetData on a million points.
void BM_SetDataLong(benchmark::State& state) {
    Plot plot(&Long());
    mpFXYVector series;
    for (auto _ : state) {
        series.SetData(Long().time, Long().flow);
        benchmark::DoNotOptimize(series.GetMaxY());
    }
}
BENCHMARK(BM_SetDataLong)->Name("SetData/1000000pts")->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Selecting a record of a million samples in the list until its plot is painted, as a user
// meets it after opening a workspace: the record's series fed to the four curves with their
// titles, the view fitted, and one paint of the default view (time axis, flow axis, flow curve,
// legend) at the plot's size in the default main window. Thread CPU time, each round on a
// record never shown before.
const wxSize kDefaultPlot(740, 365);

class SelectPlot {
  public:
    SelectPlot() {
        m_frame = new wxFrame(nullptr, wxID_ANY, "bench");
        m_window = new mpWindow(new wxPanel(m_frame), wxID_ANY, wxDefaultPosition, kDefaultPlot);
        const wxFont font(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
        for (mpLayer* l : std::initializer_list<mpLayer*>{&m_time, &m_axis, &m_flow, &m_volume,
                                                          &m_pressure, &m_pressureRight, &m_legend})
            l->SetFont(font);
        for (mpLayer* l : Series()) {
            l->SetPen(wxPen(wxColour(0, 0, 255), 2));
            l->SetContinuity(true);
        }
        for (mpLayer* l : std::initializer_list<mpLayer*>{&m_time, &m_axis, &m_flow, &m_legend})
            m_window->AddLayer(l);
        m_bitmap.Create(kDefaultPlot);
        m_dc.SelectObject(m_bitmap);
    }
    ~SelectPlot() {
        m_dc.SelectObject(wxNullBitmap);
        m_frame->Destroy();
    }

    // One PlotRecord: bounds kept with the record, or scanned from the series (as before).
    void Show(const Storage& r, bool keptBounds) {
        const auto feed = [&](auto& layer, SeriesColumn c) {
            if (keptBounds)
                layer.SetData(r, c);
            else
                layer.SetData(r.TimePtr(), r.SeriesPtr(c));
        };
        feed(m_flow, SeriesColumn::Flow);
        feed(m_volume, SeriesColumn::Volume);
        feed(m_pressure, SeriesColumn::Pressure);
        feed(m_pressureRight, SeriesColumn::Pressure);
        for (mpLayer* l : Series()) {
            l->SetName(r.GetTitle() + " " + r.GetStartDateTime());
            l->SetSubtitle(r.GetInfo());
            l->SetFooter("Corvane Serial No. 4711");
        }
        m_window->UpdateAll();
        m_window->Fit();
    }
    void Paint() { m_window->Render(m_dc, kDefaultPlot); }

  private:
    std::array<mpLayer*, 4> Series() { return {&m_flow, &m_volume, &m_pressure, &m_pressureRight}; }

    wxFrame* m_frame;
    mpWindow* m_window;
    mpScaleX m_time{"Time (m:s)", mpALIGN_PROGRAM, true, false};
    mpScaleY m_axis{"Flow (Litre/min)", mpALIGN_PROGRAM, true, false};
    mpFXYVector m_flow{"", 0}, m_volume{"", 0}, m_pressure{"", 0};
    mpFXYVectorVorn m_pressureRight{"", 0};
    mpInfoLegend m_legend{wxRect(200, 20, 40, 40), wxTRANSPARENT_BRUSH};
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
};

// A record as a workspace read leaves it: never plotted, nothing known about its series.
Storage NewRecord(const Record& from) {
    Storage s("14/06/2026 7:42:10", 1000, 1, false);
    s.SetTitle("Shower");
    s.SetInfo("Upstairs bathroom, new mixer valve");
    const size_t n = from.time->size();
    Series volume(n);
    for (size_t i = 0; i < n; ++i)
        volume[i] = (i ? volume[i - 1] : 0.0f) + (*from.flow)[i] / 60.0f;
    s.Reserve(n);
    s.AppendSamples(from.time->data(), from.flow->data(), from.pressure->data(), volume.data(), n);
    return s;
}

void BM_SelectLongRecord(benchmark::State& state) {
    SelectPlot plot;
    std::vector<double> kept, scanned;
    for (auto _ : state) {
        const Storage a = NewRecord(Long()), b = NewRecord(Long());
        const double t = Seconds([&] {
            plot.Show(a, true);
            plot.Paint();
        });
        state.SetIterationTime(t);
        kept.push_back(t);
        // As before: the selection plotted twice, scanning every series for its bounds.
        scanned.push_back(Seconds([&] {
            plot.Show(b, false);
            plot.Show(b, false);
            plot.Paint();
        }));
    }
    std::sort(kept.begin(), kept.end());
    std::sort(scanned.begin(), scanned.end());
    state.counters["plot_only_select_1M_ms"] = kept.front() * 1e3;
    state.counters["plot_only_select_1M_median_ms"] = kept[kept.size() / 2] * 1e3;
    state.counters["plot_only_select_1M_before_ms"] = scanned.front() * 1e3;
}
BENCHMARK(BM_SelectLongRecord)
    ->Name("Select/1000000pts_until_painted")
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The per-column reduction alone (one curve, 1100 columns, times in order as a record has them).
void BM_ReduceLong(benchmark::State& state) {
    const Record& r = state.range(0) == 0 ? Memory() : Long();
    const size_t n = r.time->size();
    const PixelMap map{n / 2.0, 1100.0 / n, 20, 10};
    std::vector<PixelPoint> out;
    for (auto _ : state) {
        ReduceM4(r.time->data(), r.flow->data(), 0, n, map, out, true);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["points_out"] = double(out.size());
}
BENCHMARK(BM_ReduceLong)->Name("ReduceM4/43690pts")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceLong)->Name("ReduceM4/1000000pts")->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

namespace {

// Ways of stroking the reduced curve of a million points (1,100 columns, 2-pixel pen) into a
// 1200 x 600 bitmap with antialiasing as the window draws, each with the count of pixels that
// differ from a DrawLine per segment (the look to keep). The plot strokes segment by segment on
// cairo directly: one long path costs far more than its pieces, and only separate strokes stack
// their antialiased edges as before.
enum Stroke { kDrawLine, kCairoSegments, kCairoPieces4, kCairoPieces64, kCairoOnePath, kNoAA };

void StrokeCurve(wxMemoryDC& dc, const std::vector<PixelPoint>& pts, Stroke how) {
    if (how == kDrawLine) {
        dc.DrawLine(pts[0].x, pts[0].y, pts[0].x, pts[0].y);
        for (size_t k = 1; k < pts.size(); ++k)
            dc.DrawLine(pts[k - 1].x, pts[k - 1].y, pts[k].x, pts[k].y);
        return;
    }
    auto* cr = static_cast<cairo_t*>(dc.GetGraphicsContext()->GetNativeContext());
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (how == kNoAA) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const size_t piece = how == kCairoPieces4 ? 4 : how == kCairoPieces64 ? 64 : 2;
    if (how == kCairoOnePath) {
        cairo_move_to(cr, pts[0].x, pts[0].y);
        for (const PixelPoint& p : pts)
            cairo_line_to(cr, p.x, p.y);
        cairo_stroke(cr);
    } else {
        cairo_move_to(cr, pts[0].x, pts[0].y);
        cairo_line_to(cr, pts[0].x, pts[0].y);
        cairo_stroke(cr);
        for (size_t s = 0; s + 1 < pts.size(); s += piece - 1) {
            cairo_move_to(cr, pts[s].x, pts[s].y);
            for (size_t k = s + 1; k < std::min(pts.size(), s + piece); ++k)
                cairo_line_to(cr, pts[k].x, pts[k].y);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

wxImage StrokeImage(const std::vector<PixelPoint>& pts, Stroke how, double* seconds = nullptr) {
    wxBitmap bitmap(kSize, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetDeviceOrigin(kSize.x / 2, kSize.y / 2);
    dc.SetPen(wxPen(wxColour(0, 0, 255), 2));
    {
        wxDCClipper clip(dc, CurveArea(kSize.x / 2, kSize.y / 2, false));
        const double t = Seconds([&] { StrokeCurve(dc, pts, how); });
        if (seconds) *seconds = t;
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

void BM_CurveStrokes(benchmark::State& state) {
    const Record& r = Long();
    const size_t n = r.time->size();
    const PixelMap map{n / 2.0, 1100.0 / double(n), 20, 12};
    std::vector<PixelPoint> pts;
    ReduceM4(r.time->data(), r.flow->data(), 0, n, map, pts);
    const auto how = static_cast<Stroke>(state.range(0));
    for (auto _ : state) {
        double t = 0;
        StrokeImage(pts, how, &t);
        state.SetIterationTime(t);
    }
    const wxImage ref = StrokeImage(pts, kDrawLine), got = StrokeImage(pts, how);
    const unsigned char *a = ref.GetData(), *b = got.GetData();
    int differ = 0;
    for (int k = 0; k < kSize.x * kSize.y; ++k)
        differ +=
            a[3 * k] != b[3 * k] || a[3 * k + 1] != b[3 * k + 1] || a[3 * k + 2] != b[3 * k + 2];
    state.counters["differ_px"] = differ;
    state.counters["points"] = double(pts.size());
}
void Strokes(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_CurveStrokes)
    ->Name("CurveStrokes/DrawLine_per_segment")
    ->Arg(kDrawLine)
    ->Apply(Strokes);
BENCHMARK(BM_CurveStrokes)
    ->Name("CurveStrokes/cairo_per_segment")
    ->Arg(kCairoSegments)
    ->Apply(Strokes);
BENCHMARK(BM_CurveStrokes)
    ->Name("CurveStrokes/cairo_pieces_of_4")
    ->Arg(kCairoPieces4)
    ->Apply(Strokes);
BENCHMARK(BM_CurveStrokes)
    ->Name("CurveStrokes/cairo_pieces_of_64")
    ->Arg(kCairoPieces64)
    ->Apply(Strokes);
BENCHMARK(BM_CurveStrokes)->Name("CurveStrokes/cairo_one_path")->Arg(kCairoOnePath)->Apply(Strokes);
BENCHMARK(BM_CurveStrokes)
    ->Name("CurveStrokes/cairo_per_segment_no_antialias")
    ->Arg(kNoAA)
    ->Apply(Strokes);

} // namespace
