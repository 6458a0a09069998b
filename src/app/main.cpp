// Commands that need no window run here, before the toolkit starts (so without a display);
// anything else starts the window.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

#include "app/Application.h"
#include "app/Version.h"
#include "data/CommandLine.h"
#include "plot/Report.h"

wxIMPLEMENT_APP_NO_MAIN(Application);

namespace {

// Sample series (175 KB for a downloaded recording, MBs for a long one) are then taken from
// big heap blocks the kernel backs with 2 MiB pages, instead of each being a mapping of its own
// faulted in 4 KiB at a time: about half of opening a big workspace. glibc reads its tunables
// only when a process starts, so the program starts itself once more with them.
void RestartWithHugePageHeap(char** argv) {
    const char* set = std::getenv("GLIBC_TUNABLES");
    if (set && std::strstr(set, "glibc.malloc.hugetlb")) return;
    const std::string before = set ? set : "";
    std::string tunables = "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=4194304:"
                           "glibc.malloc.top_pad=67108864";
    if (!before.empty()) tunables = before + ":" + tunables;
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // No restart to be had: run as started.
    if (set)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

} // namespace

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    // Not worth a second start for a command that reads no workspace (--version, --help).
    if (command.kind == CommandLine::Kind::Window || !command.input.empty())
        RestartWithHugePageHeap(argv);
    if (command.kind != CommandLine::Kind::Window) {
        const ReportWriter report = [](const std::string& output,
                                       const std::vector<Storage>& records, const std::string& name,
                                       std::string* error) {
            std::vector<const Storage*> pages;
            for (const Storage& record : records)
                pages.push_back(&record);
            return WriteReportPdf(output, pages, name, ReportPlotStyle(), error);
        };
        return RunCommand(command, kDlsPackageVersion, report, std::cout, std::cerr);
    }
    Application::SetStartupFile(command.input);
    return wxEntry(argc, argv);
}
