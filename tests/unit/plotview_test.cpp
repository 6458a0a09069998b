/*
 * Checks the decisions behind a plot window that need no window: which layers are drawn for the
 * shown curves, which unit texts go with them, what an incoming measurement changes, and how line
 * widths map to list items. Most tests walk a table of inputs and expected results, and the flags
 * for flow, volume and pressure steer three of them. An empty optional in a result means that the
 * matching display keeps what it shows, so the tests tell it apart from an empty text.
 */
#include <gtest/gtest.h>

#include "plot/PlotView.h"

namespace {

using L = PlotLayer;
using R = MeasureUpdate::RecordText;

TEST(PlotViewTest, ViewTableGivesLayerSequenceNameAndRoom) {
    struct Case {
        PlotFlags flags;
        std::vector<PlotLayer> layers;
        std::string leftName;
        bool room;
    };
    // The flags stand in the order flow, volume, pressure. Pressure beside another curve uses its
    // own axis and needs the secondary room; pressure alone takes over the left name, uses the
    // plain axis layer and needs no room. The order of the layers is compared as well, not just
    // which ones are there.
    const Case cases[] = {
        {{true, false, false}, {L::TimeAxis, L::FlowAxis, L::FlowSeries, L::Legend}, "Flow", false},
        {{true, false, true},
         {L::TimeAxis, L::FlowAxis, L::FlowSeries, L::PressureAxis, L::PressureSeriesVorn,
          L::Legend},
         "Flow",
         true},
        {{false, true, false},
         {L::TimeAxis, L::VolumeAxis, L::VolumeSeries, L::Legend},
         "Volume",
         false},
        {{false, true, true},
         {L::TimeAxis, L::VolumeAxis, L::VolumeSeries, L::PressureAxis, L::PressureSeriesVorn,
          L::Legend},
         "Volume",
         true},
        {{false, false, true},
         {L::TimeAxis, L::PressureAxisPlain, L::PressureSeries, L::Legend},
         "Pressure",
         false},
        {{false, false, false}, {}, "", false},
        // Never set together by the commands; flow wins if it happens.
        {{true, true, false}, {L::TimeAxis, L::FlowAxis, L::FlowSeries, L::Legend}, "Flow", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags.flow << c.flags.volume << c.flags.pressure);
        const PlotView view = ViewFor(c.flags);
        EXPECT_EQ(view.layers, c.layers);
        EXPECT_EQ(view.leftName, c.leftName);
        EXPECT_EQ(view.secondaryRoom, c.room);
        // Six is the longest sequence in the table: the time axis, two axes with their series, and
        // the legend.
        EXPECT_LE(view.layers.size(), 6u);
    }
}

TEST(PlotViewTest, UnitLabelsFollowUnitsAndShownCurve) {
    struct Case {
        int flowUnit;
        char pressureUnit;
        bool flow, volume;
        const char *flowAxis, *volumeAxis, *pressureAxis, *flowLegend, *volumeLegend,
            *pressureLegend, *flowReadout;
    };
    // Flow unit 1 means litres, and 0 and 2 both give gallons. Likewise 'p' gives psi, while 'b',
    // 'x' and 0 all give Bar, so an unknown code still gets a full set of labels. The flow readout
    // follows the shown curve: it carries the volume unit when volume is shown.
    const Case cases[] = {
        {1, 'p', true, false, "Flow (Litre/min)", "Litres", "Pressure (psi)", "l/min", "Litres",
         "PSI", "l/min "},
        {1, 'b', false, true, "Flow (Litre/min)", "Litres", "Pressure (Bar)", "l/min", "Litres",
         "Bar", "Litres"},
        {0, 'p', true, false, "Flow (Gallons/min)", "Gallons", "Pressure (psi)", "GPM", "Gallons",
         "PSI", "GPM"},
        {2, 'x', false, true, "Flow (Gallons/min)", "Gallons", "Pressure (Bar)", "GPM", "Gallons",
         "Bar", "Gallons"},
        // Pressure-only view: the flow readout label is left as it was.
        {1, 0, false, false, "Flow (Litre/min)", "Litres", "Pressure (Bar)", "l/min", "Litres",
         "Bar", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flowUnit << " " << int(c.pressureUnit));
        const UnitLabels u = UnitLabelsFor(c.flowUnit, c.pressureUnit, c.flow, c.volume);
        EXPECT_EQ(u.flowAxis, c.flowAxis);
        EXPECT_EQ(u.volumeAxis, c.volumeAxis);
        EXPECT_EQ(u.pressureAxis, c.pressureAxis);
        EXPECT_EQ(u.flowLegend, c.flowLegend);
        EXPECT_EQ(u.volumeLegend, c.volumeLegend);
        EXPECT_EQ(u.pressureLegend, c.pressureLegend);
        // The pressure readout uses the same text as the legend, not the longer axis title.
        EXPECT_EQ(u.pressureReadout, c.pressureLegend);
        // The null pointer in the table stands for an optional without a value, and must not be
        // turned into a string.
        if (c.flowReadout)
            EXPECT_EQ(u.flowReadout, std::optional<std::string>(c.flowReadout));
        else
            EXPECT_FALSE(u.flowReadout);
    }
}

TEST(PlotViewTest, MeasureReportByKindAndView) {
    struct Case {
        int kind;
        std::string text;
        PlotFlags flags;
        std::optional<std::string> flow, pressure;
        std::optional<double> clock;
        R record;
    };
    // Kind 1 carries a time and a value, kind 2 a value alone. Flow and volume are rounded to
    // whole numbers, 33.6 to 34, and pressure to two decimals, 2.346 to 2.35. A volume value lands
    // in the flow readout but leaves the record text alone. A report of kind 1 with only one
    // readable number is dropped whole: "12.5" does not even move the clock.
    const Case cases[] = {
        {1, "12.500000 33.600000", {true, false, false}, "34", {}, 12.5, R::Flow},
        {1, "12.500000 33.600000", {true, false, true}, "34", {}, 12.5, R::Flow},
        {1, "3.000000 1.234567", {false, false, true}, {}, "1.23", 3.0, R::Pressure},
        {1, "7.000000 99.500000", {false, true, false}, "100", {}, 7.0, R::None},
        {1, "7.000000 99.500000", {false, true, true}, "100", {}, 7.0, R::None},
        // The right-scale report changes neither the clock nor the flow readout.
        {2, "2.346000 ", {true, false, true}, {}, "2.35", {}, R::Pressure},
        {2, "-0.500000 ", {false, true, true}, {}, "-0.50", {}, R::Pressure},
        // Unreadable or unknown reports change nothing.
        {1, "12.5", {true, false, false}, {}, {}, {}, R::None},
        {1, "abc 1.0", {true, false, false}, {}, {}, {}, R::None},
        {2, "", {true, false, true}, {}, {}, {}, R::None},
        {3, "1.0 2.0", {true, false, false}, {}, {}, {}, R::None},
        {1, "1.0 2.0", {false, false, false}, {}, {}, {}, R::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " '" << c.text << "'");
        const MeasureUpdate u = MeasureUpdateFor(c.kind, c.text, c.flags);
        EXPECT_EQ(u.flowReadout, c.flow);
        EXPECT_EQ(u.pressureReadout, c.pressure);
        EXPECT_EQ(u.clockSeconds, c.clock);
        EXPECT_EQ(u.recordText, c.record);
    }
}

TEST(PlotViewTest, TitleAndFooterTexts) {
    EXPECT_EQ(PlotTitle("Memory", "1/02/2024 10:20:30"), "Memory 1/02/2024 10:20:30");
    // The blank between name and start stays even when the name is empty.
    EXPECT_EQ(PlotTitle("", "1/02/2024 10:20:30"), " 1/02/2024 10:20:30");
    // Zero counts as no serial number and gives no footer, while a negative number is printed as
    // it is.
    EXPECT_EQ(SerialFooter(0), "");
    EXPECT_EQ(SerialFooter(1234), "Corvane Serial No. 1234");
    EXPECT_EQ(SerialFooter(-7), "Corvane Serial No. -7");
}

TEST(PlotViewTest, LineWidthItemsAndRememberedWidths) {
    // Widths 1 to 7 map to items 0 to 6, and the rest to -1, no selection. The way back gives 0
    // for -1, so width 8 does not survive the round trip.
    const std::pair<int, int> widthToItem[] = {{0, -1}, {1, 0}, {4, 3}, {7, 6}, {8, -1}, {-2, -1}};
    for (auto [width, item] : widthToItem) {
        EXPECT_EQ(SelectionForWidth(width), item) << width;
        EXPECT_EQ(WidthForSelection(item), item < 0 ? 0 : width) << width;
    }

    // Two widths are remembered, and the last argument picks the one that changes: false sets
    // sampleLineWidth, true sets lineWidth, and the other keeps its start value. The pressure line
    // changes neither.
    const RememberedWidths start{6, 2};
    auto linesShown = RememberWidth(start, LineTarget::Flow, 4, false);
    EXPECT_EQ(linesShown.sampleLineWidth, 4);
    EXPECT_EQ(linesShown.lineWidth, 2);
    auto dotsShown = RememberWidth(start, LineTarget::Volume, 3, true);
    EXPECT_EQ(dotsShown.sampleLineWidth, 6);
    EXPECT_EQ(dotsShown.lineWidth, 3);
    auto pressure = RememberWidth(start, LineTarget::Pressure, 5, false);
    EXPECT_EQ(pressure.sampleLineWidth, 6);
    EXPECT_EQ(pressure.lineWidth, 2);
}

} // namespace
