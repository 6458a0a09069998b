#pragma once

#include <string>

#include <wx/string.h>

#include "data/TextEncoding.h"

// Record texts are bytes from the meter or a file: UTF-8 when they are, Windows-1252 otherwise
// (older files). The record keeps its bytes; only the display converts.
inline wxString ToWx(const std::string& text) {
    return wxString::FromUTF8(TextAsUtf8(text));
}

// File names as the system spells them.
inline std::string ToPath(const wxString& path) {
    return std::string(path.fn_str());
}
inline wxString FromPath(const std::string& path) {
    return wxString(path.c_str(), *wxConvFileName);
}
