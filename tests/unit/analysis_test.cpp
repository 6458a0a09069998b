/*
 * Tests what is computed from recorded samples: statistics of a whole record, statistics between
 * two cursors, and the comparison of two records. Small records with hand-checkable numbers are
 * built in memory and the results compared as values and as the text shown to the user. Several
 * tests return to the same rules: non-finite values are skipped and counted, a missing result is
 * shown as a dash, and a filtered record still reports its measured samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "analysis/Compare.h"
#include "analysis/EventStatistics.h"
#include "analysis/SampleSummary.h"
#include "analysis/Span.h"

namespace {

// NaN and infinity stand for holes in a recording, values the calculations have to leave out.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One sample in the order AddSample takes it: time in seconds, flow, pressure and the volume
// accumulated so far.
struct S {
    float t, f, p, v;
};

// The start text is fixed, and the CSV test expects it in its rows. The interval is in
// milliseconds and does not set the sample times, which the caller gives itself.
Storage Record(int interval, int flowUnit, char pressureUnit, std::vector<S> samples,
               const std::string& title = "Run") {
    Storage r("12/05/2009 9:03:41", interval, flowUnit, false);
    r.SetPressureUnit(pressureUnit);
    r.SetTitle(title);
    for (const S& s : samples)
        r.AddSample(s.t, s.f, s.p, s.v);
    return r;
}

// Formats the statistics in the order of kAllStatistics, so one comparison covers values, decimals
// and units. The expected lists must follow that order.
std::vector<std::string> Texts(const EventStatistics& s) {
    std::vector<std::string> texts;
    for (Statistic which : kAllStatistics)
        texts.push_back(FormatStatistic(s, which));
    return texts;
}

// One row of the table test. make is a function, so each record is built inside the loop, under
// the trace that names its case.
struct StatisticsCase {
    const char* name;
    std::function<Storage()> make;
    std::vector<std::string> expected; // in the order of kAllStatistics
    std::size_t skipped;
    bool filtered;
};

TEST(EventStatistics, TableOfRecords) {
    const StatisticsCase cases[] = {
        {"constant flow from raw readings",
         [] {
             // The samples here come from raw readings, so times and volume are worked out by the
             // record: four seconds at 30 L/min make 30 x 4 / 60 = 2.00 L. With equal flows the
             // first sample counts as the peak, hence 1.00 s.
             Storage r("1/1/2020 0:00:00", 1000, 1, false);
             r.SetCalibration(0, 10, 0, 'b');
             for (int i = 0; i < 4; ++i)
                 r.AddRawSample(30, 145);
             return r;
         },
         {"4.0 s", "4", "2.00 L", "30.00 L/min", "1.00 s", "30.00 L/min", "30.00 L/min", "1.00 Bar",
          "1.00 Bar", "1.00 Bar"},
         0,
         false},
        {"a single sample",
         [] {
             // One sample covers its 500 ms interval: 12 L/min for 0.5 s is 0.10 L.
             return Record(500, 1, 'p', {{0.5f, 12, 2.5f, 0.1f}});
         },
         {"0.5 s", "1", "0.10 L", "12.00 L/min", "0.50 s", "12.00 L/min", "12.00 L/min", "2.50 PSI",
          "2.50 PSI", "2.50 PSI"},
         0,
         false},
        {"NaN and infinite holes are skipped",
         [] {
             // Samples 2 and 3 each hold a non-finite value, so two are skipped, though all four
             // are counted. The finite pressure 3 of sample 3 is still used: 1, 3 and 5 average
             // 3.00. Mean flow agrees with 0.30 L in 4.0 s, which is 4.50 L/min, where averaging 6
             // and 0 would give 3. The zero flow does not count towards the minimum while flowing.
             return Record(
                 1000, 1, 'p',
                 {{1, 6, 1, 0.1f}, {2, kNaN, kNaN, kNaN}, {3, kInf, 3, 0.3f}, {4, 0, 5, 0.3f}});
         },
         {"4.0 s", "4", "0.30 L", "6.00 L/min", "1.00 s", "4.50 L/min", "6.00 L/min", "1.00 PSI",
          "5.00 PSI", "3.00 PSI"},
         2,
         false},
        {"a filtered record gives its measured samples",
         [] {
             // A lone peak amid zeros is what a smoothing filter would flatten. Peak 9.00 and mean
             // 1.80, which is 0.15 L in 5 s, must still come from the samples as measured.
             Storage r = Record(1000, 1, 'p',
                                {{1, 0, 1, 0},
                                 {2, 0, 1, 0},
                                 {3, 9, 1, 0.15f},
                                 {4, 0, 1, 0.15f},
                                 {5, 0, 1, 0.15f}});
             r.ApplyFilter(true, 1);
             return r;
         },
         {"5.0 s", "5", "0.15 L", "9.00 L/min", "3.00 s", "1.80 L/min", "9.00 L/min", "1.00 PSI",
          "1.00 PSI", "1.00 PSI"},
         0,
         true},
        {"gallons and psi",
         [] {
             // Values stay in the record's own units: 0.1 G and then 0.2 G more make 0.30 G, and
             // the peak is at the second sample, 4 s in.
             return Record(2000, 0, 'p', {{2, 3, 30, 0.1f}, {4, 6, 45, 0.3f}});
         },
         {"4.0 s", "2", "0.30 G", "6.00 G/min", "4.00 s", "4.50 G/min", "3.00 G/min", "30.00 PSI",
          "45.00 PSI", "37.50 PSI"},
         0,
         false},
        {"an empty record has no values",
         [] { return Record(1000, 1, 'b', {}); },
         {"-", "0", "-", "-", "-", "-", "-", "-", "-", "-"},
         0,
         false},
    };
    for (const StatisticsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EventStatistics s = ComputeStatistics(c.make());
        EXPECT_EQ(Texts(s), c.expected);
        EXPECT_EQ(s.skippedSamples, c.skipped);
        EXPECT_EQ(s.filtered, c.filtered);
    }
}

TEST(EventStatistics, NeverFlowingAndNoPressureStayEmpty) {
    // Flows of 0 and -1 are not flowing, so there is no minimum while flowing, yet the peak exists
    // and is 0.00. Neither pressure is finite, so there is no mean.
    const EventStatistics s =
        ComputeStatistics(Record(1000, 1, 'p', {{1, 0, kNaN, 0}, {2, -1, kInf, 0}}));
    EXPECT_EQ(FormatStatistic(s, Statistic::MinFlowWhileFlowing), "-");
    EXPECT_EQ(FormatStatistic(s, Statistic::MeanPressure), "-");
    EXPECT_EQ(FormatStatistic(s, Statistic::PeakFlow), "0.00 L/min");
}

TEST(EventStatistics, KeptWithTheRecordUntilSamplesOrFilterChange) {
    Storage r = Record(1000, 1, 'p', {{1, 4, 1, 0.1f}, {2, 8, 2, 0.2f}, {3, 2, 3, 0.3f}});
    // Nothing is kept until statistics are first asked for. The checks below compare pointers,
    // because a recomputed summary could hold equal values and go unnoticed.
    EXPECT_EQ(r.KeptSummary(), nullptr);
    EXPECT_EQ(*ComputeStatistics(r).peakFlow, 8.0);
    const auto kept = r.KeptSummary();
    ASSERT_NE(kept, nullptr);
    ComputeStatistics(r);
    EXPECT_EQ(r.KeptSummary(), kept) << "asked again, nothing is recomputed";
    EXPECT_EQ(Storage(r).KeptSummary(), kept) << "a copy keeps them";

    r.AddSample(4, 20, 1, 0.6f);
    // A new sample must drop the kept summary, or the old peak of 8 would be returned in place of
    // 20. Applying a filter drops it as well.
    EXPECT_EQ(r.KeptSummary(), nullptr);
    EXPECT_EQ(*ComputeStatistics(r).peakFlow, 20.0);
    r.ApplyFilter(true, 1);
    EXPECT_EQ(r.KeptSummary(), nullptr);
    const EventStatistics filtered = ComputeStatistics(r);
    EXPECT_EQ(*filtered.peakFlow, 20.0) << "of the measured samples";
    // The volume is a double that came from a float, so it is compared with 0.6f; the double 0.6
    // would not be equal.
    EXPECT_EQ(*filtered.volume, 0.6f);
}

TEST(EventStatistics, TotalsAndSorting) {
    // B holds 2 L, C is empty and A holds 1 G, so the totals meet mixed units and a record without
    // values.
    const std::vector<Storage> records = {
        Record(1000, 1, 'p', {{1, 60, 1, 1}, {2, 60, 1, 2}}, "B"),
        Record(1000, 1, 'p', {}, "C"),
        Record(1000, 0, 'p', {{1, 60, 1, 1}}, "A"),
    };
    const std::vector<EventStatistics> table = ComputeStatisticsTable(records);
    ASSERT_EQ(table.size(), 3u);

    // Litres and gallons together are totalled in litres.
    const StatisticsTotals totals = ComputeTotals(table);
    EXPECT_EQ(totals.events, 3u);
    EXPECT_DOUBLE_EQ(totals.duration, 3.0);
    // 2 L plus 1 G, which is 3.785411784 L, makes 5.79 L. The empty record counts as an event but
    // adds neither volume nor time.
    EXPECT_NEAR(totals.volume, 2 + 3.785411784, 1e-9);
    EXPECT_EQ(FormatTotals(totals), "3 events, 5.79 L, 3.0 s");
    // Gallons alone stay gallons, and a single event is written in the singular.
    EXPECT_EQ(FormatTotals(ComputeTotals({table[2]})), "1 event, 1.00 G, 1.0 s");

    using V = std::vector<std::size_t>;
    // The result lists row numbers of the table, which itself stays in order. The empty record,
    // row 1, has no volume and comes last in both directions, but its sample count of 0 is a value
    // and sorts first. Without a statistic the rows come out as A, B, C.
    EXPECT_EQ(SortedRows(table, Statistic::Volume, true), (V{2, 0, 1}));
    EXPECT_EQ(SortedRows(table, Statistic::Volume, false), (V{0, 2, 1})); // no value stays last
    EXPECT_EQ(SortedRows(table, Statistic::Samples, true), (V{1, 2, 0}));
    EXPECT_EQ(SortedRows(table, std::nullopt, true), (V{2, 0, 1}));
}

// Numbers are written bare, with their units in columns of their own. The empty record leaves its
// missing values as empty fields, while its counts are 0 and its units are still given. The title
// gets an apostrophe against being read as a formula, and then quotes because it contains some.
TEST(EventStatistics, CsvExport) {
    Storage filtered = Record(500, 0, 'b', {{0.5f, 12, 1.25f, 0.1f}}, "=HYPERLINK(\"x\")");
    filtered.ApplyFilter(true, 2);
    const std::vector<EventStatistics> table = {ComputeStatistics(filtered),
                                                ComputeStatistics(Record(1000, 1, 'p', {}))};
    EXPECT_EQ(FormatStatisticsCsv(table),
              "\xEF\xBB\xBF"
              "Title,Start,Duration (s),Samples,Skipped Samples,Volume,Volume Unit,Peak Flow,"
              "Time of Peak Flow (s),Mean Flow,Minimum Flow while Flowing,Flow Unit,"
              "Minimum Pressure,Maximum Pressure,Mean Pressure,Pressure Unit,Filtered\r\n"
              "\"'=HYPERLINK(\"\"x\"\")\",12/05/2009 9:03:41,0.5,1,0,0.10,G,12.00,0.50,12.00,"
              "12.00,G/min,1.25,1.25,1.25,Bar,yes\r\n"
              "Run,12/05/2009 9:03:41,,0,0,,L,,,,,L/min,,,,PSI,no\r\n");
}

TEST(Span, CursorsFollowClicksAndDrags) {
    SpanCursors span;
    span.Click(1);
    EXPECT_TRUE(span.HasStart());
    EXPECT_FALSE(span.IsComplete());
    span.Click(3);
    EXPECT_TRUE(span.IsComplete());
    EXPECT_EQ(span.End(), 3.0);
    span.Click(5); // a complete span: the click starts a new one
    EXPECT_EQ(span.Start(), 5.0);
    EXPECT_FALSE(span.End());
    // Dragging moves the end and may take it before the start; the cursors keep the order they
    // were set in. ComputeSpanStatistics sorts them out.
    span.DragTo(2);
    EXPECT_EQ(span.End(), 2.0);
    span.Clear();
    EXPECT_FALSE(span.HasStart());
    span.DragTo(4); // nothing to drag
    EXPECT_FALSE(span.HasStart());
}

TEST(Span, StatisticsBetweenCursors) {
    // Sample k lies at k seconds with flow 10k and with pressure and volume k, so each expected
    // number can be read off the sample times.
    const Storage r = Record(
        1000, 1, 'b', {{1, 10, 1, 1}, {2, 20, 2, 2}, {3, 30, 3, 3}, {4, 40, 4, 4}, {5, 50, 5, 5}});
    struct Case {
        const char* name;
        double a, b;
        double start, end;
        std::size_t samples;
        std::optional<double> volume, mean, peak, minP, maxP;
    };
    // Volume includes what the first sample in the span added: from 2 to 4 it is 4 - 1 = 3, and on
    // sample 3 alone 3 - 2 = 1. Mean flow is the average of the samples, (20 + 30 + 40) / 3 = 30.
    // Bounds that reach beyond the data are cut to it, so -10 becomes 1 and 99 becomes 5, but a
    // span wholly outside keeps its bounds and has no values.
    const Case cases[] = {
        {"in order", 2, 4, 2, 4, 3, 3, 30, 40, 2, 4},
        {"reversed", 4, 2, 2, 4, 3, 3, 30, 40, 2, 4},
        {"reaching before the data", -10, 2.5, 1, 2.5, 2, 2, 15, 20, 1, 2},
        {"reaching past the data", 4.5, 99, 4.5, 5, 1, 1, 50, 50, 5, 5},
        {"outside the data", 10, 20, 10, 20, 0, {}, {}, {}, {}, {}},
        {"on one sample", 3, 3, 3, 3, 1, 1, 30, 30, 3, 3},
        {"between two samples", 3.25, 3.75, 3.25, 3.75, 0, {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpanStatistics s = ComputeSpanStatistics(r, c.a, c.b);
        EXPECT_DOUBLE_EQ(s.start, c.start);
        EXPECT_DOUBLE_EQ(s.end, c.end);
        EXPECT_DOUBLE_EQ(s.duration, c.end - c.start);
        EXPECT_EQ(s.samples, c.samples);
        // Optionals are compared whole, so a case with {} demands that no value is given, not a
        // zero.
        EXPECT_EQ(s.volume, c.volume);
        EXPECT_EQ(s.meanFlow, c.mean);
        EXPECT_EQ(s.peakFlow, c.peak);
        EXPECT_EQ(s.minPressure, c.minP);
        EXPECT_EQ(s.maxPressure, c.maxP);
    }
    // Cursors given in reverse read the same as in order.
    EXPECT_EQ(SpanReadout(ComputeSpanStatistics(r, 4, 2)),
              "Span 2.00 s to 4.00 s: 2.00 s, 3.00 L, mean 30.00 L/min, peak 40.00 L/min, "
              "pressure 2.00 to 4.00 Bar");
    EXPECT_EQ(SpanReadout(ComputeSpanStatistics(r, 10, 20)),
              "Span 10.00 s to 20.00 s: 10.00 s, -, mean -, peak -, pressure -");
}

TEST(Span, VolumeSkipsHolesAndFilteredRecordsReadMeasured) {
    Storage r = Record(1000, 1, 'p',
                       {{1, 0, 1, 1}, {2, 0, 1, kNaN}, {3, 90, 1, 4}, {4, 0, 1, 4}, {5, 0, 1, 4}});
    // The sample after the hole adds what came since the last finite volume.
    EXPECT_EQ(ComputeSpanStatistics(r, 2, 3).volume, 3.0);
    // Sample 2 has no finite volume, so sample 3 is measured against sample 1: 4 - 1 = 3. The hole
    // is still counted as skipped.
    EXPECT_EQ(ComputeSpanStatistics(r, 2, 3).skippedSamples, 1u);
    r.ApplyFilter(true, 1);
    const SpanStatistics s = ComputeSpanStatistics(r, 1, 5);
    EXPECT_EQ(s.peakFlow, 90.0);
    EXPECT_TRUE(s.filtered);
    EXPECT_NE(SpanReadout(s).find("(measured samples)"), std::string::npos);
}

TEST(Compare, AlignsStartsAndConvertsUnits) {
    const Storage plotted = Record(500, 1, 'b', {{0.5f, 10, 1, 0}, {1.0f, 10, 1, 0}}, "Base");
    const Storage other = Record(1000, 0, 'p', {{1, 1, 14.504f, 0}, {2, 2, 29.008f, 0}}, "Tap");
    const Comparison c = CompareRecords(plotted, other);
    // The second record is shifted by -0.5 s, so that its first sample, at 1 s, falls on the
    // plotted record's first at 0.5 s. Its spacing of one second is kept.
    EXPECT_EQ(*c.time, (Series{0.5f, 1.5f}));
    ASSERT_EQ(c.flow->size(), 2u);
    // Values are converted into the plotted record's units: 2 G/min becomes about 7.57 L/min and
    // 14.504 PSI becomes 1 Bar. The tolerance is wider here than for the conversion functions
    // below, because the series hold floats.
    EXPECT_NEAR((*c.flow)[1], 2 * 3.785411784, 1e-5);
    EXPECT_NEAR((*c.pressure)[0], 1.0, 1e-6);
    EXPECT_EQ(c.flowLegend, "Flow (Tap)");
    EXPECT_EQ(c.pressureLegend, "Pressure (Tap)");
    // Back the other way, and no change between equal units.
    EXPECT_NEAR(ConvertFlow(3.785411784, 1, 0), 1.0, 1e-12);
    EXPECT_NEAR(ConvertPressure(14.504, 'p', 'b'), 1.0, 1e-12);
    // A unit code the conversion does not know, here 2 and 'x', leaves the value unchanged.
    EXPECT_EQ(ConvertFlow(5, 0, 2), 5);
    EXPECT_EQ(ConvertPressure(5, 'p', 'x'), 5);
}

} // namespace
