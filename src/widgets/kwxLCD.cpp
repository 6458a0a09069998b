/*
 * Paints text as seven-segment digits, with a clock variant that turns seconds into such text.
 * Setters store their value and request a repaint; Render then builds the geometry for the given
 * size, lays the text out into cells and fills the shapes of each cell, so no layout is cached
 * between paints. The segment shapes are compile-time tables in unit coordinates, and their
 * corners pass through LcdGeometry::ToPixels, which applies scale, position and slant together.
 */
#include "widgets/kwxLCD.h"

#include <array>

#include <wx/brush.h>
#include <wx/dcbuffer.h>
#include <wx/pen.h>

#include "widgets/LcdLayout.h"

namespace {

const wxColour kBackground(236, 233, 216);

// Hexagonal segment outlines in unit coordinates (see LcdGeometry).
constexpr double kHalf = LcdGeometry::kStroke / 2;
// Pulls the tips of each segment back from the corner where centre lines meet, so lit neighbours
// show a thin gap instead of merging.
constexpr double kGap = 0.4;

struct UnitPoint {
    double x, y;
};
using Outline = std::array<UnitPoint, 6>;

// Runs clockwise from the left tip around a centre line at y. Stepping half a stroke both along
// and across bevels the ends at 45 degrees; the tips lie at x 1.4 and 8.6.
constexpr Outline Horizontal(double y) {
    const double x0 = kHalf + kGap, x1 = LcdGeometry::kDigitWidth - kHalf - kGap;
    return {{{x0, y},
             {x0 + kHalf, y - kHalf},
             {x1 - kHalf, y - kHalf},
             {x1, y},
             {x1 - kHalf, y + kHalf},
             {x0 + kHalf, y + kHalf}}};
}

// Expects y0 above y1. The upper segments span 1 to 9 between centre lines and end up from 1.4 to
// 8.6.
constexpr Outline Vertical(double x, double y0, double y1) {
    y0 += kGap;
    y1 -= kGap;
    return {{{x, y0},
             {x + kHalf, y0 + kHalf},
             {x + kHalf, y1 - kHalf},
             {x, y1},
             {x - kHalf, y1 - kHalf},
             {x - kHalf, y0 + kHalf}}};
}

// These are centre lines: the outer ones lie half a stroke inside the digit box, so the strokes'
// outer edges touch its border.
constexpr double kTop = kHalf, kMiddle = LcdGeometry::kDigitHeight / 2,
                 kBottom = LcdGeometry::kDigitHeight - kHalf;
constexpr double kLeft = kHalf, kRight = LcdGeometry::kDigitWidth - kHalf;

// In the order of the segment bits a..g.
constexpr std::array<Outline, 7> kSegments = {
    Horizontal(kTop),    Vertical(kRight, kTop, kMiddle),   Vertical(kRight, kMiddle, kBottom),
    Horizontal(kBottom), Vertical(kLeft, kMiddle, kBottom), Vertical(kLeft, kTop, kMiddle),
    Horizontal(kMiddle),
};

void FillOutline(wxDC& dc, const LcdGeometry& geometry, int cell, const UnitPoint* points,
                 int count) {
    // Sized for a hexagon, so count must not exceed 6.
    std::array<wxPoint, 6> pixels;
    for (int i = 0; i < count; ++i)
        pixels[i] = geometry.ToPixels(cell, points[i].x, points[i].y);
    dc.DrawPolygon(count, pixels.data());
}

void FillSquare(wxDC& dc, const LcdGeometry& geometry, int cell, double cx, double cy) {
    const UnitPoint square[4] = {{cx - kHalf, cy - kHalf},
                                 {cx + kHalf, cy - kHalf},
                                 {cx + kHalf, cy + kHalf},
                                 {cx - kHalf, cy + kHalf}};
    FillOutline(dc, geometry, cell, square, 4);
}

} // namespace

kwxLCDDisplay::kwxLCDDisplay(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, wxID_ANY, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(kBackground);
    Bind(wxEVT_PAINT, &kwxLCDDisplay::OnPaint, this);
    Bind(wxEVT_SIZE, &kwxLCDDisplay::OnSize, this);
}

void kwxLCDDisplay::SetNumberDigits(int cells) {
    // Render loops up to this count and indexes a vector laid out with the same count, so the two
    // stay in step.
    m_cells = std::max(cells, 1);
    Refresh();
}

void kwxLCDDisplay::SetValue(const wxString& value) {
    // A clock set several times within one second produces the same text, which needs no repaint.
    if (value == m_value) return;
    m_value = value;
    Refresh();
}

void kwxLCDDisplay::SetLightColour(const wxColour& colour) {
    m_light = colour;
    Refresh();
}

void kwxLCDDisplay::SetGrayColour(const wxColour& colour) {
    m_gray = colour;
    Refresh();
}

void kwxLCDDisplay::Render(wxDC& dc, wxSize size) const {
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const LcdGeometry geometry(size, m_cells);
    // A window without width or height gives scale 0 and has nothing to show beyond the
    // background.
    if (geometry.Scale() <= 0) return;

    const wxBrush lit(m_light), unlit(m_gray);
    dc.SetPen(*wxTRANSPARENT_PEN);
    const std::vector<LcdCell> cells = LayOutLcdCells(m_value, m_cells);
    for (int i = 0; i < m_cells; ++i) {
        const LcdCell& cell = cells[static_cast<size_t>(i)];
        // LcdSegments has no pattern for a colon, so it is drawn as two squares centred at heights
        // 5.4 and 12.6. It takes a whole cell but shows no unlit segments.
        if (cell.ch == ':') {
            dc.SetBrush(lit);
            const double cx = LcdGeometry::kDigitWidth / 2;
            FillSquare(dc, geometry, i, cx, LcdGeometry::kDigitHeight * 0.3);
            FillSquare(dc, geometry, i, cx, LcdGeometry::kDigitHeight * 0.7);
        } else {
            const uint8_t on = LcdSegments(cell.ch);
            for (size_t s = 0; s < kSegments.size(); ++s) {
                // Bit s belongs to kSegments[s], so the table order must follow the bit order. For
                // '1' the mask is 6: entries 1 and 2 are lit and the other five use the unlit
                // colour.
                dc.SetBrush(on & (1u << s) ? lit : unlit);
                FillOutline(dc, geometry, i, kSegments[s].data(), 6);
            }
        }
        dc.SetBrush(cell.point ? lit : unlit);
        // PointRect applies no slant, so the point stays an upright rectangle beside the leaning
        // digit.
        dc.DrawRectangle(geometry.PointRect(i));
    }
}

void kwxLCDDisplay::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Render(dc, GetClientSize());
}

void kwxLCDDisplay::OnSize(wxSizeEvent& event) {
    Refresh();
    event.Skip();
}

kwxLCDClock::kwxLCDClock(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : kwxLCDDisplay(parent, pos, size), m_timer(this, kTimerId) {}

void kwxLCDClock::SetElapsedTime(float seconds) {
    SetValue(FormatElapsedTime(seconds));
}
