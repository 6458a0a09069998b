#pragma once

// Pure arithmetic of the plot: value-to-pixel transforms, tick positions, label texts, the fit
// of the view to the data, bounding boxes and the nearest-point search. No window involved.

#include <cstddef>
#include <string>
#include <vector>

namespace plotmath {

// Pixel coordinates are clamped to this before conversion to int, so that extreme zoom or odd
// data never reach an undefined conversion.
constexpr double kPixelLimit = 1e6;

// trunc toward zero after clamping to +-kPixelLimit; NaN gives 0.
inline int ToPixel(double v) {
    if (!(v >= -kPixelLimit)) return v != v ? 0 : -static_cast<int>(kPixelLimit);
    if (!(v <= kPixelLimit)) return static_cast<int>(kPixelLimit);
    return static_cast<int>(v);
}
// Pixel of a value: x grows to the right, y grows upwards (pixel rows grow downwards).
inline int PixelX(double x, double posX, double scaleX) {
    return ToPixel((x - posX) * scaleX);
}
inline int PixelY(double y, double posY, double scaleY) {
    return ToPixel((posY - y) * scaleY);
}

// Tick values for scale s (pixels per unit), centre c and half extent e (pixels): steps of
// 10^dig, 12.8 to 128 pixels apart, from floor((c - e/s)/step)*step while below c + e/s.
struct Ticks {
    int dig = 0;
    double step = 1.0;
    std::vector<double> values;

    static Ticks Compute(double scale, double centre, double halfExtent);
};

// Clock time of whole seconds after midnight of a UTC day: "%H:%M:%S", or "%M:%S" in hour 0;
// a time before 0 is the same text of its distance from 0 after a minus sign.
std::string TimeLabel(double seconds);
// Left-axis label: "%.1f" below dig 1, "%.f" otherwise.
std::string ValueLabel(double value, int dig);
// Right-axis label: always "%.1f".
std::string ValueLabel1(double value);
// Legend value: " %.2f " below 30, " %.0f " otherwise.
std::string LegendValue(double value);

// Bounding box of the finite points, padded by 0.5 on every side; (-1, 1, -1, 1) when there
// is no finite point.
struct Bounds {
    double minX = -1, maxX = 1, minY = -1, maxY = 1;
    bool any = false;
};
Bounds ComputeBounds(const float* xs, const float* ys, size_t n);

// The window's view: scales (pixels per unit) and centre values.
struct View {
    double scaleX = 1.0, posX = 150.0;
    double scaleY = 1.0, posY = 100.0;
    double scaleY2 = 1.0, posY2 = 0.0;
};
struct BBox {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    double minY2 = 0, maxY2 = 0;
};
// Scales and centres the view on the box, leaving 50 pixels left and right and 40 above and
// below. A zero (or non-finite) range leaves that scale unchanged.
View FitView(View v, const BBox& box, int width, int height);

// True when xs[from..to) are finite and never decrease, given the value before `from`
// (ignored when from is 0).
bool NonDecreasing(const float* xs, size_t from, size_t to);

// Index of the point nearest to x among points with finite coordinates; the lowest index
// wins a tie. `increasing` (xs finite and non-decreasing) enables a binary search.
// Returns n when there is no such point.
size_t NearestIndex(const float* xs, const float* ys, size_t n, double x, bool increasing);

// First/last index range that can touch the pixel columns [left, right] when xs increase:
// one point beyond each side is kept so that lines entering the view are drawn.
struct IndexRange {
    size_t begin = 0, end = 0;
};
IndexRange VisibleRange(const float* xs, size_t n, double xLeft, double xRight);

} // namespace plotmath
