#include <gtest/gtest.h>

#include "app/Config.h"

TEST(Config, ParseAndFormat) {
    struct Case {
        const char* text;
        ConfigValues expected;
        const char* written;
    } cases[] = {
        {"", {1, 'b', 0, true}, "1\n98\n0\n1\n"},
        {"0\n112\n1027\n0\n", {0, 'p', 1027, false}, "0\n112\n1027\n0\n"},
        {"1 98 1027 5", {1, 'b', 1027, true}, "1\n98\n1027\n1\n"},           // 5 counts as true
        {"257\r\n354\r\n-3\r\n1\r\n", {1, 'b', -3, true}, "1\n98\n-3\n1\n"}, // low 8 bits
        {"0\n112\nxyz", {0, 'p', 0, true}, "0\n112\n0\n1\n"},                // unreadable: defaults
    };
    for (const Case& c : cases) {
        const ConfigValues v = ParseConfig(c.text);
        EXPECT_EQ(v, c.expected) << c.text;
        EXPECT_EQ(FormatConfig(v), c.written) << c.text;
    }
}
