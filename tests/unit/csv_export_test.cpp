/*
 * Checks the CSV export of a recording, from single fields and sample lines up to the written
 * file. Record supplies a titled Storage without samples, and the tests add what they need before
 * FormatCsv turns it into the full text. Sample lines are also compared with printf over many
 * random values, because FormatCsvSample has to give the same characters by its own route. The
 * file test relies on FormatCsv as well: what WriteCsvFile puts on disk must equal that string
 * byte for byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/CsvExport.h"

namespace {

// Flow unit 1 gives litres and 0 gallons; the pressure unit 'b' gives bar.
Storage Record(int flowUnit, char pressureUnit) {
    Storage r("12/05/2009 9:03:41", 500, flowUnit, false);
    r.SetPressureUnit(pressureUnit);
    r.SetTitle("Pump A");
    return r;
}

// Samples go in as time, flow, pressure, volume but come out as time, flow, volume, pressure, so
// swapping the last two would show here. Flow and volume are whole numbers, time and pressure have
// two decimals. Ties go to the even digit as in printf: 2.5 becomes 2, 0.125 becomes 0.12 and
// 99999.5 becomes 100000. The sign of -0.4 survives as "-0". The three bytes in front are the
// UTF-8 byte order mark.
TEST(CsvExport, WritesHeaderAndSampleLines) {
    Storage r = Record(1, 'b');
    r.SetInfo("50% open");
    r.SetFlowMeasurement("12");
    r.SetPressureMeasurement("-0.25");
    r.AddSample(0.5f, 12.4f, 1.234f, 0.104f);
    r.AddSample(1.0f, 2.5f, 0.125f, 1.5f);
    r.AddSample(123.456f, -0.4f, -1.0f, 99999.5f);
    EXPECT_EQ(FormatCsv("/home/u/run 1.csv", r),
              "\xEF\xBB\xBF"
              "File Name,/home/u/run 1.csv\r\n"
              "Title,Pump A 12/05/2009 9:03:41\r\n"
              "Information,50% open\r\n"
              "Flow Measurement,12,L/min\r\n"
              "Pressure Measurement,-0.25,Bar\r\n"
              "Time (s),Flow (L/min),Volume (L),Pressure (Bar)\r\n"
              "0.50,12,0,1.23\r\n"
              "1.00,2,2,0.12\r\n"
              "123.46,-0,100000,-1.00\r\n");
}

TEST(CsvExport, SampleLinesMatchPrintfForAnyValues) {
    // Meter-sized values, signs and negative zeros, rounding ties, and values too large for
    // the all-at-once path (or inf and nan) beside ordinary ones in the same line.
    std::mt19937 rng(17);
    std::vector<float> pool = {0.0f,   -0.0f,       0.5f,    1.5f,  2.5f,     -0.5f,      0.125f,
                               0.375f, 1.005f,      -0.001f, 1e-7f, 99999.5f, 999999.99f, 1e6f,
                               1e7f,   99999999.0f, 1e8f,    3e9f,  INFINITY, -INFINITY,  NAN};
    std::uniform_real_distribution<float> meter(-50.0f, 3000.0f);
    std::uniform_int_distribution<int> ties(0, 2000000);
    for (int i = 0; i < 20000; ++i) {
        pool.push_back(meter(rng));
        pool.push_back(static_cast<float>(ties(rng)) / 1000.0f + 0.0005f); // near x.xx5
        // A float of this size holds a half exactly, so these are true ties for the whole-number
        // columns.
        pool.push_back(static_cast<float>(ties(rng)) + 0.5f);              // x.5
    }
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    int mismatches = 0;
    // Stops after five mismatches, so that a broken formatter does not flood the log.
    for (int i = 0; i < 100000 && mismatches < 5; ++i) {
        const float v[4] = {pool[pick(rng)], pool[pick(rng)], pool[pick(rng)], pool[pick(rng)]};
        char want[512];
        std::snprintf(want, sizeof want, "%.2f,%.0f,%.0f,%.2f\r\n", static_cast<double>(v[0]),
                      static_cast<double>(v[1]), static_cast<double>(v[2]),
                      static_cast<double>(v[3]));
        // Four numbers need three commas and the two line end characters besides, five in all,
        // which fit in the extra eight.
        char got[4 * kMaxNumberChars + 8];
        const char* end = FormatCsvSample(got, v[0], v[1], v[2], v[3]);
        // The line is taken from the start of the buffer to the returned end, so no terminating
        // null is expected there.
        const std::string line(static_cast<const char*>(got), end);
        // Counting sits in the condition: the incremented value is never zero, so it does not
        // change the outcome.
        if (line != want && ++mismatches) ADD_FAILURE() << "got " << line << " want " << want;
    }
}

// The unknown pressure unit 'x' is labelled PSI like 'p'. With no samples the column headings are
// the last line.
TEST(CsvExport, NoSamplesGivesSixLinesInGallonsAndPsi) {
    for (char unit : {'p', 'x'}) {
        EXPECT_EQ(FormatCsv("data.csv", Record(0, unit)),
                  "\xEF\xBB\xBF"
                  "File Name,data.csv\r\n"
                  "Title,Pump A 12/05/2009 9:03:41\r\n"
                  "Information,\r\n"
                  "Flow Measurement,,G/min\r\n"
                  "Pressure Measurement,,PSI\r\n"
                  "Time (s),Flow (G/min),Volume (G),Pressure (PSI)\r\n");
    }
}

// Text that a spreadsheet could take for a formula gets an apostrophe in front, even if a tab or
// carriage return comes first or the sign is full-width. Plain signed numbers such as -0.25 stay
// as they are, but "-", "-inf" and "-1e5" do not count as such. The apostrophe goes inside the
// quotes, which are added for commas, quotes and line breaks: -x,y becomes "'-x,y".
TEST(CsvExport, UserTextCannotBreakTheLayoutOrRunAsFormula) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1+1", "'+1+1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"-x,y", "\"'-x,y\""},
        {"-5", "-5"},
        {"-0.25", "-0.25"},
        {"+3", "+3"},
        {"-", "'-"},
        {"-inf", "'-inf"},
        {"-1e5", "'-1e5"},
        {"a=b", "a=b"},
        {"\t=1+2", "'\t=1+2"},
        {"\r=1+2", "\"'\r=1+2\""},
        {"\xEF\xBC\x9D"
         "1+2",
         "'\xEF\xBC\x9D"
         "1+2"}, // full-width =
        {"\xEF\xBC\xA0"
         "SUM",
         "'\xEF\xBC\xA0"
         "SUM"}, // full-width @
        {"Gr\xF6\xDF"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e"}, // Windows-1252 becomes UTF-8
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},                        // UTF-8 stays
        {"\x80 5", "\xE2\x82\xAC 5"}, // the euro sign of 1252
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(c.text), c.field) << c.text;

    // The same rules must reach the path, title and information lines of a full export. The title
    // is joined with the start time before it is written, so the apostrophe stands in front of
    // both.
    Storage r = Record(1, 'p');
    r.SetTitle("=1+2");
    r.SetInfo("a,b");
    const std::string csv = FormatCsv("/tmp/x,y.csv", r);
    EXPECT_NE(csv.find("File Name,\"/tmp/x,y.csv\"\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Title,'=1+2 12/05/2009 9:03:41\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Information,\"a,b\"\r\n"), std::string::npos) << csv;
}

// Dots, commas, apostrophes, colons and slashes become underscores in the suggested name, while
// blanks stay. The ending is added unless the name already has ".csv" in it, even in the middle as
// in data.csv.old; capitals do not match, so data.CSV gets a second ending.
TEST(CsvExport, FileNames) {
    EXPECT_EQ(CsvDefaultFileName("12/05/2009 9:03:41"), "12_05_2009 9_03_41");
    EXPECT_EQ(CsvDefaultFileName("1.2,3'4:5/6"), "1_2_3_4_5_6");
    const struct {
        const char* chosen;
        const char* want;
    } cases[] = {{"data", "data.csv"},
                 {"data.csv", "data.csv"},
                 {"data.csv.old", "data.csv.old"},
                 {"data.CSV", "data.CSV.csv"}};
    for (const auto& c : cases)
        EXPECT_EQ(CsvCompletePath(c.chosen), c.want);
}

TEST(CsvExport, WritesTheFileOrReportsFailure) {
    char pattern[] = "/tmp/dls_csv_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    Storage r = Record(1, 'b');
    r.AddSample(0.5f, 12.4f, 1.234f, 0.104f);
    std::string error;
    const std::string path = dir + "/out.csv";
    ASSERT_TRUE(WriteCsvFile(path, r, &error)) << error;
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string bytes(4096, '\0');
    // Cuts the buffer to the bytes really read, so the comparison below covers the length of the
    // file too.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    // The path is part of the first line, so both calls must be given the same one.
    EXPECT_EQ(bytes, FormatCsv(path, r));
    EXPECT_FALSE(WriteCsvFile(dir + "/missing/out.csv", r, &error));
    EXPECT_FALSE(error.empty());
    // rmdir removes only an empty folder, so the file has to go first.
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

} // namespace
