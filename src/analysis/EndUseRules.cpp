#include "analysis/EndUseRules.h"

#include <cctype>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "data/AtomicFile.h"

namespace {

struct UseNames {
    EndUse use;
    const char* name;
    const char* label;
};
constexpr UseNames kNames[] = {
    {EndUse::Toilet, "toilet", "Toilet"},
    {EndUse::Tap, "tap", "Tap"},
    {EndUse::Shower, "shower", "Shower"},
    {EndUse::Bath, "bath", "Bath"},
    {EndUse::WashingMachine, "washing-machine", "Washing machine"},
    {EndUse::Dishwasher, "dishwasher", "Dishwasher"},
    {EndUse::Irrigation, "irrigation", "Irrigation"},
    {EndUse::Leak, "leak", "Leak"},
    {EndUse::ToiletLeak, "toilet-leak", "Toilet leak"},
    {EndUse::Other, "other", "Other"},
};

const UseNames& Names(EndUse use) {
    for (const UseNames& n : kNames)
        if (n.use == use) return n;
    return kNames[std::size(kNames) - 1];
}

Range Between(std::optional<double> min, std::optional<double> max) {
    return Range{min, max};
}
constexpr std::nullopt_t kOpen = std::nullopt;

// Volume bounds scale by the gallon, flow bounds too (both are per unit of volume).
Range Scaled(const Range& r, double factor) {
    Range out;
    if (r.min) out.min = *r.min * factor;
    if (r.max) out.max = *r.max * factor;
    return out;
}

EndUseRule Converted(const EndUseRule& rule, double factor) {
    EndUseRule out = rule;
    out.volume = Scaled(rule.volume, factor);
    out.peakFlow = Scaled(rule.peakFlow, factor);
    out.meanFlow = Scaled(rule.meanFlow, factor);
    return out;
}

// The bounds of a rule in file order, with their keys.
struct BoundKey {
    const char* key;
    Range EndUseRule::*range;
    bool max;
};
constexpr BoundKey kBoundKeys[] = {
    {"duration_min", &EndUseRule::duration, false},  {"duration_max", &EndUseRule::duration, true},
    {"volume_min", &EndUseRule::volume, false},      {"volume_max", &EndUseRule::volume, true},
    {"peak_flow_min", &EndUseRule::peakFlow, false}, {"peak_flow_max", &EndUseRule::peakFlow, true},
    {"mean_flow_min", &EndUseRule::meanFlow, false}, {"mean_flow_max", &EndUseRule::meanFlow, true},
};

constexpr const char* kFileHeading = "end-use-rules";
constexpr const char* kRuleHeading = "rule";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::optional<double> Number(std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0)
        return std::nullopt;
    return v;
}

std::string NumberText(double v) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

bool Valid(const Range& r) {
    return !r.min || !r.max || *r.min <= *r.max;
}

} // namespace

const char* EndUseName(EndUse use) {
    return Names(use).name;
}

const char* EndUseLabel(EndUse use) {
    return Names(use).label;
}

std::optional<EndUse> EndUseFromName(std::string_view name) {
    for (const UseNames& n : kNames)
        if (name == n.name) return n.use;
    return std::nullopt;
}

EndUseRule RuleInUnit(const EndUseRule& litres, int flowUnit) {
    return flowUnit == 1 ? litres : Converted(litres, 1.0 / kLitresPerUsGallon);
}

EndUseRule RuleFromUnit(const EndUseRule& shown, int flowUnit) {
    return flowUnit == 1 ? shown : Converted(shown, kLitresPerUsGallon);
}

