#pragma once

// The program's headless commands: what the command line asks for, and running it. Each command
// lives in a file of its own (see Commands.h); this part parses, checks and dispatches.

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/Storage.h"

struct Command;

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
    const Command* command = nullptr; // none for the window and for bad arguments
    std::string input;                // the first file read
    std::string output;               // the first file written
    std::vector<std::string> files;   // every file argument, in the order given
    // The command's options that take a value, by name ("--record" -> "3").
    std::map<std::string, std::string> options;
    std::string error;

    std::optional<std::string> Option(const std::string& name) const;
};

// args excludes the program name. "--" ends the options, so a file may start with "-". An
// option's value follows it ("--record 3") or is joined with "=" ("--record=3"). Options and
// files may come before or after their command. Without commands, the program's own.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::vector<const Command*>& commands);

// The usage text of --help (and of bad arguments, on standard error), made from the commands.
std::string UsageText();
std::string UsageText(const std::vector<const Command*>& commands);

class WorkspaceDocument;

// Writes the report of every record of a document (its end uses as the window reports them) to
// output; false with *error on failure. Tests hand in a stand-in; the program hands in the PDF
// report (PdfReportWriter).
using ReportWriter = std::function<bool(const std::string& output, WorkspaceDocument& document,
                                        const std::string& workspaceName, std::string* error)>;

// What a command works with besides its arguments.
struct CommandContext {
    const std::string& version;
    const ReportWriter& report;
    std::ostream& out;
    std::ostream& err;
    // Where the user keeps the water-use rules and settings (the settings file's folder, as the
    // window reads them); empty: the defaults.
    const std::string& settingsFolder;
};

// A file argument of a command: its name in the usage text and whether the command writes it.
struct CommandFile {
    const char* name; // "FILE.kvo"
    bool output = false;
};

// An option of one command that takes a value, e.g. {"--record", "N", "the record to show"}.
struct CommandOption {
    const char* name;
    const char* value;
    const char* help;
};

// One command: how it is called, what the usage text says of it, and what it does.
struct Command {
    CommandLine::Kind kind;
    const char* name;  // "--summary"
    const char* alias; // another spelling ("-h"), or nullptr
    std::vector<CommandFile> files;
    std::vector<CommandOption> options;
    const char* help; // one line for the usage text
    // Returns the exit status: 0 done, 1 failed (the message on ctx.err).
    int (*run)(const CommandLine& line, const CommandContext& ctx);
};

// Runs a command that needs no window and returns the exit status: 0 done, 1 failed (the
// message on err), 2 bad arguments. Nothing is written to a file unless the command succeeds,
// no output may be one of its inputs or anything but a regular file, and output that could not
// be written to out fails the command.
int RunCommand(const CommandLine& command, const std::string& version, const ReportWriter& report,
               std::ostream& out, std::ostream& err, const std::string& settingsFolder = {});

// Shared by the commands: reads the workspace at path, or says why not on err ("dls: PATH: ...").
bool ReadCommandWorkspace(const std::string& path, std::vector<Storage>& records,
                          std::ostream& err);
// The same as a document with the user's water-use rules and settings (problems with those
// files, and with the file beside the workspace, are said on err and the defaults used), the
// rules of rulesPath instead when it is given (they must be there and whole).
bool OpenCommandDocument(const CommandContext& ctx, const std::string& path,
                         const std::string& rulesPath, WorkspaceDocument& document);
// "dls: message" on err; returns 1.
int CommandFailed(const CommandContext& ctx, const std::string& message);
