#pragma once

// The categories set by hand on events, kept beside a workspace in "NAME.kvo.enduses" so the
// workspace's own layout never changes. A text file: the line "enduses 1", then one line per
// event "record event start category" (record and event 1-based, start in seconds from the
// record's start, the category's name). docs/workspace-format.md describes it.

#include <string>
#include <vector>

#include "analysis/FlowEvents.h"

struct HandSetEndUse {
    int record = 0;   // 0-based index in the workspace
    int number = 0;   // the event's number in its record, from 1
    double start = 0; // seconds from the record's start: an event split anew elsewhere is not it
    EndUse category = EndUse::Other;
};

// "FILE.kvo" -> "FILE.kvo.enduses".
std::string EndUseFilePath(const std::string& workspacePath);

struct EndUseFileRead {
    std::vector<HandSetEndUse> entries;
    bool exists = false;
    std::string problem; // set when it exists but is damaged: nothing was taken from it
};
EndUseFileRead ReadEndUseFile(const std::string& path);
// Writes atomically; with no entries an existing file is removed instead. False and *error
// (when given) on failure.
bool WriteEndUseFile(const std::string& path, const std::vector<HandSetEndUse>& entries,
                     std::string* error);

// Sets the hand-set categories on the events they name (handSet true); entries naming no
// event (another record, number or start, as after the gap setting changed) are dropped.
void ApplyHandSetEndUses(std::vector<FlowEvent>& events, const std::vector<HandSetEndUse>& entries);
// The hand-set categories of events, for writing.
std::vector<HandSetEndUse> HandSetEndUses(const std::vector<FlowEvent>& events);
