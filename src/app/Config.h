#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <wx/string.h>

// The four program-wide settings kept in "dlsv43.ini".
extern uint8_t g_flowUnitsMetric; // 1 litres, 0 US gallons
extern char g_pressureUnit;       // 'b' bar, 'p' psi
extern int32_t g_firmwareVersion; // format word last read from the meter
extern bool g_showTipsAtStartup;

struct ConfigValues {
    uint8_t flowUnitsMetric = 1;
    char pressureUnit = 'b';
    int32_t firmwareVersion = 0;
    bool showTipsAtStartup = true;
    bool operator==(const ConfigValues&) const = default;
};

inline constexpr const char* kConfigFileName = "dlsv43.ini";

// Numbers that cannot be read keep their defaults.
ConfigValues ParseConfig(std::string_view text);
std::string FormatConfig(const ConfigValues& values);

// The executable's folder when the file is already there or the folder is writable,
// otherwise the user's configuration folder (a program installed in /usr/bin cannot write
// beside itself).
wxString ConfigFilePath();
// Tests point the window at a file of their own; empty restores the normal choice.
void OverrideConfigFilePath(const wxString& path);
// The recent workspaces and the last folder used: beside the settings file, named after it
// ("dlsv43.recent").
wxString RecentWorkspacesPath();
wxString ConfigFilePathFor(const wxString& exeDir, const wxString& userDir);

// The folder of the per-capture journals (a JournalStore's): "dls" in the user's data folder
// (XDG data home), where older versions kept their single journal, so that one left behind is
// offered back too.
wxString LiveJournalFolder();
// Tests keep their journals apart; empty restores the normal place.
void OverrideLiveJournalFolder(const wxString& folder);

ConfigValues CurrentConfig();
void ApplyConfig(const ConfigValues& values);
// Missing or unreadable file: defaults, no message. Only a regular file is read, and only its
// first few kilobytes: a pipe or a device at the path never holds start-up up.
void LoadConfig(const wxString& path);
// The text of the file as LoadConfig reads it; none when it is not a readable regular file.
std::optional<std::string> ReadConfigText(const std::string& path);
// Failure is silent: the next run reads the old file or the defaults.
bool SaveConfig(const wxString& path);