// Signatures from residential end-use studies, widened for what the meter reports: flow in
// whole litres per minute with a jitter of one either way, so a peak reads up to one above the
// true level and a low flow may read zero for a second or two. Tuned on synthetic recordings
// (the end-use generator of the simulated meter). Order matters: the first match wins, so the
// narrow signatures come before the broad ones they overlap.
EndUseRules DefaultEndUseRules() {
    EndUseRules rules;
    // Flow that ran an hour at a low rate is a leak even when the leak flag's own length is
    // set longer; a garden left watering runs faster than 4 L/min.
    rules.push_back({EndUse::Leak, Between(3600, kOpen), {}, {}, Between(kOpen, 4)});
    // A slow tap left running to fill a pot or a kettle: up to 8 L at under 6 L/min, read to
    // +1; a cistern refills faster.
    rules.push_back({EndUse::Tap, Between(kOpen, 160), Between(kOpen, 8.5), Between(kOpen, 7.5),
                     Between(kOpen, 5.8)});
    // A cistern refill: 30-100 s at 7-13 L/min, 4-13 L. The float valve closing makes the
    // flow tail off, so the mean sits well below the peak; the peak is read to +1.
    rules.push_back({EndUse::Toilet, Between(25, 110), Between(4, 14), Between(6, 14), {}});
    // A tap: a few seconds to under a minute at 2-8 L/min and under about 4 L. Its lower
    // bound is open: a one-second draw is still a tap.
    rules.push_back({EndUse::Tap, Between(kOpen, 75), Between(kOpen, 4), Between(kOpen, 9), {}});
    // A washing-machine fill: 2-4 min at 8-11 L/min, a valve fully open so mean and peak sit
    // together. It ends where a shower's length begins (3.75 min) so both stay decidable.
    rules.push_back(
        {EndUse::WashingMachine, Between(90, 225), {}, Between(kOpen, 13), Between(7.5, 11.5)});
    // A shower: 4-15 min at 6-12 L/min; a long one runs to 20 min. The mean flow splits it
    // from a bath at 12.5 L/min (the meter's resolution leaves the mean accurate to a
    // fraction of a litre over minutes).
    rules.push_back({EndUse::Shower, Between(225, 1200), {}, {}, Between(5, 12.5)});
    // A bath: 5-10 min at 13-20 L/min, filling up to 200 L; a short fill or a slow tap
    // stretches it to 13 min.
    rules.push_back({EndUse::Bath, Between(240, 780), {}, {}, Between(12.5, 22)});
    // Irrigation or a hose: 15-40 min above 12 L/min; from 13 min (past any bath) up to the
    // hour, and a long watering beyond it.
    rules.push_back({EndUse::Irrigation, Between(780, kOpen), {}, {}, Between(11.5, kOpen)});
    // A garden zone runs faster than any bath fills, from a couple of minutes.
    rules.push_back({EndUse::Irrigation, Between(120, kOpen), {}, {}, Between(22, kOpen)});
    // The rules below name one fill of a group and are matched only as such (GroupedEndUse).
    // A dishwasher fill: 2-3.5 L in under 3 min through a valve slower than a kitchen tap
    // opened fully, 4-6 of them within an hour.
    rules.push_back(
        {EndUse::Dishwasher, Between(15, 180), Between(1.2, 4.5), {}, Between(kOpen, 6.5)});
    // A toilet refilling what its flapper let through: a top-up below a flush, repeated at
    // intervals through the night.
    rules.push_back({EndUse::ToiletLeak, Between(kOpen, 150), Between(0.4, 4), {}, {}});
    return rules;
}

static bool Fits(const EndUseRule& rule, const EventShape& event) {
    const double toLitres = event.flowUnit == 1 ? 1.0 : kLitresPerUsGallon;
    // A peak is read up to one unit high; the rules allow for a litre, so a gallon record's
    // peak gives back the rest of its coarser unit (never below the mean).
    const double peak =
        std::max(event.peakFlow * toLitres - (toLitres - 1), event.meanFlow * toLitres);
    return rule.duration.Contains(event.duration) &&
           rule.volume.Contains(event.volume * toLitres) && rule.peakFlow.Contains(peak) &&
           rule.meanFlow.Contains(event.meanFlow * toLitres);
}

EndUse Classify(const EndUseRules& rules, const EventShape& event) {
    for (const EndUseRule& rule : rules)
        if (!GroupedEndUse(rule.category) && Fits(rule, event)) return rule.category;
    return EndUse::Other;
}

bool GroupedEndUse(EndUse use) {
    return use == EndUse::Dishwasher || use == EndUse::ToiletLeak;
}

bool FitsRuleOf(const EndUseRules& rules, EndUse category, const EventShape& event) {
    for (const EndUseRule& rule : rules)
        if (rule.category == category) return Fits(rule, event);
    return false;
}

