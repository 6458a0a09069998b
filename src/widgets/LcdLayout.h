#pragma once

#include <cstdint>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

// Seven-segment readout logic: which character goes in which cell, which segments light,
// where each cell sits in a window, and the elapsed-time text. No window needed.

struct LcdCell {
    wxUniChar ch = ' ';
    bool point = false; // the decimal point after this cell
    bool operator==(const LcdCell&) const = default;
};

// Right-aligned: filled from the last character backwards, leading characters that do not fit
// are dropped. "." lights the point of the cell before it and takes no cell itself.
std::vector<LcdCell> LayOutLcdCells(const wxString& text, int cells);

// Segment bits: a (top) = 1, b (upper right) = 2, c (lower right) = 4, d (bottom) = 8,
// e (lower left) = 16, f (upper left) = 32, g (middle) = 64. Unknown characters are blank.
enum LcdSegment : uint8_t {
    kSegA = 1,
    kSegB = 2,
    kSegC = 4,
    kSegD = 8,
    kSegE = 16,
    kSegF = 32,
    kSegG = 64,
};
uint8_t LcdSegments(wxUniChar ch);

// Where a readout of `cells` cells draws in a window of `size`: one uniform scale, centred.
// Shapes are given in a unit cell and mapped to pixels by ToPixels.
class LcdGeometry {
  public:
    LcdGeometry(wxSize size, int cells);

    // A point of cell `index` in unit coordinates (x 0..10, y 0..18 for the digit, the decimal
    // point right of it) mapped to pixels, with the slant applied.
    wxPoint ToPixels(int index, double x, double y) const;
    // Pixel bounds of cell `index` (digit and its decimal point).
    wxRect CellRect(int index) const;
    // Pixel bounds of the decimal point of cell `index`.
    wxRect PointRect(int index) const;
    double Scale() const { return m_scale; }

    static constexpr double kDigitWidth = 10;
    static constexpr double kDigitHeight = 18;
    static constexpr double kSlant = 2;   // the top of a digit leans this far right
    static constexpr double kPitch = 15;  // from one cell to the next
    static constexpr double kMargin = 2;  // around the row of cells
    static constexpr double kStroke = 2;  // segment thickness
    static constexpr double kPointX = 11; // left edge of the decimal point

  private:
    double m_scale = 1;
    double m_left = 0;
    double m_top = 0;
};

// "%H:%M:%S" of whole seconds, hours modulo 24. Negative or non-finite input shows 00:00:00.
wxString FormatElapsedTime(double seconds);
