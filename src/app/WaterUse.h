#pragma once

// The window's side of the water-use tools: the end-use rules and settings as the user keeps
// them beside the settings file, and the categories set by hand on events with their undo
// history. Hand-set categories follow a record through deletes and undo (by its RecordId) and
// are written beside the workspace as "NAME.kvo.enduses".

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/EndUseRules.h"
#include "analysis/FlowEvents.h"
#include "data/EndUseFile.h"
#include "data/Workspace.h"
#include "plot/WaterUseReport.h"

inline constexpr const char* kWaterUseSettingsFileName = "water-use.ini";

// Numbers as the settings show and keep them: up to three decimals, no trailing zeros, a full
// stop as the point.
std::string SettingNumberText(double value);
// A finite number, a comma taken as the point; none for anything else (blanks around are fine).
std::optional<double> ParseSettingNumber(std::string_view text);

// "water-use.ini": key=value lines gap_seconds, leak_minutes, residual_bar, residual_psi.
// Values that are missing, unreadable or out of range keep their defaults.
WaterUseSettings ParseWaterUseSettings(std::string_view text);
std::string FormatWaterUseSettings(const WaterUseSettings& settings);

class WaterUse {
  public:
    explicit WaterUse(const Workspace& workspace) : m_workspace(workspace) {}

    // Reads the rules and settings kept in folder; a damaged rules file gives the defaults and
    // its problem (the file is kept).
    void Load(const std::string& folder, std::string* problem);
    const std::string& Folder() const { return m_folder; }
    const EndUseRules& Rules() const { return m_rules; }
    const WaterUseSettings& Settings() const { return m_settings; }
    // Take effect now and are written atomically; false with *error when the write failed.
    bool SetRules(const EndUseRules& rules, std::string* error);
    bool SetSettings(const WaterUseSettings& settings, std::string* error);

    // The events of one record (index) or of every record (-1), classified by the rules, the
    // hand-set categories over them.
    std::vector<FlowEvent> Events(int record) const;

    // Sets an event's category by hand; none returns it to the rules. One step of the history;
    // false when nothing changed.
    bool SetCategory(const FlowEvent& event, std::optional<EndUse> category);
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    bool Undo();
    bool Redo();
    // Changed since the workspace was last saved or opened.
    bool Changed() const { return m_changed; }

    // The hand-set categories by the records' present indices.
    std::vector<HandSetEndUse> Entries() const;
    // Written beside the workspace saved at workspacePath (removed when there are none).
    bool SaveBeside(const std::string& workspacePath, std::string* error);
    // The records were replaced by the workspace at workspacePath (empty: by other records):
    // its hand-set categories are read and the history forgotten. Returns the problem of a
    // damaged file, which is then ignored.
    std::string OpenBeside(const std::string& workspacePath);

  private:
    using Key = std::pair<RecordId, int>;
    // The event's start is kept too: an event split anew (another gap) is not the one set.
    struct Choice {
        double start = 0;
        EndUse category = EndUse::Other;
        bool operator==(const Choice&) const = default;
    };
    struct Step {
        Key key;
        std::optional<Choice> before, after;
    };
    void Set(const Key& key, std::optional<Choice> choice);

    const Workspace& m_workspace;
    std::string m_folder;
    EndUseRules m_rules = DefaultEndUseRules();
    WaterUseSettings m_settings;
    std::map<Key, Choice> m_handSet;
    std::vector<Step> m_undo, m_redo;
    bool m_changed = false;
};
