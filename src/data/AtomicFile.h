#pragma once

#include <functional>
#include <string>

#include "data/FastFormat.h"

// Replaces the file at path with what produce writes into the buffer, never leaving it half
// written: the bytes go to a temporary file in the same folder, which is flushed to disk and
// renamed over path only when everything was written. On failure returns false, sets *error
// (when given), removes the temporary file and leaves any old file untouched. Only a regular
// file is replaced (after following links): a device, pipe or folder is refused.
bool WriteFileAtomically(const std::string& path, const std::function<void(OutBuffer&)>& produce,
                         std::string* error);
