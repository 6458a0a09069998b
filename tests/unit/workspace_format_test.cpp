/*
 * Tests the workspace text format in both directions, mostly on strings and without files.
 * Hand-written text pins the layout, older layouts are read and written back in the current one,
 * and damaged text must give a line number, a message and no records. Further tests send floats
 * through text and back, and compare the output of two formatting threads with that of one.
 * Records are compared field by field, with floats by their bits, or by formatting them again and
 * comparing the text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/WorkspaceFile.h"

namespace {

Storage MakeRecord(const std::string& title, const std::string& start, const std::string& info,
                   int interval, int flowUnit, char pressureUnit, int serial, bool flag,
                   const std::vector<Sample>& samples) {
    Storage r(start, interval, flowUnit, flag);
    r.SetTitle(title);
    r.SetInfo(info);
    r.SetPressureUnit(pressureUnit);
    r.SetSerialNumber(serial);
    for (const Sample& s : samples)
        r.AddSample(s.time, s.flow, s.pressure, s.volume);
    return r;
}

std::vector<Storage> Fixture() {
    return {MakeRecord("Pump A", "12/05/2009 9:03:41", "", 500, 1, 'b', 1234, false,
                       {{0.5f, 12.0f, 1.234f, 0.1f}, {1.0f, -3.5f, 0.0f, 0.25f}}),
            MakeRecord("  two blanks", "1/1/2010 0:00:00", "note, with comma", 1000, 0, 'p', 0,
                       true, {})};
}

// The text of Fixture(), so the two must change together. After the version and the record count,
// each record has title, start, annotation, serial number, interval, pressure unit, flow unit,
// flag and sample count, one per line, then a line of time, flow, pressure and volume per sample.
// The pressure unit is written as its character code: 98 is 'b' and 112 is 'p'.
const char* const kFixture430 =
    "430000\r\n2\r\n"
    "Pump A\r\n12/05/2009 9:03:41\r\n\r\n1234\r\n500\r\n98\r\n1\r\n0\r\n2\r\n"
    "0.500000 12.000000 1.234000 0.100000\r\n"
    "1.000000 -3.500000 0.000000 0.250000\r\n"
    "  two blanks\r\n1/1/2010 0:00:00\r\nnote, with comma\r\n"
    "0\r\n1000\r\n112\r\n0\r\n1\r\n0\r\n";

// Comparing bits separates 0.0f from -0.0f, which compare equal as floats. memcpy reads them
// without breaking the aliasing rules.
uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

void ExpectSameRecords(const std::vector<Storage>& got, const std::vector<Storage>& want) {
    // A failed ASSERT leaves only this helper, not the calling test. Here it keeps the loops from
    // indexing past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const Storage& g = got[i];
        const Storage& w = want[i];
        EXPECT_EQ(g.GetTitle(), w.GetTitle()) << i;
        EXPECT_EQ(g.GetStartDateTime(), w.GetStartDateTime()) << i;
        EXPECT_EQ(g.GetInfo(), w.GetInfo()) << i;
        EXPECT_EQ(g.GetSerialNumber(), w.GetSerialNumber()) << i;
        EXPECT_EQ(g.GetSampleInterval(), w.GetSampleInterval()) << i;
        EXPECT_EQ(g.GetFlowUnit(), w.GetFlowUnit()) << i;
        EXPECT_EQ(g.GetPressureUnit(), w.GetPressureUnit()) << i;
        EXPECT_EQ(g.GetSpareFlag(), w.GetSpareFlag()) << i;
        ASSERT_EQ(g.GetSampleCount(), w.GetSampleCount()) << i;
        for (size_t k = 0; k < g.GetSampleCount(); ++k) {
            EXPECT_EQ(Bits(g.Time()[k]), Bits(w.Time()[k]));
            EXPECT_EQ(Bits(g.Flow()[k]), Bits(w.Flow()[k]));
            EXPECT_EQ(Bits(g.Pressure()[k]), Bits(w.Pressure()[k]));
            EXPECT_EQ(Bits(g.Volume()[k]), Bits(w.Volume()[k]));
        }
    }
}

// The search resumes after the inserted text, so "\n" can become "\r\n" without matching its own
// result again. The text to find must not be empty, since an empty match is found at every
// position and the loop would not end.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

TEST(WorkspaceFormat, WritesTheCurrentLayoutByteForByte) {
    EXPECT_EQ(FormatWorkspace({}), "430000\r\n0\r\n");
    EXPECT_EQ(FormatWorkspace(Fixture()), kFixture430);
}

TEST(WorkspaceFormat, EveryLayoutReadsBackAndIsWrittenInTheCurrentOne) {
    // The same records in the older layouts: 410000 has no serial line, the oldest layout
    // starts with the count and has neither annotation nor serial lines.
    const std::string v410 = "410000\r\n2\r\n"
                             "Pump A\r\n12/05/2009 9:03:41\r\n\r\n500\r\n98\r\n1\r\n0\r\n2\r\n"
                             "0.500000 12.000000 1.234000 0.100000\r\n"
                             "1.000000 -3.500000 0.000000 0.250000\r\n"
                             "  two blanks\r\n1/1/2010 0:00:00\r\nnote, with comma\r\n"
                             "1000\r\n112\r\n0\r\n1\r\n0\r\n";
    // This layout has no version line: the leading 2 is already the record count. The bare LF ends
    // also show that a file need not use CR LF.
    const std::string oldest = "2\nPump A\n12/05/2009 9:03:41\n500\n98\n1\n0\n2\n"
                               "0.500000 12.000000 1.234000 0.100000\n"
                               "1.000000 -3.500000 0.000000 0.250000\n"
                               "  two blanks\n1/1/2010 0:00:00\n1000\n112\n0\n1\n0\n";
    // A missing serial number reads as 0. Only the first record needs the change, as the second
    // already has 0.
    const std::string want410 = Replace(kFixture430, "\r\n1234\r\n", "\r\n0\r\n");
    // Only the words go. The annotation line itself stays, empty, because the current layout
    // always has one.
    const std::string wantOldest = Replace(want410, "note, with comma", "");

    const struct {
        const char* name;
        std::string text;
        std::string written;
    } cases[] = {
        {"430000 CR LF", kFixture430, kFixture430},
        {"430000 LF", Replace(kFixture430, "\r\n", "\n"), kFixture430},
        {"410000", v410, want410},
        {"oldest", oldest, wantOldest},
    };
    for (const auto& c : cases) {
        const WorkspaceReadResult r = ParseWorkspace(c.text);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(FormatWorkspace(r.records), c.written) << c.name;
    }
    const WorkspaceReadResult r = ParseWorkspace(kFixture430);
    ExpectSameRecords(r.records, Fixture());
    EXPECT_EQ(r.records[0].GetPressureUnit(), 'b');
    EXPECT_EQ(r.records[1].GetTitle(), "  two blanks");
}

TEST(WorkspaceFormat, TextLinesOfAnyShapeSurvive) {
    const std::string longTitle(500, 'x');
    // Chosen to upset a reader or writer that trims or formats text: lines of blanks only, 300
    // leading blanks, empty titles, and "%d %s", which must not act as a format string. The serial
    // number -1 checks a negative value.
    std::vector<Storage> records = {
        MakeRecord(longTitle, "   ", "", 250, 1, 'p', 7, false, {{1, 2, 3, 4}}),
        MakeRecord("     ", "", std::string(300, ' ') + "end", 250, 1, 'p', 0, false, {}),
        MakeRecord("", "%d %s \t", "-", 1, 0, 'b', -1, false, {{0, 0, 0, 0}}),
    };
    const WorkspaceReadResult r = ParseWorkspace(FormatWorkspace(records));
    ASSERT_TRUE(r.ok) << r.error;
    ExpectSameRecords(r.records, records);

    // A line break inside a text must not split the item and shift the rest of the file.
    records[0].SetTitle("two\r\nlines");
    const WorkspaceReadResult broken = ParseWorkspace(FormatWorkspace(records));
    ASSERT_TRUE(broken.ok) << broken.error;
    // Each of the two line break characters became one blank, so the text keeps its length and the
    // title stays on one line.
    EXPECT_EQ(broken.records[0].GetTitle(), "two  lines");
    EXPECT_EQ(broken.records.size(), 3u);
}

TEST(WorkspaceFormat, ReadsLenientNumberLines) {
    // Blanks around numbers, blank lines before them, "+", LF or CR LF, the low
    // byte of the unit codes (354 = 256 + 98) and any non-zero flag.
    const std::string text = "  430000 \r\n\r\n 1\t\r\nT\r\nS\r\n\r\n +9 \r\n\n500\r\n354\r\n"
                             "1\r\n5\r\n2\r\n\r\n 1.5  2 3\t4 \r\n-1e2 inf 0 +.5\n";
    const WorkspaceReadResult r = ParseWorkspace(text);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.records.size(), 1u);
    const Storage& s = r.records[0];
    EXPECT_EQ(s.GetSerialNumber(), 9);
    EXPECT_EQ(s.GetPressureUnit(), 'b');
    EXPECT_TRUE(s.GetSpareFlag());
    ASSERT_EQ(s.GetSampleCount(), 2u);
    EXPECT_EQ(s.GetSample(0).time, 1.5f);
    // The second line is "-1e2 inf 0 +.5": an exponent, an infinity and a fraction without a
    // leading digit.
    EXPECT_EQ(s.GetSample(1).time, -100.0f);
    EXPECT_TRUE(std::isinf(s.GetSample(1).flow));
    EXPECT_EQ(s.GetSample(1).volume, 0.5f);

    // Oldest layout: an empty title right after a number is the empty line it is.
    const WorkspaceReadResult empty = ParseWorkspace("1\n\nstart\n100\n112\n1\n0\n0\n");
    ASSERT_TRUE(empty.ok) << empty.error;
    EXPECT_EQ(empty.records[0].GetTitle(), "");
    EXPECT_EQ(empty.records[0].GetStartDateTime(), "start");
}

TEST(WorkspaceFormat, DamagedFilesGiveTheLineAndNoRecords) {
    const std::string head = "430000\r\n2\r\nT\r\nS\r\n\r\n0\r\n500\r\n112\r\n1\r\n0\r\n";
    // Eleven lines that announce one record with one sample, so the appended sample is the last
    // line the file needs.
    const std::string one = "430000\r\n1\r\nT\r\nS\r\n\r\n0\r\n500\r\n112\r\n1\r\n0\r\n1\r\n";
    const struct {
        std::string text;
        int line;
        const char* says;
    } cases[] = {
        {"", 1, "empty"},
        {"hello\r\n430000\r\n", 1, "not a workspace"},
        {"\x89PNG\r\n", 1, "not a workspace"},
        {"430000\r\n", 2, "record count is missing"},
        {"430000\r\nmany\r\n", 2, "record count"},
        {"430000\r\n-1\r\n", 2, "impossible record count"},
        {"2000000000\r\n1\r\n2\r\n3\r\n4\r\n5\r\n", 1, "2000000000 records"},
        {"430000\r\n1\r\nT\r\n", 4, "start date and time of record 1 is missing"},
        {"430000\r\n1\r\nT\r\nS\r\n\r\nabc\r\n", 6, "serial number of record 1"},
        {"430000\r\n1\r\nT\r\nS\r\n\r\n0\r\n99999999999\r\n", 7, "too large"},
        {"430000\r\n1\r\nT\r\nS\r\n\r\n0\r\n500 ms\r\n", 7, "sample interval"},
        {head + "-3\r\n", 11, "impossible sample count"},
        {head + "2000000000\r\n1 2 3 4\r\n", 11, "2000000000 samples"},
        {head + "2\r\n1 2 3 4\r\n", 13, "sample 2 of record 1 is missing"},
        {head + "1\r\n1 2 3\r\n", 12, "sample 1 of record 1"},
        {head + "1\r\n1 2 3 4 5\r\n", 12, "four numbers"},
        {head + "1\r\n1,5 2 3 4\r\n", 12, "four numbers"},
        {head + "1\r\n1 2 3 4\r\n", 13, "title of record 2 is missing"},
        {head + "1\r\n1 2 3 4", 12, "cut short"},
        {"430000\r\n1\r\nTitle", 3, "cut short"},
        // The last sample of the file without its line end is taken only when it is whole.
        {one + "1.000000 2.000000 3.000000 4.12", 12, "cut short"},
        {one + "1.000000 2.000000 3.000000 4", 12, "cut short"},
        {"430000\r1\rT\rS\r\r0\r", 1, "line ends are not recognised"},
    };
    for (const auto& c : cases) {
        const WorkspaceReadResult r = ParseWorkspace(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_TRUE(r.records.empty()) << c.text;
        EXPECT_FALSE(r.cannotOpen);
        EXPECT_EQ(r.line, c.line) << c.text << " -> " << r.error;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        if (!c.text.empty()) {
            EXPECT_EQ(r.error.rfind("Line " + std::to_string(c.line) + ":", 0), 0u) << r.error;
        }
    }
}

TEST(WorkspaceFormat, AWholeLastLineWithoutItsEndIsRead) {
    // As a text editor saves it: the final CR LF gone. Streamed and in memory alike.
    const std::string edited = "430000\r\n1\r\nT\r\nS\r\n\r\n0\r\n500\r\n112\r\n1\r\n0\r\n2\r\n"
                               "0.500000 1.000000 2.000000 3.000000\r\n"
                               "1.000000 2.500000 3.250000 4.125000";
    const WorkspaceReadResult r = ParseWorkspace(edited);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.records[0].GetSampleCount(), 2u);
    // 4.125 is exact in binary, so plain equality is enough here.
    EXPECT_EQ(r.records[0].Volume()[1], 4.125f);

    char path[] = "/tmp/dls_edited_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, edited.data(), edited.size()), static_cast<ssize_t>(edited.size()));
    close(fd);
    const WorkspaceReadResult streamed = ReadWorkspaceFile(path);
    // Removed before the checks, so that a failed ASSERT leaves no file behind.
    unlink(path);
    ASSERT_TRUE(streamed.ok) << streamed.error;
    EXPECT_EQ(streamed.records[0].Volume(), r.records[0].Volume());
}

TEST(WorkspaceFormat, WrittenFloatsReadBackToTheSameBits) {
    // Realistic recordings (noisy flow, converted pressure, running volume) plus awkward values.
    Storage rec("1/1/2020 1:02:03", 250, 1, false);
    rec.SetCalibration(20, 12, 50, 'b');
    uint32_t seed = 1;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        rec.AddRawSample(static_cast<int32_t>(seed >> 18), static_cast<int32_t>(seed >> 22));
    }
    // Values at the edge of six decimals, a negative zero and large numbers. 1e-7f is written as
    // "0.000000" and returns as 0, so the original bits cannot serve as the expected result.
    for (float v : {0.0000005f, 0.0000015f, 1e-7f, -0.0f, 123456.5f, 3e9f})
        rec.AddSample(v, -v, v * 3, v / 7);
    const std::string text = FormatWorkspace({rec});
    const WorkspaceReadResult r = ParseWorkspace(text);
    ASSERT_TRUE(r.ok) << r.error;
    // "%f" keeps six decimals, so reading gives the float nearest to the written text: writing
    // that again must give the very same bytes, and the same bits as strtof of each field.
    EXPECT_EQ(FormatWorkspace(r.records), text);
    const Series& flow = r.records[0].Flow();
    char buf[64];
    // Every 97th flow is compared with strtof of its own "%f" text. The check above already covers
    // the written text of all fields.
    for (size_t k = 0; k < flow.size(); k += 97) {
        std::snprintf(buf, sizeof buf, "%f", static_cast<double>(rec.Flow()[k]));
        EXPECT_EQ(Bits(flow[k]), Bits(std::strtof(buf, nullptr))) << buf;
    }
}

// The second formatter takes every other piece of sample lines: records of every length around
// the piece size, empty ones and a filtered one come out byte for byte as on one thread, and a
// sink that fails half way stops both threads.
TEST(WorkspaceFormat, TwoThreadsWriteTheSameBytesAsOne) {
    constexpr std::size_t kPiece = 3;
    std::vector<Storage> records;
    uint32_t seed = 5;
    // With three lines to a piece these lengths fall below, on and just above the piece size. 11
    // gives pieces of 3, 3, 3 and 2, and the zeros test records without samples at the start and
    // in the middle.
    for (int n : {0, 1, 2, 3, 4, 6, 7, 0, 11, 1}) {
        Storage r("1/1/2020 1:02:03", 250, n % 2, false);
        r.SetCalibration(20, 12, 50, n % 3 ? 'p' : 'b');
        r.SetTitle("record " + std::to_string(n));
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            r.AddRawSample(static_cast<int32_t>(seed >> 18), static_cast<int32_t>(seed >> 22));
        }
        records.push_back(std::move(r));
    }
    // Index 8 is the record with 11 samples, the longest one, so the filtered data spans several
    // pieces.
    records[8].ApplyFilter(true, 2);
    auto write = [&records](FormatThreads threads, std::size_t piece) {
        return FormatToString(
            [&](OutBuffer& out) { WriteWorkspace(out, records, threads, piece); });
    };
    // The single-threaded text is the reference, so each comparison below shows an effect of the
    // second thread or of the piece size, not of the number format.
    const std::string one = write(FormatThreads::One, kPiece);
    // One line per piece makes the threads alternate most often. 1000 is more than the 35 samples
    // of all records together, so no record is split.
    for (std::size_t piece : {std::size_t{1}, kPiece, std::size_t{4}, std::size_t{1000}})
        EXPECT_EQ(write(FormatThreads::Two, piece), one) << piece << " lines a piece";

    std::size_t pieces = 0;
    // The sink accepts its first call and refuses the second, so the failure comes after some
    // output has been taken.
    OutBuffer failing([&pieces](std::string_view) { return ++pieces < 2; }, 1024);
    // This call has to return although the sink has failed. If one thread kept waiting for the
    // other, the test would hang here and never reach Finish.
    WriteWorkspace(failing, records, FormatThreads::Two, 1);
    EXPECT_FALSE(failing.Finish());
}

} // namespace
