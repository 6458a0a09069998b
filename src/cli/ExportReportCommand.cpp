// --export-report FILE.kvo OUT.pdf: the PDF report of every record, one page each, as the
// menu's report writes it.
#include "cli/Commands.h"
#include "plot/Report.h"

namespace {

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Run(const CommandLine& c, const CommandContext& ctx) {
    std::vector<Storage> records;
    if (!ReadCommandWorkspace(c.input, records, ctx.err)) return 1;
    if (records.empty()) return CommandFailed(ctx, "The workspace holds no records to report.");
    if (!ctx.report) return CommandFailed(ctx, "Reports cannot be made here.");
    std::string error;
    if (!ctx.report(c.output, records, BaseName(c.input), &error)) return CommandFailed(ctx, error);
    return 0;
}

} // namespace

const Command kExportReportCommand = {CommandLine::Kind::ExportReport,
                                      "--export-report",
                                      nullptr,
                                      {{"FILE.kvo"}, {"OUT.pdf", true}},
                                      {},
                                      "a PDF report, one page per record",
                                      Run};

ReportWriter PdfReportWriter() {
    return [](const std::string& output, const std::vector<Storage>& records,
              const std::string& name, std::string* error) {
        std::vector<const Storage*> pages;
        pages.reserve(records.size());
        for (const Storage& record : records)
            pages.push_back(&record);
        return WriteReportPdf(output, pages, name, ReportPlotStyle(), error);
    };
}
