/*
 * Builds a second set of curves by copying another record's time, flow and pressure point by
 * point. CompareRecords works out one time shift, then passes each series through Mapped, which
 * applies the shift or a unit conversion and keeps the length, so indexes still match.
 */
#include "analysis/Compare.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "data/UnitTexts.h"

namespace {

// The first finite time: where a record starts.
double StartOf(const Series& time) {
    const auto it =
        std::find_if(time.begin(), time.end(), [](float t) { return std::isfinite(t); });
    // An empty series, or one with no finite time, counts as starting at zero.
    return it == time.end() ? 0.0 : *it;
}

template <class F> std::shared_ptr<Series> Mapped(const Series& in, F f) {
    auto out = std::make_shared<Series>(in.size());
    std::transform(in.begin(), in.end(), out->begin(),
                   [&](float v) { return static_cast<float>(f(v)); });
    return out;
}

} // namespace

double ConvertFlow(double value, int fromUnit, int toUnit) {
    const bool fromLitres = fromUnit == 1, toLitres = toUnit == 1;
    // Units differ only as litres or not: codes 0 and 2 both count as gallons and change nothing.
    if (fromLitres == toLitres) return value;
    return fromLitres ? value / kLitresPerGallon : value * kLitresPerGallon;
}

double ConvertPressure(double value, char fromUnit, char toUnit) {
    const bool fromBar = fromUnit == 'b', toBar = toUnit == 'b';
    if (fromBar == toBar) return value;
    return fromBar ? value * kPsiPerBar : value / kPsiPerBar;
}

Comparison CompareRecords(const Storage& plotted, const Storage& other) {
    Comparison c;
    // With plotted starting at 10 and other at 4, the shift is 6 and is added to each of other's
    // times.
    const double shift =
        (plotted.GetSampleCount() > 0 ? StartOf(plotted.Time()) : 0.0) - StartOf(other.Time());
    c.time = Mapped(other.Time(), [&](double t) { return t + shift; });
    c.flow = Mapped(other.Flow(), [&](double v) {
        return ConvertFlow(v, other.GetFlowUnit(), plotted.GetFlowUnit());
    });
    c.pressure = Mapped(other.Pressure(), [&](double v) {
        return ConvertPressure(v, other.GetPressureUnit(), plotted.GetPressureUnit());
    });
    c.flowLegend = "Flow (" + other.GetTitle() + ")";
    c.pressureLegend = "Pressure (" + other.GetTitle() + ")";
    return c;
}
