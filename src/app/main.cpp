// Commands that need no window run here, before the toolkit starts (so without a display);
// anything else starts the window.
#include <iostream>

#include "app/Application.h"
#include "app/Version.h"
#include "data/CommandLine.h"
#include "plot/Report.h"

wxIMPLEMENT_APP_NO_MAIN(Application);

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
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
