#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "data/CsvExport.h"

namespace {

Storage Record(int flowUnit, char pressureUnit) {
    Storage r("12/05/2009 9:03:41", 500, flowUnit, false);
    r.SetPressureUnit(pressureUnit);
    r.SetTitle("Pump A");
    return r;
}

TEST(CsvExport, WritesHeaderAndSampleLines) {
    Storage r = Record(1, 'b');
    r.SetInfo("50% open");
    r.SetFlowMeasurement("12");
    r.SetPressureMeasurement("-0.25");
    r.AddSample(0.5f, 12.4f, 1.234f, 0.104f);
    r.AddSample(1.0f, 2.5f, 0.125f, 1.5f);
    r.AddSample(123.456f, -0.4f, -1.0f, 99999.5f);
    EXPECT_EQ(FormatCsv("/home/u/run 1.csv", r),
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

TEST(CsvExport, NoSamplesGivesSixLinesInGallonsAndPsi) {
    for (char unit : {'p', 'x'}) {
        EXPECT_EQ(FormatCsv("data.csv", Record(0, unit)),
                  "File Name,data.csv\r\n"
                  "Title,Pump A 12/05/2009 9:03:41\r\n"
                  "Information,\r\n"
                  "Flow Measurement,,G/min\r\n"
                  "Pressure Measurement,,PSI\r\n"
                  "Time (s),Flow (G/min),Volume (G),Pressure (PSI)\r\n");
    }
}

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
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(c.text), c.field) << c.text;

    Storage r = Record(1, 'p');
    r.SetTitle("=1+2");
    r.SetInfo("a,b");
    const std::string csv = FormatCsv("/tmp/x,y.csv", r);
    EXPECT_NE(csv.find("File Name,\"/tmp/x,y.csv\"\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Title,'=1+2 12/05/2009 9:03:41\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Information,\"a,b\"\r\n"), std::string::npos) << csv;
}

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
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    EXPECT_EQ(bytes, FormatCsv(path, r));
    EXPECT_FALSE(WriteCsvFile(dir + "/missing/out.csv", r, &error));
    EXPECT_FALSE(error.empty());
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

} // namespace
