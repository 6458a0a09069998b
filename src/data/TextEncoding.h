#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text as UTF-8: valid UTF-8 unchanged, anything else read as Windows-1252, the encoding older
// workspace files hold their titles in.
std::string TextAsUtf8(std::string_view text);

// Enough characters of a record text for any line the program draws it in.
inline constexpr std::size_t kDisplayChars = 300;

// The start of a text for drawing: at most maxChars characters as UTF-8, ending in an ellipsis
// when cut. Reads only the bytes it keeps, so a text of megabytes draws as fast as a short one.
std::string DisplayText(std::string_view text, std::size_t maxChars = kDisplayChars);
