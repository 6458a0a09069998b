#include <gtest/gtest.h>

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
#include "analysis/EndUseRules.h"
#include "analysis/EndUseSummary.h"
#include "analysis/FlowEvents.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A record of the given flows, one sample a second stamped as the meter stamps them (the
// first one interval after the start); pressure falls as flow rises.
Storage Record(const std::vector<float>& flow, int intervalMs = 1000,
               const char* start = "01/03/2026 08:00:00") {
    Storage r(start, intervalMs, 1, false);
    r.SetPressureUnit('b');
    float volume = 0;
    for (std::size_t i = 0; i < flow.size(); ++i) {
        const float q = flow[i];
        if (std::isfinite(q)) volume += q * intervalMs / 60000.0f;
        r.AddSample(static_cast<float>(i + 1) * intervalMs / 1000.0f, q, 4.0f - q / 10, volume);
    }
    return r;
}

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

std::vector<float> Concat(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
std::vector<float> Zeros(int n) {
    return std::vector<float>(static_cast<std::size_t>(n), 0.0f);
}

TEST(FlowEvents, Splitting) {
    struct Expected {
        double start, duration, volume, peak, minPressure, maxPressure;
    };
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
        const std::vector<FlowEvent> events = SplitEvents(Record(c.flow), 3, EventSettings());
        ASSERT_EQ(events.size(), c.events.size()) << c.name;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const FlowEvent& e = events[i];
            const Expected& x = c.events[i];
            EXPECT_EQ(e.record, 3) << c.name;
            EXPECT_EQ(e.number, static_cast<int>(i) + 1) << c.name;
            EXPECT_NEAR(e.start, x.start, 1e-6) << c.name;
            EXPECT_NEAR(e.duration, x.duration, 1e-6) << c.name;
            EXPECT_NEAR(e.volume, x.volume, 1e-6) << c.name;
            EXPECT_NEAR(e.peakFlow, x.peak, 1e-6) << c.name;
            EXPECT_NEAR(e.meanFlow, x.volume / (x.duration / 60), 1e-6) << c.name;
            EXPECT_NEAR(e.minPressure, x.minPressure, 1e-5) << c.name;
            EXPECT_NEAR(e.maxPressure, x.maxPressure, 1e-5) << c.name;
            EXPECT_FALSE(e.leak) << c.name;
        }
    }
}

TEST(FlowEvents, GapAndIntervalFollowTheRecord) {
    const std::vector<float> flow = Concat({{6}, Zeros(4), {6}});
    EXPECT_EQ(SplitEvents(Record(flow), 0, EventSettings{4, 60}).size(), 2u);
    EXPECT_EQ(SplitEvents(Record(flow), 0, EventSettings{5, 60}).size(), 1u);
    // At two seconds a sample the same four zeros are an eight-second gap.
    const std::vector<FlowEvent> slow = SplitEvents(Record(flow, 2000), 0, EventSettings{8, 60});
    ASSERT_EQ(slow.size(), 2u);
    EXPECT_NEAR(slow[1].start, 10, 1e-6);
    EXPECT_NEAR(slow[1].volume, 0.2, 1e-6);
}

TEST(FlowEvents, SmoothedRecordSplitsOnWhatWasMeasured) {
    Storage r = Record(Concat({Zeros(5), {9, 9}, Zeros(12), {9}, Zeros(5)}));
    r.ApplyFilter(true, 3);
    EXPECT_EQ(SplitEvents(r, 0, EventSettings()).size(), 2u);
}

TEST(FlowEvents, LeakHeldUnderUses) {
    // Two hours of a 1.6 L/min leak with a shower and a toilet on top.
    const sim::EndUseRecording g = sim::MakeEndUseRecording({"shower", "toilet"}, 7, 1000, 1.6);
    std::vector<float> flow = g.flow;
    flow.resize(7200, 0);
    for (std::size_t i = g.flow.size(); i < flow.size(); ++i)
        flow[i] = sim::MeterReading(1.6, i);
    flow.insert(flow.end(), 30, 0.0f);
    const Storage r = Record(flow);
    const std::vector<FlowEvent> events = FindEndUses(r, 0, EventSettings(), DefaultEndUseRules());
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
    EXPECT_NEAR(total, r.Volume().back(), 1.0);
}

TEST(FlowEvents, LeakNeedsItsLength) {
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
    e.leakRate = 1.6;
    EXPECT_EQ(
        LeakText(e, 1),
        "Flow never stopped for 1 h 30 min: a possible leak of about 1.6 L/min (2.3 m\u00b3 a "
        "day)");
    e.duration = 2700;
    e.leakRate = 0.4;
    EXPECT_EQ(LeakText(e, 0),
              "Flow never stopped for 45 min: a possible leak of about 0.4 G/min (576 G a day)");
    e.leak = false;
    EXPECT_EQ(LeakText(e, 1), "");
}

TEST(EndUseRules, FirstMatchOpenRangesAndUnits) {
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
        ASSERT_EQ(events.size(), uses.size()) << kind;
        int right = 0;
        std::map<std::string, int> wrong;
        for (const FlowEvent& e : events) {
            if (EndUseName(e.category) == std::string(kind))
                ++right;
            else
                ++wrong[EndUseName(e.category)];
        }
        std::string misses;
        for (const auto& [name, n] : wrong)
            misses += name + " " + std::to_string(n) + " ";
        EXPECT_GE(right, 38) << kind << ": " << misses;
    }
}

