#include "data/TextEncoding.h"

namespace {

bool ValidUtf8(std::string_view t) {
    for (std::size_t i = 0; i < t.size();) {
        const auto c = static_cast<unsigned char>(t[i]);
        const std::size_t n = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        if (n == 0 || i + n > t.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Where character k of UTF-8 text starts; its size when there are no more.
std::size_t CharOffset(const std::string& utf8, std::size_t k) {
    std::size_t at = 0;
    for (; at < utf8.size(); ++at) {
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) continue;
        if (k-- == 0) break;
    }
    return at;
}

} // namespace

std::string TextAsUtf8(std::string_view text) {
    // Valid UTF-8 stays as it is; anything else is taken as Windows-1252, as older files wrote.
    static const char16_t kCp1252[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (ValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const unsigned u = c >= 0x80 && c < 0xA0 ? kCp1252[c - 0x80] : c;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string DisplayText(std::string_view text, std::size_t maxChars) {
    if (maxChars == 0) return {};
    // No character takes more than four bytes, in either encoding.
    std::string_view head = text.substr(0, maxChars * 4);
    bool cut = head.size() < text.size();
    // A UTF-8 character split by the cut goes whole, so the rest still reads as UTF-8.
    for (std::size_t drop = 1; cut && drop <= 3 && !ValidUtf8(head); ++drop)
        if (ValidUtf8(head.substr(0, head.size() - drop))) head.remove_suffix(drop);
    std::string out = TextAsUtf8(head);
    cut = cut || CharOffset(out, maxChars) < out.size();
    if (cut) {
        out.resize(CharOffset(out, maxChars - 1));
        out += "\u2026";
    }
    return out;
}
