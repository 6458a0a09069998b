// Selecting a record in the list with a 15 MB title against one with a short title: the list
// row, the plot's title and notes line and the repaint draw only the start of a long text.
// Goal: long_x_short at most 2.
#include <chrono>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/wx.h>

#include "app/Config.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "plot/mpWindow.h"

namespace {

const wxSize kPlot(1200, 600);

std::map<long, double>& SelectMs() {
    static std::map<long, double> ms;
    return ms;
}

// Row 0 has a short title and notes, row 1 the same samples under a title and notes of 15 MB.
void BM_SelectRecord(benchmark::State& state) {
    const wxString config = wxFileName::CreateTempFileName("dlsbench");
    wxRemoveFile(config);
    OverrideConfigFilePath(config);
    g_showTipsAtStartup = false;
    auto* frame = new MainFrame("Untitled", wxDefaultPosition, wxSize(900, 700));
    frame->Show();
    frame->Plot().m_plot->SetClientSize(kPlot);
    Storage record("01/02/2024 10:20:30", 1000, 1, false);
    for (int k = 1; k <= 20000; ++k)
        record.AddSample(float(k), float(40 + k % 50), 3.0f, 0.5f * k);
    for (const size_t length : {size_t(12), size_t(15'000'000)}) {
        record.SetTitle(std::string(length, 'T'));
        record.SetInfo(std::string(length, 'n'));
        frame->Model().Append(record);
    }
    const long row = state.range(0);
    wxBitmap bitmap(kPlot);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame->m_list->Select(1 - row, false);
        frame->m_list->Select(row);
        frame->m_list->Focus(row);
        benchmark::DoNotOptimize(frame->m_list->GetItemText(row));
        frame->m_list->Update();
        wxMemoryDC dc(bitmap);
        frame->Plot().m_plot->Render(dc, kPlot);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
    }
    SelectMs()[row] = total / static_cast<double>(state.iterations());
    frame->Model().MarkSaved("");
    frame->Destroy();
    wxTheApp->ProcessIdle();
    wxRemoveFile(config);
    OverrideConfigFilePath("");
}
BENCHMARK(BM_SelectRecord)->ArgName("long_title")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SelectRecordRatio(benchmark::State& state) {
    for (auto _ : state) {
    }
    auto& ms = SelectMs();
    if (ms.count(0) && ms.count(1) && ms[0] > 0) state.counters["long_x_short"] = ms[1] / ms[0];
}
BENCHMARK(BM_SelectRecordRatio)->Iterations(1);

} // namespace
