#include <gtest/gtest.h>

#include <cmath>

#include "data/Storage.h"
#include "data/UnitTexts.h"

namespace {

Storage MakeRecord(int interval, uint8_t offset = 0, uint8_t whole = 1, uint8_t hundredths = 0,
                   char unit = 'p') {
    Storage s("05/03/2012 09:07:30", interval, 1, false);
    s.SetCalibration(offset, whole, hundredths, unit);
    return s;
}

TEST(Storage, RawSamplesAreStampedOneIntervalApart) {
    Storage s = MakeRecord(500);
    for (int i = 0; i < 3; ++i)
        s.AddRawSample(0, 0);
    EXPECT_EQ(s.Time(), (Series{0.5f, 1.0f, 1.5f}));
    EXPECT_EQ(s.GetAddedSamples(), 3);
}

TEST(Storage, PressureDeadBandAndUnits) {
    struct Case {
        int raw;
        char unit;
        float expected;
    } cases[] = {
        {24, 'p', 0.0f},                                // within 4 counts of zero
        {10, 'p', 0.0f},                                // below zero
        {25, 'p', 5.0f / 12.5f},                        // first count outside
        {145, 'p', 10.0f},                              // 125 counts at 12.5/psi
        {145, 'b', static_cast<float>(10.0f / 14.504)}, // and in bar
    };
    for (const Case& c : cases) {
        Storage s = MakeRecord(1000, 20, 12, 50, c.unit);
        s.AddRawSample(0, c.raw);
        EXPECT_FLOAT_EQ(s.Pressure()[0], c.expected) << "raw " << c.raw << " unit " << c.unit;
    }
}

TEST(Storage, ZeroGainStoresNonFiniteWithoutTrapping) {
    Storage s = MakeRecord(1000, 0, 0, 0);
    s.AddRawSample(0, 100);
    s.AddRawSample(0, 0);
    EXPECT_TRUE(std::isinf(s.Pressure()[0]));
    EXPECT_TRUE(std::isnan(s.Pressure()[1]));
}

TEST(Storage, RunningVolumeAndFinalVolume) {
    Storage s = MakeRecord(1000);
    for (int i = 0; i < 4; ++i)
        s.AddRawSample(30, 0);
    EXPECT_EQ(s.Volume(), (Series{0.5f, 1.0f, 1.5f, 2.0f}));
    EXPECT_EQ(s.GetFinalVolume(), 2);

    Storage t("x", 1000, 1, false);
    EXPECT_EQ(t.GetFinalVolume(), 0);
    t.AddSample(1, 0, 0, 7.99f);
    EXPECT_EQ(t.GetFinalVolume(), 7);
    EXPECT_EQ(t.GetAddedSamples(), 0);
    EXPECT_EQ(t.Time()[0], 1.0f);
}

TEST(Storage, Duration) {
    Storage a("x", 2000, 1, false);
    for (int i = 0; i < 90; ++i)
        a.AddSample(0, 0, 0, 0);
    EXPECT_EQ(a.GetDurationSeconds(), 180);
    Storage b("x", 333, 1, false);
    for (int i = 0; i < 3; ++i)
        b.AddSample(0, 0, 0, 0);
    EXPECT_EQ(b.GetDurationSeconds(), 0);
}

TEST(Storage, CopiesOwnTheirSeries) {
    Storage a("x", 1000, 1, false);
    a.AddSample(1, 2, 3, 4);
    Storage b = a;
    b.AddSample(5, 6, 7, 8);
    EXPECT_EQ(a.GetSampleCount(), 1u);
    EXPECT_EQ(b.GetSampleCount(), 2u);
    EXPECT_NE(a.TimePtr(), b.TimePtr());
}

// A record without texts or samples holds nothing on the heap; its parts appear as they are
// filled, stay apart between copies, and what the plot holds outlives the record.
TEST(Storage, EmptyRecordGrowsIntoItsOwnParts) {
    Storage empty("", 1000, 1, false);
    EXPECT_EQ(empty.GetTitle(), "");
    EXPECT_EQ(empty.GetStartDateTime(), "");
    EXPECT_EQ(empty.GetSampleCount(), 0u);
    EXPECT_TRUE(empty.TimePtr()->empty());
    empty.ApplyFilter(true, 2);
    EXPECT_TRUE(empty.MeasuredFlow().empty());
    empty.ApplyFilter(false, 2);

    Storage titled = empty;
    titled.SetTitle("pump");
    EXPECT_EQ(empty.GetTitle(), "");
    EXPECT_EQ(titled.GetTitle(), "pump");
    EXPECT_EQ(titled.GetInfo(), "");

    ConstSeriesPtr held;
    {
        Storage grown = empty;
        grown.AddSample(1, 2, 3, 4);
        held = grown.FlowPtr();
        EXPECT_EQ(empty.GetSampleCount(), 0u);
    }
    ASSERT_EQ(held->size(), 1u);
    EXPECT_EQ((*held)[0], 2.0f);
}

TEST(UnitTexts, FlowAndPressureTables) {
    EXPECT_STREQ(FlowTexts(1).flowAxisTitle, "Flow (Litre/min)");
    EXPECT_STREQ(FlowTexts(0).listVolumeColumn, "Volume (G)");
    EXPECT_STREQ(FlowTexts(2).flowCurveUnit, "GPM"); // anything but 1 is gallons
    EXPECT_STREQ(PlotPressureTexts('p').axisTitle, "Pressure (psi)");
    EXPECT_STREQ(PlotPressureTexts('x').curveUnit, "Bar"); // the plot tests for 'p'
    EXPECT_STREQ(CsvPressureUnit('x'), "PSI");             // the spreadsheet tests for 'b'
    EXPECT_STREQ(CsvPressureUnit('b'), "Bar");
}

} // namespace
