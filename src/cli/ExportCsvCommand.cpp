// --export-csv FILE.kvo OUT.csv: every record of a workspace in one CSV file, as the menu's
// "Export All Records" writes it.
#include "cli/Commands.h"
#include "data/AllRecordsCsv.h"

namespace {

int Run(const CommandLine& c, const CommandContext& ctx) {
    std::vector<Storage> records;
    if (!ReadCommandWorkspace(c.input, records, ctx.err)) return 1;
    std::string error;
    if (!WriteAllRecordsCsvFile(c.output, records, &error)) return CommandFailed(ctx, error);
    return 0;
}

} // namespace

const Command kExportCsvCommand = {CommandLine::Kind::ExportCsv,
                                   "--export-csv",
                                   nullptr,
                                   {{"FILE.kvo"}, {"OUT.csv", true}},
                                   {},
                                   "every record of the workspace in one CSV file",
                                   Run};
