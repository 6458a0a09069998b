/*
 * Turns the water-use settings and end-use rules into text and back, and moves that text to and
 * from a settings folder. Loading starts from the defaults, replaces them with what could be read,
 * and gathers a message for a file that was there but unusable. Numbers are read and written
 * independently of the user's locale, so a settings file means the same under another language.
 */
#include "document/WaterUseSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

#include "data/SmallFile.h"

namespace {

// A rules file of a hundred rules is a few KB; a settings file a hundred bytes.
constexpr std::size_t kMaxRulesBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxSettingsBytes = std::size_t{64} << 10;

// The result is a view into the caller's text and lives no longer than it. '\r' counts as a blank,
// so lines ending in "\r\n" can be split at '\n' alone.
std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

} // namespace

std::string SettingNumberText(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Rounds to thousandths first: 1.23456 becomes 1235 / 1000 and prints as 1.235, while 0.0004
    // prints as 0.
    out << std::round(value * 1000) / 1000;
    return out.str();
}

std::optional<double> ParseSettingNumber(std::string_view text) {
    std::string t(TrimBlanks(text));
    std::replace(t.begin(), t.end(), ',', '.');
    std::istringstream in(t);
    in.imbue(std::locale::classic());
    double v = 0;
    // The eof test refuses trailing text: "1,000.5" becomes "1.000.5", of which 1.000 is read and
    // ".5" is left, so the result is none. Negative numbers pass here; ParseWaterUseSettings
    // refuses them itself.
    if (t.empty() || !(in >> v) || !in.eof() || !std::isfinite(v)) return std::nullopt;
    return v;
}

WaterUseSettings ParseWaterUseSettings(std::string_view text) {
    WaterUseSettings s;
    while (!text.empty()) {
        // A last line without '\n' ends at the text's size; the two min calls keep npos and end +
        // 1 within it.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = TrimBlanks(line.substr(0, eq));
        const std::optional<double> value = ParseSettingNumber(line.substr(eq + 1));
        if (!value || *value < 0) continue;
        const double v = *value;
        if (key == "leak_minutes") s.events.leakMinutes = v;
        // leak_minutes is taken before this test because 0 is a valid value for it; for the other
        // keys 0 leaves the value already held. A key given twice takes its last usable value.
        if (v == 0) continue;
        if (key == "gap_seconds") s.events.gapSeconds = v;
        if (key == "residual_bar") s.residualBar = v;
        if (key == "residual_psi") s.residualPsi = v;
    }
    return s;
}

namespace {

// Every digit a value needs to read back the same: whatever the dialog accepted comes back
// after a restart (0.0004 s is no 0).
std::string ExactText(double value) {
    char text[64];
    // Gives the shortest text that reads back as the same double, which fits well within the 64
    // characters.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : SettingNumberText(value);
}

} // namespace

std::string FormatWaterUseSettings(const WaterUseSettings& s) {
    return "gap_seconds=" + ExactText(s.events.gapSeconds) +
           "\r\nleak_minutes=" + ExactText(s.events.leakMinutes) +
           "\r\nresidual_bar=" + ExactText(s.residualBar) +
           "\r\nresidual_psi=" + ExactText(s.residualPsi) + "\r\n";
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

UserWaterUse LoadUserWaterUse(const std::string& folder) {
    UserWaterUse user;
    if (folder.empty()) return user;
    auto problem = [&user](const std::string& text) {
        user.problems += (user.problems.empty() ? "" : "\n") + text;
    };
    const std::string rulesPath = PathInFolder(folder, kEndUseRulesFileName);
    const SmallFileRead rules = ReadSmallFile(rulesPath, kMaxRulesBytes);
    std::string error;
    // A read with neither a problem nor ok adds no message, and the defaults stay.
    if (!rules.problem.empty())
        problem(rules.problem + " The default end-use rules are used; the file is kept.");
    else if (rules.ok && !ParseEndUseRules(rules.text, user.rules, &error))
        problem(rulesPath + ": " + error +
                "; the default end-use rules are used; the file is kept.");
    const SmallFileRead settings =
        ReadSmallFile(PathInFolder(folder, kWaterUseSettingsFileName), kMaxSettingsBytes);
    if (!settings.problem.empty())
        problem(settings.problem + " The default water-use settings are used; the file is kept.");
    else if (settings.ok)
        user.settings = ParseWaterUseSettings(settings.text);
    return user;
}

bool LoadRulesFile(const std::string& path, EndUseRules& rules, std::string* error) {
    const SmallFileRead read = ReadSmallFile(path, kMaxRulesBytes);
    // Unlike in LoadUserWaterUse, a file that is not there is an error, since the caller named it.
    if (!read.exists) {
        if (error) *error = path + ": Cannot open File for Reading";
        return false;
    }
    if (!read.ok) {
        if (error) *error = read.problem;
        return false;
    }
    std::string why;
    // Parsed into a local first, so a failure leaves the caller's rules as they were.
    EndUseRules parsed;
    if (!ParseEndUseRules(read.text, parsed, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    rules = std::move(parsed);
    return true;
}

bool SaveUserRules(const std::string& folder, const EndUseRules& rules, std::string* error) {
    const std::string text = FormatEndUseRules(rules);
    return WriteSmallFile(
        PathInFolder(folder, kEndUseRulesFileName), [&text](OutBuffer& out) { out.Put(text); },
        error);
}

bool SaveUserSettings(const std::string& folder, const WaterUseSettings& settings,
                      std::string* error) {
    const std::string text = FormatWaterUseSettings(settings);
    return WriteSmallFile(
        PathInFolder(folder, kWaterUseSettingsFileName), [&text](OutBuffer& out) { out.Put(text); },
        error);
}
