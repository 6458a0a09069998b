/*
 * Turns number arguments into checked values and makes texts fit to show on a terminal. The two
 * parsers share ParseWhole and set their result only on success.
 */
#include "cli/CommandWorkspace.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "data/WorkspaceFile.h"

namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "3x" leaves end short and fails, as do leading blanks and "+3".
template <typename T> bool ParseWhole(const std::string& text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

} // namespace

bool ParseCommandCount(const std::string& text, int& value) {
    int v = 0;
    if (!ParseWhole(text, v) || v < 1) return false;
    value = v;
    return true;
}

bool ParseCommandAmount(const std::string& text, double& value) {
    double v = 0;
    // from_chars also reads "inf" and "nan", hence the finite test.
    if (!ParseWhole(text, v) || !std::isfinite(v) || v < 0) return false;
    value = v;
    return true;
}

std::string TerminalText(const std::string& utf8) {
    std::string text;
    text.reserve(utf8.size());
    const auto escape = [&text](unsigned char code) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
        text += escaped;
    };
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // A 0 stands in after the last byte, so a final 0xC2 is copied unchanged.
        const auto next = static_cast<unsigned char>(i + 1 < utf8.size() ? utf8[i + 1] : 0);
        if (c < 0x20 || c == 0x7F) {
            escape(c);
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) { // U+0080 to U+009F
            // Both bytes become one escape: C2 9B is shown as \x9B.
            escape(next);
            ++i;
        } else {
            text += utf8[i];
        }
    }
    return text;
}
