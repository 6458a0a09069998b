// Benchmarks start wxWidgets once: the plot benchmarks paint into memory bitmaps.
#include <benchmark/benchmark.h>
#include <cstring>
#include <wx/wx.h>

namespace {
class BenchApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};
} // namespace

int WorkspaceBenchChild(const char* mode, const char* path);

int main(int argc, char** argv) {
    // The workspace benchmark times reading in processes of their own, started from this one.
    if (argc == 4 && std::strcmp(argv[1], "--workspace-child") == 0)
        return WorkspaceBenchChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "Cannot start wxWidgets: is there a display?\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    // Errors are printed: a modal log box would stop an unattended run.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
