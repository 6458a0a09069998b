#include "plot/PlotMath.h"

#include "data/TimeText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace plotmath {

Ticks Ticks::Compute(double scale, double centre, double halfExtent) {
    Ticks t;
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(centre)) return t;
    const double d = std::floor(std::log(128.0 / scale) / std::log(10.0));
    if (!std::isfinite(d) || std::fabs(d) > 300) return t;
    t.dig = static_cast<int>(d);
    // Each tick is an integer times an exact power of ten (dividing for negative digits), not
    // a running sum: sums drift (0.1 * 10 gives 0.999...) and whole-second labels would then
    // show the second before.
    const double power = std::pow(10.0, std::abs(t.dig));
    t.step = t.dig < 0 ? 1.0 / power : power;
    const auto value = [&](double i) { return t.dig < 0 ? i / power : i * power; };
    const double lo = centre - halfExtent / scale;
    const double hi = centre + halfExtent / scale;
    // At most (2 * halfExtent / 12.8) ticks fit; the guard also stops when a step no longer
    // changes a huge value.
    const size_t most = static_cast<size_t>(std::max(0.0, 2.0 * halfExtent / 12.8)) + 4;
    const double first = std::floor(lo / t.step);
    for (double i = first; t.values.size() < most; i += 1) {
        const double n = value(i);
        if (!(n < hi)) break;
        t.values.push_back(n);
    }
    return t;
}

std::string TimeLabel(double seconds) {
    // Clamp before the conversion; any whole number of days is the same clock time.
    const double limited = std::clamp(std::isnan(seconds) ? 0.0 : seconds, -1e15, 1e15);
    const auto whole = static_cast<int64_t>(limited);
    // Before the start is no time of the day before: it counts back from the start.
    return whole < 0 ? "-" + ClockText(-whole) : ClockText(whole);
}

static std::string Format(const char* fmt, double v) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, fmt, v);
    if (n >= 0 && n < static_cast<int>(sizeof buf)) return buf;
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), fmt, v);
    big.resize(static_cast<size_t>(n));
    return big;
}

std::string ValueLabel(double value, int dig) {
    return Format(dig < 1 ? "%.1f" : "%.f", value);
}
std::string ValueLabel1(double value) {
    return Format("%.1f", value);
}
std::string LegendValue(double value) {
    return Format(value < 30 ? " %.2f " : " %.0f ", value);
}

Bounds ComputeBounds(const float* xs, const float* ys, size_t n) {
    Bounds b;
    float minX = std::numeric_limits<float>::infinity(), maxX = -minX;
    float minY = minX, maxY = -minX;
    for (size_t i = 0; i < n; ++i) {
        const float x = xs[i], y = ys[i];
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        b.any = true;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (b.any) {
        b.minX = minX - 0.5;
        b.maxX = maxX + 0.5;
        b.minY = minY - 0.5;
        b.maxY = maxY + 0.5;
    }
    return b;
}

View FitView(View v, const BBox& box, int width, int height) {
    // A window smaller than the margins would get a negative scale (a mirrored plot).
    const double w = std::max(width - 100, 1);
    const double h = std::max(height - 80, 1);
    const double rx = box.maxX - box.minX;
    if (rx != 0 && std::isfinite(rx)) {
        v.scaleX = w / rx;
        v.posX = box.minX + rx / 2;
    }
    const double ry = box.maxY - box.minY;
    if (ry != 0 && std::isfinite(ry)) {
        v.scaleY = h / ry;
        v.posY = box.minY + ry / 2;
        const double ry2 = box.maxY2 - box.minY2;
        if (ry2 != 0 && std::isfinite(ry2)) {
            v.scaleY2 = h / ry2;
            v.posY2 = box.minY2 + ry2 / 2;
        }
    }
    return v;
}

bool NonDecreasing(const float* xs, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        if (!std::isfinite(xs[i])) return false;
        if (i > 0 && xs[i] < xs[i - 1]) return false;
    }
    return true;
}

static bool Usable(const float* xs, const float* ys, size_t i) {
    return std::isfinite(xs[i]) && std::isfinite(ys[i]);
}

size_t NearestIndex(const float* xs, const float* ys, size_t n, double x, bool increasing) {
    if (n == 0 || std::isnan(x)) return n;
    if (!increasing) {
        size_t best = n;
        double bestDist = 0;
        for (size_t i = 0; i < n; ++i) {
            if (!Usable(xs, ys, i)) continue;
            const double d = std::fabs(x - static_cast<double>(xs[i]));
            if (best == n || d < bestDist) {
                best = i;
                bestDist = d;
            }
        }
        return best;
    }
    // First point at or right of x; its left neighbour is the other candidate.
    const size_t split =
        std::lower_bound(xs, xs + n, x, [](float a, double b) { return a < b; }) - xs;
    size_t right = split;
    while (right < n && !std::isfinite(ys[right]))
        ++right;
    size_t left = n;
    for (size_t i = split; i > 0; --i) {
        if (std::isfinite(ys[i - 1])) {
            left = i - 1;
            break;
        }
    }
    if (left != n) {
        // The lowest index among equal x values wins.
        for (size_t i = left; i > 0 && xs[i - 1] == xs[left]; --i)
            if (std::isfinite(ys[i - 1])) left = i - 1;
    }
    if (left == n) return right;
    if (right == n) return left;
    const double dl = std::fabs(x - static_cast<double>(xs[left]));
    const double dr = std::fabs(x - static_cast<double>(xs[right]));
    return dl <= dr ? left : right;
}

IndexRange VisibleRange(const float* xs, size_t n, double xLeft, double xRight) {
    IndexRange r{0, n};
    if (n == 0) return r;
    const auto less = [](float a, double b) { return a < b; };
    const auto greater = [](double b, float a) { return b < a; };
    size_t b = std::lower_bound(xs, xs + n, xLeft, less) - xs;
    size_t e = std::upper_bound(xs, xs + n, xRight, greater) - xs;
    r.begin = b > 0 ? b - 1 : 0;
    r.end = std::min(n, e + 1);
    return r;
}

} // namespace plotmath
