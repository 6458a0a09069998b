// Scores the end-use analysis on generated homes with known answers and prints the figures:
// overlapping uses separated, toilet refills flagged, watering never a leak, a flickering slow
// leak one leak, the uses of busy days named right, supply tests, textbook uses.
//
//   dls_enduse_eval [SEEDS]   (SEEDS recordings of each kind, 16 by default)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "EndUseSignal.h"
#include "HomeSignal.h"
#include "HomeStorage.h"
#include "analysis/EndUseRules.h"
#include "analysis/FlowEvents.h"
#include "analysis/SupplyCurve.h"

namespace {

// Each true use to the event not yet taken that overlaps it most (-1: none).
std::vector<int> Match(const std::vector<sim::TrueUse>& uses,
                       const std::vector<FlowEvent>& events) {
    // One entry per use, in the order of `uses`, whatever order they are matched in; callers index
    // it with the same number as the use.
    std::vector<int> match(uses.size(), -1);
    std::vector<bool> taken(events.size(), false);
    // Short uses first: a long one overlapping them would otherwise take their event.
    std::vector<std::size_t> order(uses.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Only the indices are sorted, so `uses` and the positions in `match` stay as the caller knows
    // them.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return uses[a].duration < uses[b].duration; });
    for (std::size_t u : order) {
        double best = 0;
        for (std::size_t e = 0; e < events.size(); ++e) {
            // Leak events are never handed to a use. The leaky-day section relies on this when it
            // subtracts matched events and leaks separately.
            if (taken[e] || events[e].leak) continue;
            // The shared span runs from the later start to the earlier end. Where the two do not
            // meet it is negative, and so can never beat a best of 0.
            const double from = std::max(uses[u].start, events[e].start);
            const double to =
                std::min(uses[u].start + uses[u].duration, events[e].start + events[e].duration);
            // Overlap as a share of the longer of the two, so a use inside a long event
            // matches it only when they are about the same.
            const double share = (to - from) / std::max(uses[u].duration, events[e].duration);
            // A use at 0-60 s and an event at 10-80 s share 50 s of 70, or 0.71, and can match. A
            // 60 s use inside a 600 s event reaches only 0.1 and stays unmatched.
            if (share > best && share > 0.2) {
                best = share;
                match[u] = static_cast<int>(e);
            }
        }
        // Taking the event keeps the matching one to one: two uses merged into one event leave one
        // of them at -1.
        if (match[u] >= 0) taken[static_cast<std::size_t>(match[u])] = true;
    }
    return match;
}

// Every section that scores events goes through this one call with the default settings and rules,
// so their figures differ only by the recordings.
std::vector<FlowEvent> Analyse(const Storage& r) {
    return FindEndUses(r, 0, EventSettings(), DefaultEndUseRules());
}

} // namespace

// Each section generates its recordings, analyses them, compares with the known answers and prints
// its totals. The exit code is 0 whatever the scores, so a caller has to read the figures.
int main(int argc, char** argv) {
    // Text that is not a number becomes 0 in atoi and is raised to 1, as are 0 and negative
    // counts. At least one recording of each kind also keeps the averages below from dividing by
    // zero days.
    const int seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 16;

    // Overlaps: the use on top found as an event of its own and named right.
    int overlapRecords = 0, separated = 0, named = 0;
    std::map<int, int> perKind;
    for (int kind = 0; kind < sim::kOverlapKinds; ++kind)
        for (int s = 0; s < seeds; ++s) {
            // Kind 2 with s = 5 gives seed 1205. Each kind has a block of 100 seeds, so up to 100
            // per kind no two kinds share one.
            const uint64_t seed = 1000 + static_cast<uint64_t>(kind * 100 + s);
            const sim::HomeRecording g = sim::Overlap(kind, seed, sim::DrawFormat(seed));
            const std::vector<FlowEvent> events = Analyse(sim::HomeToStorage(g));
            const std::vector<int> m = Match(g.uses, events);
            ++overlapRecords;
            // Match gives an event away once, so two indices of 0 or more mean two different
            // events. This needs at least two uses in the recording.
            const bool both = m[0] >= 0 && m[1] >= 0;
            separated += both;
            // `both` must come first: it stops the evaluation before a -1 is cast to an unsigned
            // index.
            const bool right =
                both &&
                EndUseName(events[static_cast<std::size_t>(m[0])].category) == g.uses[0].use &&
                EndUseName(events[static_cast<std::size_t>(m[1])].category) == g.uses[1].use;
            named += right;
            // Adding 0 still creates the entry, so a kind with no success is printed as 0 and the
            // figures stay in kind order.
            perKind[kind] += right;
            // Only the presence of the variable counts; any value, 0 included, turns the details
            // on.
            if (!right && std::getenv("DLS_EVAL_VERBOSE")) {
                std::printf(
                    "  kind %d seed %d dt %.1f %s: %s %.0f+%.0fs %.1fL, %s %.0f+%.0fs %.1fL ->",
                    kind, s, g.intervalSeconds, g.gallons ? "G" : "L", g.uses[0].use.c_str(),
                    g.uses[0].start, g.uses[0].duration, g.uses[0].volume, g.uses[1].use.c_str(),
                    g.uses[1].start, g.uses[1].duration, g.uses[1].volume);
                for (const FlowEvent& e : events)
                    std::printf(" [%s %.0f+%.0fs %.2f peak %.1f over %d]", EndUseName(e.category),
                                e.start, e.duration, e.volume, e.peakFlow, e.over);
                std::printf("\n");
            }
        }
    std::printf("overlaps: %d of %d records separated, %d with both named right (by kind:",
                separated, overlapRecords, named);
    for (const auto& [kind, n] : perKind)
        std::printf(" %d", n);
    std::printf(" of %d each)\n", seeds);

    // Flapper nights.
    int nights = 0, flagged = 0, refills = 0, refillsFound = 0;
    for (int s = 0; s < seeds; ++s) {
        const uint64_t seed = 2000 + static_cast<uint64_t>(s);
        const sim::HomeRecording g = sim::FlapperNight(seed, sim::DrawFormat(seed));
        const std::vector<FlowEvent> events = Analyse(sim::HomeToStorage(g));
        const std::vector<std::string> texts = IntermittentLeakTexts(events);
        ++nights;
        // A night counts once, however many texts it yields.
        flagged += !texts.empty();
        for (const sim::TrueUse& u : g.uses)
            refills += u.use == "toilet-leak";
        // Refills are compared by number and not matched one by one: each event named ToiletLeak
        // counts, wherever it lies in the night.
        for (const FlowEvent& e : events)
            refillsFound += e.category == EndUse::ToiletLeak;
        if (s == 0 && !texts.empty()) std::printf("  e.g. %s\n", texts.front().c_str());
    }
    std::printf("flapper nights: %d of %d flagged; %d of %d refills named toilet-leak\n", flagged,
                nights, refillsFound, refills);

    // Watering never a leak.
    int waterings = 0, leaks = 0, wateringRight = 0, wateringUses = 0;
    for (int kind = 0; kind < 3; ++kind)
        for (int s = 0; s < seeds; ++s) {
            const uint64_t seed = 3000 + static_cast<uint64_t>(kind * 100 + s);
            const sim::HomeRecording g = sim::Watering(kind, seed, sim::DrawFormat(seed));
            const std::vector<FlowEvent> events = Analyse(sim::HomeToStorage(g));
            ++waterings;
            // Either the leak flag or one of the two leak categories is enough, and a record adds
            // at most 1 however many such events it has.
            leaks += std::any_of(events.begin(), events.end(), [](const FlowEvent& e) {
                return e.leak || e.category == EndUse::Leak || e.category == EndUse::ToiletLeak;
            });
            const std::vector<int> m = Match(g.uses, events);
            for (std::size_t u = 0; u < g.uses.size(); ++u) {
                // Other uses are not scored here, but they did take part in Match, where they can
                // claim their own events.
                if (g.uses[u].use != "irrigation") continue;
                ++wateringUses;
                wateringRight += m[u] >= 0 && events[static_cast<std::size_t>(m[u])].category ==
                                                  EndUse::Irrigation;
            }
        }
    std::printf("watering: %d of %d records with a leak; %d of %d watering uses named irrigation\n",
                leaks, waterings, wateringRight, wateringUses);

    // A flickering slow leak under a day of use.
    int leakyDays = 0, oneLeak = 0, extraMax = 0, usesRight = 0, usesAll = 0;
    double extraSum = 0;
    for (int s = 0; s < seeds; ++s) {
        const uint64_t seed = 4000 + static_cast<uint64_t>(s);
        // The 0.6 is repeated in the text printed after the loop, so the two have to change
        // together.
        const sim::HomeRecording g = sim::LeakyDay(seed, sim::DrawFormat(seed), 0.6);
        const std::vector<FlowEvent> events = Analyse(sim::HomeToStorage(g));
        const auto found =
            std::count_if(events.begin(), events.end(), [](const FlowEvent& e) { return e.leak; });
        ++leakyDays;
        // Exactly one: a leak broken into two events fails the day just as a missed one does.
        oneLeak += found == 1;
        const std::vector<int> m = Match(g.uses, events);
        int matched = 0;
        for (std::size_t u = 0; u < g.uses.size(); ++u) {
            matched += m[u] >= 0;
            ++usesAll;
            usesRight += m[u] >= 0 && EndUseName(events[static_cast<std::size_t>(m[u])].category) ==
                                          g.uses[u].use;
        }
        // Matched events are distinct and never leaks, so nothing is subtracted twice: 12 events
        // with 9 matched and 1 leak leave 2 extra.
        const int extra = static_cast<int>(events.size()) - matched - static_cast<int>(found);
        if (std::getenv("DLS_EVAL_VERBOSE")) {
            std::vector<bool> used(events.size(), false);
            for (int e : m)
                if (e >= 0) used[static_cast<std::size_t>(e)] = true;
            std::printf("  leaky seed %d dt %.1f %s: %d extra, %ld leaks:", s, g.intervalSeconds,
                        g.gallons ? "G" : "L", extra, static_cast<long>(found));
            // Lists the unmatched events, leaks among them. With 12 or more extras the list is
            // left out and only the counts are printed.
            for (std::size_t e = 0; e < events.size(); ++e)
                if (!used[e] && extra < 12)
                    std::printf(" [%s %.0f+%.0fs %.2f peak %.1f over %d%s]",
                                EndUseName(events[e].category), events[e].start, events[e].duration,
                                events[e].volume, events[e].peakFlow, events[e].over,
                                events[e].leak ? " leak" : "");
            std::printf("\n");
        }
        extraSum += extra;
        extraMax = std::max(extraMax, extra);
    }
    std::printf("flickering 0.6 L/min leak: one leak in %d of %d days; extra events a day: mean "
                "%.1f, most %d; uses on top named right %d of %d\n",
                oneLeak, leakyDays, extraSum / leakyDays, extraMax, usesRight, usesAll);

    // Busy days.
    int right = 0, all = 0;
    // Per true use: first the number named right, second the number of all such uses.
    std::map<std::string, std::pair<int, int>> byUse;
    std::map<std::string, int> confusion;
    for (int s = 0; s < seeds; ++s) {
        const uint64_t seed = 5000 + static_cast<uint64_t>(s);
        const sim::HomeRecording g = sim::BusyDay(seed, sim::DrawFormat(seed));
        const std::vector<FlowEvent> events = Analyse(sim::HomeToStorage(g));
        const std::vector<int> m = Match(g.uses, events);
        for (std::size_t u = 0; u < g.uses.size(); ++u) {
            // An unmatched use gets a name of its own, so it fails the comparison below and is
            // tallied like any wrong name.
            const std::string got =
                m[u] >= 0 ? EndUseName(events[static_cast<std::size_t>(m[u])].category) : "missed";
            const bool ok = got == g.uses[u].use;
            right += ok;
            ++all;
            byUse[g.uses[u].use].first += ok;
            ++byUse[g.uses[u].use].second;
            // The key reads true name first, for example "irrigation as missed".
            if (!ok) ++confusion[g.uses[u].use + " as " + got];
            if (!ok && std::getenv("DLS_EVAL_VERBOSE")) {
                const sim::TrueUse& t = g.uses[u];
                std::printf("    seed %d dt %.1f %s: %s %.0fs %.1fL at %.0f as %s", s,
                            g.intervalSeconds, g.gallons ? "G" : "L", t.use.c_str(), t.duration,
                            t.volume, t.start, got.c_str());
                if (m[u] >= 0) {
                    const FlowEvent& e = events[static_cast<std::size_t>(m[u])];
                    std::printf(" [%.0fs %.2f peak %.1f mean %.2f tail %.2f over %d load %d]",
                                e.duration, e.volume, e.peakFlow, e.meanFlow, e.tailShare, e.over,
                                e.load);
                }
                std::printf("\n");
            }
        }
    }
    // Starting with 100.0 makes the whole expression floating point: 45 of 60 gives 75.0, where
    // right / all in integers would give 0.
    std::printf("busy days: %d of %d uses named right (%.1f %%)\n", right, all,
                100.0 * right / all);
    for (const auto& [use, n] : byUse)
        std::printf("  %-16s %d of %d\n", use.c_str(), n.first, n.second);
    for (const auto& [what, n] : confusion)
        std::printf("    %s: %d\n", what.c_str(), n);

    // Supply tests.
    int tests = 0, staticOk = 0, flowOk = 0;
    double staticWorst = 0, flowWorst = 0;
    for (int s = 0; s < seeds; ++s) {
        const uint64_t seed = 6000 + static_cast<uint64_t>(s);
        const sim::HomeRecording g = sim::SupplyTest(seed, sim::DrawFormat(seed));
        // The fit is asked for the flow at the recording's own residual pressure, so that
        // flowAtResidual can be compared with the known one.
        const SupplyFit fit = FitSupplyCurve(sim::HomeToStorage(g), g.residualPressure);
        // Errors are relative, in percent and without sign: a fitted 4.1 against a true 4.0 is 2.5
        // %, outside the 2 % limit for static pressure.
        const double se = std::abs(fit.staticPressure / g.staticPressure - 1) * 100;
        const double fe = std::abs(fit.flowAtResidual / g.flowAtResidual - 1) * 100;
        ++tests;
        staticOk += se <= 2;
        flowOk += fe <= 5;
        // The worst errors cover every test, including those within the limits.
        staticWorst = std::max(staticWorst, se);
        flowWorst = std::max(flowWorst, fe);
    }
    std::printf(
        "supply tests: static within 2 %% in %d of %d (worst %.2f %%), flow at the residual "
        "within 5 %% in %d (worst %.2f %%)\n",
        staticOk, tests, staticWorst, flowOk, flowWorst);

    // Textbook uses, one kind at a time.
    std::printf("textbook uses named right:");
    for (const char* kind : sim::kEndUseKinds) {
        // Forty uses of the same kind with fixed arguments: this section does not depend on SEEDS.
        const std::vector<std::string> uses(40, kind);
        const sim::EndUseRecording g = sim::MakeEndUseRecording(uses, 11, 1000);
        Storage r("01/03/2026 00:00:00", g.intervalMs, 1, false);
        float volume = 0;
        for (std::size_t i = 0; i < g.flow.size(); ++i) {
            // Flow is per minute, so a flow of 12 adds 0.2 per sample. This holds for samples one
            // second apart, as the times i + 1 below count them.
            volume += g.flow[i] / 60;
            r.AddSample(static_cast<float>(i + 1), g.flow[i], g.pressure[i], volume);
        }
        const std::vector<FlowEvent> events = Analyse(r);
        int ok = 0;
        for (const FlowEvent& e : events) {
            // Events are counted here, not matched uses, so a use split into two rightly named
            // events counts twice. The total number of events is printed beside the score for that
            // reason: 40/40 (43 events) means three events got another name. Wrapping `kind` in a
            // string makes == compare the text and not two pointers.
            ok += EndUseName(e.category) == std::string(kind);
            if (std::getenv("DLS_EVAL_VERBOSE") && EndUseName(e.category) != std::string(kind))
                std::printf(
                    "\n    %s as %s [%.0fs %.2f peak %.1f mean %.2f tail %.2f over %d load %d]",
                    kind, EndUseName(e.category), e.duration, e.volume, e.peakFlow, e.meanFlow,
                    e.tailShare, e.over, e.load);
        }
        std::printf(" %s %d/%zu (%zu events)", kind, ok, uses.size(), events.size());
    }
    std::printf("\n");
    return 0;
}
