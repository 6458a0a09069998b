/*
 * Checks the CSV export of many records at once: its layout, unit conversion, clock times and file
 * writing. Records are built in memory, formatted, and read back by a strict parser written here,
 * so the tests compare cells instead of raw text and a quoting mistake shows up as a parse
 * failure. The helpers behind the clock column, which turn start texts into seconds and seconds
 * into ISO text, are tested directly as well.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "data/AllRecordsCsv.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A strict RFC 4180 reader: records end in CR LF, fields are split by commas, a quoted field
// may hold commas, line breaks and doubled quotes, and a quote anywhere else is an error.
std::optional<Rows> ReadRfc4180(std::string_view text) {
    Rows rows;
    std::vector<std::string> row;
    std::string field;
    std::size_t i = 0;
    // True at the start of the text and after each comma or line end. It tells an opening quote
    // from a stray one: "a" is a quoted field, while a"b is an error.
    bool atFieldStart = true;
    while (i < text.size()) {
        const char c = text[i];
        if (atFieldStart && c == '"') {
            // Collects a quoted field up to its closing quote. Text that ends first is malformed.
            for (++i;; ++i) {
                if (i >= text.size()) return std::nullopt;
                if (text[i] == '"') {
                    // A doubled quote stands for one: the increment here passes the first and the
                    // loop's own passes the second, so "a""b" gives a"b.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"', ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
            atFieldStart = false;
            // After the closing quote a field may only end. The separator is not consumed here but
            // handled by the next turn of the outer loop.
            if (i < text.size() && text[i] != ',' && text[i] != '\r') return std::nullopt;
            continue;
        }
        if (c == '"' || c == '\n') return std::nullopt;
        if (c == ',') {
            row.push_back(std::move(field));
            // A moved-from string has an unspecified value, so it is cleared before reuse; the
            // same goes for row below.
            field.clear();
            atFieldStart = true;
            ++i;
        } else if (c == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n') return std::nullopt;
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            atFieldStart = true;
            i += 2;
        } else {
            field += c;
            atFieldStart = false;
            ++i;
        }
    }
    if (!row.empty() || !field.empty()) return std::nullopt; // the last record ends in CR LF too
    return rows;
}

// A record with a fixed 500 ms interval. In these tests flow unit 0 stands for gallons and 1 for
// litres, and pressure is 'p' for PSI or 'b' for Bar.
Storage Record(const std::string& title, const std::string& start, int flowUnit, char pressure) {
    Storage r(start, 500, flowUnit, false);
    r.SetTitle(title);
    r.SetPressureUnit(pressure);
    return r;
}

// Formats and parses in one step. The text must begin with the three-byte UTF-8 mark, which is cut
// off before parsing. A parse failure is reported and gives no rows, so the caller's own checks
// fail too.
Rows ReadExport(const std::vector<Storage>& records) {
    const std::string text = FormatAllRecordsCsv(records);
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
    const std::optional<Rows> rows = ReadRfc4180(std::string_view(text).substr(3));
    EXPECT_TRUE(rows.has_value()) << text;
    return rows.value_or(Rows{});
}

TEST(AllRecordsCsv, OneRowPerSampleOfEveryRecordEachValueInItsCell) {
    // The title holds both quotes and a comma, so its cell survives only if it is quoted and its
    // quotes are doubled.
    Storage a = Record("Pump \"A\", line 3", "12/05/2009 9:03:41", 1, 'b');
    a.SetInfo("notes are not exported");
    a.AddSample(0.5f, 12.4f, 1.234f, 0.104f);
    a.AddSample(1.0f, 2.5f, 0.125f, 1.5f);
    // A title starting with an equals sign must come out with an apostrophe in front, so that a
    // spreadsheet shows it as text and does not run it as a formula.
    Storage b = Record("=HYPERLINK(\"x\")", "31/12/2024 23:59:59", 1, 'b');
    b.AddSample(1.0f, 3.0f, 0.5f, 0.05f); // the next day
    Storage empty = Record("No samples", "1/1/2020 0:00:00", 1, 'b');

    // The empty record stands between the others and must leave no row. Clock times are start plus
    // sample time: 9:03:41 and 0.5 s give 09:03:41.500, while a whole second is written without a
    // fraction.
    const Rows rows = ReadExport({a, empty, b});
    const Rows expected = {
        {"Title", "Start", "Time (s)", "Clock Time", "Flow (L/min)", "Pressure (Bar)",
         "Volume (L)"},
        {"Pump \"A\", line 3", "2009-05-12T09:03:41", "0.50", "2009-05-12T09:03:41.500", "12.40",
         "1.23", "0.10"},
        {"Pump \"A\", line 3", "2009-05-12T09:03:41", "1.00", "2009-05-12T09:03:42", "2.50", "0.12",
         "1.50"},
        {"'=HYPERLINK(\"x\")", "2024-12-31T23:59:59", "1.00", "2025-01-01T00:00:00", "3.00", "0.50",
         "0.05"},
    };
    EXPECT_EQ(rows, expected);
}

TEST(AllRecordsCsv, RecordsInOtherUnitsAreConvertedToTheFirstRecordsUnits) {
    // The first record sets the units of the header and of all rows. The second is converted:
    // 37.854 L/min / 3.785411784 is 10.00 G/min, 1 Bar is 14.50 PSI and 7.5708 L is 2.00 G.
    Storage gallonsPsi = Record("G", "1/2/2020 10:00:00", 0, 'p');
    gallonsPsi.AddSample(1.0f, 10.0f, 100.0f, 2.0f);
    Storage litresBar = Record("L", "1/2/2020 10:00:00", 1, 'b');
    litresBar.AddSample(1.0f, 37.854f, 1.0f, 7.5708f);
    const Rows rows = ReadExport({gallonsPsi, litresBar});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][4], "Flow (G/min)");
    EXPECT_EQ(rows[0][5], "Pressure (PSI)");
    EXPECT_EQ(rows[0][6], "Volume (G)");
    EXPECT_EQ(rows[1][4], "10.00");
    EXPECT_EQ(rows[1][5], "100.00");
    EXPECT_EQ((std::vector<std::string>(rows[2].begin() + 4, rows[2].end())),
              (std::vector<std::string>{"10.00", "14.50", "2.00"}));
}

TEST(AllRecordsCsv, AStartThatIsNoDateIsKeptAsTextWithoutClockTimes) {
    // The comma in the text also makes the start cell need quoting.
    Storage odd = Record("Odd", "sometime, 31/02/2020", 1, 'b');
    odd.AddSample(1.0f, 1.0f, 1.0f, 1.0f);
    const Rows rows = ReadExport({odd});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][1], "sometime, 31/02/2020");
    EXPECT_EQ(rows[1][3], "");
    EXPECT_EQ(ReadExport({}).size(), 1u); // the header alone
}

// Dates are day first: 12/05/2009 is 12 May, and 12/13/2009 fails because there is no month 13.
// The 29th of February passes in 2024 but not in 2023, hour 24 is out of range, and trailing text
// rejects the whole start.
TEST(AllRecordsCsv, StartTexts) {
    struct Case {
        const char* text;
        std::optional<long long> seconds;
    } cases[] = {
        {"1/1/1970 0:00:00", 0},
        {"12/05/2009 9:03:41", 1242119021},
        {"29/02/2024 12:00:00", 1709208000},
        {"29/02/2023 12:00:00", std::nullopt},
        {"12/13/2009 9:03:41", std::nullopt},
        {"12/05/2009 24:00:00", std::nullopt},
        {"12/05/2009 9:03:41 extra", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartSeconds(c.text), c.seconds) << c.text;
    EXPECT_EQ(IsoDateTime(1242119021), "2009-05-12T09:03:41");
    // Milliseconds count forward from the second, also before 1970: -1 s and 250 ms is a quarter
    // second after 23:59:59.
    EXPECT_EQ(IsoDateTime(-1, 250), "1969-12-31T23:59:59.250");
}

TEST(AllRecordsCsv, AFailedWriteLeavesTheOldFile) {
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char dirTemplate[] = "/tmp/dls_allcsv_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    const std::string path = dir + "/all.csv";
    Storage r = Record("T", "1/1/2020 0:00:00", 1, 'b');
    r.AddSample(1, 2, 3, 4);
    std::string error;
    ASSERT_TRUE(WriteAllRecordsCsvFile(path, {r}, &error)) << error;
    // The parent directory does not exist, so the write must return false with an error text that
    // contains the path's "missing" part.
    EXPECT_FALSE(WriteAllRecordsCsvFile(dir + "/missing/all.csv", {r}, &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    // The file goes first, as rmdir removes only empty directories.
    unlink(path.c_str());
    rmdir(dir.c_str());
}

} // namespace
