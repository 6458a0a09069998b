#include "cli/EndUsesCommand.h"

#include <fstream>

#include "analysis/EndUseSummary.h"
#include "cli/CommandWorkspace.h"
#include "cli/Commands.h"
#include "data/EndUseFile.h"

int RunEndUsesCommand(const EndUsesArguments& args, std::ostream& out, std::ostream& err) {
    EndUseRules rules = DefaultEndUseRules();
    if (!args.rules.empty()) {
        // Rules asked for by name must be used: no quiet fall-back to the defaults here.
        if (!std::ifstream(args.rules)) {
            err << "dls: " << TerminalText(args.rules) << ": Cannot open File for Reading\n";
            return 1;
        }
        EndUseRulesLoad load = LoadEndUseRules(args.rules);
        if (!load.fromFile) {
            err << "dls: " << TerminalText(load.problem) << "\n";
            return 1;
        }
        rules = std::move(load.rules);
    }
    std::vector<Storage> records;
    if (!ReadCommandWorkspace(args.workspace, records, err)) return 1;
    std::vector<FlowEvent> events = FindEndUses(records, EventSettings(), rules);
    const EndUseFileRead handSet = ReadEndUseFile(EndUseFilePath(args.workspace));
    if (!handSet.problem.empty()) err << "dls: " << TerminalText(handSet.problem) << "\n";
    ApplyHandSetEndUses(events, handSet.entries);
    out << FormatEndUsesCsv(events);
    return 0;
}

const Command kEndUsesCommand = {
    CommandLine::Kind::EndUses,
    "--end-uses",
    nullptr,
    {{"FILE.kvo"}},
    {{"--rules", "RULES.ini", "end-use rules from this file instead of the default ones"}},
    "every flow event with its end use, as CSV",
    [](const CommandLine& c, const CommandContext& ctx) {
        return RunEndUsesCommand({c.input, c.Option("--rules").value_or("")}, ctx.out, ctx.err);
    }};
