#include "GuiTest.h"

#include <cmath>
#include <memory>

#include "plot/mpWindow.h"

namespace {

struct Box {
    double minX, maxX, minY, maxY;
    bool operator==(const Box&) const = default;
};

Box BoxOf(mpFXYVector& layer) {
    return {layer.GetMinX(), layer.GetMaxX(), layer.GetMinY(), layer.GetMaxY()};
}

// Refreshing a growing record scans only what was appended; the box must still be the one a
// full scan gives, and values changed in place (the filter) must be seen.
TEST(PlotSeries, BoundingBoxFollowsGrowthAndInPlaceChanges) {
    auto xs = std::make_shared<Series>();
    auto ys = std::make_shared<Series>();
    mpFXYVector growing("", 0);
    for (int step = 0; step < 5; ++step) {
        for (int i = 0; i < 10; ++i) {
            const int k = step * 10 + i;
            xs->push_back(static_cast<float>(k));
            ys->push_back(k == 23 ? NAN : static_cast<float>(std::sin(k * 0.7) * k));
        }
        growing.SetData(xs, ys);
        mpFXYVector fresh("", 0);
        fresh.SetData(*xs, *ys); // a copy, scanned whole
        EXPECT_EQ(BoxOf(growing), BoxOf(fresh)) << "after " << xs->size() << " points";
    }

    (*ys)[3] = 1000.0f; // same length, changed in place
    growing.SetData(xs, ys);
    EXPECT_DOUBLE_EQ(growing.GetMaxY(), 1000.5);

    // Points that arrive after a start of non-finite values set the box from scratch.
    auto nx = std::make_shared<Series>(Series{0.0f, 1.0f});
    auto ny = std::make_shared<Series>(Series{NAN, NAN});
    mpFXYVector late("", 0);
    late.SetData(nx, ny);
    EXPECT_EQ(BoxOf(late), (Box{-1, 1, -1, 1}));
    nx->push_back(2.0f);
    ny->push_back(7.0f);
    late.SetData(nx, ny);
    EXPECT_EQ(BoxOf(late), (Box{1.5, 2.5, 6.5, 7.5}));
}

// A record's kept extents give the box a scan of its series gives, also after it grew.
TEST(PlotSeries, RecordExtentsGiveTheScannedBox) {
    Storage r("1/1/2020 0:00:00", 500, 1, false);
    r.SetCalibration(20, 12, 50, 'p');
    mpFXYVector kept("", 0), scanned("", 0);
    for (int step = 0; step < 3; ++step) {
        for (int k = 0; k < 100; ++k)
            r.AddRawSample(4000 + (k * 37 * (step + 1)) % 900, 300 + (k * 13) % 200);
        kept.SetData(r, SeriesColumn::Pressure);
        scanned.SetData(r.TimePtr(), r.PressurePtr());
        EXPECT_EQ(BoxOf(kept), BoxOf(scanned)) << "after " << r.GetSampleCount() << " samples";
    }
    mpFXYVector none("", 0);
    none.SetData(Storage("", 500, 1, false), SeriesColumn::Flow);
    EXPECT_EQ(BoxOf(none), (Box{-1, 1, -1, 1}));
}

} // namespace
