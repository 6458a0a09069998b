/*
 * Fits a supply curve to a record's measured flow and pressure, and separately finds stretches of
 * held flow that show whether a flow test was made. FitSupplyCurve uses Q^1.85 as x, which makes
 * the curve a straight line, gathers sums in one pass and solves for slope and intercept.
 * FindSupplySteps averages the held stretches, and IsFlowTest looks for a rising run in such a
 * list, which must be in time order.
 */
#include "analysis/SupplyCurve.h"

#include <array>
#include <algorithm>
#include <cmath>

namespace {

// Samples needed to fit two unknowns with anything left to judge the fit by.
constexpr std::size_t kMinSamples = 3;
// A smaller drop refuses the fit; one from here up to kGoodDropPercent passes with a warning.
constexpr double kMinDropPercent = 10;
constexpr double kGoodDropPercent = 25;

// Q^1.85. The meter reads whole units of flow (14 bits), so those come from a table: a million
// samples would otherwise spend most of the fit in pow.
class FlowPower {
  public:
    FlowPower() {
        for (std::size_t q = 0; q < m_table.size(); ++q)
            m_table[q] = std::pow(static_cast<double>(q), kSupplyExponent);
    }
    double operator()(float q) const {
        // A flow from a file can be any float: only one inside the table may become an index.
        if (q < static_cast<float>(m_table.size())) {
            // A whole 12 comes from the table, while 12.5 does not survive the round trip and goes
            // to pow. Negative flows must be dropped by the caller, since converting -1 to an
            // unsigned index is undefined.
            const auto whole = static_cast<std::size_t>(q);
            if (static_cast<float>(whole) == q) return m_table[whole];
        }
        return std::pow(static_cast<double>(q), kSupplyExponent);
    }

  private:
    std::array<double, 16384> m_table;
};

// Works on a copy of the fit, so numbers filled in before the refusal reach the caller.
SupplyFit Refused(SupplyFit fit, std::string problem) {
    fit.ok = false;
    fit.problem = std::move(problem);
    return fit;
}

} // namespace

double DefaultResidualPressure(char pressureUnit) {
    return pressureUnit == 'b' ? 1.4 : 20.0;
}

SupplyFit FitSupplyCurve(const Storage& record, double residualPressure) {
    // Static, so the table is filled on the first call only.
    static const FlowPower power;
    SupplyFit fit;
    fit.residualPressure = residualPressure;
    const Series& flow = record.MeasuredFlow();
    const Series& pressure = record.MeasuredPressure();
    // Sums about the first sample's values, so a million of them lose no precision to a large
    // common offset.
    double x0 = 0, y0 = 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, maxX = 0;
    std::size_t n = 0, flowing = 0;
    for (std::size_t i = 0; i < flow.size(); ++i) {
        const float q = flow[i];
        const float p = pressure[i];
        if (!(q >= 0) || !std::isfinite(q) || !std::isfinite(p)) continue;
        const double x = power(q);
        // The origin is the first accepted sample, which need not be the first of the record.
        if (n == 0) x0 = x, y0 = p;
        const double dx = x - x0, dy = p - y0;
        sx += dx, sy += dy;
        sxx += dx * dx, sxy += dx * dy, syy += dy * dy;
        if (x > maxX) maxX = x;
        flowing += q > 0;
        ++n;
    }
    fit.samples = n;
    if (flowing == 0)
        return Refused(fit, "The record has no flow: a supply curve needs a flow test.");
    if (n < kMinSamples) return Refused(fit, "Too few samples to fit a supply curve.");
    const double count = static_cast<double>(n);
    // Sums of squares and products about the means; the shift by x0 and y0 cancels out here and is
    // added back only for the intercept.
    const double vxx = sxx - sx * sx / count;
    const double vxy = sxy - sx * sy / count;
    const double vyy = syy - sy * sy / count;
    if (!(vxx > 0))
        return Refused(fit, "The flow never changed: a supply curve needs flows from none to "
                            "full.");
    const double slope = vxy / vxx;
    fit.k = -slope;
    fit.staticPressure = y0 + sy / count - slope * (x0 + sx / count);
    // Equal pressures would divide by zero here; their slope is 0, so the next test refuses them
    // anyway.
    fit.rSquared = vyy > 0 ? (vxy * vxy) / (vxx * vyy) : 1.0;
    if (!(fit.staticPressure > 0) || !(fit.k > 0))
        return Refused(fit, "The pressure does not fall as the flow rises: no supply curve fits.");
    // Read off the fitted curve at the greatest flow, not from the lowest pressure sampled. With S
    // at 80 and k * maxX at 16 the drop is 20 %, a fit with a warning.
    fit.pressureDropPercent = 100.0 * fit.k * maxX / fit.staticPressure;
    const double below = fit.staticPressure - residualPressure;
    // The curve solved for Q. S 80, residual 20 and k 0.06 give 1000^(1/1.85), about 41.8. Without
    // the test a negative base would yield NaN.
    fit.flowAtResidual = below > 0 ? std::pow(below / fit.k, 1.0 / kSupplyExponent) : 0.0;
    if (fit.pressureDropPercent < kMinDropPercent)
        return Refused(fit, "The pressure fell less than 10 % below the static pressure: the "
                            "flow at the residual pressure cannot be projected reliably.");
    if (fit.pressureDropPercent < kGoodDropPercent)
        fit.warning = "The pressure fell only " +
                      std::to_string(std::lround(fit.pressureDropPercent)) +
                      " % below the static pressure: a drop of 25 % or more projects the flow "
                      "at the residual pressure reliably.";
    fit.ok = true;
    return fit;
}

