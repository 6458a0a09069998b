/*
 * Keeps the end-use rules, the water-use settings and the categories set by hand on events, and
 * reads and writes their files. Load fills the rules and settings from a folder, and the setters
 * change them in memory before writing them back there. Hand-set categories live in m_handSet
 * under record id and event number, and SetCategory, Undo and Redo all change them through Set.
 * Entries turns the ids into present record indices, the form that both Events and SaveBeside
 * need.
 */
#include "app/WaterUse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/AtomicFile.h"

namespace {

// Strips the carriage return too, so lines ending in "\r\n" parse after being split at "\n". Text
// of blanks only gives an empty string.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    const auto last = s.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

// Rounds through thousandths: 0.12345 becomes 123.45, then 123, then 0.123. The classic locale
// keeps the point a full stop whatever the global locale is, so ParseSettingNumber can read it
// back.
std::string SettingNumberText(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::round(value * 1000) / 1000;
    return out.str();
}

std::optional<double> ParseSettingNumber(std::string_view text) {
    std::string t = Trim(std::string(text));
    std::replace(t.begin(), t.end(), ',', '.');
    std::istringstream in(t);
    in.imbue(std::locale::classic());
    double v = 0;
    // The number must use up the whole text: "12 bar" stops before the end and is refused, and so
    // is "1,234.5", which has become "1.234.5".
    if (t.empty() || !(in >> v) || !in.eof() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Starts from the defaults and overwrites only what it can read. Lines without "=", unknown keys
// and values of 0 or less are passed over, and when a key comes twice the last usable value wins.
WaterUseSettings ParseWaterUseSettings(std::string_view text) {
    WaterUseSettings s;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::optional<double> value = ParseSettingNumber(line.substr(eq + 1));
        if (!value || *value <= 0) continue;
        const double v = *value;
        if (key == "gap_seconds") s.events.gapSeconds = v;
        if (key == "leak_minutes") s.events.leakMinutes = v;
        if (key == "residual_bar") s.residualBar = v;
        if (key == "residual_psi") s.residualPsi = v;
    }
    return s;
}

std::string FormatWaterUseSettings(const WaterUseSettings& s) {
    return "gap_seconds=" + SettingNumberText(s.events.gapSeconds) +
           "\r\nleak_minutes=" + SettingNumberText(s.events.leakMinutes) +
           "\r\nresidual_bar=" + SettingNumberText(s.residualBar) +
           "\r\nresidual_psi=" + SettingNumberText(s.residualPsi) + "\r\n";
}

void WaterUse::Load(const std::string& folder, std::string* problem) {
    m_folder = folder;
    EndUseRulesLoad load = LoadEndUseRules(EndUseRulesPath(folder));
    m_rules = std::move(load.rules);
    if (problem) *problem = load.problem;
    // At most 4096 bytes are read. A file that is not there gives a count of 0, so the text is
    // empty and the settings become the defaults.
    std::ifstream in(JoinPath(folder, kWaterUseSettingsFileName), std::ios::binary);
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    m_settings = ParseWaterUseSettings(text);
}

// The new rules hold even when the write fails. Before Load has given a folder there is nowhere to
// write, and that counts as success.
bool WaterUse::SetRules(const EndUseRules& rules, std::string* error) {
    m_rules = rules;
    return m_folder.empty() || SaveEndUseRules(EndUseRulesPath(m_folder), rules, error);
}

bool WaterUse::SetSettings(const WaterUseSettings& settings, std::string* error) {
    m_settings = settings;
    if (m_folder.empty()) return true;
    const std::string text = FormatWaterUseSettings(settings);
    return WriteFileAtomically(
        JoinPath(m_folder, kWaterUseSettingsFileName), [&text](OutBuffer& out) { out.Put(text); },
        error);
}

// An index that is neither negative nor valid gives no events. The hand-set categories go on last,
// as they have to override what the rules chose.
std::vector<FlowEvent> WaterUse::Events(int record) const {
    const auto& records = m_workspace.Records();
    std::vector<FlowEvent> events;
    if (record < 0)
        events = FindEndUses(records, m_settings.events, m_rules);
    else if (m_workspace.Valid(record))
        events =
            FindEndUses(records[static_cast<size_t>(record)], record, m_settings.events, m_rules);
    if (!m_handSet.empty()) ApplyHandSetEndUses(events, Entries());
    return events;
}

// Changes the map without touching the history, so Undo and Redo can replay steps through it. No
// choice means erasing the entry, which hands the event back to the rules.
void WaterUse::Set(const Key& key, std::optional<Choice> choice) {
    if (choice)
        m_handSet[key] = *choice;
    else
        m_handSet.erase(key);
    m_changed = true;
}

bool WaterUse::SetCategory(const FlowEvent& event, std::optional<EndUse> category) {
    // The id is stored in place of the index because an index shifts when records are deleted.
    const Key key{m_workspace.IdAt(event.record), event.number};
    if (key.first == kNoRecord) return false;
    const auto found = m_handSet.find(key);
    const std::optional<Choice> before =
        found == m_handSet.end() ? std::nullopt : std::optional<Choice>(found->second);
    const std::optional<Choice> after =
        category ? std::optional<Choice>(Choice{event.start, *category}) : std::nullopt;
    // The comparison includes the start: the same category on an event that now starts elsewhere
    // is still a change. Returning an event to the rules when it has no entry is not, and adds no
    // step.
    if (before == after) return false;
    Set(key, after);
    m_undo.push_back({key, before, after});
    // The undone steps were recorded against a state that this change has replaced.
    m_redo.clear();
    return true;
}

bool WaterUse::Undo() {
    if (m_undo.empty()) return false;
    // A copy, as pop_back destroys the element that Set and the redo list still need.
    const Step step = m_undo.back();
    m_undo.pop_back();
    Set(step.key, step.before);
    m_redo.push_back(step);
    return true;
}

bool WaterUse::Redo() {
    if (m_redo.empty()) return false;
    const Step step = m_redo.back();
    m_redo.pop_back();
    Set(step.key, step.after);
    m_undo.push_back(step);
    return true;
}

std::vector<HandSetEndUse> WaterUse::Entries() const {
    std::vector<HandSetEndUse> entries;
    for (const auto& [key, choice] : m_handSet) {
        const int index = m_workspace.IndexOf(key.first);
        // A record that is gone is left out here but keeps its entry in m_handSet, so its
        // categories return if the record does.
        if (index >= 0) entries.push_back({index, key.second, choice.start, choice.category});
    }
    // The map is ordered by id, which need not be the order of the records. With id 7 at index 0
    // and id 3 at index 1, the map gives index 1 first.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.record != b.record ? a.record < b.record : a.number < b.number;
    });
    return entries;
}

// The changed mark is cleared only after a successful write. The history is kept, so an undo after
// saving marks the categories as changed again.
bool WaterUse::SaveBeside(const std::string& workspacePath, std::string* error) {
    if (!WriteEndUseFile(EndUseFilePath(workspacePath), Entries(), error)) return false;
    m_changed = false;
    return true;
}

// Call it once the new records are in the workspace, since the file's indices are turned into ids
// against it. Everything old is cleared first, so an empty path or a damaged file leaves no
// categories. Entries for records that do not exist are dropped.
std::string WaterUse::OpenBeside(const std::string& workspacePath) {
    m_handSet.clear();
    m_undo.clear();
    m_redo.clear();
    m_changed = false;
    if (workspacePath.empty()) return {};
    const EndUseFileRead read = ReadEndUseFile(EndUseFilePath(workspacePath));
    if (!read.problem.empty()) return read.problem;
    for (const HandSetEndUse& entry : read.entries)
        if (m_workspace.Valid(entry.record))
            m_handSet[{m_workspace.IdAt(entry.record), entry.number}] = {entry.start,
                                                                         entry.category};
    return {};
}
