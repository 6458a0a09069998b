#pragma once

// Per-pixel-column reduction of a curve. A polyline whose consecutive points fall in the same
// pixel column covers, in that column, just the rows between its lowest and highest point, so
// keeping the first, minimum, maximum and last point of each column draws the same pixels as
// every segment would, at a cost bounded by the width of the window.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot/PlotMath.h"

struct PixelPoint {
    int x = 0, y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// Value-to-pixel transform of one curve (origin at the plot centre).
struct PixelMap {
    double posX = 0, scaleX = 1, posY = 0, scaleY = 1;
    PixelPoint operator()(double x, double y) const {
        return {plotmath::PixelX(x, posX, scaleX), plotmath::PixelY(y, posY, scaleY)};
    }
};

// Appends the reduced polyline of points [begin, end) to out (cleared first). Points with a
// non-finite coordinate are left out; consecutive repeats of one pixel are dropped. xInOrder
// tells that the x values are all finite and never decrease, which makes it much faster.
void ReduceM4(const float* xs, const float* ys, size_t begin, size_t end, const PixelMap& map,
              std::vector<PixelPoint>& out, bool xInOrder = false);

// A set of pixels inside a clip rectangle, reused between paints.
class DotSet {
  public:
    void Reset(int left, int top, int width, int height);
    // True when (x, y) lies inside the rectangle and was not in the set yet.
    bool Insert(int x, int y);

  private:
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    std::vector<uint64_t> m_bits;
};

// Dots mode: the distinct pixels of points [begin, end) inside the set's rectangle.
void ReduceDots(const float* xs, const float* ys, size_t begin, size_t end, const PixelMap& map,
                DotSet& set, std::vector<PixelPoint>& out);
