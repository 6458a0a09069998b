/*
 * Holds the fast number writer and reader to the C library's results: the same bytes as printf and
 * the same bits as strtof. TestFloats supplies one large pool of values to both the writing and
 * the reading test, and small tables cover special values, limits and malformed text. The parsers
 * return the place where they stopped, or null when there is no number, so a text is accepted
 * whole only if that place is its end.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data/FastFormat.h"

namespace {

std::string Fixed(float v, int decimals) {
    char buf[kMaxNumberChars];
    // The end of the text comes from FormatFixed's return value, not from a terminating zero in
    // the buffer.
    return std::string(buf, FormatFixed(buf, v, decimals));
}

std::string Printf(float v, int decimals) {
    // The longest text is FLT_MAX with six decimals: a sign, 39 digits, a point and 6 digits make
    // 47 characters.
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    return buf;
}

// Comparing bits tells -0 from 0, which == treats as equal.
uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Floats of every kind: random bit patterns (all magnitudes, denormals, inf, nan), values of
// the size the meter produces, and the neighbours of decimal ties such as 0.0000005.
std::vector<float> TestFloats() {
    // The fixed seed repeats the same bit patterns on every run, so a mismatch can be reproduced.
    std::mt19937 rng(12345);
    std::vector<float> v = {0.0f,    -0.0f,   0.5f,        1.5f,   2.5f,       -0.5f,
                            0.125f,  0.375f,  0.0000005f,  5e-7f,  1e-7f,      -1e-7f,
                            9e12f,   9.1e12f, 1e13f,       -3e15f, FLT_MAX,    -FLT_MAX,
                            FLT_MIN, 1e-45f,  16777216.0f, 4.5e9f, 123456.789f};
    for (int i = 0; i < 40000; ++i) {
        const uint32_t b = rng();
        float f;
        std::memcpy(&f, &b, sizeof f);
        v.push_back(f);
    }
    std::uniform_real_distribution<float> realistic(-2000.0f, 2000.0f);
    for (int i = 0; i < 40000; ++i)
        v.push_back(realistic(rng));
    // Volumes and times of long recordings: every magnitude up to beyond 10^9, where the
    // digits no longer fit one group of eight, and whole numbers at the group's edges.
    std::uniform_real_distribution<double> exponent(-2.0, 10.5);
    for (int i = 0; i < 40000; ++i) {
        // Drawing the exponent evenly gives small and large magnitudes equal weight; drawing the
        // value evenly would leave almost none below a million.
        const auto f = static_cast<float>(std::pow(10.0, exponent(rng)));
        v.push_back(i % 3 ? f : -f);
    }
    // Steps through every float in a narrow band around each edge. Around 100000000 floats are 8
    // apart, so the band of about 200 holds some 25 of them.
    for (double edge : {99.999999, 100.0, 99999999.0, 100000000.0, 999999999.0, 1e9, 1e15})
        for (float f = static_cast<float>(edge * 0.999999); f <= edge * 1.000001;
             f = std::nextafter(f, INFINITY))
            v.push_back(f);
    for (int i = 0; i < 20000; ++i) {
        const int tie = static_cast<int>(rng() % 2000000) - 1000000;
        // Half a unit of the sixth or second decimal: 12 gives 12.5 × 0.01 = 0.125. The floats
        // just below and above it must round to different sides, which shows up a writer that
        // rounds too early.
        const float base = static_cast<float>((tie + 0.5) * (i % 2 ? 1e-6 : 1e-2));
        v.push_back(std::nextafter(base, -INFINITY));
        v.push_back(base);
        v.push_back(std::nextafter(base, INFINITY));
    }
    return v;
}

TEST(FastFormat, FixedMatchesPrintfByteForByte) {
    const std::vector<float> values = TestFloats();
    for (int decimals : {0, 2, 6}) {
        int mismatches = 0;
        for (float v : values) {
            if (std::isnan(v)) continue; // printf's nan sign is checked below
            const std::string want = Printf(v, decimals);
            const std::string got = Fixed(v, decimals);
            // The count goes up at every mismatch, but only the first five are printed, so a
            // broken writer doesn't flood the log.
            if (got != want && ++mismatches <= 5) {
                ADD_FAILURE() << "decimals " << decimals << " bits 0x" << std::hex << Bits(v)
                              << ": got " << got << " want " << want;
            }
        }
        EXPECT_EQ(mismatches, 0) << "decimals " << decimals;
    }
}

TEST(FastFormat, EightDigitsOfAnyNumberBelowAHundredMillion) {
    std::vector<uint32_t> numbers = {0, 9, 10, 99, 100, 9999, 10000, 10099, 99999999};
    for (uint32_t n = 0; n < 100000000; n += 1009)
        numbers.push_back(n);
    // For 1234 this adds 00001234, 12340000 and 12341234; the largest, 9999 × 10001, is 99999999
    // and still has eight digits.
    for (uint32_t n = 0; n < 10000; ++n) // every lane value, in both lanes
        numbers.insert(numbers.end(), {n, n * 10000, n * 10001});
    for (uint32_t n : numbers) {
        char want[9];
        std::snprintf(want, sizeof want, "%08u", n);
        // Each byte holds a digit from 0 to 9, so adding 0x30 to all eight at once makes them
        // characters without a carry into the next byte.
        const uint64_t text = fastformat_detail::EightDigitBytes(n) + 0x3030303030303030u;
        char got[8];
        // The bytes are taken in memory order, so the leading digit has to be the first byte in
        // memory.
        std::memcpy(got, &text, sizeof got);
        ASSERT_EQ(std::string(got, 8), want);
    }
}

TEST(FastFormat, SpecialValuesAndRounding) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Exact ties go to the even digit: 0.5 becomes 0, 1.5 and 2.5 both become 2, and 0.125 becomes
    // 0.12. A negative value that rounds to zero keeps its sign.
    const struct {
        float v;
        int decimals;
        const char* want;
    } cases[] = {
        {0.5f, 0, "0"},          {1.5f, 0, "2"},
        {2.5f, 0, "2"},          {-0.4f, 0, "-0"},
        {-0.0f, 6, "-0.000000"}, {-1e-7f, 6, "-0.000000"},
        {0.125f, 2, "0.12"},     {0.375f, 2, "0.38"},
        {12.4f, 0, "12"},        {1.234f, 2, "1.23"},
        {0.5f, 2, "0.50"},       {INFINITY, 6, "inf"},
        {-INFINITY, 2, "-inf"},  {nan, 6, "nan"},
        {-nan, 6, "-nan"},       {1e13f, 6, "9999999827968.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fixed(c.v, c.decimals), c.want) << c.want;
    char buf[32];
    // The lowest 32-bit number has no positive counterpart in 32 bits, so a writer that negated it
    // in that type would overflow.
    EXPECT_EQ(std::string(buf, FormatInt(buf, -2147483648LL)), "-2147483648");
    EXPECT_EQ(std::string(buf, FormatInt(buf, 430000)), "430000");
}

TEST(FastFormat, ParseFloatGivesTheSameBitsAsStrtof) {
    // Every text the writer makes, plus other spellings strtof accepts.
    std::vector<std::string> texts = {
        "1.",        ".5",           "+2.25",          "-0",       "1e3",     "1E-3",
        "inf",       "-inf",         "infinity",       "1e39",     "-1e39",   "1e-50",
        "0.0000005", "3.4028235e38", "1.17549435e-38", "0.000001", "00012.50"};
    for (float v : TestFloats()) {
        // NaN is left out because its bits need not survive as text; it is checked on its own at
        // the end.
        if (!std::isnan(v)) texts.push_back(Printf(v, 6));
    }
    int mismatches = 0;
    for (const std::string& t : texts) {
        float got = -1.0f;
        const char* end = ParseFloat(t.data(), t.data() + t.size(), got);
        char* strtofEnd = nullptr;
        const float want = std::strtof(t.c_str(), &strtofEnd);
        if ((end != t.data() + t.size() || Bits(got) != Bits(want)) && ++mismatches <= 5)
            ADD_FAILURE() << t << ": got " << got << " want " << want;
        // Checks the test's own data: strtof must use up each text, or it would be no measure for
        // the parser.
        ASSERT_EQ(strtofEnd, t.c_str() + t.size()) << t;
    }
    EXPECT_EQ(mismatches, 0);

    float v = 0;
    const std::string nanText = "-nan";
    ASSERT_NE(ParseFloat(nanText.data(), nanText.data() + nanText.size(), v), nullptr);
    EXPECT_TRUE(std::isnan(v));
}

TEST(FastFormat, ParseRejectsWhatIsNoNumber) {
    for (const std::string t : {"", " 1", "x", "+", "-", "+-1", "++1", ".", "e5", "1,5x"}) {
        float f = 0;
        int i = 0;
        const char* end = ParseFloat(t.data(), t.data() + t.size(), f);
        // For the empty text start and end are the same place, so the parser has to return null,
        // not the start, to count as rejecting it.
        const bool whole = end == t.data() + t.size();
        EXPECT_FALSE(whole) << "float " << t;
        if (t == "1,5x") {
            EXPECT_EQ(end, t.data() + 1); // stops at the comma
        }
        EXPECT_NE(ParseInt(t.data(), t.data() + t.size(), i), t.data() + t.size()) << "int " << t;
    }
}

// A number beyond the range of int fails like any other bad text, but also sets tooLarge, so a
// caller can tell 2147483648 from abc.
TEST(FastFormat, ParseIntRange) {
    const struct {
        const char* text;
        bool ok;
        int value;
        bool tooLarge;
    } cases[] = {
        {"430000", true, 430000, false},
        {"+5", true, 5, false},
        {"-12", true, -12, false},
        {"2147483647", true, 2147483647, false},
        {"-2147483648", true, INT32_MIN, false},
        {"2147483648", false, 0, true},
        {"99999999999999999999", false, 0, true},
        {"+-3", false, 0, false},
        {"abc", false, 0, false},
    };
    for (const auto& c : cases) {
        const std::string t = c.text;
        int v = 0;
        bool tooLarge = false;
        const char* end = ParseInt(t.data(), t.data() + t.size(), v, &tooLarge);
        EXPECT_EQ(end != nullptr, c.ok) << t;
        EXPECT_EQ(tooLarge, c.tooLarge) << t;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << t;
        }
    }
}

} // namespace
