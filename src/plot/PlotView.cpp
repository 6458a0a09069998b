/*
 * Decides, without any window, what a plot view contains and what its texts say. ViewFor turns the
 * shown flags into an ordered layer list, and UnitLabelsFor turns unit codes into label texts.
 * MeasureUpdateFor parses a measured-point report into optional changes, where an unset field
 * means leave as it is. The functions keep no state; callers apply the returned values.
 */
#include "plot/PlotView.h"

#include <charconv>
#include <cstdio>

#include "data/UnitTexts.h"

PlotView ViewFor(PlotFlags flags) {
    using L = PlotLayer;
    PlotView view;
    if (flags.flow || flags.volume) {
        const bool flow = flags.flow;
        view.leftName = flow ? "Flow" : "Volume";
        // Flow with pressure gives TimeAxis, FlowAxis, FlowSeries, PressureAxis,
        // PressureSeriesVorn, Legend. The legend is pushed last in either case.
        view.layers = {L::TimeAxis, flow ? L::FlowAxis : L::VolumeAxis,
                       flow ? L::FlowSeries : L::VolumeSeries};
        if (flags.pressure) {
            view.secondaryRoom = true;
            view.layers.push_back(L::PressureAxis);
            view.layers.push_back(L::PressureSeriesVorn);
        }
        view.layers.push_back(L::Legend);
    } else if (flags.pressure) {
        view.leftName = "Pressure";
        view.layers = {L::TimeAxis, L::PressureAxisPlain, L::PressureSeries, L::Legend};
    }
    return view;
}

UnitLabels UnitLabelsFor(int flowUnit, char pressureUnit, bool flowShown, bool volumeShown) {
    const FlowUnitTexts& flow = FlowTexts(flowUnit);
    const PressureUnitTexts& pressure = PlotPressureTexts(pressureUnit);
    UnitLabels labels;
    labels.flowAxis = flow.flowAxisTitle;
    labels.volumeAxis = flow.volumeAxisTitle;
    labels.pressureAxis = pressure.axisTitle;
    labels.flowLegend = flow.flowCurveUnit;
    labels.volumeLegend = flow.volumeCurveUnit;
    labels.pressureLegend = pressure.curveUnit;
    // The main window pads its litres label ("l/min "); relabelling keeps that text.
    if (flowShown)
        labels.flowReadout = std::string(flow.flowCurveUnit) + (flowUnit == 1 ? " " : "");
    if (volumeShown) labels.flowReadout = flow.volumeCurveUnit;
    labels.pressureReadout = pressure.curveUnit;
    return labels;
}

namespace {

// Reads the leading number of text (up to its first blank) the "C" way.
std::optional<double> ReadNumber(std::string_view text) {
    // Without a blank, find gives npos and substr takes the whole text.
    const size_t end = text.find(' ');
    const std::string_view field = text.substr(0, end);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The number must fill the whole field: "12.5 " reads as 12.5, while "12.5x" and an empty
    // field give nothing. from_chars ignores the locale, so the decimal sign is always a point.
    if (ec != std::errc() || ptr != field.data() + field.size()) return std::nullopt;
    return value;
}

std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

MeasureUpdate MeasureUpdateFor(int kind, std::string_view text, PlotFlags flags) {
    using R = MeasureUpdate::RecordText;
    MeasureUpdate update;
    // A right-scale report carries no x, so clockSeconds stays unset.
    if (kind == 2) {
        const auto y = ReadNumber(text);
        if (!y) return update;
        update.pressureReadout = Format("%.2f", *y);
        update.recordText = R::Pressure;
        return update;
    }
    if (kind != 1) return update;
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return update;
    // With flow shown, "75.5 12.4" splits into x 75.5 and y 12.4, giving the readout "12" and
    // clockSeconds 75.5.
    const auto x = ReadNumber(text.substr(0, blank));
    const auto y = ReadNumber(text.substr(blank + 1));
    if (!x || !y) return update;

    if (flags.flow) {
        update.flowReadout = Format("%.0f", *y);
        update.recordText = R::Flow;
    } else if (flags.pressure && !flags.volume) {
        // Pressure is on the left scale only when it stands alone; beside volume, a kind 1 report
        // belongs to the volume curve.
        update.pressureReadout = Format("%.2f", *y);
        update.recordText = R::Pressure;
    } else if (flags.volume) {
        // Volume uses the flow readout but leaves recordText at None.
        update.flowReadout = Format("%.0f", *y);
    } else {
        return update;
    }
    // Reached only when a shown curve took the value, so the clock does not change without a
    // readout.
    update.clockSeconds = *x;
    return update;
}

std::string PlotTitle(const std::string& title, const std::string& startDateTime) {
    return title + " " + startDateTime;
}

std::string SerialFooter(int serialNumber) {
    if (serialNumber == 0) return {};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "Corvane Serial No. %d", serialNumber);
    return buffer;
}

int SelectionForWidth(int width) {
    // Width 1 gives item 0 and 7 gives item 6; 0 and 8 give -1.
    return width >= 1 && width <= kMaxLineWidth ? width - 1 : -1;
}

int WidthForSelection(int selection) {
    return selection >= 0 && selection < kMaxLineWidth ? selection + 1 : 0;
}

RememberedWidths RememberWidth(RememberedWidths widths, LineTarget target, int width,
                               bool samplesShown) {
    // Pressure widths are not remembered, so the widths come back unchanged.
    if (target == LineTarget::Pressure) return widths;
    // From the defaults 6 and 2, choosing 4 while samples are shown sets lineWidth to 4 and keeps
    // sampleLineWidth at 6.
    if (samplesShown)
        widths.lineWidth = width;
    else
        widths.sampleLineWidth = width;
    return widths;
}
