// The extents a record keeps for its plot follow every change to its series.
#include <gtest/gtest.h>

#include <cmath>

#include "data/Storage.h"

namespace {

void ExpectExtent(const Extent& e, float min, float max, const char* what) {
    EXPECT_FALSE(e.Empty()) << what;
    EXPECT_EQ(e.min, min) << what;
    EXPECT_EQ(e.max, max) << what;
}

TEST(StorageExtent, FollowsAppendsTheFilterAndCopies) {
    Storage s("1/1/2020 0:00:00", 1000, 1, false);
    EXPECT_TRUE(s.ExtentOf(SeriesColumn::Flow).Empty());
    EXPECT_TRUE(s.TimeNonDecreasing());

    // Non-finite values are left out, whichever end they would have set.
    const float time[] = {1, 2, 3, 4, 5};
    const float flow[] = {10, INFINITY, -2, NAN, 7};
    const float pressure[] = {NAN, NAN, NAN, NAN, NAN};
    const float volume[] = {0, 1, 2, 3, 4};
    s.AppendSamples(time, flow, pressure, volume, 5);
    ExpectExtent(s.ExtentOf(SeriesColumn::Time), 1, 5, "time");
    ExpectExtent(s.ExtentOf(SeriesColumn::Flow), -2, 10, "flow");
    EXPECT_TRUE(s.ExtentOf(SeriesColumn::Pressure).Empty());
    EXPECT_TRUE(s.TimeNonDecreasing());

    // Appended samples widen what was kept.
    s.AddSample(6, 40, 1.5f, 5);
    ExpectExtent(s.ExtentOf(SeriesColumn::Flow), -2, 40, "flow after an append");
    ExpectExtent(s.ExtentOf(SeriesColumn::Pressure), 1.5f, 1.5f, "pressure after an append");

    // The filter changes values in place: the extents are found anew, both ways.
    s.ApplyFilter(true, 1);
    float low = INFINITY, high = -INFINITY;
    for (float v : s.Flow()) {
        if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
    }
    ExpectExtent(s.ExtentOf(SeriesColumn::Flow), low, high, "filtered flow");
    s.ApplyFilter(false, 1);
    ExpectExtent(s.ExtentOf(SeriesColumn::Flow), -2, 40, "unfiltered flow");

    // A copy grows on its own.
    Storage copy = s;
    copy.AddSample(5.5f, -100, 0, 6);
    ExpectExtent(copy.ExtentOf(SeriesColumn::Flow), -100, 40, "copy");
    ExpectExtent(s.ExtentOf(SeriesColumn::Flow), -2, 40, "original");
    EXPECT_FALSE(copy.TimeNonDecreasing());
    EXPECT_TRUE(s.TimeNonDecreasing());

    Storage nan("1/1/2020 0:00:00", 1000, 1, false);
    nan.AddSample(NAN, 1, 1, 1);
    EXPECT_FALSE(nan.TimeNonDecreasing());
}

} // namespace
