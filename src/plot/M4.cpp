#include "plot/M4.h"

#include <cmath>

#include "plot/PlotMath.h"

PixelPoint PixelMap::operator()(double x, double y) const {
    return {plotmath::PixelX(x, posX, scaleX), plotmath::PixelY(y, posY, scaleY)};
}

namespace {
inline void Push(std::vector<PixelPoint>& out, PixelPoint p) {
    if (out.empty() || !(out.back() == p)) out.push_back(p);
}
} // namespace

void ReduceM4(const float* xs, const float* ys, size_t begin, size_t end, const PixelMap& map,
              std::vector<PixelPoint>& out) {
    out.clear();
    bool open = false; // a column is being collected
    PixelPoint first, last, lo, hi;
    size_t loAt = 0, hiAt = 0;
    const auto flush = [&] {
        Push(out, first);
        // Minimum and maximum in the order they were met keep the path's shape.
        if (loAt <= hiAt) {
            Push(out, lo);
            Push(out, hi);
        } else {
            Push(out, hi);
            Push(out, lo);
        }
        Push(out, last);
    };
    for (size_t i = begin; i < end; ++i) {
        const float x = xs[i], y = ys[i];
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        const PixelPoint p = map(x, y);
        if (open && p.x == first.x) {
            last = p;
            if (p.y < lo.y) {
                lo = p;
                loAt = i;
            }
            if (p.y > hi.y) {
                hi = p;
                hiAt = i;
            }
            continue;
        }
        if (open) flush();
        open = true;
        first = last = lo = hi = p;
        loAt = hiAt = i;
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
