/*
 * Turns the program's arguments into one CommandLine value and carries out those commands that
 * need no window. Parsing is driven by two tables, one for commands with their file counts and one
 * for options that take a value, and it opens no file. Anything it can't accept becomes a
 * BadArguments value holding the reason, so parsing and running share one error path. RunCommand
 * then switches on the kind, writes results to out and messages to err, and returns the exit
 * status.
 */
#include "data/CommandLine.h"

#include "cli/CommandWorkspace.h"
#include "cli/EndUsesCommand.h"
#include "cli/SupplyCurveCommand.h"
#include "data/AllRecordsCsv.h"
#include "data/ReportStatistics.h"

namespace {

struct Option {
    const char* name;
    CommandLine::Kind kind;
    // ParseCommandLine also uses this as an index into its three-entry wanted array, so it must
    // stay within 0 to 2 unless that array grows.
    std::size_t files; // file arguments that follow
};

const Option kOptions[] = {
    {"--export-csv", CommandLine::Kind::ExportCsv, 2},
    {"--export-report", CommandLine::Kind::ExportReport, 2},
    {"--summary", CommandLine::Kind::Summary, 1},
    {"--end-uses", CommandLine::Kind::EndUses, 1},
    {"--supply-curve", CommandLine::Kind::SupplyCurve, 1},
    {"--version", CommandLine::Kind::Version, 0},
    {"--help", CommandLine::Kind::Help, 0},
    {"-h", CommandLine::Kind::Help, 0},
};

// Options that take a value, and the command they belong to.
struct ValueOption {
    const char* name;
    CommandLine::Kind kind;
    // A pointer to member, so the parser stores the value through the table row and needs no
    // branch for each option.
    std::string CommandLine::*value;
};

// The misuse message in ParseCommandLine knows just these two kinds: a row for a third kind would
// be reported as belonging to --supply-curve.
const ValueOption kValueOptions[] = {
    {"--rules", CommandLine::Kind::EndUses, &CommandLine::rules},
    {"--record", CommandLine::Kind::SupplyCurve, &CommandLine::record},
    {"--residual", CommandLine::Kind::SupplyCurve, &CommandLine::residual},
};

// Starts from a fresh CommandLine, so values parsed before the error are dropped.
CommandLine Bad(std::string why) {
    CommandLine c;
    c.kind = CommandLine::Kind::BadArguments;
    c.error = std::move(why);
    return c;
}

// "a/b.kvo" gives "b.kvo"; a path without a slash comes back whole.
std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The workspace of a command, or a message naming the file.
bool Read(const std::string& path, std::vector<Storage>& records, std::ostream& err) {
    return ReadCommandWorkspace(path, records, err);
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    const Option* option = nullptr;
    bool optionsEnded = false;
    CommandLine values;
    std::vector<const ValueOption*> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const ValueOption* valued = nullptr;
        for (const ValueOption& v : kValueOptions)
            if (!optionsEnded && arg == v.name) valued = &v;
        if (valued) {
            if (i + 1 == args.size()) return Bad(arg + " takes a value");
            // The next argument is taken whatever it looks like, so "--residual -1" stores "-1"
            // and even "--" would be a value. When an option is repeated, the last value wins.
            values.*valued->value = args[++i];
            given.push_back(valued);
        } else if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            const Option* found = nullptr;
            for (const Option& o : kOptions)
                if (arg == o.name) found = &o;
            if (!found) return Bad("unknown option " + arg);
            // Giving the same command twice is refused too, as is "-h" with "--help".
            if (option) return Bad(std::string("only one of ") + option->name + " and " + arg);
            option = found;
        } else {
            // A lone "-" also lands here, since an option needs at least two characters.
            files.push_back(arg);
        }
    }
    // Checked after the loop because a value option may come before its command, as in "--rules
    // R.ini --end-uses F.kvo".
    for (const ValueOption* v : given)
        if (!option || option->kind != v->kind)
            return Bad(std::string(v->name) + " goes only with " +
                       (v->kind == CommandLine::Kind::EndUses ? "--end-uses" : "--supply-curve"));
    // Up to here values holds just the value options' texts; its kind is still Window, which is
    // what a line without a command returns.
    CommandLine c = values;
    if (!option) {
        if (files.size() > 1) return Bad("give one workspace file to open");
        if (!files.empty()) c.input = files[0];
        return c;
    }
    if (files.size() != option->files) {
        static const char* const wanted[] = {"no file", "one file", "two files"};
        return Bad(std::string(option->name) + " takes " + wanted[option->files]);
    }
    c.kind = option->kind;
    if (!files.empty()) c.input = files[0];
    if (files.size() > 1) c.output = files[1];
    return c;
}

// Written by hand, not built from the tables, so a new option or file count must be entered here
// as well.
std::string UsageText() {
    return "Usage: dls [FILE.kvo]\n"
           "       dls --export-csv FILE.kvo OUT.csv\n"
           "       dls --export-report FILE.kvo OUT.pdf\n"
           "       dls --summary FILE.kvo\n"
           "       dls --end-uses FILE.kvo [--rules RULES.ini]\n"
           "       dls --supply-curve FILE.kvo [--record N] [--residual P]\n"
           "       dls --version | --help\n"
           "\n"
           "Without an option the window opens, with FILE.kvo when given.\n"
           "  --export-csv     every record of the workspace in one CSV file\n"
           "  --export-report  a PDF report, one page per record\n"
           "  --summary        the statistics of every record as a table\n"
           "  --end-uses       every flow event with its end use, as CSV; the default\n"
           "                   rules unless --rules names a rules file\n"
           "  --supply-curve   static pressure and the flow at a residual pressure\n"
           "                   (default 1.0 bar or 14.5 psi) of record N (from 1;\n"
           "                   default the first record with flow)\n"
           "  --version        the program's version\n"
           "  --help           this text\n";
}

int RunCommand(const CommandLine& c, const std::string& version, const ReportWriter& report,
               std::ostream& out, std::ostream& err) {
    using K = CommandLine::Kind;
    std::vector<Storage> records;
    std::string error;
    switch (c.kind) {
    case K::BadArguments:
        err << "dls: " << c.error << "\n" << UsageText();
        return 2;
    case K::Version:
        out << "dls " << version << "\n";
        return 0;
    case K::Help:
        out << UsageText();
        return 0;
    case K::Summary:
        // Returns directly instead of breaking: Read was handed err for its message, and error is
        // still empty here.
        if (!Read(c.input, records, err)) return 1;
        out << FormatSummary(records);
        return 0;
    case K::EndUses:
        // The option texts go on unparsed, and the command's own result becomes the exit status.
        return RunEndUsesCommand({c.input, c.rules}, out, err);
    case K::SupplyCurve:
        return RunSupplyCurveCommand({c.input, c.record, c.residual}, out, err);
    case K::ExportCsv:
        if (!Read(c.input, records, err)) return 1;
        if (WriteAllRecordsCsvFile(c.output, records, &error)) return 0;
        break;
    case K::ExportReport:
        if (!Read(c.input, records, err)) return 1;
        // Tested before report is called, so an empty workspace never reaches the writer.
        if (records.empty()) {
            error = "The workspace holds no records to report.";
        } else if (!report) {
            error = "Reports cannot be made here.";
        } else if (report(c.output, records, BaseName(c.input), &error)) {
            return 0;
        }
        break;
    case K::Window:
        // The caller has to handle Window itself; arriving here counts as bad usage.
        err << "dls: the window is not a command\n";
        return 2;
    }
    // Reached just by the two exports, when they break out of the switch with their reason in
    // error.
    err << "dls: " << error << "\n";
    return 1;
}
