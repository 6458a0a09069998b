#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "data/Storage.h"

// The workspace a command works on; false with a message naming the file on err.
bool ReadCommandWorkspace(const std::string& path, std::vector<Storage>& records,
                          std::ostream& err);

// A whole number of 1 or more, or a finite number of 0 or more, as given on the command line.
bool ParseCommandCount(const std::string& text, int& value);
bool ParseCommandAmount(const std::string& text, double& value);
