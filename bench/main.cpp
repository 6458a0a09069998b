// Benchmarks start wxWidgets once: the plot benchmarks paint into memory bitmaps.
#include <benchmark/benchmark.h>
#include <wx/wx.h>

namespace {
class BenchApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "Cannot start wxWidgets: is there a display?\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
