#include "plot/M4.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plot/PlotMath.h"

namespace {
bool Finite(float v) {
    return std::fabs(v) <= std::numeric_limits<float>::max();
}

// One pixel column of the reduction: its first, top, bottom and last finite point.
class Columns {
  public:
    Columns(const float* ys, const PixelMap& map, std::vector<PixelPoint>& out)
        : m_ys(ys), m_map(map), m_up(map.scaleY >= 0), m_out(out) {
        out.clear();
    }

    // Point i (finite) in pixel column px.
    void Add(size_t i, int px) {
        if (m_open && px == m_column) {
            m_last = i;
            const float y = m_ys[i];
            if (m_up ? y > m_ys[m_lo] : y < m_ys[m_lo]) m_lo = i;
            if (m_up ? y < m_ys[m_hi] : y > m_ys[m_hi]) m_hi = i;
            return;
        }
        Flush();
        m_open = true;
        m_column = px;
        m_first = m_last = m_lo = m_hi = i;
    }

    // Points [begin, end) all in column px, those with a finite y taken.
    void AddRun(size_t begin, size_t end, int px) {
        for (size_t i = begin; i < end; ++i) {
            if (!Finite(m_ys[i])) continue;
            if (!m_open || px != m_column) {
                Add(i, px);
                continue;
            }
            // The inner loop of a long record: no pixel arithmetic, just the extremes.
            const float y = m_ys[i];
            m_last = i;
            if (m_up ? y > m_ys[m_lo] : y < m_ys[m_lo]) m_lo = i;
            if (m_up ? y < m_ys[m_hi] : y > m_ys[m_hi]) m_hi = i;
        }
    }

    void Flush() {
        if (!m_open) return;
        // The extremes were tracked as values and turn into pixels once: the pixel row is
        // monotonic in the value, so the extreme values give the extreme rows.
        Push(m_first);
        Push(std::min(m_lo, m_hi));
        Push(std::max(m_lo, m_hi));
        Push(m_last);
        m_open = false;
    }

  private:
    void Push(size_t i) {
        const PixelPoint p{m_column, plotmath::PixelY(m_ys[i], m_map.posY, m_map.scaleY)};
        if (m_out.empty() || !(m_out.back() == p)) m_out.push_back(p);
    }

    const float* m_ys;
    const PixelMap& m_map;
    const bool m_up; // larger values higher up (smaller rows)
    std::vector<PixelPoint>& m_out;
    bool m_open = false;
    int m_column = 0;
    size_t m_first = 0, m_last = 0, m_lo = 0, m_hi = 0; // lo/hi: indices of the top/bottom rows
};
} // namespace

void ReduceM4(const float* xs, const float* ys, size_t begin, size_t end, const PixelMap& map,
              std::vector<PixelPoint>& out, bool xInOrder) {
    Columns columns(ys, map, out);
    if (!xInOrder) {
        for (size_t i = begin; i < end; ++i)
            if (Finite(xs[i]) && Finite(ys[i]))
                columns.Add(i, plotmath::PixelX(xs[i], map.posX, map.scaleX));
        columns.Flush();
        return;
    }
    // Finite x in order: the pixel column never goes back, so each column's points are one run,
    // found by doubling steps and halving, and only its ends are turned into pixels.
    const auto column = [&](size_t i) { return plotmath::PixelX(xs[i], map.posX, map.scaleX); };
    for (size_t i = begin; i < end;) {
        const int px = column(i);
        size_t inside = i, step = 1; // inside: the last point known to be in the column
        size_t outside = end;
        while (inside + step < end) {
            if (column(inside + step) != px) {
                outside = inside + step;
                break;
            }
            inside += step;
            step *= 2;
        }
        while (outside - inside > 1) {
            const size_t mid = inside + (outside - inside) / 2;
            (column(mid) == px ? inside : outside) = mid;
        }
        columns.AddRun(i, outside, px);
        i = outside;
    }
    columns.Flush();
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
