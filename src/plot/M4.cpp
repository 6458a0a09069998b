#include "plot/M4.h"

#include <cmath>
#include <limits>

#include "plot/PlotMath.h"

namespace {
inline void Push(std::vector<PixelPoint>& out, PixelPoint p) {
    if (out.empty() || !(out.back() == p)) out.push_back(p);
}
} // namespace

void ReduceM4(const float* xs, const float* ys, size_t begin, size_t end, const PixelMap& map,
              std::vector<PixelPoint>& out) {
    out.clear();
    // Per column the extremes are tracked as values and turned into pixels once: the pixel
    // row is monotonic in the value, so the extreme values give the extreme rows.
    const bool up = map.scaleY >= 0; // larger values higher up (smaller rows)
    bool open = false;
    int column = 0;
    size_t first = 0, last = 0, lo = 0, hi = 0; // lo/hi: indices of the top/bottom rows
    const auto pixel = [&](size_t i) {
        return PixelPoint{column, plotmath::PixelY(ys[i], map.posY, map.scaleY)};
    };
    const auto flush = [&] {
        Push(out, pixel(first));
        if (lo <= hi) {
            Push(out, pixel(lo));
            Push(out, pixel(hi));
        } else {
            Push(out, pixel(hi));
            Push(out, pixel(lo));
        }
        Push(out, pixel(last));
    };
    for (size_t i = begin; i < end; ++i) {
        const float x = xs[i], y = ys[i];
        if (!(std::fabs(x) <= std::numeric_limits<float>::max()) ||
            !(std::fabs(y) <= std::numeric_limits<float>::max()))
            continue;
        const int px = plotmath::PixelX(x, map.posX, map.scaleX);
        if (open && px == column) {
            last = i;
            if (up ? y > ys[lo] : y < ys[lo]) lo = i;
            if (up ? y < ys[hi] : y > ys[hi]) hi = i;
            continue;
        }
        if (open) flush();
        open = true;
        column = px;
        first = last = lo = hi = i;
    }
    if (open) flush();
}

void DotSet::Reset(int left, int top, int width, int height) {
    m_left = left;
    m_top = top;
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    const size_t words = (static_cast<size_t>(m_width) * m_height + 63) / 64;
    m_bits.assign(words, 0);
}

bool DotSet::Insert(int x, int y) {
    const long long cx = static_cast<long long>(x) - m_left;
    const long long cy = static_cast<long long>(y) - m_top;
    if (cx < 0 || cy < 0 || cx >= m_width || cy >= m_height) return false;
    const size_t bit = static_cast<size_t>(cy) * m_width + static_cast<size_t>(cx);
    uint64_t& word = m_bits[bit / 64];
    const uint64_t mask = uint64_t{1} << (bit % 64);
    if (word & mask) return false;
    word |= mask;
    return true;
}

void ReduceDots(const float* xs, const float* ys, size_t begin, size_t end, const PixelMap& map,
                DotSet& set, std::vector<PixelPoint>& out) {
    out.clear();
    for (size_t i = begin; i < end; ++i) {
        const float x = xs[i], y = ys[i];
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        const PixelPoint p = map(x, y);
        if (set.Insert(p.x, p.y)) out.push_back(p);
    }
}
