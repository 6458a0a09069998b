// Benchmarks start wxWidgets once: the plot benchmarks paint into memory bitmaps.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wx.h>

namespace {
class BenchApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

// The benchmarks' own home, configuration and data folders: nothing they do may land in the
// user's (a live capture journals into the data folder). Empty when none could be made.
std::string MakeOwnFolders() {
    char home[] = "/tmp/dls_bench_home_XXXXXX";
    if (!mkdtemp(home)) return {};
    const std::string base = home;
    setenv("HOME", home, 1);
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        setenv(var, (base + "/" + var).c_str(), 1);
    return base;
}
} // namespace

int main(int argc, char** argv) {
    const std::string home = MakeOwnFolders();
    if (home.empty()) {
        std::fprintf(stderr, "Cannot make the benchmarks' own home folder in /tmp\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "Cannot start wxWidgets: is there a display?\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    // Runs unattended: messages are printed, never shown in a box that waits for a click.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
