/*
 * Opens the workspace as a document with the user's or the named rules and prints its classified
 * flow events as CSV; the table entry below adapts the parsed command line to that function.
 */
#include "cli/EndUsesCommand.h"

#include "analysis/EndUseSummary.h"
#include "cli/CommandWorkspace.h"
#include "cli/Commands.h"
#include "document/WorkspaceDocument.h"

int RunEndUsesCommand(const EndUsesArguments& args, const CommandContext& ctx) {
    WorkspaceDocument document;
    if (!OpenCommandDocument(ctx, args.workspace, args.rules, document)) return 1;
    // Reached only after a successful open, so a failure leaves standard output empty.
    ctx.out << FormatEndUsesCsv(document.AllEndUses());
    return 0;
}

const Command kEndUsesCommand = {
    CommandLine::Kind::EndUses,
    "--end-uses",
    nullptr,
    {{"FILE.kvo"}},
    {{"--rules", "RULES.ini", "end-use rules from this file instead of the user's"}},
    "every flow event with its end use, as CSV",
    [](const CommandLine& c, const CommandContext& ctx) {
        return RunEndUsesCommand({c.input, c.Option("--rules").value_or("")}, ctx);
    }};
