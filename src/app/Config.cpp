#include "app/Config.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "data/AtomicFile.h"
#include "data/UniqueFd.h"

uint8_t g_flowUnitsMetric = 1;
char g_pressureUnit = 'b';
int32_t g_firmwareVersion = 0;
bool g_showTipsAtStartup = true;

ConfigValues ParseConfig(std::string_view text) {
    ConfigValues v;
    std::istringstream in{std::string(text)};
    long long n = 0;
    if (!(in >> n)) return v;
    v.flowUnitsMetric = static_cast<uint8_t>(n & 0xFF);
    if (!(in >> n)) return v;
    v.pressureUnit = static_cast<char>(n & 0xFF);
    if (!(in >> n)) return v;
    v.firmwareVersion = static_cast<int32_t>(n);
    if (!(in >> n)) return v;
    v.showTipsAtStartup = n != 0;
    return v;
}

std::string FormatConfig(const ConfigValues& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%u\n%u\n%d\n%d\n", static_cast<unsigned>(v.flowUnitsMetric),
                  static_cast<unsigned>(static_cast<uint8_t>(v.pressureUnit)), v.firmwareVersion,
                  v.showTipsAtStartup ? 1 : 0);
    return buf;
}

wxString ConfigFilePathFor(const wxString& exeDir, const wxString& userDir) {
    const wxFileName beside(exeDir, kConfigFileName);
    // An installed program (in a system folder) keeps settings per user, even when run by an
    // account that could write into that folder.
    const bool installed = exeDir.StartsWith("/usr/") || exeDir.StartsWith("/opt/") ||
                           exeDir == "/usr" || exeDir == "/bin" || exeDir == "/sbin";
    if (!installed && (beside.FileExists() || wxFileName::IsDirWritable(exeDir)))
        return beside.GetFullPath();
    return wxFileName(userDir, kConfigFileName).GetFullPath();
}

namespace {
wxString g_configPathOverride;
wxString g_journalFolderOverride;

// Four numbers take a few bytes; a file this long is not ours.
constexpr size_t kMaxConfigBytes = 4096;
} // namespace

void OverrideLiveJournalFolder(const wxString& folder) {
    g_journalFolderOverride = folder;
}

wxString LiveJournalFolder() {
    if (!g_journalFolderOverride.empty()) return g_journalFolderOverride;
    // The XDG data home ($XDG_DATA_HOME, ~/.local/share when unset or not absolute).
    wxString base;
    if (!wxGetEnv("XDG_DATA_HOME", &base) || !wxIsAbsolutePath(base))
        base = wxFileName(wxGetHomeDir(), "").GetPath() + "/.local/share";
    return wxFileName::DirName(base + "/dls").GetPath();
}

void OverrideConfigFilePath(const wxString& path) {
    g_configPathOverride = path;
}

wxString RecentWorkspacesPath() {
    wxFileName name(ConfigFilePath());
    name.SetExt("recent");
    return name.GetFullPath();
}

wxString ConfigFilePath() {
    if (!g_configPathOverride.empty()) return g_configPathOverride;
    const wxString exeDir = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    wxStandardPaths& paths = wxStandardPaths::Get();
    paths.SetFileLayout(wxStandardPaths::FileLayout_XDG); // ~/.config rather than ~
    const wxString userDir = paths.GetUserConfigDir();
    return ConfigFilePathFor(exeDir, userDir);
}

ConfigValues CurrentConfig() {
    return ConfigValues{g_flowUnitsMetric, g_pressureUnit, g_firmwareVersion, g_showTipsAtStartup};
}

void ApplyConfig(const ConfigValues& v) {
    g_flowUnitsMetric = v.flowUnitsMetric;
    g_pressureUnit = v.pressureUnit;
    g_firmwareVersion = v.firmwareVersion;
    g_showTipsAtStartup = v.showTipsAtStartup;
}

std::optional<std::string> ReadConfigText(const std::string& path) {
    // Non-blocking open: a pipe without a writer would wait for ever.
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string text(kMaxConfigBytes, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = read(fd.Get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    return text;
}

void LoadConfig(const wxString& path) {
    const std::optional<std::string> text = ReadConfigText(std::string(path.fn_str()));
    ApplyConfig(text ? ParseConfig(*text) : ConfigValues{});
}

bool SaveConfig(const wxString& path) {
    // Runs as the program ends: a folder that cannot be made must not leave an error box
    // waiting for a click. The settings are dropped; the verbose log says so.
    bool saved = false;
    {
        wxLogNull quiet;
        const wxFileName file(path);
        if (!file.DirExists()) file.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // Replaced whole: never half written; a pipe or device at the path (or behind a link)
        // is left alone and cannot hold the exit up.
        const std::string text = FormatConfig(CurrentConfig());
        saved = WriteFileAtomically(
            std::string(path.fn_str()), [&text](OutBuffer& out) { out.Put(text); }, nullptr);
    }
    if (!saved) wxLogVerbose("The settings could not be saved in %s.", path);
    return saved;
}