TEST(EndUseRules, Names) {
    for (EndUse use : kAllEndUses)
        EXPECT_EQ(EndUseFromName(EndUseName(use)), use);
    EXPECT_STREQ(EndUseName(EndUse::WashingMachine), "washing-machine");
    EXPECT_FALSE(EndUseFromName("Toilet"));
}

std::string TempFolder() {
    char pattern[] = "/tmp/dls-enduse-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    return pattern;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spit(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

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
    rules[2].volume.max = 0.1 + 0.2; // a value that needs every digit to come back
    rules.push_back({EndUse::Other, {}, {}, {}, {}});
    EndUseRules back;
    std::string error;
    ASSERT_TRUE(ParseEndUseRules(FormatEndUseRules(rules), back, &error)) << error;
    EXPECT_TRUE(SameRules(back, rules));

    const std::string folder = TempFolder();
    const std::string path = EndUseRulesPath(folder);
    EXPECT_EQ(path, folder + "/end-use-rules.ini");
    const EndUseRulesLoad none = LoadEndUseRules(path);
    EXPECT_FALSE(none.fromFile);
    EXPECT_EQ(none.problem, "");
    EXPECT_TRUE(SameRules(none.rules, DefaultEndUseRules()));
    ASSERT_TRUE(SaveEndUseRules(path, rules, &error)) << error;
    const EndUseRulesLoad load = LoadEndUseRules(path);
    EXPECT_TRUE(load.fromFile);
    EXPECT_TRUE(SameRules(load.rules, rules));
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

TEST(EndUseRulesFile, DamagedFilesKeepTheDefaults) {
    const std::string head = "[end-use-rules]\nversion=1\n";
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
        const std::string text = (i < 5 ? std::string() : head) + damaged[i];
        EndUseRules rules = {{EndUse::Bath, {}, {}, {}, {}}};
        std::string error;
        EXPECT_FALSE(ParseEndUseRules(text, rules, &error)) << text;
        EXPECT_NE(error, "") << text;
        EXPECT_EQ(rules.size(), 1u) << text;
        Spit(path, text);
        const EndUseRulesLoad load = LoadEndUseRules(path);
        EXPECT_FALSE(load.fromFile) << text;
        EXPECT_NE(load.problem.find(path), std::string::npos) << text;
        EXPECT_TRUE(SameRules(load.rules, DefaultEndUseRules())) << text;
        EXPECT_EQ(Slurp(path), text) << "the damaged file is kept";
    }
    // Comments, blank lines, spaces and either line end are no damage; no rules is allowed.
    EndUseRules rules;
    EXPECT_TRUE(ParseEndUseRules("; mine\r\n" + head + "\r\n[rule]\r\n category = tap \r\n", rules,
                                 nullptr));
    EXPECT_EQ(rules.size(), 1u);
    EXPECT_TRUE(ParseEndUseRules(head, rules, nullptr));
    EXPECT_TRUE(rules.empty());
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

TEST(EndUseSummary, ByCategoryAndDay) {
    std::vector<Storage> records = {Record({1}, 1000, "01/03/2026 08:00:00"),
                                    Record({1}, 1000, "02/03/2026 20:00:00")};
    std::vector<FlowEvent> events(3);
    events[0].category = events[1].category = EndUse::Shower;
    events[0].volume = 60, events[1].volume = 30;
    events[2].category = EndUse::Tap, events[2].volume = 10;
    events[2].record = 1;
    const EndUseSummary s = SummariseEndUses(events, records);
    EXPECT_EQ(s.rows.size(), std::size(kAllEndUses));
    EXPECT_EQ(s.events, 3u);
    EXPECT_NEAR(s.volume, 100, 1e-9);
    EXPECT_NEAR(s.days, 1.5, 1e-4);
    const EndUseTotal& shower = s.rows[static_cast<std::size_t>(EndUse::Shower)];
    EXPECT_EQ(shower.count, 2u);
    EXPECT_NEAR(shower.share, 0.9, 1e-9);
    ASSERT_TRUE(shower.perDay);
    EXPECT_NEAR(*shower.perDay, 60, 0.01);
    EXPECT_EQ(s.rows[static_cast<std::size_t>(EndUse::Bath)].count, 0u);

    // Within a day there is no per-day figure; gallons mixed with litres add up in litres.
    records[1] = Storage("01/03/2026 09:00:00", 1000, 0, false);
    const EndUseSummary mixed = SummariseEndUses(events, records);
    EXPECT_FALSE(mixed.rows[0].perDay);
    EXPECT_EQ(mixed.flowUnit, 1);
    EXPECT_NEAR(mixed.volume, 90 + 10 * 3.785411784, 1e-9);
}

TEST(EndUseSummary, Csv) {
    FlowEvent e;
    e.record = 1, e.number = 2;
    e.start = 3725.5, e.duration = 42, e.volume = 6.126, e.peakFlow = 11, e.meanFlow = 8.75;
    e.category = EndUse::WashingMachine;
    EXPECT_EQ(FormatEndUsesCsv({e}),
              "record,event,start,duration_s,volume,peak_flow,mean_flow,category\r\n"
              "2,2,3725.5,42.0,6.13,11.00,8.75,washing-machine\r\n");
    const std::string folder = TempFolder();
    const std::string path = folder + "/uses.csv";
    ASSERT_TRUE(WriteEndUsesCsvFile(path, {e}, nullptr));
    EXPECT_EQ(Slurp(path).rfind("\xEF\xBB\xBFrecord,event,", 0), 0u);
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

} // namespace
