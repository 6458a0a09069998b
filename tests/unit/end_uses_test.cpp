/*
 * Runs water-flow records through event splitting, end-use naming, the rules file and the
 * summaries, and compares the results with hand-worked or generated answers. Flow is written out
 * by hand or drawn by the sim helpers, turned into a Storage, and passed to SplitEvents for bare
 * events or to FindEndUses for events with a category. The events then feed the leak texts,
 * SummariseEndUses and the CSV writer. Unit 1 means litres and 0 means US gallons throughout.
 * Tests that touch the disk make their own temporary folder and remove it at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "EndUseSignal.h"
#include "HomeSignal.h"
#include "HomeStorage.h"
#include "analysis/EndUseRules.h"
#include "analysis/EndUseSummary.h"
#include "analysis/FlowEvents.h"
#include "data/AllRecordsCsv.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A record of the given flows, one sample a second stamped as the meter stamps them (the
// first one interval after the start); pressure falls as flow rises.
Storage Record(const std::vector<float>& flow, int intervalMs = 1000,
               const char* start = "01/03/2026 08:00:00") {
    // The third argument is the flow unit, here litres; the mixed-unit summary test passes 0 for
    // gallons.
    Storage r(start, intervalMs, 1, false);
    r.SetPressureUnit('b');
    float volume = 0;
    for (std::size_t i = 0; i < flow.size(); ++i) {
        const float q = flow[i];
        // Flow is per minute and the interval in milliseconds, so 6 L/min for 1000 ms adds 0.1 L.
        // A NaN must be left out, because one added to the running volume would make every later
        // volume NaN too.
        if (std::isfinite(q)) volume += q * intervalMs / 60000.0f;
        // The pressure line gives the figures expected below: no flow reads 4.0, 6 L/min reads 3.4
        // and 12 L/min reads 2.8.
        r.AddSample(static_cast<float>(i + 1) * intervalMs / 1000.0f, q, 4.0f - q / 10, volume);
    }
    return r;
}

// Unlike Record, this keeps the pressure the generator drew, and adds up volume without a finite
// check, so the flow passed in must hold no NaN. Flow and pressure are read by the same index and
// need equal lengths.
Storage Generated(const sim::EndUseRecording& g) {
    Storage r("01/03/2026 00:00:00", g.intervalMs, 1, false);
    r.SetPressureUnit('b');
    float volume = 0;
    const float dt = g.intervalMs / 1000.0f;
    for (std::size_t i = 0; i < g.flow.size(); ++i) {
        volume += g.flow[i] * dt / 60;
        r.AddSample(static_cast<float>(i + 1) * dt, g.flow[i], g.pressure[i], volume);
    }
    return r;
}

// Joins the runs in order, so a flow can be written as it happens in time: {6}, Zeros(4), {6} is
// six samples with a gap of four.
std::vector<float> Concat(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
// The count must not be negative, since the cast would turn it into a huge size.
std::vector<float> Zeros(int n) {
    return std::vector<float>(static_cast<std::size_t>(n), 0.0f);
}

TEST(FlowEvents, Splitting) {
    struct Expected {
        // Start and duration are in seconds from the record's start. Mean flow has no column, as
        // the check derives it from volume and duration.
        double start, duration, volume, peak, minPressure, maxPressure;
    };
    // In the joining case the event starts after two zeros and lasts 1 + 9 + 1 = 11 s, with 0.1 +
    // 0.2 = 0.3 L. With ten zeros the second event starts at 2 + 1 + 10 = 13 s. A joined gap
    // belongs to the event, which is why its highest pressure is the 4.0 of no flow.
    struct Case {
        const char* name;
        std::vector<float> flow;
        std::vector<Expected> events;
    } cases[] = {
        {"empty", {}, {}},
        {"all zero", Zeros(30), {}},
        {"one sample", {6}, {{0, 1, 0.1, 6, 3.4, 3.4}}},
        {"starts and ends mid-event", {6, 6, 0, 0, 0, 3, 3}, {{0, 7, 0.3, 6, 3.4, 4.0}}},
        {"gap under 10 s joins",
         Concat({Zeros(2), {6}, Zeros(9), {12}, Zeros(3)}),
         {{2, 11, 0.3, 12, 2.8, 4.0}}},
        {"gap of 10 s splits",
         Concat({Zeros(2), {6}, Zeros(10), {12}}),
         {{2, 1, 0.1, 6, 3.4, 3.4}, {13, 1, 0.2, 12, 2.8, 2.8}}},
        {"not a number skipped", {0, 6, kNaN, 6, 0}, {{1, 3, 0.2, 6, 3.4, 3.4}}},
        {"negative flow is no flow", {-3, 6, -3}, {{1, 1, 0.1, 6, 3.4, 3.4}}},
    };
    for (const Case& c : cases) {
        // The 3 is an arbitrary record index, different from zero, so that the check below proves
        // it is carried into each event.
        const std::vector<FlowEvent> events = SplitEvents(Record(c.flow), 3, EventSettings());
        // This has to be an ASSERT: with more events than expected, the loop below would index
        // past the end of c.events.
        ASSERT_EQ(events.size(), c.events.size()) << c.name;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const FlowEvent& e = events[i];
            const Expected& x = c.events[i];
            EXPECT_EQ(e.record, 3) << c.name;
            // Event numbers count from 1 within the record, while the vector index counts from 0.
            EXPECT_EQ(e.number, static_cast<int>(i) + 1) << c.name;
            EXPECT_NEAR(e.start, x.start, 1e-6) << c.name;
            EXPECT_NEAR(e.duration, x.duration, 1e-6) << c.name;
            EXPECT_NEAR(e.volume, x.volume, 1e-6) << c.name;
            EXPECT_NEAR(e.peakFlow, x.peak, 1e-6) << c.name;
            // The mean runs over the whole duration, joined gaps included: 0.3 L in 11 s is about
            // 1.64 L/min, although flow ran for only two of those seconds.
            EXPECT_NEAR(e.meanFlow, x.volume / (x.duration / 60), 1e-6) << c.name;
            EXPECT_NEAR(e.minPressure, x.minPressure, 1e-5) << c.name;
            EXPECT_NEAR(e.maxPressure, x.maxPressure, 1e-5) << c.name;
            EXPECT_FALSE(e.leak) << c.name;
        }
    }
}

// The first setting is the gap in seconds that ends an event, the second the minutes of unbroken
// flow that make a leak. A gap equal to the setting already splits: four zeros split at 4 and join
// at 5.
TEST(FlowEvents, GapAndIntervalFollowTheRecord) {
    const std::vector<float> flow = Concat({{6}, Zeros(4), {6}});
    EXPECT_EQ(SplitEvents(Record(flow), 0, EventSettings{4, 60}).size(), 2u);
    EXPECT_EQ(SplitEvents(Record(flow), 0, EventSettings{5, 60}).size(), 1u);
    // At two seconds a sample the same four zeros are an eight-second gap.
    const std::vector<FlowEvent> slow = SplitEvents(Record(flow, 2000), 0, EventSettings{8, 60});
    ASSERT_EQ(slow.size(), 2u);
    // Five samples of two seconds come before the second use, so it starts at 10 s, and its one
    // sample of 6 L/min holds 6 × 2 / 60 = 0.2 L.
    EXPECT_NEAR(slow[1].start, 10, 1e-6);
    EXPECT_NEAR(slow[1].volume, 0.2, 1e-6);
}

TEST(FlowEvents, SmoothedRecordSplitsOnWhatWasMeasured) {
    // Twelve zeros are just over the default gap of 10 s. Smoothing spreads flow into the zeros
    // beside a use, so a split on the smoothed values could see a shorter gap and join the two.
    Storage r = Record(Concat({Zeros(5), {9, 9}, Zeros(12), {9}, Zeros(5)}));
    r.ApplyFilter(true, 3);
    EXPECT_EQ(SplitEvents(r, 0, EventSettings()).size(), 2u);
}

TEST(FlowEvents, LeakHeldUnderUses) {
    // Two hours of a 1.6 L/min leak with a shower and a toilet on top.
    const sim::EndUseRecording g = sim::MakeEndUseRecording({"shower", "toilet"}, 7, 1000, 1.6);
    // A copy is extended, so g.flow.size() still marks where the generated part ends and the loop
    // below knows where to go on with the leak.
    std::vector<float> flow = g.flow;
    // The zeros added here are placeholders: the loop overwrites each of them with a meter reading
    // of the leak, so flow does not stop before two hours are full.
    flow.resize(7200, 0);
    for (std::size_t i = g.flow.size(); i < flow.size(); ++i)
        flow[i] = sim::MeterReading(1.6, i);
    // Half a minute without flow ends the leak inside the record, which puts its end at about 7200
    // s.
    flow.insert(flow.end(), 30, 0.0f);
    const Storage r = Record(flow);
    const std::vector<FlowEvent> events = FindEndUses(r, 0, EventSettings(), DefaultEndUseRules());
    // The leak comes first because it starts with the record; the uses on top follow in the order
    // they were drawn.
    ASSERT_EQ(events.size(), 3u);
    const FlowEvent& leak = events[0];
    EXPECT_TRUE(leak.leak);
    EXPECT_EQ(leak.category, EndUse::Leak);
    EXPECT_NEAR(leak.duration, 7200, 2);
    EXPECT_NEAR(leak.leakRate, 1.6, 0.2);
    EXPECT_EQ(events[1].category, EndUse::Shower);
    EXPECT_EQ(events[2].category, EndUse::Toilet);
    // The leak and the uses on top share the water out, nothing counted twice.
    double total = 0;
    for (const FlowEvent& e : events)
        total += e.volume;
    // The last value of the running volume is all the water recorded. Were the leak's volume to
    // include the shower and the toilet, the sum would exceed it by their size.
    EXPECT_NEAR(total, r.Volume().back(), 1.0);
}

TEST(FlowEvents, LeakNeedsItsLength) {
    // 59 minutes is one short of the 60 used as leak length elsewhere in these tests. The same
    // flow does count as a leak once the setting is lowered to 30 minutes.
    const Storage r = Record(std::vector<float>(59 * 60, 2.0f));
    EXPECT_FALSE(SplitEvents(r, 0, EventSettings()).front().leak);
    const std::vector<FlowEvent> shorter = SplitEvents(r, 0, EventSettings{10, 30});
    ASSERT_EQ(shorter.size(), 1u);
    EXPECT_TRUE(shorter[0].leak);
    EXPECT_NEAR(shorter[0].leakRate, 2.0, 1e-9);
}

TEST(FlowEvents, LeakText) {
    FlowEvent e;
    e.duration = 5400;
    e.leak = true;
    // A day has 1440 minutes, so 1.6 L/min is 2304 L, which the text gives as 2.3 m³.
    e.leakRate = 1.6;
    EXPECT_EQ(
        LeakText(e, 1),
        "Flow never stopped for 1 h 30 min: a possible leak of about 1.6 L/min (2.3 m\u00b3 a "
        "day)");
    e.duration = 2700;
    // In gallons the daily figure stays in gallons: 0.4 × 1440 = 576.
    e.leakRate = 0.4;
    EXPECT_EQ(LeakText(e, 0),
              "Flow never stopped for 45 min: a possible leak of about 0.4 G/min (576 G a day)");
    e.leak = false;
    EXPECT_EQ(LeakText(e, 1), "");
}

// Takes a generated home recording through the whole chain with default settings and rules. The
// record index is 0, and the sample period and unit travel inside the Storage.
std::vector<FlowEvent> EndUsesOf(const sim::HomeRecording& g) {
    return FindEndUses(sim::HomeToStorage(g), 0, EventSettings(), DefaultEndUseRules());
}

// The event overlapping a true use most, as a share of the longer of the two; null when none
// overlaps a fifth of it.
const FlowEvent* EventOf(const sim::TrueUse& use, const std::vector<FlowEvent>& events) {
    const FlowEvent* best = nullptr;
    // The starting value doubles as the threshold: a share must be above 0.2 to be taken at all,
    // and above the best so far to replace it.
    double most = 0.2;
    for (const FlowEvent& e : events) {
        // A leak lies under the uses on top of it, so it is never the answer to which event a use
        // became.
        if (e.leak) continue;
        // For a use at 0 to 100 s and an event at 10 to 130 s the overlap is 90 s and the share 90
        // / 120 = 0.75. Events that don't touch give a negative overlap, which can't pass the
        // threshold.
        const double overlap =
            std::min(use.start + use.duration, e.start + e.duration) - std::max(use.start, e.start);
        const double share = overlap / std::max(use.duration, e.duration);
        if (share > most) most = share, best = &e;
    }
    // The pointer leads into the caller's vector, so that vector must outlive it and stay
    // unchanged while it is used.
    return best;
}

// The predicate is a plain function pointer, so only lambdas without captures can be passed.
std::size_t CountIf(const std::vector<FlowEvent>& events, bool (*pick)(const FlowEvent&)) {
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), pick));
}

// Flow held at a leak's level is a leak; a long run at a garden's flow is not, whatever its
// length; a leak read as 0 and 1 is one leak, whatever the sample period and unit.
TEST(FlowEvents, LeaksFromAHeldLevel) {
    // The format's first three values are the seconds between samples, whether the meter counts
    // gallons, and the pressure unit.
    struct Case {
        const char* name;
        sim::HomeRecording recording;
        std::size_t leaks;
        double rate; // litres per minute
    } cases[] = {
        {"zones back to back", sim::Watering(0, 3, {1, false, 'b', 0}), 0, 0},
        {"hose left on 2 h", sim::Watering(1, 4, {1, false, 'b', 0}), 0, 0},
        {"hose in gallons at 10 s", sim::Watering(1, 5, {10, true, 'p', 0}), 0, 0},
        {"0.6 L/min read as 0 and 1", sim::LeakyDay(6, {1, false, 'b', 0}, 0.6), 1, 0.6},
        {"the same every 15.9 s", sim::LeakyDay(7, {15.9, false, 'b', 0}, 0.6), 1, 0.6},
        {"the same in gallons", sim::LeakyDay(8, {2, true, 'p', 0}, 0.6), 1, 0.6},
        {"1.6 L/min at 0.1 s", sim::LeakyDay(9, {0.1, false, 'b', 0}, 1.6), 1, 1.6},
    };
    for (const Case& c : cases) {
        const std::vector<FlowEvent> events = EndUsesOf(c.recording);
        const std::size_t leaks = CountIf(events, [](const FlowEvent& e) { return e.leak; });
        ASSERT_EQ(leaks, c.leaks) << c.name;
        for (const FlowEvent& e : events) {
            if (!e.leak) continue;
            EXPECT_EQ(e.category, EndUse::Leak) << c.name;
            // The expected rate is in litres but the event's is in the record's unit: a leak of
            // 0.6 L/min is about 0.16 G/min in a gallon record, and has to be converted before
            // comparing.
            const double toLitres = e.flowUnit == 1 ? 1.0 : kLitresPerUsGallon;
            EXPECT_NEAR(e.leakRate * toLitres, c.rate, 0.25) << c.name;
            // The leak must come out as one event over nearly the whole day. One broken up by the
            // uses on top would be too short here.
            EXPECT_GT(e.duration, 23 * 3600) << c.name;
        }
        // Uses on top are events of their own, the showers among them named.
        for (const sim::TrueUse& use : c.recording.uses) {
            // Only long uses are held to their name here; shorter ones on top of a leak count only
            // towards the limit on events below.
            if (use.use != "shower" && use.use != "irrigation") continue;
            const FlowEvent* e = EventOf(use, events);
            ASSERT_NE(e, nullptr) << c.name << " " << use.use << " at " << use.start;
            EXPECT_STREQ(EndUseName(e->category), use.use.c_str()) << c.name << " at " << use.start;
        }
        // At most two events a day more than the uses drawn.
        std::size_t uses = c.recording.uses.size() + c.leaks;
        // The leak is an event as well, so it joins the uses drawn: 20 uses and one leak allow up
        // to 23 events.
        EXPECT_LE(events.size(), uses + 2) << c.name;
    }
}

TEST(FlowEvents, FlapperRefillsThroughTheNight) {
    for (const sim::HomeFormat& format :
         {sim::HomeFormat{1, false, 'b', 0}, sim::HomeFormat{5, true, 'p', 0},
          sim::HomeFormat{0.5, false, 'p', 0}}) {
        const sim::HomeRecording g = sim::FlapperNight(21, format);
        const std::vector<FlowEvent> events = EndUsesOf(g);
        std::size_t refills = 0;
        for (const sim::TrueUse& use : g.uses)
            refills += use.use == "toilet-leak";
        const std::size_t found =
            CountIf(events, [](const FlowEvent& e) { return e.category == EndUse::ToiletLeak; });
        // Up to three refills may be missed, but the next check allows no event too many. Adding 3
        // on the left avoids a subtraction that would wrap around in unsigned numbers.
        EXPECT_GE(found + 3, refills) << format.intervalSeconds;
        EXPECT_LE(found, refills) << format.intervalSeconds;
        const std::vector<std::string> texts = IntermittentLeakTexts(events);
        ASSERT_EQ(texts.size(), 1u) << format.intervalSeconds;
        // The text must give the count of refills found, which can be lower than the count drawn.
        EXPECT_NE(texts[0].find(std::to_string(found) + " refills of about"), std::string::npos)
            << texts[0];
        EXPECT_NE(texts[0].find(format.gallons ? " G a day" : " L a day"), std::string::npos)
            << texts[0];
        // The flushes of the night stay toilets.
        for (const sim::TrueUse& use : g.uses)
            if (use.use == "toilet") {
                // Looked up by time, as the number of events before a flush depends on how many
                // refills were found.
                const FlowEvent* e = EventOf(use, events);
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->category, EndUse::Toilet) << use.start;
            }
    }
    // The text, with the refills' count, size, time window and daily volume.
    std::vector<float> flow;
    const int refills = 16;
    for (int k = 0; k < refills; ++k) {
        // Resizing pads with zeros up to the next half hour, so refill k starts at exactly k ×
        // 1800 s whatever the length of the one before.
        flow.resize(static_cast<std::size_t>(k) * 1800, 0.0f);
        flow.insert(flow.end(), 12, 10.0f); // 2 L in 12 s
    }
    // Ten minutes without flow follow the last refill, so that it ends inside the record like the
    // others.
    flow.resize(flow.size() + 600, 0.0f);
    const std::vector<FlowEvent> events = FindEndUses(Record(flow, 1000, "01/03/2026 23:10:00"), 0,
                                                      EventSettings(), DefaultEndUseRules());
    ASSERT_EQ(events.size(), static_cast<std::size_t>(refills));
    // The run of refills is grouped like an appliance's load, and its last event carries the
    // group's number.
    EXPECT_EQ(events.back().load, 1);
    // Each event has its clock time, from the record's start.
    EXPECT_EQ(EventClockText(events[0]), "23:10");
    // The third refill starts an hour after 23:10, so it falls on the next day. The start text is
    // read day first: 01/03 is 1 March, which gives 2 March here.
    EXPECT_EQ(EventIsoTime(events[2]), "2026-03-02T00:10:00");
    // The last of 16 refills starts 15 × 30 min = 7 h 30 min after 23:10, at 06:40. At 2 L each
    // half hour a day would take 96 L, in line with the text's about 100 L.
    EXPECT_EQ(IntermittentLeakTexts(events),
              std::vector<std::string>{"A toilet may be leaking: 16 refills of about 2 L between "
                                       "23:10 and 06:40, about 100 L a day"});
    // By day the same top-ups are nothing to flag.
    const std::vector<FlowEvent> day = FindEndUses(Record(flow, 1000, "01/03/2026 09:00:00"), 0,
                                                   EventSettings(), DefaultEndUseRules());
    EXPECT_TRUE(IntermittentLeakTexts(day).empty());
}

// A use on top of another: found as an event of its own, named on its own, its volume the flow
// above the one below.
TEST(FlowEvents, OverlappingUsesSeparated) {
    // The names are only for messages, but they are indexed by kind, so the list needs an entry
    // for each of sim::kOverlapKinds, in the generator's order.
    const char* kinds[] = {"toilet during a shower", "tap during a washing-machine fill",
                           "two taps", "hand-wash during a refill"};
    for (int kind = 0; kind < sim::kOverlapKinds; ++kind)
        for (const sim::HomeFormat& format :
             {sim::HomeFormat{1, false, 'b', 0}, sim::HomeFormat{0.1, false, 'p', 0},
              sim::HomeFormat{2, false, 'b', 0}}) {
            const sim::HomeRecording g =
                sim::Overlap(kind, 40 + static_cast<uint64_t>(kind), format);
            const std::vector<FlowEvent> events = EndUsesOf(g);
            const std::string name =
                std::string(kinds[kind]) + " at " + std::to_string(format.intervalSeconds) + " s";
            ASSERT_EQ(events.size(), 2u) << name;
            // In the generated recording uses[0] is the lower use and uses[1] the one on top of
            // it.
            const FlowEvent* base = EventOf(g.uses[0], events);
            const FlowEvent* top = EventOf(g.uses[1], events);
            // The pointers must differ, since two uses merged into one event could both find that
            // same event.
            ASSERT_TRUE(base && top && base != top) << name;
            EXPECT_STREQ(EndUseName(base->category), g.uses[0].use.c_str()) << name;
            EXPECT_STREQ(EndUseName(top->category), g.uses[1].use.c_str()) << name;
            // The link to the lower event is its number, which counts from 1, not its index in the
            // vector.
            EXPECT_EQ(top->over, base->number) << name;
            // The split between two uses is an estimate, so the margin is wide: 35 % plus 0.3 L,
            // or 2.4 L for a use of 6 L. The sum below is held to 10 %, because water given to the
            // wrong one of the two cancels out in it.
            EXPECT_NEAR(top->volume, g.uses[1].volume, 0.35 * g.uses[1].volume + 0.3) << name;
            EXPECT_NEAR(base->volume + top->volume, g.uses[0].volume + g.uses[1].volume,
                        0.1 * (g.uses[0].volume + g.uses[1].volume))
                << name;
        }
    // Without the decomposition the two are one event.
    EventSettings whole;
    whole.separateOverlaps = false;
    EXPECT_EQ(FindEndUses(sim::HomeToStorage(sim::Overlap(0, 40, {1, false, 'b', 0})), 0, whole,
                          DefaultEndUseRules())
                  .size(),
              1u);
}

// The fills of a washing-machine load share a load number, a dishwasher's cycle too; the uses
// of a busy day are named right.
TEST(EndUseRules, AppliancesAndBusyDays) {
    std::size_t right = 0, all = 0;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        // The seed also picks the format: odd seeds sample every second and even ones every half
        // second, and seeds 3 and 6 are in gallons.
        const sim::HomeRecording g =
            sim::BusyDay(seed, {seed % 2 ? 1.0 : 0.5, seed % 3 == 0, 'b', 0});
        const std::vector<FlowEvent> events = EndUsesOf(g);
        std::map<std::string, std::map<int, int>> loads; // use -> load number -> fills
        for (const sim::TrueUse& use : g.uses) {
            const FlowEvent* e = EventOf(use, events);
            ++all;
            // A use without an event counts as named wrong, and the null check must come first
            // because the name is read through the pointer.
            right += e && use.use == EndUseName(e->category);
            if (e && use.group > 0 && use.use == EndUseName(e->category)) ++loads[use.use][e->load];
        }
        // Every fill found of one load carries the same number.
        for (const char* appliance : {"washing-machine", "dishwasher"}) {
            // Indexing creates an empty map for an appliance with no fill named right, so a missed
            // appliance fails here with size 0.
            EXPECT_EQ(loads[appliance].size(), 1u) << appliance << " seed " << seed;
            // Load number 0 means the event belongs to no load.
            EXPECT_EQ(loads[appliance].count(0), 0u) << appliance << " seed " << seed;
        }
    }
    // The 90 % is over all six days together, so a weaker day can be made up for by the others.
    EXPECT_GE(static_cast<double>(right), 0.9 * static_cast<double>(all)) << right << " of " << all;
}

TEST(EndUseRules, FirstMatchOpenRangesAndUnits) {
    // The ranges are duration in seconds, volume, peak flow and mean flow, with limits in litres.
    // An unset bound is open, and the order of the rules matters.
    const EndUseRules rules = {
        {EndUse::Toilet, {30, 100}, {}, {}, {}},
        {EndUse::Tap, {std::nullopt, 60}, {std::nullopt, 4}, {}, {}},
        {EndUse::Irrigation, {}, {}, {}, {12, std::nullopt}},
    };
    struct Case {
        EventShape event;
        EndUse expected;
    } cases[] = {
        {{40, 3, 6, 4.5, 1}, EndUse::Toilet}, // fits toilet and tap: the first wins
        {{20, 3, 6, 9, 1}, EndUse::Tap},
        {{1, 0.01, 1, 0.6, 1}, EndUse::Tap},          // open lower bounds
        {{5000, 900, 15, 12, 1}, EndUse::Irrigation}, // bounds are inclusive
        {{5000, 900, 15, 11.9, 1}, EndUse::Other},
        {{20, 1, 3.5, 3.2, 0}, EndUse::Tap},          // 1 G is 3.8 L
        {{20, 1.1, 3.5, 2.0, 0}, EndUse::Other},      // 1.1 G is 4.2 L
        {{5000, 900, 4, 3.2, 0}, EndUse::Irrigation}, // 3.2 G/min is 12.1 L/min
    };
    for (const Case& c : cases)
        EXPECT_EQ(Classify(rules, c.event), c.expected)
            << c.event.duration << " s " << c.event.volume << " " << c.event.meanFlow;
    EXPECT_EQ(Classify({}, cases[0].event), EndUse::Other);

    // The tap's upper volume of 4 L is about 1.057 G. Converting back must restore the litres, or
    // a rule shown in gallons would drift each time it is stored.
    const EndUseRule shown = RuleInUnit(rules[1], 0);
    EXPECT_NEAR(*shown.volume.max, 4 / 3.785411784, 1e-9);
    EXPECT_EQ(*shown.duration.max, 60); // seconds stay seconds
    EXPECT_NEAR(*RuleFromUnit(shown, 0).volume.max, 4, 1e-9);
}

// The default rules on recordings with known answers: every kind drawn across its signature
// and read at the meter's resolution.
TEST(EndUseRules, DefaultsNameSyntheticUses) {
    const EndUseRules rules = DefaultEndUseRules();
    for (const char* kind : sim::kEndUseKinds) {
        const std::vector<std::string> uses(40, kind);
        const sim::EndUseRecording g = sim::MakeEndUseRecording(uses, 11, 1000);
        const std::vector<FlowEvent> events = FindEndUses(Generated(g), 0, EventSettings(), rules);
        // Equal counts show that no two uses were joined and none split; without that, the share
        // named right would mean little.
        ASSERT_EQ(events.size(), uses.size()) << kind;
        int right = 0;
        std::map<std::string, int> wrong;
        for (const FlowEvent& e : events) {
            // One side is made a std::string so that the text is compared and not two pointers.
            if (EndUseName(e.category) == std::string(kind))
                ++right;
            else
                ++wrong[EndUseName(e.category)];
        }
        std::string misses;
        for (const auto& [name, n] : wrong)
            misses += name + " " + std::to_string(n) + " ";
        // 38 of 40 is 95 %. On failure the message lists which categories the misses went to.
        EXPECT_GE(right, 38) << kind << ": " << misses;
    }
}

TEST(EndUseRules, Names) {
    for (EndUse use : kAllEndUses)
        EXPECT_EQ(EndUseFromName(EndUseName(use)), use);
    EXPECT_STREQ(EndUseName(EndUse::WashingMachine), "washing-machine");
    // Names are matched with their case, and an unknown one gives an empty result instead of a
    // default category.
    EXPECT_FALSE(EndUseFromName("Toilet"));
}

std::string TempFolder() {
    // mkdtemp writes the final name over the X's, so it needs a writable array and not a string
    // literal.
    char pattern[] = "/tmp/dls-enduse-XXXXXX";
    // An ASSERT can't be used in a function that returns a value, so a failure here is recorded
    // and the test goes on.
    EXPECT_NE(mkdtemp(pattern), nullptr);
    return pattern;
}

// Binary mode keeps line ends as they are, which the byte-for-byte comparison of a file depends
// on.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spit(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is on file before
    // the next call reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// Bounds are compared exactly, and an unset bound equals only an unset one. Order counts too,
// since the first matching rule wins.
bool SameRules(const EndUseRules& a, const EndUseRules& b) {
    auto same = [](const Range& x, const Range& y) { return x.min == y.min && x.max == y.max; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].category != b[i].category || !same(a[i].duration, b[i].duration) ||
            !same(a[i].volume, b[i].volume) || !same(a[i].peakFlow, b[i].peakFlow) ||
            !same(a[i].meanFlow, b[i].meanFlow))
            return false;
    }
    return true;
}

TEST(EndUseRulesFile, RoundTrip) {
    EndUseRules rules = DefaultEndUseRules();
    for (EndUseRule& rule : rules)
        if (rule.category == EndUse::Tap && !rule.volume.min) {
            // As a double the sum is 0.30000000000000004. Written with fewer than 17 digits it
            // would come back as 0.3 and fail the exact comparison.
            rule.volume.max = 0.1 + 0.2; // a value that needs every digit to come back
            break;
        }
    // A rule with every range open has nothing to write but its category, and must still come back
    // as a rule.
    rules.push_back({EndUse::Other, {}, {}, {}, {}});
    EndUseRules back;
    std::string error;
    ASSERT_TRUE(ParseEndUseRules(FormatEndUseRules(rules), back, &error)) << error;
    EXPECT_TRUE(SameRules(back, rules));

    const std::string folder = TempFolder();
    const std::string path = EndUseRulesPath(folder);
    EXPECT_EQ(path, folder + "/end-use-rules.ini");
    // A file that doesn't exist is the normal first start: the defaults apply and no problem is
    // reported, unlike for a damaged file.
    const EndUseRulesLoad none = LoadEndUseRules(path);
    EXPECT_FALSE(none.fromFile);
    EXPECT_EQ(none.problem, "");
    EXPECT_TRUE(SameRules(none.rules, DefaultEndUseRules()));
    ASSERT_TRUE(SaveEndUseRules(path, rules, &error)) << error;
    const EndUseRulesLoad load = LoadEndUseRules(path);
    EXPECT_TRUE(load.fromFile);
    EXPECT_TRUE(SameRules(load.rules, rules));
    // rmdir removes only an empty folder, so the file has to go first.
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

TEST(EndUseRulesFile, DamagedFilesKeepTheDefaults) {
    const std::string head = "[end-use-rules]\nversion=1\n";
    // The first five texts are wrong in the header itself and are used alone. The others need a
    // valid header in front, or they would fail for its absence and not for the fault they are
    // meant to show.
    const char* damaged[] = {
        "",
        "[rule]\ncategory=tap\n",
        "[end-use-rules]\nversion=2\n",
        "[end-use-rules\n",
        "[something]\n",
        "[rule]\nduration_max=60\n",
        "[rule]\ncategory=sink\n",
        "[rule]\ncategory=tap\nvolume_max=four\n",
        "[rule]\ncategory=tap\nvolume_max=-1\n",
        "[rule]\ncategory=tap\nvolume_max=nan\n",
        "[rule]\ncategory=tap\nvolume_min=5\nvolume_max=4\n",
        "[rule]\ncategory=tap\ncolour=blue\n",
        "[rule]\ncategory=tap\njust text\n",
        "[rule]\ncategory=tap\n[rule]\n",
    };
    const std::string folder = TempFolder();
    const std::string path = folder + "/end-use-rules.ini";
    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        // The 5 is tied to the order of the list: a new text with a header fault has to go among
        // the first ones and raise this number.
        const std::string text = (i < 5 ? std::string() : head) + damaged[i];
        // Starting with one rule shows that a failed parse neither empties the caller's list nor
        // adds to it.
        EndUseRules rules = {{EndUse::Bath, {}, {}, {}, {}}};
        std::string error;
        EXPECT_FALSE(ParseEndUseRules(text, rules, &error)) << text;
        EXPECT_NE(error, "") << text;
        EXPECT_EQ(rules.size(), 1u) << text;
        Spit(path, text);
        const EndUseRulesLoad load = LoadEndUseRules(path);
        EXPECT_FALSE(load.fromFile) << text;
        // The problem text has to name the file.
        EXPECT_NE(load.problem.find(path), std::string::npos) << text;
        EXPECT_TRUE(SameRules(load.rules, DefaultEndUseRules())) << text;
        EXPECT_EQ(Slurp(path), text) << "the damaged file is kept";
    }
    // Comments, blank lines, spaces and either line end are no damage; no rules is allowed.
    EndUseRules rules;
    EXPECT_TRUE(ParseEndUseRules("; mine\r\n" + head + "\r\n[rule]\r\n category = tap \r\n", rules,
                                 nullptr));
    EXPECT_EQ(rules.size(), 1u);
    // The list still holds the tap rule from the parse before, so ending up empty shows that a
    // successful parse replaces the old rules.
    EXPECT_TRUE(ParseEndUseRules(head, rules, nullptr));
    EXPECT_TRUE(rules.empty());
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

TEST(EndUseSummary, ByCategoryAndDay) {
    // Two hours recorded on each of two days: the per-day figures are over the four hours
    // recorded, not the calendar between them; one record's over its own two hours.
    std::vector<Storage> records = {
        Record(std::vector<float>(7200, 0.0f), 1000, "01/03/2026 08:00:00"),
        Record(std::vector<float>(7200, 0.0f), 1000, "02/03/2026 20:00:00")};
    std::vector<FlowEvent> events(3);
    events[0].category = events[1].category = EndUse::Shower;
    events[0].volume = 60, events[1].volume = 30;
    events[2].category = EndUse::Tap, events[2].volume = 10;
    events[2].record = 1;
    events[0].load = events[1].load = 1;
    // Record -1 selects all records, and 2 is the number of people the daily use is shared among.
    const EndUseSummary s = SummariseEndUses(events, records, {-1, 2});
    EXPECT_EQ(s.rows.size(), std::size(kAllEndUses));
    EXPECT_EQ(s.events, 3u);
    EXPECT_NEAR(s.volume, 100, 1e-9);
    EXPECT_NEAR(s.days, 4.0 / 24, 1e-9);
    // Rows are in the order of the enum, one for each category even when it has no events, so a
    // category's value is its index.
    const EndUseTotal& shower = s.rows[static_cast<std::size_t>(EndUse::Shower)];
    EXPECT_EQ(shower.count, 2u);
    EXPECT_EQ(shower.loads, 1u);
    EXPECT_NEAR(shower.share, 0.9, 1e-9);
    ASSERT_TRUE(shower.perDay);
    // Four hours are a sixth of a day, so the showers' 90 L make 540 L a day.
    EXPECT_NEAR(*shower.perDay, 90 * 6, 1e-6);
    ASSERT_TRUE(s.perPersonPerDay);
    // All 100 L in a sixth of a day are 600 L a day, or 300 L for each of two people.
    EXPECT_NEAR(*s.perPersonPerDay, 100 * 6 / 2.0, 1e-6);
    EXPECT_EQ(s.rows[static_cast<std::size_t>(EndUse::Bath)].count, 0u);
    // The span does follow the calendar: 36 h between the two starts plus the 2 h of the last
    // record.
    EXPECT_NEAR(s.to - s.from, 36 * 3600 + 7200, 1e-6);

    const EndUseSummary one = SummariseEndUses({events[2]}, records, {1, 0});
    EXPECT_NEAR(one.days, 2.0 / 24, 1e-9);
    // Record 1 alone covers a twelfth of a day, so 10 L become 120 L. With 0 people there is no
    // figure per person.
    EXPECT_NEAR(*one.perDay, 10 * 12, 1e-6);
    EXPECT_FALSE(one.perPersonPerDay);

    // Under an hour there is no per-day figure; gallons mixed with litres add up in litres.
    records[1] = Storage("01/03/2026 09:00:00", 1000, 0, false);
    records[0] = Record({1}, 1000, "01/03/2026 08:00:00");
    // The tap event belongs to record 1, now in gallons, so its 10 count as 37.85 L. The unit
    // comes from the record, as the events' own unit was not set.
    const EndUseSummary mixed = SummariseEndUses(events, records);
    EXPECT_FALSE(mixed.rows[0].perDay);
    EXPECT_EQ(mixed.flowUnit, 1);
    EXPECT_NEAR(mixed.volume, 90 + 10 * 3.785411784, 1e-9);
    // A gallon record alone keeps its unit.
    EXPECT_EQ(SummariseEndUses({events[2]}, records, {1, 0}).flowUnit, 0);
}

TEST(EndUseSummary, HourlyProfileSharesEventsByTime) {
    std::vector<FlowEvent> events(2);
    // The clock is in seconds, and only its place within the day matters for the hours. Ten of the
    // twenty minutes fall on each side of 08:00, so the 60 L split into 30 and 30.
    events[0].clock = 3 * 86400.0 + 7 * 3600 + 3000; // 07:50 for 20 minutes
    events[0].duration = 1200, events[0].volume = 60, events[0].category = EndUse::Shower;
    events[1].clock = 4 * 86400.0 + 7 * 3600 + 600; // the next day at 07:10
    events[1].duration = 60, events[1].volume = 5, events[1].category = EndUse::Toilet;
    const EndUseSummary s = SummariseEndUses(events, {Record({0})});
    ASSERT_TRUE(s.hourly);
    const auto shower = static_cast<std::size_t>(EndUse::Shower);
    EXPECT_NEAR(s.byHour[7][shower], 30, 1e-9);
    EXPECT_NEAR(s.byHour[8][shower], 30, 1e-9);
    // The toilet ran a day later, yet it lands in the same hour 7, as the profile folds all days
    // into one.
    EXPECT_NEAR(s.byHour[7][static_cast<std::size_t>(EndUse::Toilet)], 5, 1e-9);
    // NaN marks an event without a known clock time; with no time on either event there is no
    // profile.
    events[0].clock = events[1].clock = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(SummariseEndUses(events, {Record({0})}).hourly);
}

TEST(EndUseSummary, Csv) {
    FlowEvent e;
    // The record is an index from 0 and is written as 2, while the event number already counts
    // from 1 and is written unchanged.
    e.record = 1, e.number = 2;
    e.start = 3725.5, e.duration = 42, e.volume = 6.126, e.peakFlow = 11, e.meanFlow = 8.75;
    e.category = EndUse::WashingMachine;
    FlowEvent dated = e;
    dated.flowUnit = 0;
    dated.category = EndUse::Dishwasher;
    // 3725.5 s is 1 h 2 min 5.5 s, which after 08:00 gives 09:02:05.500. The event without a clock
    // leaves the column empty.
    dated.clock = *StartSeconds("01/03/2026 08:00:00") + dated.start;
    EXPECT_EQ(
        FormatEndUsesCsv({e, dated}),
        "record,event,start,duration_s,volume,peak_flow,mean_flow,category,unit,start_time\r\n"
        "2,2,3725.5,42.0,6.13,11.00,8.75,washing-machine,L,\r\n"
        "2,2,3725.5,42.0,6.13,11.00,8.75,dishwasher,G,2026-03-01T09:02:05.500\r\n");
    const std::string folder = TempFolder();
    const std::string path = folder + "/uses.csv";
    ASSERT_TRUE(WriteEndUsesCsvFile(path, {e}, nullptr));
    // The file starts with the UTF-8 byte order mark, which the text from FormatEndUsesCsv doesn't
    // have. Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(Slurp(path).rfind("\xEF\xBB\xBFrecord,event,", 0), 0u);
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

} // namespace
