#pragma once

// Word wrapping of UTF-8 text into lines of a given width, for texts of any length: the cost
// follows what is shown, not the length of the text.

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// The width of a piece of text, in the units of the wrapping width.
using TextMeasure = std::function<int(const std::string&)>;

// Splits text into at most maxLines lines no wider than width, at blanks; a word wider than a
// line is split between its characters. When the text does not fit, the last line ends with
// "…" and the rest is left out. Always at least one line. Each word is measured once (a word
// wider than a line once per character kind) and each line about once more as a whole.
std::vector<std::string> WrapText(const std::string& utf8, int width, const TextMeasure& measure,
                                  std::size_t maxLines = std::numeric_limits<std::size_t>::max());