std::vector<SupplyStep> FindSupplySteps(const Storage& record) {
    std::vector<SupplyStep> steps;
    const Series& time = record.Time();
    const Series& flow = record.MeasuredFlow();
    const Series& pressure = record.MeasuredPressure();
    // The interval is in milliseconds; one second stands in when none is set.
    const double dt = record.GetSampleInterval() > 0 ? record.GetSampleInterval() / 1000.0 : 1.0;
    std::size_t count = 0;
    double flowSum = 0, pressureSum = 0, first = 0, last = 0;
    // Ends the current stretch, keeping it only if long enough. Each sample stands for the
    // interval before it, so samples one second apart from 10 to 14 count as 5 seconds starting at
    // 9.
    auto close = [&] {
        if (count >= 3 && last - first + dt >= 5)
            steps.push_back({flowSum / static_cast<double>(count),
                             pressureSum / static_cast<double>(count), std::max(0.0, first - dt),
                             last - first + dt});
        count = 0;
        flowSum = pressureSum = 0;
    };
    for (std::size_t i = 0; i < flow.size(); ++i) {
        const float q = flow[i], p = pressure[i], t = time[i];
        if (!std::isfinite(q) || !std::isfinite(p) || !std::isfinite(t) || q < 0) continue;
        // Held while within the jitter of the stretch's mean so far.
        const double held = count > 0 ? flowSum / static_cast<double>(count) : q;
        // At a mean of 20 the tolerance is 2.6: a flow of 22.5 stays, while 23 closes the stretch
        // and opens the next one itself.
        if (count > 0 && std::abs(q - held) > 1.6 + 0.05 * held) close();
        if (count == 0) first = t;
        ++count;
        flowSum += q;
        pressureSum += p;
        last = t;
    }
    close();
    // A static reading only at the start; held flows after it.
    std::vector<SupplyStep> kept;
    // Later stretches without flow are dropped, but the time they took still shows as a gap
    // between their neighbours.
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].flow >= 0.5 || (i == 0 && kept.empty())) kept.push_back(steps[i]);
    return kept;
}

bool IsFlowTest(const std::vector<SupplyStep>& steps) {
    int rising = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const SupplyStep& s = steps[i];
        if (s.flow < 0.5) {
            rising = 0;
            continue;
        }
        // The earlier step must have flow, end less than 30 seconds before this one starts and lie
        // more than 1 unit lower.
        const bool follows = i > 0 && steps[i - 1].flow >= 0.5 &&
                             s.start - (steps[i - 1].start + steps[i - 1].seconds) < 30 &&
                             s.flow > steps[i - 1].flow + 1.0;
        // A step that does not follow may still open a new run, so counting restarts at 1. Flows
        // of 0, 10, 20 and 30 held back to back count 0, 1, 2, 3 and pass.
        rising = follows ? rising + 1 : 1;
        if (rising >= 3) return true;
    }
    return false;
}
