/*
 * Checks how command lines are parsed, what the commands then do and which exit code they give,
 * and how a recording's figures appear as report items and as a summary table; the last test
 * covers wrapping text to a width. Recording builds the three-sample Storage that the statistics
 * tests and the fixture share. RunCommandTest saves one to a workspace file in a new temporary
 * folder, and its Run sends parsed arguments through RunCommand with a fake report writer that
 * notes what it was handed. The two string streams hold the output of the latest Run, so checks
 * must follow the call they belong to.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cli/Commands.h"
#include "analysis/ReportStatistics.h"
#include "data/WorkspaceFile.h"
#include "document/WorkspaceDocument.h"
#include "plot/Report.h"

namespace {

using K = CommandLine::Kind;

// A bare file name opens the window, and "--" lets a file name start with a dash. An option may
// stand before or after its input, as the --export-report row shows. Too many files, too few files
// and two commands at once are rejected.
TEST(CommandLine, Parsing) {
    struct Case {
        std::vector<std::string> args;
        K kind;
        std::string input, output;
    } cases[] = {
        {{}, K::Window, "", ""},
        {{"job.kvo"}, K::Window, "job.kvo", ""},
        {{"--", "-odd.kvo"}, K::Window, "-odd.kvo", ""},
        {{"--export-csv", "a.kvo", "b.csv"}, K::ExportCsv, "a.kvo", "b.csv"},
        {{"a.kvo", "--export-report", "b.pdf"}, K::ExportReport, "a.kvo", "b.pdf"},
        {{"--summary", "a.kvo"}, K::Summary, "a.kvo", ""},
        {{"--version"}, K::Version, "", ""},
        {{"--help"}, K::Help, "", ""},
        {{"-h"}, K::Help, "", ""},
        {{"a.kvo", "b.kvo"}, K::BadArguments, "", ""},
        {{"--export-csv", "a.kvo"}, K::BadArguments, "", ""},
        {{"--summary"}, K::BadArguments, "", ""},
        {{"--version", "a.kvo"}, K::BadArguments, "", ""},
        {{"--summary", "a.kvo", "--version"}, K::BadArguments, "", ""},
        {{"--bogus"}, K::BadArguments, "", ""},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.args);
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        EXPECT_EQ(parsed.kind, c.kind) << joined;
        // A rejected line has to explain itself; its input and output are not compared, so the
        // empty strings in those rows promise nothing.
        if (c.kind == K::BadArguments) {
            EXPECT_FALSE(parsed.error.empty()) << joined;
            continue;
        }
        EXPECT_EQ(parsed.input, c.input) << joined;
        EXPECT_EQ(parsed.output, c.output) << joined;
    }
}

// Parses against a command table made here instead of the built-in one, so that options with
// values can be tested whatever the program itself offers. "--curve" takes one file and two such
// options, "--plain" takes neither. Values may follow as the next argument or after "=", and
// "-0.5" counts as a value although it starts with a dash.
TEST(CommandLine, OptionsWithValuesBelongToTheirCommand) {
    const Command curve{K::Summary,
                        "--curve",
                        nullptr,
                        {{"FILE.kvo"}},
                        {{"--record", "N", "the record"}, {"--residual", "P", "the residual"}},
                        "a curve",
                        nullptr};
    const Command plain{K::Version, "--plain", nullptr, {}, {}, "plain", nullptr};
    const std::vector<const Command*> commands = {&curve, &plain};
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> options;
        const char* error; // part of the message, nullptr when the arguments are good
    } cases[] = {
        {{"--curve", "a.kvo", "--record", "3"}, {{"--record", "3"}}, nullptr},
        {{"--record=2", "--residual", "-0.5", "--curve", "a.kvo"},
         {{"--record", "2"}, {"--residual", "-0.5"}},
         nullptr},
        {{"--curve", "a.kvo", "--record"}, {}, "needs a value (N)"},
        {{"--curve", "a.kvo", "--record", "1", "--record", "2"}, {}, "twice"},
        {{"--record", "1", "a.kvo"}, {}, "goes with --curve"},
        {{"--plain", "--record", "1"}, {}, "does not go with --plain"},
        {{"--plain=1"}, {}, "takes no value"},
        {{"--curve", "--record", "1"}, {}, "takes one file"},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.args, commands);
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        if (c.error) {
            EXPECT_EQ(parsed.kind, K::BadArguments) << joined;
            EXPECT_NE(parsed.error.find(c.error), std::string::npos) << joined << parsed.error;
            continue;
        }
        // Compares addresses: the parser returns a pointer to the entry in the table, so the
        // commands must outlive the parsed result. A mismatch ends the test here, because the
        // checks below make sense only for this command.
        ASSERT_EQ(parsed.command, &curve) << joined << parsed.error;
        EXPECT_EQ(parsed.input, "a.kvo");
        EXPECT_EQ(parsed.options, c.options) << joined;
    }
    EXPECT_EQ(ParseCommandLine({"--curve", "a.kvo", "--record", "7"}, commands).Option("--record"),
              "7");
    const std::string usage = UsageText(commands);
    // The usage line puts optional parts in brackets, with the name of the value after the option.
    // In the list below it the descriptions line up: "--residual P" has 12 characters and
    // "--record N" 10, so the shorter one is followed by four blanks instead of two.
    EXPECT_NE(usage.find("dls --curve FILE.kvo [--record N] [--residual P]\n"), std::string::npos)
        << usage;
    EXPECT_NE(usage.find("    --record N    the record\n"), std::string::npos) << usage;
}

// Three samples one second apart, in litres and bar. AddSample takes time, flow, pressure and
// volume, in that order. The extremes lie in different samples: the pressure is highest in the
// second and lowest in the third, and the given peak is the highest flow only if it exceeds 2.0,
// the flow of the first sample.
Storage Recording(const std::string& title, float peak) {
    Storage r("12/05/2009 9:03:41", 1000, 1, false);
    r.SetTitle(title);
    r.SetPressureUnit('b');
    r.AddSample(1, 2.0f, 0.5f, 0.1f);
    r.AddSample(2, peak, 1.25f, 12.345f);
    r.AddSample(3, 1.0f, -0.5f, 12.5f);
    return r;
}

// The duration is samples times interval, 3 x 1000 ms = 00:03, not the two seconds between the
// first and last time. The volume is the 12.5 of the last sample, not the sum of the three.
// Without samples the volume is still a number, while flow and pressure have no extreme to show
// and become dashes.
TEST(ReportStatistics, ValuesWithUnitsAndDashesWithoutSamples) {
    Storage gallons("1/1/2020 0:00:00", 2000, 0, false);
    gallons.SetPressureUnit('p');
    const std::vector<ReportItem> none = ReportStatistics(gallons);
    const std::vector<ReportItem> some = ReportStatistics(Recording("A", 30.0f));
    ASSERT_EQ(some.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Duration", "00:03"},
        {"Volume", "12.50 L"},
        {"Peak flow", "30.00 L/min"},
        {"Minimum pressure", "-0.50 Bar"},
        {"Maximum pressure", "1.25 Bar"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(some[i].label, expected[i].first);
        EXPECT_EQ(some[i].value, expected[i].second);
    }
    EXPECT_EQ(none[1].value, "0.00 G");
    EXPECT_EQ(none[2].value, "-");
    EXPECT_EQ(none[4].value, "-");
}

// Hours appear from one hour on and are not turned into days: 2 x 43200000 ms is 86400 s, shown as
// 24:00:00, and 2 x 500000000 ms is 1000000 s, or 277 h 46 min 40 s.
TEST(ReportStatistics, DurationsCountHoursOnPastADay) {
    struct Case {
        int interval, samples;
        const char* text;
    } cases[] = {
        {1000, 3, "00:03"},
        {1000, 3600, "01:00:00"},
        {43200000, 2, "24:00:00"},
        {500000000, 2, "277:46:40"},
    };
    for (const Case& c : cases) {
        Storage r("1/1/2020 0:00:00", c.interval, 1, false);
        for (int k = 0; k < c.samples; ++k)
            r.AddSample(static_cast<float>(k), 1.0f, 1.0f, static_cast<float>(k));
        EXPECT_EQ(ReportStatistics(r)[0].value, c.text);
        // The blanks on both sides make the text match a whole column; without them "00:03" would
        // also be found inside a longer time.
        EXPECT_NE(FormatSummary({r}).find(std::string("  ") + c.text + "  "), std::string::npos)
            << c.text;
    }
}

// A title can hold bytes that a terminal would obey as commands, so control characters must come
// out as visible \xNN text.
TEST(ReportStatistics, SummaryShowsControlCharactersEscaped) {
    // The third title is split into two literals because a hex escape takes in every hex digit
    // that follows, and "31m" would otherwise become part of it.
    struct Case {
        const char* title;
        const char* shown;
    } cases[] = {
        {"\x1b]0;owned\x07Pump", "\\x1B]0;owned\\x07Pump"},
        {"tab\there\x7f", "tab\\x09here\\x7F"},
        {"csi \xc2\x9b"
         "31m",
         "csi \\x9B31m"},               // U+009B in UTF-8
        {"Z\xfcrich \x9b", "Zürich ›"}, // Windows-1252 bytes are characters, not controls
    };
    for (const Case& c : cases) {
        Storage r = Recording(c.title, 1.0f);
        const std::string text = FormatSummary({r});
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            // The line feed is the one control character allowed, since it ends the rows of the
            // table.
            EXPECT_TRUE(byte >= 0x20 || byte == '\n') << c.shown;
            EXPECT_NE(byte, 0x7F);
            // In UTF-8 the control characters U+0080 to U+009F are the byte 0xC2 followed by 0x80
            // to 0x9F. From 0xC2 0xA0 on the characters are no longer controls, hence the bound.
            const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                            static_cast<unsigned char>(text[i + 1]) < 0xA0;
            EXPECT_FALSE(c1) << c.shown;
        }
    }
}

TEST(ReportStatistics, SummaryIsATableWithOneRowPerRecord) {
    const std::string text = FormatSummary({Recording("Pump A", 30.0f), Recording("Zürich", 4.0f)});
    std::istringstream lines(text);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u);
    // rfind with position 0 can match only at the start, so this tests a prefix. "Title" is padded
    // to the six characters of "Pump A" plus two blanks between the columns.
    EXPECT_EQ(rows[0].rfind("#  Title   Start", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("1  Pump A  12/05/2009 9:03:41", 0), 0u) << rows[1];
    EXPECT_NE(rows[1].find("30.00 L/min"), std::string::npos);
    // Columns line up in characters, whatever bytes the names take.
    EXPECT_EQ(rows[2].rfind("2  Zürich  12/05/2009", 0), 0u) << rows[2];
}

// Gives each test its own folder with a one-recording workspace, and catches what a command prints
// and what it asks the report writer to draw.
class RunCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters with the name it picked, so this must be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/dls_cli_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        workspace = dir + "/job.kvo";
        ASSERT_TRUE(WriteWorkspaceFile(workspace, {Recording("Pump A", 30.0f)}, nullptr));
    }
    void TearDown() override { ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0); }

    // Empties both streams first, so that a check sees only this call's output. The values noted
    // by the report writer are not reset; a test that expects no drawing has to set reported to 0
    // itself.
    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        const ReportWriter fake = [this](const std::string& path, WorkspaceDocument& document,
                                         const std::string& name, std::string* error) {
            reported = document.Records().size();
            reportName = name;
            // A path containing "fail" plays a writer that gives up with a message, which lets a
            // test choose the outcome through the output name alone.
            if (path.find("fail") != std::string::npos) {
                *error = "drawing failed";
                return false;
            }
            std::ofstream(path) << "pdf";
            return true;
        };
        return RunCommand(ParseCommandLine(args), "4.5.0", fake, out, err);
    }
    bool Exists(const std::string& path) const { return access(path.c_str(), F_OK) == 0; }

    std::string dir, workspace;
    std::ostringstream out, err;
    std::size_t reported = 0;
    std::string reportName;
};

// Exit code 0 means done, 1 that the work failed, and 2 that the arguments were wrong, in which
// case the usage goes to the error stream.
TEST_F(RunCommandTest, EachCommandAndItsFailures) {
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(out.str(), "dls 4.5.0\n");
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("--export-report"), std::string::npos);

    EXPECT_EQ(Run({"--summary", workspace}), 0);
    EXPECT_NE(out.str().find("Pump A"), std::string::npos);
    EXPECT_EQ(Run({"--export-csv", workspace, dir + "/all.csv"}), 0);
    EXPECT_TRUE(Exists(dir + "/all.csv"));
    EXPECT_EQ(Run({"--export-report", workspace, dir + "/r.pdf"}), 0);
    EXPECT_EQ(reported, 1u);
    // The report is named after the workspace file, without its folder.
    EXPECT_EQ(reportName, "job.kvo");

    EXPECT_EQ(Run({"--summary", dir + "/none.kvo"}), 1);
    EXPECT_NE(err.str().find("Cannot open File for Reading"), std::string::npos);
    // A failed command leaves standard output empty, so a script reading it never takes an error
    // for data.
    EXPECT_TRUE(out.str().empty());
    std::ofstream(dir + "/bad.kvo") << "430000\r\n2\r\nonly a title\r\n";
    EXPECT_EQ(Run({"--export-csv", dir + "/bad.kvo", dir + "/bad.csv"}), 1);
    // The workspace is rejected before an output appears, so no half-made CSV is left behind.
    EXPECT_FALSE(Exists(dir + "/bad.csv"));
    EXPECT_EQ(Run({"--export-csv", workspace, dir + "/no/such/folder.csv"}), 1);
    EXPECT_NE(err.str().find("folder.csv"), std::string::npos);
    EXPECT_EQ(Run({"--export-report", workspace, dir + "/fail.pdf"}), 1);
    EXPECT_NE(err.str().find("drawing failed"), std::string::npos);

    EXPECT_EQ(Run({"--export-csv", workspace}), 2);
    EXPECT_NE(err.str().find("Usage"), std::string::npos);
}

// Exporting over the workspace would destroy the recordings. The outputs tried are the same path,
// a symbolic link to it and a pipe; the pipe is no input but is refused too, as opening one for
// writing can wait forever for a reader.
TEST_F(RunCommandTest, AnOutputThatIsAnInputIsRefused) {
    std::ifstream before(workspace, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(before)), {});
    ASSERT_EQ(symlink(workspace.c_str(), (dir + "/link.pdf").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe.csv").c_str(), 0600), 0);
    const std::vector<std::string> outputs = {workspace, dir + "/link.pdf", dir + "/pipe.csv"};
    for (const char* option : {"--export-csv", "--export-report"}) {
        for (const std::string& output : outputs) {
            // Run keeps the count of earlier calls, so it is cleared here for the check below to
            // speak about this call.
            reported = 0;
            EXPECT_EQ(Run({option, workspace, output}), 1) << option << " " << output;
            EXPECT_NE(err.str().find(output), std::string::npos) << err.str();
            EXPECT_EQ(reported, 0u) << "nothing was drawn for " << output;
        }
    }
    // Reads the file again after the refusals: its bytes must be the ones from before the first
    // attempt.
    std::ifstream after(workspace, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), content);
}

TEST(RunCommand, AFailedStandardOutputFails) {
    // A stream whose every write fails, as standard output on a full disk.
    struct Full : std::streambuf {
        // The buffer has no room of its own, so any character written ends up here, and returning
        // eof makes the stream go bad.
        int overflow(int) override { return traits_type::eof(); }
    } full;
    std::ostream out(&full);
    std::ostringstream err;
    for (const char* option : {"--version", "--help"}) {
        // The previous round left the stream in its failed state; clearing it makes this round
        // fail through its own writes.
        out.clear();
        err.str("");
        // No report writer is needed, as neither option draws anything.
        EXPECT_EQ(RunCommand(ParseCommandLine({option}), "4.5.0", nullptr, out, err), 1) << option;
        EXPECT_NE(err.str().find("standard output"), std::string::npos) << err.str();
    }
}

TEST(WrapText, LinesFitTheWidthAndLongWordsAreSplit) {
    // Every character is 10 wide; a blank too.
    const auto measure = [](const std::string& s) {
        // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // skipped, so "äöüßé" measures 50 although it takes ten bytes.
        int n = 0;
        for (unsigned char c : s)
            n += (c & 0xC0) != 0x80;
        return 10 * n;
    };
    // A line may fill the width exactly: "three four" is ten characters, 100 wide, while "one two
    // three" would need 130. Runs of blanks shrink to one, and empty text still gives one empty
    // line. The 14 letters at width 50 split into 5, 5 and 4.
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 100, {""}},
        {"short", 100, {"short"}},
        {"one two three four", 100, {"one two", "three four"}},
        {"  spaced   out  ", 100, {"spaced out"}},
        {"abcdefghijklmn", 50, {"abcde", "fghij", "klmn"}},
        {"ab äöüßé xy", 50, {"ab", "äöüßé", "xy"}},
        {"x", 5, {"x"}}, // a character wider than the line still goes somewhere
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapText(c.text, c.width, measure), c.lines) << c.text;
}

} // namespace
