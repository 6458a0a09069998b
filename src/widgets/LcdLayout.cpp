/*
 * Computes what a seven-segment readout needs before anything is drawn. LayOutLcdCells spreads
 * text over cells, LcdSegments turns a cell's character into a bit mask, and LcdGeometry fits the
 * row of cells into a window and converts unit coordinates to pixels. Scale and offsets are fixed
 * by the constructor, so a new window size or cell count needs a new geometry. FormatElapsedTime
 * is independent of the rest and supplies clock text.
 */
#include "widgets/LcdLayout.h"

#include <algorithm>
#include <cmath>

std::vector<LcdCell> LayOutLcdCells(const wxString& text, int cells) {
    std::vector<LcdCell> out(static_cast<size_t>(std::max(cells, 0)));
    int next = cells - 1;
    bool pendingPoint = false;
    // Going backwards, a point is met before the character it belongs to, so it is held in
    // pendingPoint. "12.5" in 4 cells puts 5 in cell 3, 2 with its point in cell 2 and 1 in cell
    // 1; cell 0 stays blank. With zero or negative cells, next starts below 0 and the loop does
    // not run.
    for (size_t i = text.length(); i-- > 0 && next >= 0;) {
        const wxUniChar ch = text[i];
        if (ch == '.') {
            // Two points in a row: the later one sits on a blank cell of its own.
            if (pendingPoint) out[static_cast<size_t>(next--)] = {' ', true};
            pendingPoint = true;
            continue;
        }
        out[static_cast<size_t>(next--)] = {ch, pendingPoint};
        pendingPoint = false;
    }
    // A point at the very start, as in ".5", has no character before it and takes a blank cell if
    // one is left.
    if (pendingPoint && next >= 0) out[static_cast<size_t>(next)] = {' ', true};
    return out;
}

// Case matters: 'C' is a full-height shape and 'c' a half-height one, while a letter listed in one
// case only, such as 'A', is blank in the other.
uint8_t LcdSegments(wxUniChar ch) {
    constexpr uint8_t a = kSegA, b = kSegB, c = kSegC, d = kSegD, e = kSegE, f = kSegF, g = kSegG;
    // clang-format off
    switch (ch.GetValue()) {
    case '0': case 'O': return a | b | c | d | e | f;
    case '1': return b | c;
    case '2': return a | b | d | e | g;
    case '3': return a | b | c | d | g;
    case '4': return b | c | f | g;
    case '5': case 'S': return a | c | d | f | g;
    case '6': return a | c | d | e | f | g;
    case '7': return a | b | c;
    case '8': return a | b | c | d | e | f | g;
    case '9': return a | b | c | d | f | g;
    case '-': return g;
    case '_': return d;
    case '=': return d | g;
    case 'A': return a | b | c | e | f | g;
    case 'b': return c | d | e | f | g;
    case 'C': return a | d | e | f;
    case 'c': return d | e | g;
    case 'd': return b | c | d | e | g;
    case 'E': return a | d | e | f | g;
    case 'F': return a | e | f | g;
    case 'H': return b | c | e | f | g;
    case 'h': return c | e | f | g;
    case 'L': return d | e | f;
    case 'n': return c | e | g;
    case 'o': return c | d | e | g;
    case 'P': return a | b | e | f | g;
    case 'r': return e | g;
    case 't': return d | e | f | g;
    case 'U': return b | c | d | e | f;
    case 'u': return c | d | e;
    default: return 0;
    }
    // clang-format on
}

namespace {
// Unit width of one cell: the slanted digit or its decimal point, whichever reaches further.
constexpr double kCellWidth = std::max(LcdGeometry::kDigitWidth + LcdGeometry::kSlant,
                                       LcdGeometry::kPointX + LcdGeometry::kStroke);
} // namespace

LcdGeometry::LcdGeometry(wxSize size, int cells) {
    const int n = std::max(cells, 1);
    // The n cells need n - 1 pitches plus one full cell, which is 13 wide because the point's
    // right edge (11 + 2) passes the slanted digit (10 + 2). Five cells take 4 + 60 + 13 = 77
    // units by 22.
    const double width = 2 * kMargin + (n - 1) * kPitch + kCellWidth;
    const double height = 2 * kMargin + kDigitHeight;
    // The tighter direction sets the scale: five cells in 154 x 66 pixels give min(2, 3) = 2, and
    // the spare height is split, so m_top is (66 - 44) / 2 = 11.
    m_scale = std::max(0.0, std::min(size.x / width, size.y / height));
    m_left = (size.x - width * m_scale) / 2;
    m_top = (size.y - height * m_scale) / 2;
}

wxPoint LcdGeometry::ToPixels(int index, double x, double y) const {
    // The slant adds 2 units at y 0, 1 at y 9 and none at y 18, so the foot of a digit stays put.
    const double ux = kMargin + index * kPitch + x + kSlant * (kDigitHeight - y) / kDigitHeight;
    const double uy = kMargin + y;
    return {static_cast<int>(std::lround(m_left + ux * m_scale)),
            static_cast<int>(std::lround(m_top + uy * m_scale))};
}

namespace {
wxRect UnitRect(double left, double top, double scaleLeft, double scaleTop, double scale,
                double width, double height) {
    // Rounds both edges instead of the size, so shapes that share an edge in units also share it
    // in pixels. Equal unit widths may therefore differ by a pixel.
    const int x0 = static_cast<int>(std::lround(scaleLeft + left * scale));
    const int y0 = static_cast<int>(std::lround(scaleTop + top * scale));
    const int x1 = static_cast<int>(std::lround(scaleLeft + (left + width) * scale));
    const int y1 = static_cast<int>(std::lround(scaleTop + (top + height) * scale));
    return {wxPoint(x0, y0), wxSize(x1 - x0, y1 - y0)};
}
} // namespace

wxRect LcdGeometry::CellRect(int index) const {
    return UnitRect(kMargin + index * kPitch, kMargin, m_left, m_top, m_scale, kCellWidth,
                    kDigitHeight);
}

wxRect LcdGeometry::PointRect(int index) const {
    return UnitRect(kMargin + index * kPitch + kPointX, kMargin + kDigitHeight - kStroke, m_left,
                    m_top, m_scale, kStroke, kStroke);
}

wxString FormatElapsedTime(double seconds) {
    constexpr double kDay = 24 * 60 * 60;
    double whole = std::trunc(seconds);
    if (!std::isfinite(whole) || whole < 0) whole = 0;
    // Reduce before converting: a huge count must not overflow the integer.
    const long daySeconds = static_cast<long>(std::fmod(whole, kDay));
    // For example, 90061.7 seconds truncate to 90061, leave 3661 after a full day and print as
    // 01:01:01.
    return wxString::Format("%02ld:%02ld:%02ld", daySeconds / 3600, daySeconds / 60 % 60,
                            daySeconds % 60);
}
