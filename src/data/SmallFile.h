#pragma once

// The files kept beside a workspace or the settings (hand-set end uses, rules, water-use
// settings) under the workspace file's own rules: only regular files are read (a link is
// followed; a pipe or device is refused without waiting on it), never more than a bound, and
// written atomically without ever writing through a link.

#include <cstddef>
#include <functional>
#include <string>

#include "data/FastFormat.h"

struct SmallFileRead {
    bool exists = false; // something is at the path (a file, a link, a pipe, ...)
    bool ok = false;     // read whole: text holds it
    std::string text;
    std::string problem; // when it exists but was not read: "PATH: why"
};

// Reads a regular file of at most maxBytes. No file at all is not a problem.
SmallFileRead ReadSmallFile(const std::string& path, std::size_t maxBytes);

// WriteFileAtomically, refusing a symbolic link or anything but a regular file at path.
bool WriteSmallFile(const std::string& path, const std::function<void(OutBuffer&)>& produce,
                    std::string* error);

// Moves what is at path (whatever it is; a link is moved, not followed) to path + suffix, or
// to path + suffix + ".2" and on when that is taken. The new name, or empty with *error.
std::string MoveAside(const std::string& path, const std::string& suffix, std::string* error);
