#include <set>

#include <gtest/gtest.h>

#include "tips/TipText.h"

TEST(TipLines, BreaksAtTheLastSpaceWithinFortyCharacters) {
    const wxString forty(40, 'x');
    const wxString fortyOne(41, 'x');
    struct Case {
        wxString text;
        std::vector<wxString> expected;
    };
    const Case cases[] = {
        {TipText(3),
         {"Delete all recordings on the Corvane.", "This clears the memory, requires the",
          "USB to be connected"}},
        {forty, {forty}},
        {fortyOne, {fortyOne}},
        {"a " + wxString(40, 'y'), {"a " + wxString(40, 'y')}}, // space at position 1
        {"ab " + wxString(40, 'y'), {"ab", wxString(40, 'y')}}, // space at position 2
        {wxString(39, 'x') + " tail", {wxString(39, 'x'), "tail"}},
        {wxString(40, 'x') + " tail", {wxString(40, 'x') + " tail"}}, // space at position 40
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BreakTipLines(c.text), c.expected) << c.text;
}

TEST(TipLines, EveryTipWrapsWithinTheLineLength) {
    EXPECT_EQ(TipText(3).length(), 94u);
    for (int i = 0; i < kTipCount; ++i) {
        ASSERT_FALSE(TipText(i).empty()) << i;
        wxString joined;
        for (const wxString& line : BreakTipLines(TipText(i))) {
            EXPECT_LE(line.length(), kTipLineLength) << i;
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, TipText(i)); // nothing lost but the break spaces
    }
    EXPECT_TRUE(TipText(kTipCount).empty());
}

TEST(FirstTip, SameSecondSameTipAndAlwaysInRange) {
    std::set<int> seen;
    for (std::time_t t = 1700000000; t < 1700000100; ++t) {
        const int index = FirstTipIndex(t);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, kTipCount);
        EXPECT_EQ(FirstTipIndex(t), index);
        seen.insert(index);
    }
    EXPECT_GT(seen.size(), 3u); // really varies with the time
    EXPECT_EQ(FirstTipIndex(0), FirstTipIndex(0));
}
