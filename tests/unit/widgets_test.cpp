#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <wx/anybutton.h>

#include "widgets/ButtonLayout.h"
#include "widgets/LcdLayout.h"

TEST(ButtonLayout, PicturePositionFollowsAlignmentStyles) {
    struct Case {
        wxSize button, picture;
        long style;
        wxPoint expected;
    };
    const Case cases[] = {
        {{55, 60}, {50, 50}, 0, {2, 5}}, // odd pixel dropped
        {{55, 50}, {35, 30}, 0, {10, 10}},
        {{100, 70}, {98, 60}, 0, {1, 5}},
        {{55, 60}, {50, 50}, wxBU_LEFT, {4, 5}},
        {{55, 60}, {50, 50}, wxBU_RIGHT, {1, 5}},
        {{55, 60}, {50, 50}, wxBU_TOP, {2, 4}},
        {{55, 60}, {50, 50}, wxBU_BOTTOM, {2, 6}},
        {{55, 60}, {50, 50}, wxBU_LEFT | wxBU_BOTTOM, {4, 6}},
        {{20, 20}, {30, 30}, 0, {-5, -5}}, // larger than the button: still centred
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ButtonPicturePosition(c.button, c.picture, c.style), c.expected)
            << c.button.x << "x" << c.button.y << " style " << c.style;
    }
}

TEST(ButtonLayout, LabelSitsCentredOnTheBottomEdge) {
    EXPECT_EQ(ButtonLabelPosition({55, 60}, {24, 15}), wxPoint(15, 45));
    EXPECT_EQ(ButtonLabelPosition({55, 60}, {25, 15}), wxPoint(15, 45));
    EXPECT_EQ(ButtonLabelPosition({100, 70}, {100, 17}), wxPoint(0, 53));
}

TEST(ButtonLayout, PictureChoiceByState) {
    const ButtonPictureSet all{true, true, true, true};
    const ButtonPictureSet onlyNormal{};
    const ButtonPictureSet noHover{true, false, true, true};
    struct Case {
        ButtonState state; // pressed, inside, focused, enabled
        ButtonPictureSet pictures;
        PictureSlot expected;
    };
    const Case cases[] = {
        {{false, false, false, true}, all, PictureSlot::Normal},
        {{true, true, true, true}, all, PictureSlot::Selected},
        {{false, true, true, true}, all, PictureSlot::Hover},
        {{false, false, true, true}, all, PictureSlot::Focus},
        {{false, false, false, false}, all, PictureSlot::Disabled},
        {{false, true, false, false}, all, PictureSlot::Disabled}, // no hover when disabled
        {{true, true, false, true}, noHover, PictureSlot::Selected},
        {{false, true, false, true}, noHover, PictureSlot::Normal},
        {{true, true, true, true}, onlyNormal, PictureSlot::Normal},
        {{false, false, false, false}, onlyNormal, PictureSlot::Normal},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ChooseButtonPicture(cases[i].state, cases[i].pictures), cases[i].expected)
            << "case " << i;
    }
}

namespace {
// Cells as text: the character, then "." when its point is lit.
std::string Show(const std::vector<LcdCell>& cells) {
    std::string out;
    for (const LcdCell& cell : cells) {
        out += static_cast<char>(cell.ch.GetValue());
        if (cell.point) out += '.';
    }
    return out;
}
} // namespace

TEST(LcdCells, RightAlignedWithPointsOnThePreviousCell) {
    struct Case {
        const char* text;
        int cells;
        const char* expected;
    };
    const Case cases[] = {
        {"12.5", 6, "   12.5"},  {"0", 6, "     0"},
        {"-3.25", 6, "  -3.25"}, {"00:01:15", 7, "0:01:15"}, // tens of hours drop off
        {"1234567", 5, "34567"}, {"123.45", 4, "23.45"},
        {"5.", 3, "  5."},       {".5", 3, "  .5"}, // a leading point lights a blank cell
        {"1..2", 4, " 1. .2"},                      // the second point gets a blank cell of its own
        {"", 3, "   "},          {"12", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(LayOutLcdCells(c.text, c.cells)), c.expected) << c.text;
}

TEST(LcdCells, SegmentsOfTheCharactersTheProgramSends) {
    const uint8_t all = kSegA | kSegB | kSegC | kSegD | kSegE | kSegF | kSegG;
    struct Case {
        char ch;
        uint8_t segments;
    };
    const Case cases[] = {
        {'8', all},
        {'0', all & ~kSegG},
        {'1', kSegB | kSegC},
        {'2', all & ~(kSegC | kSegF)},
        {'5', all & ~(kSegB | kSegE)},
        {'7', kSegA | kSegB | kSegC},
        {'9', all & ~kSegE},
        {'-', kSegG},
        {' ', 0},
        {'#', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LcdSegments(c.ch), c.segments) << c.ch;
}

TEST(LcdGeometry, CellsFitTheWindowInOrderAndCentred) {
    struct Case {
        wxSize size;
        int cells;
    };
    const Case cases[] = {{{150, 40}, 7}, {{100, 40}, 6}, {{60, 35}, 6}, {{300, 300}, 5}};
    for (const Case& c : cases) {
        const LcdGeometry geometry(c.size, c.cells);
        const wxRect window(c.size);
        const wxRect first = geometry.CellRect(0), last = geometry.CellRect(c.cells - 1);
        EXPECT_TRUE(window.Contains(first) && window.Contains(last)) << c.size.x;
        for (int i = 1; i < c.cells; ++i)
            EXPECT_GE(geometry.CellRect(i).x, geometry.CellRect(i - 1).GetRight()) << i;
        // Scaled to fill one direction, centred in the other.
        const int left = first.x, right = c.size.x - 1 - last.GetRight();
        const int top = first.y, bottom = c.size.y - 1 - first.GetBottom();
        EXPECT_NEAR(left, right, 2) << c.size.x;
        EXPECT_NEAR(top, bottom, 2) << c.size.x;
        EXPECT_TRUE(geometry.CellRect(0).Contains(geometry.PointRect(0)));
    }
    EXPECT_EQ(LcdGeometry({0, 0}, 6).Scale(), 0);
}

TEST(ElapsedTime, WholeSecondsAsHoursMinutesSecondsModuloADay) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* expected;
    };
    const Case cases[] = {
        {0, "00:00:00"},
        {0.9, "00:00:00"},
        {75, "00:01:15"},
        {3725.9f, "01:02:05"},
        {86399, "23:59:59"},
        {86400, "00:00:00"},
        {90061, "01:01:01"},
        {-5, "00:00:00"},
        {-0.5, "00:00:00"},
        {std::nan(""), "00:00:00"},
        {inf, "00:00:00"},
        {-inf, "00:00:00"},
        {static_cast<double>(std::numeric_limits<float>::max()), nullptr},
        {1e300, nullptr},
    };
    for (const Case& c : cases) {
        const wxString text = FormatElapsedTime(c.seconds);
        if (c.expected) {
            EXPECT_EQ(text, c.expected) << c.seconds;
        } else {
            // Huge counts: any valid time of day, never garbage from an overflowed integer.
            ASSERT_EQ(text.length(), 8u) << c.seconds;
            EXPECT_TRUE(text.Matches("??:??:??")) << text;
            EXPECT_LT(text.Left(2), "24") << text;
        }
    }
}
