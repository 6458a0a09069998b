#pragma once

// The water-use tools' settings and rules as the user keeps them beside the settings file,
// read and written by one loader for the window and the command line alike.

#include <optional>
#include <string>
#include <string_view>

#include "analysis/EndUseRules.h"
#include "analysis/FlowEvents.h"

// The settings the water-use tools share with the report.
struct WaterUseSettings {
    EventSettings events;
    // The supply curve's residual pressure, one per pressure unit, so that neither is a
    // rounded conversion of the other.
    double residualBar = 1.4; // the equivalent of 20 psi
    double residualPsi = 20.0;
    double ResidualFor(char pressureUnit) const {
        return pressureUnit == 'p' ? residualPsi : residualBar;
    }
    bool operator==(const WaterUseSettings& o) const {
        return events.gapSeconds == o.events.gapSeconds &&
               events.leakMinutes == o.events.leakMinutes && residualBar == o.residualBar &&
               residualPsi == o.residualPsi;
    }
};

inline constexpr const char* kWaterUseSettingsFileName = "water-use.ini";
inline constexpr const char* kEndUseRulesFileName = "end-use-rules.ini";

// Numbers as the settings show and keep them: up to three decimals, no trailing zeros, a full
// stop as the point.
std::string SettingNumberText(double value);
// A finite number, a comma taken as the point; none for anything else (blanks around are fine).
std::optional<double> ParseSettingNumber(std::string_view text);

// "water-use.ini": key=value lines gap_seconds, leak_minutes, residual_bar, residual_psi.
// Values that are missing, unreadable or out of range keep their defaults (a leak time of 0
// looks for no leaks and is kept).
WaterUseSettings ParseWaterUseSettings(std::string_view text);
std::string FormatWaterUseSettings(const WaterUseSettings& settings);

// What the user keeps in a settings folder, and what was wrong with it.
struct UserWaterUse {
    EndUseRules rules = DefaultEndUseRules();
    WaterUseSettings settings;
    // One message per file that is there but could not be used (it is left as it is, and the
    // defaults stand in for it): damaged, unreadable, too large, not a regular file.
    std::string problems;
};

// The rules and settings kept in folder (empty: none, the defaults).
UserWaterUse LoadUserWaterUse(const std::string& folder);
// A rules file named by the user: must be there and whole. False with *error otherwise.
bool LoadRulesFile(const std::string& path, EndUseRules& rules, std::string* error);
// Written atomically into folder, never through a link; false with *error.
bool SaveUserRules(const std::string& folder, const EndUseRules& rules, std::string* error);
bool SaveUserSettings(const std::string& folder, const WaterUseSettings& settings,
                      std::string* error);

// folder/name, with one slash between.
std::string PathInFolder(const std::string& folder, const std::string& name);
