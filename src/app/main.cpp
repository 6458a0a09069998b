// Commands that need no window run here, before the toolkit starts (so without a display);
// anything else starts the window.
#include <iostream>
#include <string>

#include "app/Application.h"
#include "app/Version.h"
#include "cli/Commands.h"

wxIMPLEMENT_APP_NO_MAIN(Application);

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (command.kind != CommandLine::Kind::Window)
        return RunCommand(command, kDlsPackageVersion, PdfReportWriter(), std::cout, std::cerr);
    Application::SetStartupFile(command.input);
    return wxEntry(argc, argv);
}
