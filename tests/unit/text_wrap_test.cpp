#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "plot/Report.h"
#include "plot/TextWrap.h"

namespace {

int CodePoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Ten per character, and blanks inside a text wider than alone, so that the sum of the parts
// says less than the whole. Counts what it is given.
struct Measure {
    long long bytes = 0;
    int calls = 0;
    int operator()(const std::string& s) {
        bytes += static_cast<long long>(s.size());
        ++calls;
        int blanks = 0;
        for (char c : s)
            blanks += c == ' ';
        return 10 * CodePoints(s) + 3 * blanks * blanks;
    }
    TextMeasure Fn() {
        return [this](const std::string& s) { return (*this)(s); };
    }
};

std::string Words(size_t bytes, unsigned seed) {
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < bytes) {
        text.append(1 + rng() % 12, static_cast<char>('a' + rng() % 26));
        text += rng() % 9 ? " " : "  ";
    }
    return text;
}

std::string WordsOf(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line;
    std::string words;
    for (char c : all)
        if (c != ' ') words += c;
    return words;
}

TEST(TextWrap, LinesFitAndKeepEveryWordInOrder) {
    const std::string accented = "ab äöüßé xy Größenänderung über Straßenbahnhaltestelle";
    for (const std::string& text : {Words(5000, 1), Words(5000, 2), accented}) {
        for (const int width : {60, 155, 400}) {
            Measure m;
            const std::vector<std::string> lines = WrapText(text, width, m.Fn());
            for (const std::string& line : lines) {
                EXPECT_LE(m(line), width) << line;
                EXPECT_FALSE(line.empty());
                EXPECT_NE(line.front(), ' ');
                EXPECT_NE(line.back(), ' ');
            }
            EXPECT_EQ(WordsOf(lines), WordsOf({text})) << width;
            // Greedy: the next line's first word would not have fitted.
            for (size_t k = 0; k + 1 < lines.size(); ++k) {
                const std::string next = lines[k + 1].substr(0, lines[k + 1].find(' '));
                if (m(next) <= width) {
                    EXPECT_GT(m(lines[k] + " " + next), width) << lines[k];
                }
            }
        }
    }
}

TEST(TextWrap, MeasuringFollowsTheLengthOfTheText) {
    // A long word is measured character by character, not as the rest of the word again for
    // every line it gives.
    for (const std::string& text : {std::string(200'000, 'w'), Words(200'000, 3)}) {
        Measure m;
        const std::vector<std::string> lines = WrapText(text, 500, m.Fn());
        EXPECT_GT(lines.size(), 3000u);
        EXPECT_LT(m.bytes, 8 * static_cast<long long>(text.size()));
    }
}

TEST(TextWrap, TextBeyondTheLastLineIsElided) {
    struct Case {
        std::string text;
        size_t maxLines;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three four five six", 2, {"one two", "three …"}},
        {"one two three six", 2, {"one two", "three six"}}, // fits: nothing elided
        {"abcdefghijklmnopqrstuvwxyz", 2, {"abcdefghij", "klmnopqrs…"}},
        {"one two three", 1, {"one two…"}},
        {"onetwothree four", 1, {"onetwothr…"}},
        {"", 1, {""}},
    };
    for (const Case& c : cases) {
        Measure m;
        EXPECT_EQ(WrapText(c.text, 100, m.Fn(), c.maxLines), c.lines) << c.text;
    }
    // A megabyte of text, with or without blanks, costs no more than the lines shown.
    for (const std::string& text : {std::string(1 << 20, 'w'), Words(1 << 20, 4)}) {
        Measure m;
        const std::vector<std::string> lines = WrapText(text, 500, m.Fn(), 4);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines.back().substr(lines.back().size() - 3), "…");
        EXPECT_LE(m(lines.back()), 500);
        EXPECT_LT(m.bytes, 20'000);
    }
}

TEST(TextWrap, TheReportShowsTheStartOfLongTitlesAndNotes) {
    Storage record("12/05/2009 9:03:41", 1000, 1, false);
    record.SetTitle(Words(100'000, 5));
    record.SetInfo(Words(100'000, 6));
    for (int k = 1; k <= 60; ++k)
        record.AddSample(float(k), float(k % 20), 2.0f, 0.25f * k);
    std::string error;
    const std::string pdf = ReportPdf({&record}, "job.kvo", ReportPlotStyle{}, &error);
    ASSERT_FALSE(pdf.empty()) << error;

    char dir[] = "/tmp/dlswrapXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/report.pdf";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(pdf.data(), 1, pdf.size(), out);
    std::fclose(out);
    std::string text;
    if (FILE* pipe = popen(("pdftotext '" + path + "' -").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        pclose(pipe);
    }
    std::remove(path.c_str());
    rmdir(dir);

    EXPECT_NE(text.find(record.GetTitle().substr(0, 20)), std::string::npos);
    EXPECT_NE(text.find(record.GetInfo().substr(0, 20)), std::string::npos);
    EXPECT_NE(text.find("…"), std::string::npos);
    EXPECT_LT(text.size(), 20'000u) << "the page holds only the start of each text";
}

} // namespace
