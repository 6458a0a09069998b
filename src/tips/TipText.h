#pragma once

#include <ctime>
#include <vector>

#include <wx/string.h>

// The tips' texts and how they are broken into lines. No window needed.

inline constexpr int kTipCount = 7;
inline constexpr size_t kTipLineLength = 40;

// The texts in the order the dialog steps through them.
const wxString& TipText(int index);

// A text longer than 40 characters breaks at the last space among its first 40 characters;
// with no such space (or one at position 0 or 1) the rest stays on one line.
std::vector<wxString> BreakTipLines(const wxString& text);

// The first tip shown: a generator seeded with the time in seconds, so starts within the same
// second agree.
int FirstTipIndex(std::time_t seconds, int count = kTipCount);
