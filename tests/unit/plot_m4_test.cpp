/*
 * Checks how long point series are thinned out before drawing. ReduceM4 keeps a few points for
 * each pixel column, and its result is compared with the full path by way of Cover, or with its
 * own result when told that the points are in order. ReduceDots keeps one dot for each pixel,
 * using a DotSet to remember which are taken.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "plot/M4.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Column -> (lowest row, highest row) that a polyline through the points passes over within
// the column, plus the segments crossing between columns.
struct Coverage {
    std::map<int, std::pair<int, int>> columns;
    std::vector<std::pair<PixelPoint, PixelPoint>> crossings;
};

// A column starts with the row of its first point and widens from there: (4,7), (4,2), (5,3) give
// column 4 the rows 2 to 7, column 5 the row 3, and one crossing from (4,2) to (5,3).
Coverage Cover(const std::vector<PixelPoint>& pts) {
    Coverage c;
    for (size_t i = 0; i < pts.size(); ++i) {
        auto [it, fresh] = c.columns.try_emplace(pts[i].x, pts[i].y, pts[i].y);
        it->second.first = std::min(it->second.first, pts[i].y);
        it->second.second = std::max(it->second.second, pts[i].y);
        if (i > 0 && pts[i - 1].x != pts[i].x) c.crossings.emplace_back(pts[i - 1], pts[i]);
    }
    return c;
}

TEST(M4Test, ReducedPathCoversTheSamePixelsAsEverySegment) {
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0, 30);
    std::vector<float> xs, ys;
    for (int i = 0; i < 50000; ++i) {
        xs.push_back(i * 0.01f);
        ys.push_back(100 * std::sin(i * 0.001f) + noise(rng));
    }
    // The points are 0.01 apart, so a column takes about 50 of them at scale 2 and 200 at 0.5. The
    // sign of the last value turns the rows over.
    for (const PixelMap map : {PixelMap{250, 2.0, 0, 1.5}, PixelMap{250, 0.5, 10, -1.5}}) {
        std::vector<PixelPoint> full, reduced;
        for (size_t i = 0; i < xs.size(); ++i)
            full.push_back(map(xs[i], ys[i]));
        full.erase(std::unique(full.begin(), full.end()), full.end());
        ReduceM4(xs.data(), ys.data(), 0, xs.size(), map, reduced);

        const Coverage a = Cover(full), b = Cover(reduced);
        EXPECT_EQ(a.columns, b.columns);
        EXPECT_TRUE(a.crossings == b.crossings);
        EXPECT_EQ(reduced.front(), full.front());
        EXPECT_EQ(reduced.back(), full.back());
        // Four points a column are enough: the first, the lowest, the highest and the last.
        EXPECT_LE(reduced.size(), 4 * a.columns.size());
    }
}

TEST(M4Test, PointsInOrderGiveWhatAnyOrderGives) {
    // Runs found by search must end where the pixel column changes, trunc toward zero and the
    // clamp of far points included; y values that are not finite are skipped inside a run.
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0, 30);
    std::vector<float> xs, ys;
    for (int i = 0; i < 20000; ++i) {
        // Every seventh x is moved up by 1, which spoils the order until the sort below. The far
        // values at both ends reach the clamp.
        xs.push_back(i < 3 ? -1e30f : i > 19990 ? 1e30f : (i - 10000) * 0.013f + (i % 7 == 0));
        ys.push_back(i % 101 == 0 ? kNaN : i % 103 == 0 ? INFINITY : noise(rng));
    }
    // The search for runs needs x that never falls, and sorting needs x without NaN, so only y
    // gets values that are not finite.
    std::sort(xs.begin(), xs.end());
    for (const PixelMap map :
         {PixelMap{0, 2.0, 0, 1.5}, PixelMap{30, 0.37, 10, -1.5}, PixelMap{0, -3.0, 0, 1},
          PixelMap{5, 0, 0, 1}, PixelMap{0, 1e9, 0, 1}}) {
        // Half-open ranges: everything, a single point, a part, and an empty one.
        for (const auto& [begin, end] :
             {std::pair<size_t, size_t>{0, xs.size()}, {4000, 4001}, {100, 9000}, {7, 7}}) {
            std::vector<PixelPoint> any, ordered;
            ReduceM4(xs.data(), ys.data(), begin, end, map, any, false);
            ReduceM4(xs.data(), ys.data(), begin, end, map, ordered, true);
            EXPECT_EQ(any, ordered) << map.scaleX << " " << begin;
        }
    }
}

TEST(M4Test, SkipsNonFinitePointsAndClampsFarOnes) {
    const float xs[] = {0, 1, kNaN, 3, 1e30f};
    const float ys[] = {0, kNaN, 5, 3, 1};
    std::vector<PixelPoint> out;
    ReduceM4(xs, ys, 0, 5, PixelMap{0, 1, 0, 1}, out);
    // Rows grow downwards, so y = 3 becomes -3. The far x ends at column 1000000 instead of
    // overflowing an int.
    EXPECT_EQ(out, (std::vector<PixelPoint>{{0, 0}, {3, -3}, {1000000, -1}}));

    // out still holds the points of the call before, so an empty range has to clear it.
    ReduceM4(xs, ys, 0, 0, PixelMap{}, out);
    EXPECT_TRUE(out.empty());
    const float one[] = {2};
    ReduceM4(one, one, 0, 1, PixelMap{0, 1, 0, 1}, out);
    EXPECT_EQ(out, (std::vector<PixelPoint>{{2, -2}}));
}

TEST(M4Test, DotsAreDistinctPixelsInsideTheArea) {
    DotSet set;
    // The area covers -10 to 10 both ways, 21 pixels each.
    set.Reset(-10, -10, 21, 21);
    const float xs[] = {0, 0.2f, 0, 5, 50, -10, 10};
    const float ys[] = {0, 0.4f, 1, 5, 0, 10, -10};
    std::vector<PixelPoint> out;
    ReduceDots(xs, ys, 0, 7, PixelMap{0, 1, 0, 1}, set, out);
    // (0.2, 0.4) falls on the pixel of (0, 0) and is dropped, as is x = 50 outside the area. The
    // two corner points are just inside and stay.
    EXPECT_EQ(out, (std::vector<PixelPoint>{{0, 0}, {0, -1}, {5, -5}, {-10, -10}, {10, 10}}));
    // A reset forgets earlier dots.
    set.Reset(-10, -10, 21, 21);
    EXPECT_TRUE(set.Insert(0, 0));
    EXPECT_FALSE(set.Insert(0, 0));
    EXPECT_FALSE(set.Insert(11, 0));
}

} // namespace
