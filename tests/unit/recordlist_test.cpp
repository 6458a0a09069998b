/*
 * Checks the texts of one row in the list of recordings: title, date, time, duration and volume.
 * The first two tests cover the splitting of the start text and the formatting of durations on
 * their own; the last builds a Storage, fills it with samples and checks that RecordRow puts all
 * the parts together.
 */
#include <gtest/gtest.h>

#include "data/RecordListText.h"
#include "data/Storage.h"

namespace {

TEST(RecordListText, StartTextSplitsAtFirstBlank) {
    struct Case {
        const char* start;
        const char* date;
        const char* time;
    } cases[] = {
        {"12/05/2009 9:03:41", "12/05/2009", "9:03:41"},
        {"12/05/2009", "12/05/2009", ""},
        {"12/05/2009  9:03 x", "12/05/2009", " 9:03 x"}, // only the first blank splits
        {" 9:03:41", "", "9:03:41"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListDateText(c.start), c.date) << c.start;
        EXPECT_EQ(ListTimeText(c.start), c.time) << c.start;
    }
}

TEST(RecordListText, DurationsBelowAndBeyondADay) {
    struct Case {
        long long seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {59, "00:59"},
        {75, "01:15"},
        {3599, "59:59"},
        {3600, "01:00:00"},
        {3725, "01:02:05"},
        {86399, "23:59:59"},
        {25 * 3600 + 61, "25:01:01"}, // from a day on, the total hours
        {24 * 3600 + 16 * 60 + 20, "24:16:20"},
        {100 * 3600, "100:00:00"},
        {-5, "00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}

TEST(RecordListText, RowFromRecord) {
    // The duration is the number of samples times the interval in milliseconds, cut to whole
    // seconds: 3 * 333 = 999 ms gives 00:00. The volume is cut toward zero, so 12.7 gives 12 and
    // -2.5 gives -2.
    struct Case {
        int samples;
        int interval;
        float lastVolume;
        const char* duration;
        const char* volume;
    } cases[] = {
        {59, 1000, 12.7f, "00:59", "12"},
        {3600, 1000, 7.99f, "01:00:00", "7"},
        {3, 333, -2.5f, "00:00", "-2"},
        {0, 1000, 0.0f, "00:00", "0"},
    };
    for (const Case& c : cases) {
        Storage s("12/05/2009 9:03:41", c.interval, 1, false);
        s.SetTitle("Memory");
        // Only the last sample gets a volume other than 0, so a row that read any other sample
        // would show 0. With no samples the loop does nothing and the row must still be complete.
        for (int i = 0; i < c.samples; ++i)
            s.AddSample(float(i), 0, 0, i + 1 == c.samples ? c.lastVolume : 0);
        const RecordRowTexts row = RecordRow(s);
        EXPECT_EQ(row.title, "Memory");
        EXPECT_EQ(row.date, "12/05/2009");
        EXPECT_EQ(row.time, "9:03:41");
        EXPECT_EQ(row.duration, c.duration) << c.samples << " samples";
        EXPECT_EQ(row.volume, c.volume) << c.lastVolume;
    }
}

} // namespace