double LeakFlowBound(const EndUseRules& rules) {
    for (const EndUseRule& rule : rules)
        if (rule.category == EndUse::Leak) return rule.meanFlow.max.value_or(4.0);
    return 4.0;
}

std::string FormatEndUseRules(const EndUseRules& rules) {
    std::string s = "; End-use rules: the first rule an event fits names its use. Volumes in\n"
                    "; litres, flows in litres per minute, durations in seconds; a bound left\n"
                    "; out is open.\n";
    s += std::string("[") + kFileHeading + "]\nversion=1\n";
    for (const EndUseRule& rule : rules) {
        s += std::string("\n[") + kRuleHeading + "]\ncategory=" + EndUseName(rule.category) + "\n";
        for (const BoundKey& b : kBoundKeys) {
            const Range& r = rule.*b.range;
            const std::optional<double>& bound = b.max ? r.max : r.min;
            if (bound) s += std::string(b.key) + "=" + NumberText(*bound) + "\n";
        }
    }
    // The program's text files end their lines as the configuration file does.
    std::string crlf;
    crlf.reserve(s.size() + s.size() / 16);
    for (char c : s) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

bool ParseEndUseRules(std::string_view text, EndUseRules& rules, std::string* error) {
    EndUseRules parsed;
    std::vector<bool> named; // per rule: a category was given
    bool headed = false;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return fail("a heading without ]");
            const std::string_view heading = Trim(line.substr(1, line.size() - 2));
            if (!headed) {
                if (heading != kFileHeading) return fail("not an end-use rules file");
                headed = true;
            } else if (heading == kRuleHeading) {
                if (!named.empty() && !named.back()) return fail("the rule before has no category");
                parsed.emplace_back();
                named.push_back(false);
            } else {
                return fail("unknown section [" + std::string(heading) + "]");
            }
            continue;
        }
        if (!headed) return fail("not an end-use rules file");
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return fail("expected key=value");
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        if (parsed.empty()) {
            if (key != "version") return fail("unknown key " + std::string(key));
            if (value != "1") return fail("unsupported version " + std::string(value));
            continue;
        }
        EndUseRule& rule = parsed.back();
        if (key == "category") {
            const std::optional<EndUse> use = EndUseFromName(value);
            if (!use) return fail("unknown category " + std::string(value));
            rule.category = *use;
            named.back() = true;
            continue;
        }
        const BoundKey* bound = nullptr;
        for (const BoundKey& b : kBoundKeys)
            if (key == b.key) bound = &b;
        if (!bound) return fail("unknown key " + std::string(key));
        const std::optional<double> v = Number(value);
        if (!v) return fail("not a number of zero or more: " + std::string(value));
        Range& r = rule.*bound->range;
        (bound->max ? r.max : r.min) = *v;
        if (!Valid(r)) return fail(std::string(key) + " leaves an empty range");
    }
    if (!headed) return fail("not an end-use rules file");
    if (!named.empty() && !named.back()) return fail("the last rule has no category");
    rules = std::move(parsed);
    return true;
}

EndUseRulesLoad LoadEndUseRules(const std::string& path) {
    EndUseRulesLoad load;
    load.rules = DefaultEndUseRules();
    std::ifstream in(path, std::ios::binary);
    if (!in) return load;
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (in.bad()) {
        load.problem = path + ": cannot be read; the default rules are used.";
    } else if (!ParseEndUseRules(text.str(), load.rules, &error)) {
        load.problem = path + ": " + error + "; the default rules are used.";
    } else {
        load.fromFile = true;
    }
    return load;
}

bool SaveEndUseRules(const std::string& path, const EndUseRules& rules, std::string* error) {
    const std::string text = FormatEndUseRules(rules);
    return WriteFileAtomically(
        path, [&](OutBuffer& out) { out.Put(text); }, error);
}

std::string EndUseRulesPath(const std::string& settingsFolder) {
    if (settingsFolder.empty()) return "end-use-rules.ini";
    return settingsFolder + (settingsFolder.back() == '/' ? "" : "/") + "end-use-rules.ini";
}
