#pragma once

// The workspaces opened or saved last and the folder the file dialogs used last, kept in a file
// of their own beside the settings file so that both outlive the program.

#include <string>
#include <string_view>
#include <vector>

class RecentWorkspaces {
  public:
    static constexpr std::size_t kMost = 8;

    // Newest first, at most kMost, no path twice.
    const std::vector<std::string>& Files() const { return m_files; }
    // The folder a file dialog shows first; empty when none was used yet.
    const std::string& Folder() const { return m_folder; }

    // A workspace opened or saved: first in the list, its folder the dialogs' folder.
    void Used(const std::string& path);
    void UsedFolder(const std::string& folder) { m_folder = folder; }
    // A workspace that could not be opened any more leaves the list.
    void Forget(const std::string& path);

    // "folder=" and "workspace=" lines; lines that are neither are skipped.
    std::string Format() const;
    static RecentWorkspaces Parse(std::string_view text);
    // Missing or unreadable: an empty list. Failures to write are silent, as for the settings.
    static RecentWorkspaces Load(const std::string& path);
    bool Save(const std::string& path) const;

  private:
    std::vector<std::string> m_files;
    std::string m_folder;
};
