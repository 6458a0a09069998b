#pragma once

// The categories set by hand on events, kept beside a workspace in "NAME.kvo.enduses" so the
// workspace's own layout never changes. A text file: the line "enduses 1", then one line per
// event "record event start category" (record and event 1-based, start in seconds from the
// record's start, the category's name). docs/workspace-format.md describes it and the rule for
// newer layouts.

#include <string>
#include <string_view>
#include <vector>

#include "analysis/EndUseRules.h"

struct HandSetEndUse {
    int record = 0;   // 0-based index in the workspace
    int number = 0;   // the event's number in its record when it was set, from 1
    double start = 0; // seconds from the record's start: what names the event
    EndUse category = EndUse::Other;
};

// "FILE.kvo" -> "FILE.kvo.enduses".
std::string EndUseFilePath(const std::string& workspacePath);

// A file this large is not one of ours (a line is some 30 bytes).
inline constexpr std::size_t kMaxEndUseFileBytes = std::size_t{16} << 20;

struct EndUseFileRead {
    std::vector<HandSetEndUse> entries;
    bool exists = false;
    // Something in it was not taken (a damaged or unknown line, a newer layout, or the whole
    // file could not be read): problem says what, one line each. The file must be kept.
    bool incomplete = false;
    std::string problem;
};
// The file's text; name is how the messages call it.
EndUseFileRead ParseEndUseFile(std::string_view text, const std::string& name);
EndUseFileRead ReadEndUseFile(const std::string& path);
std::string FormatEndUseFile(const std::vector<HandSetEndUse>& entries);
