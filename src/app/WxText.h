#pragma once

#include <string>

#include <wx/string.h>

// Record texts are bytes from the meter or a file: UTF-8 when they are, Latin-1 otherwise
// (older files), never an empty string for text that is there.
inline wxString ToWx(const std::string& text) {
    wxString s = wxString::FromUTF8(text);
    if (s.empty() && !text.empty()) s = wxString(text.c_str(), wxConvISO8859_1);
    return s;
}

// File names as the system spells them.
inline std::string ToPath(const wxString& path) {
    return std::string(path.fn_str());
}
inline wxString FromPath(const std::string& path) {
    return wxString(path.c_str(), *wxConvFileName);
}
