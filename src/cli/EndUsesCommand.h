#pragma once

#include <ostream>
#include <string>

struct EndUsesArguments {
    std::string workspace;
    std::string rules; // empty: the default rules
};

// dls --end-uses: every flow event of the workspace with its end use, as CSV on out (the
// categories set by hand beside the workspace win over the rules). Returns the exit status:
// 0 done, 1 failed with the message on err and nothing on out.
int RunEndUsesCommand(const EndUsesArguments& args, std::ostream& out, std::ostream& err);
