#pragma once

// What each flow event was used for: an ordered list of rules over an event's duration,
// volume, peak flow and mean flow, the first rule that fits naming the end use (a decision
// list, the form end-use studies publish). Window-free.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class EndUse {
    Toilet,
    Tap,
    Shower,
    Bath,
    WashingMachine,
    Dishwasher,
    Irrigation,
    Leak,
    ToiletLeak,
    Other
};

inline constexpr EndUse kAllEndUses[] = {
    EndUse::Toilet,         EndUse::Tap,        EndUse::Shower,     EndUse::Bath,
    EndUse::WashingMachine, EndUse::Dishwasher, EndUse::Irrigation, EndUse::Leak,
    EndUse::ToiletLeak,     EndUse::Other};

// "toilet", "tap", "shower", "bath", "washing-machine", "dishwasher", "irrigation", "leak",
// "toilet-leak", "other": the names in files, on the command line and in the CSV.
const char* EndUseName(EndUse use);
// "Toilet", "Tap", "Shower", "Bath", "Washing machine", "Dishwasher", "Irrigation", "Leak",
// "Toilet leak", "Other".
const char* EndUseLabel(EndUse use);
std::optional<EndUse> EndUseFromName(std::string_view name);

// A closed range; an empty bound is open on that side.
struct Range {
    std::optional<double> min;
    std::optional<double> max;
    bool Contains(double v) const { return (!min || v >= *min) && (!max || v <= *max); }
};

// The bounds are in litres and litres per minute and seconds: a record kept in US gallons is
// converted before its events are matched, so one rule set serves both units.
struct EndUseRule {
    EndUse category = EndUse::Other;
    Range duration; // seconds
    Range volume;   // litres
    Range peakFlow; // litres per minute
    Range meanFlow; // litres per minute
};

using EndUseRules = std::vector<EndUseRule>;

inline constexpr double kLitresPerUsGallon = 3.785411784;

// A rule's bounds in a record's units (US gallons unless flowUnit is 1), for showing and
// editing, and back to litres.
EndUseRule RuleInUnit(const EndUseRule& litres, int flowUnit);
EndUseRule RuleFromUnit(const EndUseRule& shown, int flowUnit);

// The rules the program starts with (each one's reasoning is beside it).
EndUseRules DefaultEndUseRules();

// What an event looks like to the rules, in the event's own units (flowUnit 1 = litres,
// anything else US gallons).
struct EventShape {
    double duration = 0; // seconds
    double volume = 0;
    double peakFlow = 0;
    double meanFlow = 0;
    int flowUnit = 1;
};

// The category of the first rule the event fits; Other when none does. Rules of grouped uses
// are left out.
EndUse Classify(const EndUseRules& rules, const EventShape& event);

// Uses known by the group their fills form, not by one fill: a dishwasher's cycle of small
// fills, a toilet's refills through quiet hours. Their rules give the bounds of one fill.
bool GroupedEndUse(EndUse use);
// Whether the event fits the first rule of category (false when there is none).
bool FitsRuleOf(const EndUseRules& rules, EndUse category, const EventShape& event);
// The highest mean flow of a leak (the first Leak rule's bound) in litres per minute; 4 when
// no Leak rule bounds it.
double LeakFlowBound(const EndUseRules& rules);

// The rules file, "end-use-rules.ini": one [rule] section per rule in order, keys category,
// duration_min, duration_max, volume_min, volume_max, peak_flow_min, peak_flow_max,
// mean_flow_min, mean_flow_max; a missing bound is open.
std::string FormatEndUseRules(const EndUseRules& rules);
// The rules in text; false with *error naming the line when it is damaged (rules untouched).
bool ParseEndUseRules(std::string_view text, EndUseRules& rules, std::string* error);

struct EndUseRulesLoad {
    EndUseRules rules;     // the defaults unless the file was read
    bool fromFile = false; // the file existed and was read whole
    std::string problem;   // set when the file exists but could not be used
};
// Reads the rules from path: no file gives the defaults without a problem; a damaged file
// gives the defaults and a message, and the file is left as it is.
EndUseRulesLoad LoadEndUseRules(const std::string& path);
// Writes the rules atomically; false and *error (when given) on failure.
bool SaveEndUseRules(const std::string& path, const EndUseRules& rules, std::string* error);

// The rules file beside the settings file in folder ("end-use-rules.ini").
std::string EndUseRulesPath(const std::string& settingsFolder);
