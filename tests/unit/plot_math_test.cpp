/*
 * Checks the pure arithmetic behind a plot: label texts, tick positions, conversion of values to
 * pixels, data bounds, fitting a view, and finding points by time. Each test calls the functions
 * with literal inputs and compares the results with numbers worked out by hand, so the tests share
 * nothing but the NaN and infinity constants. Bad input gets as much attention as good input: NaN,
 * infinity, empty arrays, zero ranges and huge values must all give a defined, bounded result. The
 * point search exists as a binary search and as a scan, and both must pick the same index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "plot/PlotMath.h"

namespace {

using namespace plotmath;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Before the record's start a label counts back with a minus sign: never the day before.
TEST(PlotMathTest, TimeLabelsWrapToOneDayAndDropHourZero) {
    // Fractions are cut toward zero: -10.7 gives -00:10, and -0.5 becomes 0 and loses its sign.
    // 86400 is one whole day, so the remainder is 0, and the hour part appears only when it is not
    // zero.
    const struct {
        double seconds;
        const char* label;
    } cases[] = {
        {0, "00:00"},        {125, "02:05"},    {3725, "01:02:05"}, {86400, "00:00"},
        {-10, "-00:10"},     {-10.7, "-00:10"}, {59.9, "00:59"},    {3600, "01:00:00"},
        {86399, "23:59:59"}, {-20, "-00:20"},   {-0.5, "00:00"},    {-3725, "-01:02:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeLabel(c.seconds), c.label) << c.seconds;
    // Values no clock can show still give some label instead of an undefined conversion.
    for (double odd : {1e300, -1e300, double(kNaN), double(kInf)})
        EXPECT_FALSE(TimeLabel(odd).empty());
}

TEST(PlotMathTest, ValueAndLegendFormats) {
    // With a second argument of 0 or -1 the label keeps one decimal, with 1 or 2 it has none. The
    // one decimal also rounds away the binary noise in 0.30000000000000004.
    EXPECT_EQ(ValueLabel(2.0, 0), "2.0");
    EXPECT_EQ(ValueLabel(0.30000000000000004, -1), "0.3");
    EXPECT_EQ(ValueLabel(300, 2), "300");
    EXPECT_EQ(ValueLabel(20, 1), "20");
    EXPECT_EQ(ValueLabel1(300), "300.0");
    // Below 30 there are two decimals, from 30 on none. The choice is made on the value before
    // rounding: 29.996 prints as 30.00 and keeps its decimals, while 30 itself prints bare. The
    // blanks on both sides are part of the text.
    const struct {
        double value;
        const char* text;
    } legend[] = {
        {29.994, " 29.99 "}, {29.996, " 30.00 "}, {30, " 30 "},
        {45.4, " 45 "},      {-1, " -1.00 "},     {12.4, " 12.40 "},
    };
    for (const auto& c : legend)
        EXPECT_EQ(LegendValue(c.value), c.text) << c.value;
}

TEST(PlotMathTest, TicksAreDecadeStepsCoveringTheExtent) {
    // 20 px/unit: dig 0, one unit apart; 1 px/unit: dig 2, 100 apart.
    Ticks t = Ticks::Compute(20, 0, 100);
    EXPECT_EQ(t.dig, 0);
    EXPECT_DOUBLE_EQ(t.step, 1);
    ASSERT_EQ(t.values.size(), 10u);
    // 100 px at 20 px/unit show -2.5 to 2.5. The ticks go on past both edges, here to -5 and 4.
    EXPECT_DOUBLE_EQ(t.values.front(), -5);
    EXPECT_DOUBLE_EQ(t.values.back(), 4);

    t = Ticks::Compute(1, 150, 300);
    EXPECT_EQ(t.dig, 2);
    // A step of 1000 would lie 1000 px apart, so 100 is taken. The 300 px around 150 show 0 to
    // 300, and the ticks run past that on both sides.
    EXPECT_EQ(t.values, (std::vector<double>{-200, -100, 0, 100, 200, 300, 400}));

    t = Ticks::Compute(128, 0, 10); // exactly 128 px apart is still one decade
    EXPECT_EQ(t.dig, 0);
    t = Ticks::Compute(1000, 0.05, 200);
    EXPECT_EQ(t.dig, -1);
    // Exact decimal ticks: the tick at 1 s is 1, not 0.999... (which would label 00:00).
    EXPECT_EQ(t.values, (std::vector<double>{-0.2, -0.1, 0, 0.1, 0.2}));
    t = Ticks::Compute(100, 0, 600);
    // Counts exact matches, so a tick that drifted by one bit through repeated adding of 0.1 or
    // the like would fail here.
    EXPECT_EQ(std::count(t.values.begin(), t.values.end(), 1.0), 1);
    t = Ticks::Compute(0.1, 3050, 300);
    EXPECT_EQ(t.values, (std::vector<double>{0, 1000, 2000, 3000, 4000, 5000, 6000}));

    // No scale, or a centre so large that adding a step changes nothing: a bounded result.
    EXPECT_TRUE(Ticks::Compute(0, 0, 300).values.empty());
    EXPECT_TRUE(Ticks::Compute(-2, 0, 300).values.empty());
    EXPECT_TRUE(Ticks::Compute(std::nan(""), 0, 300).values.empty());
    // Neighbouring doubles near 1e20 are 16384 apart, so adding a step of 100 gives the same
    // number again. A loop waiting for the value to pass the right edge would not end without a
    // limit.
    EXPECT_LE(Ticks::Compute(1, 1e20, 300).values.size(), 100u);
    EXPECT_LE(Ticks::Compute(1e-300, 0, 300).values.size(), 100u);
}

TEST(PlotMathTest, PixelsAreTruncatedAndClamped) {
    EXPECT_EQ(PixelX(10.9, 0, 1), 10);
    EXPECT_EQ(PixelX(-10.9, 0, 1), -10); // toward zero
    EXPECT_EQ(PixelY(0, 100, 1), 100);   // y grows upwards
    // Converting a double beyond the range of int is undefined in C++, so the limit of one million
    // has to be applied before the cast. NaN compares false with both limits and needs its own
    // answer, 0.
    EXPECT_EQ(ToPixel(1e300), 1000000);
    EXPECT_EQ(ToPixel(-kInf), -1000000);
    EXPECT_EQ(ToPixel(kNaN), 0);
}

TEST(PlotMathTest, BoundsPadFiniteValuesAndIgnoreTheRest) {
    // With no points the box is still 2 wide and 2 high, so a caller that divides by the range
    // does not divide by zero; the any flag tells this box from a real one.
    const Bounds none = ComputeBounds(nullptr, nullptr, 0);
    EXPECT_FALSE(none.any);
    EXPECT_EQ((std::vector<double>{none.minX, none.maxX, none.minY, none.maxY}),
              (std::vector<double>{-1, 1, -1, 1}));

    const float xs[] = {1, 2, kNaN, 4, 99, 5};
    const float ys[] = {3, -2, 7, kInf, 1000, 6};
    // A point counts only if both of its coordinates are finite: the 7 beside a NaN and the 4
    // beside an infinity are left out. That leaves x 1 to 2 and y -2 to 3, each widened by 0.5 on
    // both sides.
    const Bounds b = ComputeBounds(xs, ys, 4); // the 99/1000 point is beyond n
    EXPECT_TRUE(b.any);
    EXPECT_EQ((std::vector<double>{b.minX, b.maxX, b.minY, b.maxY}),
              (std::vector<double>{0.5, 2.5, -2.5, 3.5}));

    const float bad[] = {kNaN, kInf};
    EXPECT_FALSE(ComputeBounds(bad, bad, 2).any);
}

TEST(PlotMathTest, FitCentresTheBoxInsideTheMargins) {
    BBox box{0.5, 99.5, -0.5, 10.5, 1.5, 4.5};
    View v = FitView(View{}, box, 500, 400);
    // The margins take 100 px of the width and 80 px of the height, leaving 400 px for 99 units
    // and 320 px for 11. The positions are the middles of the ranges: (0.5 + 99.5) / 2 = 50.
    EXPECT_DOUBLE_EQ(v.scaleX, 400.0 / 99);
    EXPECT_DOUBLE_EQ(v.posX, 50);
    EXPECT_DOUBLE_EQ(v.scaleY, 320.0 / 11);
    EXPECT_DOUBLE_EQ(v.posY, 5);
    EXPECT_DOUBLE_EQ(v.scaleY2, 320.0 / 3);
    EXPECT_DOUBLE_EQ(v.posY2, 3);

    // Zero ranges leave the scale alone, and so does a missing secondary range.
    const View start{2, 7, 3, 8, 4, 9};
    v = FitView(start, BBox{5, 5, 1, 3, 0, 0}, 500, 400);
    EXPECT_DOUBLE_EQ(v.scaleX, 2);
    // The position stays with its scale: 7 is kept although the middle of the empty range is 5.
    EXPECT_DOUBLE_EQ(v.posX, 7);
    EXPECT_DOUBLE_EQ(v.scaleY, 160);
    EXPECT_DOUBLE_EQ(v.scaleY2, 4);
    EXPECT_DOUBLE_EQ(v.posY2, 9);

    // A window narrower than the margins must not mirror the plot.
    v = FitView(View{}, box, 64, 64);
    // 64 px less 100 px of margins is -36, which would turn the scale negative if used as it is.
    EXPECT_GT(v.scaleX, 0);
    EXPECT_GT(v.scaleY, 0);
}

TEST(PlotMathTest, NearestPointTiesGoToTheFirstAndBadPointsAreSkipped) {
    const float xs[] = {0, 1, 1, 2, 4, 4, 6};
    const float ys[] = {0, 1, 2, 3, 4, kNaN, 6};
    const size_t n = std::size(xs);
    // 0.5 lies midway between 0 and 1 and goes to the earlier point. For 1 the first of the two
    // equal times wins. For 5 the candidates are 4 and 6, again a tie, and index 4 is taken
    // because index 5 has a NaN value.
    const struct {
        double x;
        size_t index;
    } cases[] = {
        {-5, 0},  {0.5, 0}, {0.6, 1}, {1, 1},   {1.5, 1}, {3, 3},
        {3.1, 4}, {4, 4},   {5, 4},   {5.1, 6}, {99, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NearestIndex(xs, ys, n, c.x, true), c.index) << "binary " << c.x;
        EXPECT_EQ(NearestIndex(xs, ys, n, c.x, false), c.index) << "scan " << c.x;
    }
    // An index equal to the number of points means that none was found, which for an empty array
    // is 0. Callers must compare with n before using the index.
    EXPECT_EQ(NearestIndex(xs, ys, 0, 1, true), 0u);
    EXPECT_EQ(NearestIndex(xs, ys, n, std::nan(""), true), n);
    const float allBad[] = {kNaN, kNaN};
    EXPECT_EQ(NearestIndex(xs, allBad, 2, 1, true), 2u);
    EXPECT_EQ(NearestIndex(xs, allBad, 2, 1, false), 2u);

    // Unordered times fall back to the scan; NaN times are never picked.
    const float ux[] = {5, kNaN, 1, 3, 1};
    const float uy[] = {0, 0, 0, 0, 0};
    EXPECT_FALSE(NonDecreasing(ux, 0, 5));
    // Times 1 at index 2 and index 4 are equally near to 0, so the scan too must keep the first.
    EXPECT_EQ(NearestIndex(ux, uy, 5, 0, false), 2u);
    EXPECT_EQ(NearestIndex(ux, uy, 5, 4.5, false), 0u);
}

TEST(PlotMathTest, BinarySearchAgreesWithTheScanOnSampledTimes) {
    // The fixed seed makes the engine give the same sequence in each run, so a failure can be
    // repeated.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> gap(0, 3);
    std::vector<float> xs, ys;
    float t = 0;
    for (int i = 0; i < 2000; ++i) {
        t += gap(rng) * 0.5f; // repeats included
        xs.push_back(t);
        ys.push_back(i % 97 == 0 ? kNaN : float(i));
    }
    // The binary search is only valid on ordered times, so the comparison below would mean nothing
    // without this.
    ASSERT_TRUE(NonDecreasing(xs.data(), 0, xs.size()));
    std::uniform_real_distribution<double> probe(-10, t + 10);
    for (int k = 0; k < 1000; ++k) {
        // Times are multiples of 0.5, which float holds exactly. Adding 0.25 hits the midpoint
        // where the next gap is 0.5, and the largest index used, 199 * 7 = 1393, is inside the
        // 2000 points.
        const double x = k < 200 ? xs[k * 7] + 0.25 : probe(rng); // exact midpoints too
        ASSERT_EQ(NearestIndex(xs.data(), ys.data(), xs.size(), x, true),
                  NearestIndex(xs.data(), ys.data(), xs.size(), x, false))
            << x;
    }
}

TEST(PlotMathTest, VisibleRangeKeepsOneNeighbourEachSide) {
    const float xs[] = {0, 1, 2, 3, 4, 5, 6, 7};
    const IndexRange r = VisibleRange(xs, 8, 2.5, 4.5);
    // Times 3 and 4 lie inside. One neighbour on each side, 2 and 5, lets a line be drawn up to
    // the edges; end is one past the last index, so 6.
    EXPECT_EQ(r.begin, 2u);
    EXPECT_EQ(r.end, 6u);
    const IndexRange all = VisibleRange(xs, 8, -100, 100);
    EXPECT_EQ(all.begin, 0u);
    EXPECT_EQ(all.end, 8u);
    const IndexRange left = VisibleRange(xs, 8, -10, -5);
    // Nothing lies inside, but the first point is still the right-hand neighbour of the window.
    EXPECT_EQ(left.begin, 0u);
    EXPECT_EQ(left.end, 1u);
}

} // namespace
