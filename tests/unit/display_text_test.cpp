/*
 * Checks how DisplayText shortens text: the limit counts characters, not bytes, and input that is
 * not UTF-8 still comes out as UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/TextEncoding.h"

namespace {

TEST(DisplayText, KeepsShortTextsAndCutsLongOnesAtACharacter) {
    const std::string ellipsis = "\u2026";
    struct Case {
        std::string text;
        // The ellipsis counts towards the limit: "abcd" at 3 keeps two letters, while "abc" fits
        // whole.
        size_t maxChars;
        std::string shown;
    } cases[] = {
        {"Memory", 300, "Memory"},
        {"abc", 3, "abc"},
        {"abcd", 3, "ab" + ellipsis},
        {"\u20ac\u20ac\u20ac\u20ac\u20ac", 3, "\u20ac\u20ac" + ellipsis},
        // The byte budget ends inside a character: it still reads as UTF-8.
        {"ab\u20ac\u20ac\u20ac\u20ac", 3, "ab" + ellipsis},
        {"\xe9t\xe9 long", 4, "\u00e9t\u00e9" + ellipsis}, // an older file's Windows-1252
        {"", 300, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayText(c.text, c.maxChars), c.shown) << c.text;

    // Called without a limit, so kDisplayChars applies.
    const std::string huge(15'000'000, 'x');
    EXPECT_EQ(DisplayText(huge), std::string(kDisplayChars - 1, 'x') + ellipsis);
}

} // namespace
