/*
 * Checks the moving average a record applies to its own series, and the dialog text that names its
 * width. RecordWith builds a record, ApplyFilter switches the filter, and ExpectAllSeries compares
 * flow, volume and pressure with a table row. The steps of a case build on each other: on, on
 * again, on with another width, then off.
 */
#include <gtest/gtest.h>

#include "app/FilterDialog.h"
#include "data/Storage.h"

namespace {

// Flow, volume and pressure all carry the same values so one table checks all three.
Storage RecordWith(const Series& values) {
    Storage s("01/02/2026 10:00:00", 1000, 1, false);
    for (size_t i = 0; i < values.size(); ++i)
        s.AddSample(float(i), values[i], values[i], values[i]);
    return s;
}

void ExpectAllSeries(const Storage& s, const Series& expected, const char* what) {
    // Fatal, so a series that is too short ends the helper before the loop indexes past its end.
    ASSERT_EQ(s.Flow().size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(s.Flow()[i], expected[i]) << what << " flow " << i;
        EXPECT_FLOAT_EQ(s.Volume()[i], expected[i]) << what << " volume " << i;
        EXPECT_FLOAT_EQ(s.Pressure()[i], expected[i]) << what << " pressure " << i;
    }
}

// With half width 1, {0, 0, 9, 0, 0} gives (0+0+9)/3 = 3, then (3+9+0)/3 = 4, then (4+0+0)/3 =
// 4/3, since the window reads values already averaged. Points without a full window around them
// keep their value.
TEST(MovingAverage, RunsInPlaceAndSwitchesOffExactly) {
    struct Case {
        const char* what;
        int halfWidth;
        Series input;
        Series filtered;
    } cases[] = {
        {"ramp", 1, {0, 3, 6, 9, 12}, {0, 3, 6, 9, 12}},
        {"earlier results feed later windows", 1, {0, 0, 9, 0, 0}, {0, 3, 4, 4.0f / 3, 0}},
        {"n = 2h", 2, {1, 5, 2, 8}, {1, 5, 2, 8}},
        {"n < 2h", 3, {4, 7}, {4, 7}},
        {"empty", 1, {}, {}},
        {"one full window", 2, {5, 0, 0, 0, 0}, {5, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        Storage s = RecordWith(c.input);
        const Series time = s.Time();
        s.ApplyFilter(true, c.halfWidth);
        EXPECT_TRUE(s.IsFiltered()) << c.what;
        ExpectAllSeries(s, c.filtered, c.what);

        s.ApplyFilter(true, c.halfWidth); // again: nothing changes
        ExpectAllSeries(s, c.filtered, c.what);
        s.ApplyFilter(true, c.halfWidth + 1); // nor with another width while on
        ExpectAllSeries(s, c.filtered, c.what);

        s.ApplyFilter(false, c.halfWidth);
        EXPECT_FALSE(s.IsFiltered()) << c.what;
        EXPECT_EQ(s.Flow(), c.input) << c.what; // bit-exact restore
        EXPECT_EQ(s.Volume(), c.input) << c.what;
        EXPECT_EQ(s.Pressure(), c.input) << c.what;
        EXPECT_EQ(s.Time(), time) << c.what;
    }
}

TEST(MovingAverage, OffWhenNotFilteredChangesNothing) {
    Storage s = RecordWith({1.1f, 2.2f, 3.3f});
    s.ApplyFilter(false, 1);
    EXPECT_FALSE(s.IsFiltered());
    EXPECT_EQ(s.Flow(), (Series{1.1f, 2.2f, 3.3f}));
}

TEST(MovingAverage, CopiesKeepTheirOwnFilterState) {
    Storage a = RecordWith({0, 0, 9, 0, 0});
    a.ApplyFilter(true, 1);
    // Copied while filtered, so the unfiltered values have to travel with the copy for b to get
    // them back.
    Storage b = a;
    b.ApplyFilter(false, 1);
    EXPECT_EQ(b.Flow(), (Series{0, 0, 9, 0, 0}));
    EXPECT_FLOAT_EQ(a.Flow()[2], 4.0f); // the original is untouched
}

TEST(MovingAverage, DialogLabelCountsThePoints) {
    // The argument is the half width h and the text shows 2h + 1, so 10 gives 21.
    EXPECT_EQ(FilterLabelText(1), "3 point Moving average Filter");
    EXPECT_EQ(FilterLabelText(2), "5 point Moving average Filter");
    EXPECT_EQ(FilterLabelText(10), "21 point Moving average Filter");
}

} // namespace
