/*
 * Checks the fast reader for lines of four decimal numbers, in its vector and its portable form,
 * against strtof. Generated texts are joined into lines, placed among misleading bytes and read by
 * both forms, and the floats must match bit for bit. The reader may decline a line, which leaves
 * it to the general parser, but it must not accept one and get it wrong. So the tests also fix
 * which lines it has to decline: those with a number halfway between two floats, and those in any
 * unusual form.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "data/FastFormat.h"
#include "data/SampleLine.h"

namespace {

using Reader = bool (*)(const char*, float*, const char*&);

struct Variant {
    const char* name;
    Reader read;
};
const Variant kVariants[] = {{"vector", ParseSampleLine}, {"portable", ParseSampleLinePortable}};

// The line inside readable bytes that tempt over-reading: digits, stops and blanks before it
// and after its end.
struct Placed {
    // The text in front is exactly 8 characters long and must match kSampleLineBefore, or Line()
    // would not point at the first character of the line. The sevens at the end keep a full window
    // readable behind even the shortest line.
    explicit Placed(const std::string& line)
        : bytes("7.7 77.7" + line + "77.7 7.77 777.7 7.7\r\n" +
                std::string(kSampleLineWindow, '7')) {}
    const char* Line() const { return bytes.data() + kSampleLineBefore; }
    std::string bytes;
};

// The decimal text lies exactly on a midpoint between two floats (once rounded to double, as
// the readers see it): the sample line reader leaves those to ParseFloat.
bool IsTie(const std::string& text) {
    const double d = std::strtod(text.c_str(), nullptr);
    const float f = std::strtof(text.c_str(), nullptr);
    if (static_cast<double>(f) == d) return false;
    // The neighbour is taken on the side where the decimal lies. For 1048576.0625, f is 1048576
    // and the next float up is 1048576.125; their mean equals d, so it is a tie. The sum is formed
    // in double, where it is exact.
    const float other = std::nextafter(f, d > f ? INFINITY : -INFINITY);
    return (static_cast<double>(f) + static_cast<double>(other)) / 2 == d;
}

std::string Fixed6(float v) {
    char buf[kMaxNumberChars];
    // The extent of the text comes from the result of FormatFixed6, not from a terminating zero.
    return std::string(buf, FormatFixed6(buf, v));
}

std::string Decimal(long long micro) {
    char buf[64];
    // The sign is written separately because integer division loses it: -5 / 1000000 is 0, but the
    // text has to be -0.000005.
    std::snprintf(buf, sizeof buf, "%s%lld.%06lld", micro < 0 ? "-" : "",
                  std::llabs(micro) / 1000000, std::llabs(micro) % 1000000);
    return buf;
}

// Reads lines of four copies of each text (rotated, so every column sees every text) with both
// readers: each line must be taken unless a text is a tie, with strtof's bits and the right end.
void ExpectReadLikeStrtof(const std::vector<std::string>& texts) {
    struct Expected {
        uint32_t bits;
        bool tie;
    };
    std::vector<Expected> expected;
    for (const std::string& t : texts)
        expected.push_back({std::bit_cast<uint32_t>(std::strtof(t.c_str(), nullptr)), IsTie(t)});
    // Stops after a few failures, since one fault could otherwise report hundreds of thousands of
    // lines.
    int failures = 0;
    for (std::size_t i = 0; i < texts.size() && failures < 5; ++i) {
        std::size_t at[4];
        std::string line;
        bool tie = false;
        for (int c = 0; c < 4; ++c) {
            // Line i takes texts i to i + 3, wrapping at the end of the list. The line ends
            // alternate with i, so both \n and \r\n are covered.
            at[c] = (i + c) % texts.size();
            line += texts[at[c]] + (c < 3 ? " " : i % 2 ? "\n" : "\r\n");
            tie |= expected[at[c]].tie;
        }
        const Placed placed(line);
        for (const Variant& v : kVariants) {
            float out[4] = {};
            const char* next = nullptr;
            const bool ok = v.read(placed.Line(), out, next);
            // One tie among the four numbers is enough for the whole line to be declined, and
            // without a tie declining is a failure too.
            bool good = ok == !tie;
            if (ok) {
                // The reader must leave next just behind the line feed, where the following line
                // starts.
                good &= next == placed.Line() + line.size();
                // Comparing bits instead of values tells -0.0 from 0.0.
                for (int c = 0; c < 4; ++c)
                    good &= std::bit_cast<uint32_t>(out[c]) == expected[at[c]].bits;
            }
            if (!good) {
                ++failures;
                ADD_FAILURE() << v.name << ": " << line << " read " << ok << " (tie " << tie << ") "
                              << out[0] << " " << out[1] << " " << out[2] << " " << out[3];
            }
        }
    }
}

TEST(SampleLine, WrittenLinesReadLikeStrtof) {
    std::mt19937 rng(99);
    std::vector<std::string> texts;
    for (float f : {0.0f, -0.0f, 0.5f, 1e-7f, -1e-7f, 5e-7f, 0.0000015f, 9999999.0f, -9999999.0f,
                    8388608.5f, 1048576.0625f, 123456.789f})
        texts.push_back(Fixed6(f));
    // Every magnitude the reader takes, and the meter's own ranges.
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 60000; ++i) {
        // The exponents run from -7 to 6, and with the factor 9.99 the largest values stay below
        // ten million, so they have at most seven digits before the stop.
        const float magnitude = std::pow(10.0f, static_cast<float>(i % 14) - 7.0f);
        texts.push_back(Fixed6((i % 3 ? 1.0f : -1.0f) * unit(rng) * magnitude * 9.99f));
    }
    ExpectReadLikeStrtof(texts);
}

TEST(SampleLine, EveryDecimalOfSomeRangesReadsLikeStrtof) {
    // Consecutive six-decimal texts, where floats are dense and where they are 1/8 apart (with
    // exact ties such as 1048576.062500), and texts of 1 and 7 decimals.
    std::vector<std::string> texts;
    // Gives -0.150000 to 0.149999; the second loop gives 1048576.000000 to 1048576.299999.
    for (long long k = 0; k < 300000; ++k)
        texts.push_back(Decimal(k - 150000));
    for (long long k = 0; k < 300000; ++k)
        texts.push_back(Decimal(1048576000000LL + k));
    for (int k = 0; k < 3000; ++k) {
        texts.push_back(std::to_string(k) + "." + std::to_string(k % 10));
        // Pads k to six digits and adds a 5 as the seventh: 12 becomes 0.0000125.
        texts.push_back("0." + std::string(6 - std::to_string(k).size(), '0') + std::to_string(k) +
                        "5");
    }
    ExpectReadLikeStrtof(texts);
}

TEST(SampleLine, OtherFormsAreLeftToTheGeneralReader) {
    // Each line has three numbers of 15 characters with a blank after each, 48 in all. With 14
    // more and \r the line feed is at index 63, the last place in a window of 64 bytes. One more
    // digit moves it to 64, and the line is declined although each number alone would pass.
    const std::string l63 = "1234567.1234567 1234567.1234567 1234567.1234567 1234567.123456\r\n";
    const std::string l64 = "1234567.1234567 1234567.1234567 1234567.1234567 1234567.1234567\r\n";
    ASSERT_EQ(l63.find('\n'), 63u);
    // Accepted is only the plain form: an optional minus, one to seven digits, a stop, one to
    // seven digits, single blanks between, and \n or \r\n directly after the fourth number. Each
    // line here breaks one of these rules.
    const std::string rejected[] = {
        "1.5 2.5 3.5\r\n",
        "1.5 2.5 3.5 4.5 5.5\r\n",
        " 1.5 2.5 3.5 4.5\r\n",
        "1.5  2.5 3.5 4.5\r\n",
        "1.5\t2.5 3.5 4.5\r\n",
        "1.5 2.5 3.5 4.5 \r\n",
        "1 2.5 3.5 4.5\r\n",
        "1.5 2.5 3.5 4\r\n",
        "1. 2.5 3.5 4.5\r\n",
        ".5 2.5 3.5 4.5\r\n",
        "+1.5 2.5 3.5 4.5\r\n",
        "-.5 2.5 3.5 4.5\r\n",
        "--1.5 2.5 3.5 4.5\r\n",
        "1-1.5 2.5 3.5 4.5\r\n",
        "1.5- 2.5 3.5 4.5\r\n",
        "1.5e3 2.5 3.5 4.5\r\n",
        "1.5 2.5 3.5 4.5e1\r\n",
        "1.5.5 2.5 3.5 4.5\r\n",
        "12345678.5 2.5 3.5 4.5\r\n",
        "1.12345678 2.5 3.5 4.5\r\n",
        "inf 2.5 3.5 4.5\r\n",
        "1,5 2.5 3.5 4.5\r\n",
        "1.5 2.5 3.5 4.5\r\r\n",
        "1.5 2.5 3.5 4.5\r",
        "\r\n",
        "\n",
        "1.5 2.5\r\n3.5 4.5\r\n",
        "1.5 2.5 3.5 4.5x\r\n",
        "1.5 2.5 3.5 -\r\n",
        l64,
    };
    for (const std::string& line : rejected) {
        for (const Variant& v : kVariants) {
            float out[4];
            const char* next = nullptr;
            EXPECT_FALSE(v.read(Placed(line).Line(), out, next)) << v.name << ": " << line;
        }
    }
    for (const Variant& v : kVariants) {
        float out[4];
        const char* next = nullptr;
        const Placed longest(l63);
        EXPECT_TRUE(v.read(longest.Line(), out, next)) << v.name;
        EXPECT_EQ(next, longest.Line() + 64);
        // Floats of this size are 0.125 apart, and 1234567.125 is the one nearest to
        // 1234567.123456.
        EXPECT_EQ(out[3], 1234567.125f);
    }
}

} // namespace
