#pragma once

#include <ostream>
#include <string>

struct CommandContext;

struct EndUsesArguments {
    std::string workspace;
    std::string rules; // empty: the user's rules (or the defaults)
};

// dls --end-uses: every flow event of the workspace with its end use, as CSV on out, as the
// window shows them: the user's rules and water-use settings, the categories set by hand
// beside the workspace over them. Returns the exit status: 0 done, 1 failed with the message
// on err and nothing on out.
int RunEndUsesCommand(const EndUsesArguments& args, const CommandContext& ctx);
