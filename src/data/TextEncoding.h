#pragma once

#include <string>
#include <string_view>

// Text as UTF-8: valid UTF-8 unchanged, anything else read as Windows-1252, the encoding older
// workspace files hold their titles in.
std::string TextAsUtf8(std::string_view text);
