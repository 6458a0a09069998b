// --version and --help: what the program is and how to call it.
#include "cli/Commands.h"

namespace {

int Version(const CommandLine&, const CommandContext& ctx) {
    ctx.out << "dls " << ctx.version << "\n";
    return 0;
}

int Help(const CommandLine&, const CommandContext& ctx) {
    ctx.out << UsageText();
    return 0;
}

} // namespace

const Command kVersionCommand = {CommandLine::Kind::Version, "--version", nullptr, {}, {},
                                 "the program's version",    Version};
const Command kHelpCommand = {CommandLine::Kind::Help, "--help", "-h", {}, {}, "this text", Help};
