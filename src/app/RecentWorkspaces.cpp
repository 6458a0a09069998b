/*
 * Keeps a short list of workspace paths, newest first, together with the folder last used, and
 * stores both as lines of text. Used is the one way a path enters the list, so order, uniqueness
 * and the length limit are settled there. Parse feeds stored paths back through it, and Load and
 * Save wrap Parse and Format with the file access.
 */
#include "app/RecentWorkspaces.h"

#include <algorithm>
#include <optional>

#include "app/Config.h"
#include "data/AtomicFile.h"

namespace {

constexpr std::string_view kFolderKey = "folder=";
constexpr std::string_view kWorkspaceKey = "workspace=";

std::string FolderOf(const std::string& path) {
    // "/a/b.kvo" gives "/a" and "/b.kvo" gives "/". A name without a slash gives an empty text,
    // and Used then keeps the earlier folder.
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, std::max<std::size_t>(slash, 1)); // "/" stays itself
}

} // namespace

void RecentWorkspaces::Used(const std::string& path) {
    if (path.empty()) return;
    // Removed before it is put in front, so a path used again moves up instead of appearing twice.
    Forget(path);
    m_files.insert(m_files.begin(), path);
    if (m_files.size() > kMost) m_files.resize(kMost);
    const std::string folder = FolderOf(path);
    if (!folder.empty()) m_folder = folder;
}

void RecentWorkspaces::Forget(const std::string& path) {
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
}

std::string RecentWorkspaces::Format() const {
    std::string text;
    if (!m_folder.empty()) text.append(kFolderKey).append(m_folder).append("\r\n");
    for (const std::string& file : m_files)
        text.append(kWorkspaceKey).append(file).append("\r\n");
    return text;
}

RecentWorkspaces RecentWorkspaces::Parse(std::string_view text) {
    RecentWorkspaces recent;
    std::vector<std::string> files;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without a newline, end is npos and substr takes all that remains.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with(kFolderKey)) {
            recent.m_folder = std::string(line.substr(kFolderKey.size()));
        } else if (line.starts_with(kWorkspaceKey) && line.size() > kWorkspaceKey.size()) {
            files.emplace_back(line.substr(kWorkspaceKey.size()));
        }
    }
    // Oldest first, so that the newest ends up first and a repeated path counts once.
    const std::string folder = recent.m_folder;
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        recent.Used(*it);
    // Each call of Used replaced the folder with that of its path, so the stored one is put back.
    recent.m_folder = folder;
    return recent;
}

RecentWorkspaces RecentWorkspaces::Load(const std::string& path) {
    // As the settings file is read: only a regular file, never a pipe that would hold start-up.
    const std::optional<std::string> text = ReadConfigText(path);
    return text ? Parse(*text) : RecentWorkspaces();
}

bool RecentWorkspaces::Save(const std::string& path) const {
    const std::string text = Format();
    return WriteFileAtomically(
        path, [&text](OutBuffer& out) { out.Put(text); }, nullptr);
}
