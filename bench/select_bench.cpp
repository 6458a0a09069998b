// Selecting a record of a million samples as a user meets it: the program's main window at its
// default size, a row chosen in the record list, until the plot window's draw has ended on the
// screen. Each round selects a record never shown before, as after opening a workspace.
// Goal: select_1M_ms at most 10 (min of rounds).
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/wx.h>

#include "BenchRecords.h"
#include "BenchTiming.h"
#include "app/Config.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "plot/mpWindow.h"

namespace {

constexpr size_t kSamples = 1000000;
constexpr int kRounds = 7;

// A record as downloaded, with a title and notes.
Storage LongRecord(int k) {
    Storage s("14/06/2026 7:42:10", 1000, 1, false);
    s.SetCalibration(20, 12, 50, 'p');
    s.SetTitle("Shower");
    s.SetInfo("Upstairs bathroom, new mixer valve");
    s.Reserve(kSamples);
    uint32_t seed = static_cast<uint32_t>(k + 1);
    AddDownloadedSamples(s, k, static_cast<int>(kSamples), seed);
    return s;
}

// The plot window among the frame's children: found by what it is, not by the frame's fields.
mpWindow* FindPlot(wxWindow* w) {
    if (auto* plot = dynamic_cast<mpWindow*>(w)) return plot;
    for (wxWindow* child : w->GetChildren())
        if (mpWindow* plot = FindPlot(child)) return plot;
    return nullptr;
}

// Sees the plot window's paint events before the window does.
class PaintWatch : public wxEvtHandler {
  public:
    explicit PaintWatch(wxWindow* window) : m_window(window) {
        Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
            ++m_paints;
            m_paintStart = CpuSeconds();
            e.Skip();
        });
        m_window->PushEventHandler(this);
    }
    ~PaintWatch() override { m_window->RemoveEventHandler(this); }
    int Paints() const { return m_paints; }
    // When the last paint began (process CPU time).
    double PaintStart() const { return m_paintStart; }

  private:
    wxWindow* m_window;
    int m_paints = 0;
    double m_paintStart = 0;
};

// Runs the event loop until cond() holds; false after the deadline.
bool DispatchUntil(wxEventLoopBase& loop, const std::function<bool()>& cond, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!loop.Pending()) {
            loop.DispatchTimeout(10);
            continue;
        }
        loop.Dispatch();
    }
    return true;
}

void BM_SelectLongRecordInTheWindow(benchmark::State& state) {
    // Files of its own: the user's configuration and journals are never touched.
    const wxString config = wxFileName::CreateTempFileName("dlsbench");
    wxRemoveFile(config);
    OverrideConfigFilePath(config);
    OverrideLiveJournalFolder(config + ".journals");
    g_showTipsAtStartup = false;

    auto* frame = new MainFrame("Untitled", wxDefaultPosition, wxSize(440, 440));
    frame->Show();
    std::vector<Storage> records;
    for (int k = 0; k < kRounds + 1; ++k)
        records.push_back(LongRecord(k));
    frame->Model().Replace(std::move(records), true);

    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    mpWindow* plot = FindPlot(frame);
    if (!plot) {
        state.SkipWithError("no plot window in the main window");
        frame->Destroy();
        return;
    }
    auto watch = std::make_unique<PaintWatch>(plot);
    // A click on a row: the row before is let go, the new one chosen.
    long row = 0;
    const auto select = [&](long next) {
        frame->m_list->Select(row, false);
        frame->m_list->Focus(next);
        frame->m_list->Select(next);
        row = next;
    };
    // Shown, laid out and painted once, with the first record plotted (the layers warm).
    select(0);
    if (!DispatchUntil(
            loop, [&] { return watch->Paints() > 0; }, 10000))
        state.SkipWithError("the plot window was never painted");

    // handler: the list's event alone; paint: the plot window's paint alone
    std::vector<double> wall, cpu, handler, paint;
    for (auto _ : state) {
        // Quiet before each round: the frame clock paints at once after an idle frame.
        DispatchUntil(
            loop, [] { return false; }, 50);
        const int before = watch->Paints();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = CpuSeconds();
        select(row % kRounds + 1);
        const double handled = CpuSeconds() - c0;
        if (!DispatchUntil(
                loop, [&] { return watch->Paints() > before; }, 10000)) {
            state.SkipWithError("no paint after the selection");
            break;
        }
        const double end = CpuSeconds(), c = end - c0;
        paint.push_back(end - watch->PaintStart());
        const double w =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(w);
        wall.push_back(w);
        cpu.push_back(c);
        handler.push_back(handled);
    }
    if (!wall.empty()) {
        state.counters["select_1M_ms"] = *std::min_element(wall.begin(), wall.end()) * 1e3;
        state.counters["select_1M_median_ms"] = Median(wall) * 1e3;
        state.counters["select_1M_cpu_ms"] = *std::min_element(cpu.begin(), cpu.end()) * 1e3;
        state.counters["handler_cpu_ms"] = *std::min_element(handler.begin(), handler.end()) * 1e3;
        state.counters["paint_cpu_ms"] = *std::min_element(paint.begin(), paint.end()) * 1e3;
        state.counters["plot_w"] = plot->GetClientSize().x;
        state.counters["plot_h"] = plot->GetClientSize().y;
    }

    watch.reset();
    frame->Model().MarkSaved("");
    frame->Destroy();
    wxTheApp->ProcessIdle();
    wxRemoveFile(config);
    if (wxDirExists(config + ".journals"))
        wxFileName::Rmdir(config + ".journals", wxPATH_RMDIR_RECURSIVE);
    OverrideLiveJournalFolder("");
    OverrideConfigFilePath("");
}
BENCHMARK(BM_SelectLongRecordInTheWindow)
    ->Name("Select/1000000pts_main_window_until_drawn")
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
