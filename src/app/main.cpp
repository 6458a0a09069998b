// Commands that need no window run here, before the toolkit starts (so without a display);
// anything else starts the window.
#include <cstdlib>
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
    if (command.kind != CommandLine::Kind::Window)
        return RunCommand(command, kDlsPackageVersion, PdfReportWriter(), std::cout, std::cerr,
                          SettingsFolder());
    Application::SetStartupFile(command.input);
    return wxEntry(argc, argv);
}
