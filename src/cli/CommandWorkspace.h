#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

// A whole number of 1 or more, or a finite number of 0 or more, as given on the command line.
bool ParseCommandCount(const std::string& text, int& value);
bool ParseCommandAmount(const std::string& text, double& value);

// UTF-8 with every control character (C0, DEL and C1) as \xNN: a text from a file cannot move
// the cursor, recolour or retitle the terminal it is shown on.
std::string TerminalText(const std::string& utf8);
