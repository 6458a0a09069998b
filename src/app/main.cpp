// Commands that need no window run here, before the toolkit starts (so without a display);
// anything else starts the window.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

#include <wx/filename.h>

#include "app/Application.h"
#include "app/Config.h"
#include "app/Version.h"
#include "app/WxText.h"
#include "cli/Commands.h"

wxIMPLEMENT_APP_NO_MAIN(Application);

namespace {

// What GLIBC_TUNABLES was before the restart: "=VALUE", or "-" when it was not set.
constexpr const char* kTunablesBefore = "DLS_GLIBC_TUNABLES_BEFORE";

// Sample series (175 KB for a downloaded recording, MBs for a long one) are then taken from
// big heap blocks the kernel backs with 2 MiB pages, instead of each being a mapping of its own
// faulted in 4 KiB at a time: about half of opening a big workspace. glibc reads its tunables
// only when a process starts, so the program starts itself once more with them.
void RestartWithHugePageHeap(char** argv) {
    // Restarted: the heap has its tunables; programs started from here get the caller's own.
    if (const char* before = std::getenv(kTunablesBefore)) {
        if (*before == '=')
            setenv("GLIBC_TUNABLES", before + 1, 1);
        else
            unsetenv("GLIBC_TUNABLES");
        unsetenv(kTunablesBefore);
        return;
    }
    const char* set = std::getenv("GLIBC_TUNABLES");
    if (set && std::strstr(set, "glibc.malloc.hugetlb")) return;
    const std::string before = set ? set : "";
    std::string tunables = "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=4194304:"
                           "glibc.malloc.top_pad=67108864";
    if (!before.empty()) tunables = before + ":" + tunables;
    if (setenv(kTunablesBefore, set ? ("=" + before).c_str() : "-", 1) != 0 ||
        setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // No restart to be had: run as started.
    if (set)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv(kTunablesBefore);
}

// The folder of the settings file, found as the window finds it, before the toolkit starts:
// the command line reads the water-use rules and settings the user keeps there.
std::string SettingsFolder() {
    std::string exe(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    exe.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string userDir =
        xdg && *xdg == '/' ? std::string(xdg) : std::string(home ? home : "") + "/.config";
    const wxString path = ConfigFilePathFor(wxFileName(FromPath(exe)).GetPath(), FromPath(userDir));
    return ToPath(wxFileName(path).GetPath());
}

} // namespace

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    // Not worth a second start for a command that reads no workspace (--version, --help).
    if (command.kind == CommandLine::Kind::Window || !command.input.empty())
        RestartWithHugePageHeap(argv);
    if (command.kind != CommandLine::Kind::Window)
        return RunCommand(command, kDlsPackageVersion, PdfReportWriter(), std::cout, std::cerr,
                          SettingsFolder());
    Application::SetStartupFile(command.input);
    return wxEntry(argc, argv);
}
