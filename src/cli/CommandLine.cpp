/*
 * Turns the program's arguments into a CommandLine and runs the command it names. Parsing is
 * driven by the Command tables: names are looked up in them, options and file counts are checked
 * against them, and the result is either a complete request or BadArguments with its message.
 * RunCommand takes that result, checks outputs against inputs, calls the command's run function
 * and tests the output stream last. It indexes the command's file table by c.files, so it needs
 * the equal counts that parsing enforces. UsageText is made from the same tables, and the other
 * helpers open workspaces and word failures for the commands.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/Commands.h"
#include "data/OutputPath.h"
#include "data/WorkspaceFile.h"
#include "document/WorkspaceDocument.h"

const std::vector<const Command*>& AllCommands() {
    // Built on the first call. It holds only addresses of objects with static storage, so the
    // returned reference stays valid for the whole run.
    static const std::vector<const Command*> commands = {
        &kExportCsvCommand,   &kExportReportCommand, &kSummaryCommand, &kEndUsesCommand,
        &kSupplyCurveCommand, &kVersionCommand,      &kHelpCommand,
    };
    return commands;
}

namespace {

CommandLine Bad(std::string why) {
    CommandLine c;
    c.kind = CommandLine::Kind::BadArguments;
    c.error = std::move(why);
    return c;
}

const Command* FindCommand(const std::vector<const Command*>& commands, const std::string& name) {
    // The alias may be nullptr, and comparing a std::string with that is undefined, so it is
    // tested first.
    for (const Command* command : commands)
        if (name == command->name || (command->alias && name == command->alias)) return command;
    return nullptr;
}

// The command an option belongs to (the first that has it), and the option.
std::pair<const Command*, const CommandOption*>
FindOption(const std::vector<const Command*>& commands, const std::string& name) {
    for (const Command* command : commands)
        for (const CommandOption& option : command->options)
            if (name == option.name) return {command, &option};
    return {nullptr, nullptr};
}

// Unlike FindOption this looks in one command only, which tells an option that exists somewhere
// from one that this command accepts.
const CommandOption* OptionOf(const Command& command, const std::string& name) {
    for (const CommandOption& option : command.options)
        if (name == option.name) return &option;
    return nullptr;
}

std::string FilesWanted(std::size_t n) {
    // Words for 0 to 3, digits from 4 on: 2 gives "two files", 5 gives "5 files".
    static const char* const words[] = {"no file", "one file", "two files", "three files"};
    return n < std::size(words) ? words[n] : std::to_string(n) + " files";
}

// "--supply-curve FILE.kvo [--record N]"
std::string CallOf(const Command& command) {
    std::string text = command.name;
    for (const CommandFile& file : command.files)
        text += std::string(" ") + file.name;
    for (const CommandOption& option : command.options)
        text += std::string(" [") + option.name + " " + option.value + "]";
    return text;
}

} // namespace

std::optional<std::string> CommandLine::Option(const std::string& name) const {
    // An option given with an empty value ("--rules=") is found and returns an empty string;
    // nullopt means it was not given.
    const auto it = options.find(name);
    return it == options.end() ? std::nullopt : std::optional<std::string>(it->second);
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    return ParseCommandLine(args, AllCommands());
}

CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::vector<const Command*>& commands) {
    // Options are collected before their command may be known, so the loop only checks that they
    // exist. Whether they fit the command, and how many files it wants, is settled after the last
    // argument.
    CommandLine c;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" and an empty argument count as files, as does everything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            c.files.push_back(arg);
            continue;
        }
        // Only long options are split at "=". "--record=3" has it at index 8, so the name is
        // "--record"; without "=" the position is npos and substr keeps the whole argument.
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, equals);
        if (const Command* command = FindCommand(commands, name)) {
            if (equals != std::string::npos) return Bad(name + " takes no value");
            if (c.command)
                return Bad(std::string("only one of ") + c.command->name + " and " + arg);
            c.command = command;
            continue;
        }
        const CommandOption* option = FindOption(commands, name).second;
        if (!option) return Bad("unknown option " + arg);
        // The same test covers both spellings, so "--record 3 --record=4" is refused rather than
        // one value silently winning.
        if (c.options.count(name)) return Bad(name + " is given twice");
        if (equals != std::string::npos) {
            c.options[name] = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is the value whatever it looks like, even one starting with "-",
            // and the extra step of i keeps it from being read again as an option or file.
            c.options[name] = args[++i];
        } else {
            return Bad(name + " needs a value (" + option->value + ")");
        }
    }
    if (!c.command) {
        // Options without a command cannot open the window. The message names the first command
        // that has the option; FindOption cannot return null here, as the loop stored only names
        // it had found.
        if (!c.options.empty()) {
            const std::string& name = c.options.begin()->first;
            return Bad(name + " goes with " + FindOption(commands, name).first->name);
        }
        if (c.files.size() > 1) return Bad("give one workspace file to open");
        if (!c.files.empty()) c.input = c.files[0];
        return c;
    }
    const Command& command = *c.command;
    for (const auto& [name, value] : c.options)
        if (!OptionOf(command, name)) return Bad(name + " does not go with " + command.name);
    if (c.files.size() != command.files.size())
        return Bad(std::string(command.name) + " takes " + FilesWanted(command.files.size()));
    c.kind = command.kind;
    for (std::size_t k = 0; k < c.files.size(); ++k) {
        // The first file of each direction fills input or output; any further ones are reached
        // through files alone.
        std::string& first = command.files[k].output ? c.output : c.input;
        if (first.empty()) first = c.files[k];
    }
    return c;
}

std::string UsageText() {
    return UsageText(AllCommands());
}

std::string UsageText(const std::vector<const Command*>& commands) {
    std::string text = "Usage: dls [FILE.kvo]\n";
    // The width of the left column is measured over all commands and options first, since the help
    // texts below can be aligned only once the widest entry is known.
    std::size_t width = 0;
    for (const Command* command : commands) {
        text += "       dls " + CallOf(*command) + "\n";
        width = std::max(width, std::strlen(command->name));
        for (const CommandOption& option : command->options)
            width = std::max(width, 2 + std::strlen(option.name) + 1 + std::strlen(option.value));
    }
    text += "\nWithout an option the window opens, with FILE.kvo when given.\n";
    // Every left text passed in was measured above, so the unsigned subtraction cannot wrap. With
    // a width of 19 the 9 characters of "--summary" are followed by 12 blanks.
    const auto line = [&text, width](const std::string& left, const char* help) {
        text += "  " + left + std::string(width - left.size() + 2, ' ') + help + "\n";
    };
    for (const Command* command : commands) {
        line(command->name, command->help);
        for (const CommandOption& option : command->options)
            line(std::string("  ") + option.name + " " + option.value, option.help);
    }
    return text;
}

bool ReadCommandWorkspace(const std::string& path, std::vector<Storage>& records,
                          std::ostream& err) {
    // The records are handed over only on success; after a failure the caller's vector is as it
    // was.
    WorkspaceReadResult result = ReadWorkspaceFile(path);
    if (!result.ok) {
        err << "dls: " << path << ": "
            << (result.cannotOpen ? std::string("Cannot open File for Reading") : result.error)
            << "\n";
        return false;
    }
    records = std::move(result.records);
    return true;
}

bool OpenCommandDocument(const CommandContext& ctx, const std::string& path,
                         const std::string& rulesPath, WorkspaceDocument& document) {
    EndUseRules rules;
    std::string error;
    // Rules asked for by name must be used: no quiet fall-back to the defaults here.
    if (!rulesPath.empty() && !LoadRulesFile(rulesPath, rules, &error)) {
        ctx.err << "dls: " << error << "\n";
        return false;
    }
    // Problems with the user's own settings are reported but do not stop the command, while a
    // named rules file that fails has already ended it above.
    const std::string problems = document.LoadUserSettings(ctx.settingsFolder);
    if (!problems.empty()) ctx.err << "dls: " << problems << "\n";
    // Applied after the user's settings so that the named rules replace theirs, and before the
    // document is opened.
    if (!rulesPath.empty()) document.UseRules(rules);
    const DocumentOpen open = document.Open(path);
    if (!open.ok) {
        ctx.err << "dls: " << path << ": "
                << (open.cannotOpen ? std::string("Cannot open File for Reading") : open.error)
                << "\n";
        return false;
    }
    if (!open.notice.empty()) ctx.err << "dls: " << open.notice << "\n";
    return true;
}

int CommandFailed(const CommandContext& ctx, const std::string& message) {
    ctx.err << "dls: " << message << "\n";
    return 1;
}

int RunCommand(const CommandLine& c, const std::string& version, const ReportWriter& report,
               std::ostream& out, std::ostream& err, const std::string& settingsFolder) {
    // Bad arguments and a window request carry no command to call, so both return before c.command
    // is used.
    if (c.kind == CommandLine::Kind::BadArguments) {
        err << "dls: " << c.error << "\n" << UsageText();
        return 2;
    }
    if (!c.command) {
        err << "dls: the window is not a command\n";
        return 2;
    }
    const CommandContext ctx{version, report, out, err, settingsFolder};
    // An output that is an input would be gone before it was read to the end.
    std::vector<std::string> inputs;
    // All inputs are gathered before any output is checked, so an output is compared with each of
    // them wherever it stands in the argument list.
    for (std::size_t k = 0; k < c.files.size(); ++k)
        if (!c.command->files[k].output) inputs.push_back(c.files[k]);
    for (std::size_t k = 0; k < c.files.size(); ++k) {
        if (!c.command->files[k].output) continue;
        const std::string problem = OutputPathProblem(c.files[k], inputs);
        if (!problem.empty()) return CommandFailed(ctx, problem);
    }
    const int status = c.command->run(c, ctx);
    // A full disk or a closed pipe behind standard output is a failure, not a success.
    errno = 0;
    // Buffered text may fail only when flushed, so the stream is tested after this. errno was
    // cleared just before, which keeps an older, unrelated error out of the message.
    out.flush();
    if (!out) {
        const int error = errno;
        return CommandFailed(ctx, std::string("Cannot write to standard output") +
                                      (error ? std::string(": ") + std::strerror(error) : "") +
                                      ".");
    }
    return status;
}
