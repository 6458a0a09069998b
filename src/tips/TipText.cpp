/*
 * Supplies the tip texts, wraps them into short lines and picks a starting tip from a time value.
 */
#include "tips/TipText.h"

#include <array>
#include <random>

const wxString& TipText(int index) {
    static const std::array<wxString, kTipCount> texts = {
        "Reads and records live measurements from the Corvane while connected via the USB",
        "Change settings on the Corvane to control how data is recorded",
        "Download all recorded Flow and Pressure events from the Corvane via the USB",
        "Delete all recordings on the Corvane. This clears the memory, requires the USB to be "
        "connected",
        "Open previously saved work to view data and make additional edits",
        "Move cursor over an icon and help note will automatically appear",
        "Save an image of current plot. The saved image can be imported into an MS Word or "
        "Excel report",
    };
    // Static, so the reference returned for an index out of range stays valid after the call.
    static const wxString none;
    if (index < 0 || index >= kTipCount) return none;
    return texts[static_cast<size_t>(index)];
}

// Empty text gives no lines. "Change settings on the Corvane to control how data is recorded"
// breaks at position 33, before "control", and the remaining 28 characters form the second line.
std::vector<wxString> BreakTipLines(const wxString& text) {
    std::vector<wxString> lines;
    wxString rest = text;
    while (!rest.empty()) {
        if (rest.length() <= kTipLineLength) {
            lines.push_back(rest);
            break;
        }
        const size_t space = rest.Left(kTipLineLength).rfind(' ');
        if (space == wxString::npos || space < 2) {
            lines.push_back(rest);
            break;
        }
        lines.push_back(rest.Left(space));
        // Drops the space itself. As it stood at position 2 or later, the rest gets shorter each
        // round and the loop ends.
        rest = rest.Mid(space + 1);
    }
    return lines;
}

// Seed 1 yields 48271, which modulo 7 is tip 6. A count of 0 or less returns early, avoiding a
// division by zero.
int FirstTipIndex(std::time_t seconds, int count) {
    if (count <= 0) return 0;
    std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(seconds));
    return static_cast<int>(generator() % static_cast<unsigned>(count));
}
