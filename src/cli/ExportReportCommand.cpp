// --export-report FILE.kvo OUT.pdf: the PDF report of every record, one page each, as the
// menu's report writes it.
#include "cli/Commands.h"
#include "document/WorkspaceDocument.h"
#include "plot/Report.h"
#include "plot/WaterUseReport.h"

namespace {

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Run(const CommandLine& c, const CommandContext& ctx) {
    // The end-use page as the window's report has it: the user's rules and settings, and the
    // categories set by hand.
    WorkspaceDocument document;
    if (!OpenCommandDocument(ctx, c.input, "", document)) return 1;
    if (document.Records().empty())
        return CommandFailed(ctx, "The workspace holds no records to report.");
    if (!ctx.report) return CommandFailed(ctx, "Reports cannot be made here.");
    std::string error;
    if (!ctx.report(c.output, document, BaseName(c.input), &error))
        return CommandFailed(ctx, error);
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
    return [](const std::string& output, WorkspaceDocument& document, const std::string& name,
              std::string* error) {
        std::vector<const Storage*> pages;
        pages.reserve(document.Records().size());
        for (const Storage& record : document.Records())
            pages.push_back(&record);
        ReportPlotStyle style;
        style.waterUse = DocumentWaterUse(document);
        return WriteReportPdf(output, pages, name, style, error);
    };
}
