#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "data/Storage.h"

// What the program was asked to do on its command line.
struct CommandLine {
    enum class Kind {
        Window,    // start the window, with file opened when given
        ExportCsv, // every record of input into output
        ExportReport,
        Summary,
        EndUses,
        SupplyCurve,
        Version,
        Help,
        BadArguments, // error says why
    };
    Kind kind = Kind::Window;
    std::string input;
    std::string output;
    std::string error;
    // The values of --rules (end uses), --record and --residual (supply curve), as given.
    std::string rules;
    std::string record;
    std::string residual;
};

// args excludes the program name. "--" ends the options, so a file may start with "-".
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The usage text of --help (and of bad arguments, on standard error).
std::string UsageText();

// Writes the report of every record of a workspace to output; false with *error on failure.
// The drawing lives above the model, so the program hands it in.
using ReportWriter =
    std::function<bool(const std::string& output, const std::vector<Storage>& records,
                       const std::string& workspaceName, std::string* error)>;

// Runs a command that needs no window and returns the exit status: 0 done, 1 failed (the
// message on err), 2 bad arguments. Nothing is written to a file unless the command succeeds.
int RunCommand(const CommandLine& command, const std::string& version, const ReportWriter& report,
               std::ostream& out, std::ostream& err);
