#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "HomeSignal.h"
#include "analysis/SupplyCurve.h"

namespace {

// A flow test read off an exact curve P = S - k Q^1.85: flow stepped up from nothing.
Storage Curve(double s, double k, char unit, const std::vector<float>& flows) {
    Storage r("01/03/2026 08:00:00", 1000, 1, false);
    r.SetPressureUnit(unit);
    for (std::size_t i = 0; i < flows.size(); ++i) {
        const double p = s - k * std::pow(flows[i], 1.85);
        r.AddSample(static_cast<float>(i + 1), flows[i], static_cast<float>(p), 0);
    }
    return r;
}

std::vector<float> Steps(float top, int n) {
    std::vector<float> flows;
    for (int i = 0; i <= n; ++i)
        flows.insert(flows.end(), 5, top * static_cast<float>(i) / static_cast<float>(n));
    return flows;
}

TEST(SupplyCurve, ExactCurves) {
    struct Case {
        double s, k;
        char unit;
        float top;
        double residual;
    } cases[] = {
        {4.2, 0.0009, 'b', 60, 1.0}, // a house supply in bar
        {65, 0.0035, 'p', 120, 20},  // in psi, whole flows
        {3.0, 0.02, 'b', 12.5, 2.5}, // flows between the whole units
        {6.0, 0.001, 'b', 40, 0.0},  // a residual of nothing
    };
    for (const Case& c : cases) {
        const SupplyFit fit = FitSupplyCurve(Curve(c.s, c.k, c.unit, Steps(c.top, 10)), c.residual);
        ASSERT_TRUE(fit.ok) << c.s << ": " << fit.problem;
        const double flow = std::pow((c.s - c.residual) / c.k, 1 / 1.85);
        EXPECT_NEAR(fit.staticPressure, c.s, c.s * 0.005) << c.s;
        EXPECT_NEAR(fit.flowAtResidual, flow, flow * 0.005) << c.s;
        EXPECT_NEAR(fit.k, c.k, c.k * 0.005) << c.s;
        EXPECT_NEAR(fit.pressureDropPercent, 100 * c.k * std::pow(c.top, 1.85) / c.s, 0.1);
        EXPECT_GT(fit.rSquared, 0.999) << c.s;
        EXPECT_EQ(fit.residualPressure, c.residual);
    }
}

TEST(SupplyCurve, SkipsWhatCannotBeMeasured) {
    std::vector<float> flows = Steps(60, 10);
    Storage r = Curve(4.2, 0.0009, 'b', flows);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    r.AddSample(100, nan, 1, 0);
    r.AddSample(101, 30, nan, 0);
    r.AddSample(102, -5, 9, 0);
    const SupplyFit fit = FitSupplyCurve(r, 1.0);
    ASSERT_TRUE(fit.ok) << fit.problem;
    EXPECT_EQ(fit.samples, flows.size());
    EXPECT_NEAR(fit.staticPressure, 4.2, 0.021);
}

// Flows a file can hold but no meter reads: past the whole-unit table, past any index type.
TEST(SupplyCurve, FlowsBeyondTheMeter) {
    for (const float q : {16384.0f, 70000.0f, 1e19f, 1e30f, std::numeric_limits<float>::max()}) {
        Storage r = Curve(4.2, 0.0009, 'b', Steps(60, 10));
        r.AddSample(200, q, 0.5f, 0);
        const SupplyFit fit = FitSupplyCurve(r, 1.0);
        EXPECT_EQ(fit.samples, Steps(60, 10).size() + 1) << q;
        EXPECT_TRUE(std::isfinite(fit.staticPressure)) << q;
    }
}

TEST(SupplyCurve, Refusals) {
    struct Case {
        const char* name;
        Storage record;
        bool numbersKept;
    } cases[] = {
        {"no samples", Curve(4, 0.001, 'b', {}), false},
        {"no flow", Curve(4, 0.001, 'b', std::vector<float>(20, 0.0f)), false},
        {"one flow only", Curve(4, 0.001, 'b', std::vector<float>(20, 9.0f)), false},
        {"drop under 10 %", Curve(4, 0.0001, 'b', Steps(30, 6)), true},
        {"pressure rising", Curve(4, -0.001, 'b', Steps(30, 6)), false},
    };
    for (const Case& c : cases) {
        const SupplyFit fit = FitSupplyCurve(c.record, 1.0);
        EXPECT_FALSE(fit.ok) << c.name;
        EXPECT_NE(fit.problem, "") << c.name;
        if (c.numbersKept) {
            EXPECT_NEAR(fit.staticPressure, 4, 0.02) << c.name;
        }
    }
    // Residual above the static pressure: the supply gives nothing there.
    const SupplyFit high = FitSupplyCurve(Curve(4.2, 0.0009, 'b', Steps(60, 10)), 5);
    EXPECT_TRUE(high.ok);
    EXPECT_EQ(high.flowAtResidual, 0);
    EXPECT_EQ(DefaultResidualPressure('b'), 1.4);
    EXPECT_EQ(DefaultResidualPressure('p'), 20.0);
}

TEST(SupplyCurve, SmallDropFitsWithAWarning) {
    // Drops of 15 % and 30 % of S at the top flow.
    const SupplyFit small =
        FitSupplyCurve(Curve(4, 0.15 * 4 / std::pow(30, 1.85), 'b', Steps(30, 6)), 1.4);
    EXPECT_TRUE(small.ok) << small.problem;
    EXPECT_NE(small.warning.find("only 15 %"), std::string::npos) << small.warning;
    const SupplyFit good =
        FitSupplyCurve(Curve(4, 0.3 * 4 / std::pow(30, 1.85), 'b', Steps(30, 6)), 1.4);
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.warning, "");
}

Storage FromTest(const sim::HomeRecording& g) {
    Storage r(g.start, static_cast<int>(std::lround(g.intervalSeconds * 1000)), g.gallons ? 0 : 1,
              false);
    r.SetPressureUnit(g.pressureUnit);
    for (std::size_t i = 0; i < g.flow.size(); ++i)
        r.AddSample(static_cast<float>(static_cast<double>(i + 1) * g.intervalSeconds), g.flow[i],
                    g.pressure[i], 0);
    return r;
}

// Flow tests as the meter reads them, in either unit and at any period: static pressure within
// 2 %, the flow at the residual within 5 %, each held reading listed.
TEST(SupplyCurve, FlowTestsAsRead) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        const sim::HomeFormat format{seed % 3 == 0 ? 5.0
                                     : seed % 2    ? 1.0
                                                   : 0.5,
                                     seed % 2 == 0, seed % 4 < 2 ? 'p' : 'b', 9};
        const sim::HomeRecording g = sim::SupplyTest(seed, format);
        const Storage record = FromTest(g);
        const SupplyFit fit = FitSupplyCurve(record, DefaultResidualPressure(g.pressureUnit));
        ASSERT_TRUE(fit.ok) << seed << ": " << fit.problem;
        EXPECT_NEAR(fit.staticPressure, g.staticPressure, 0.02 * g.staticPressure) << seed;
        EXPECT_NEAR(fit.flowAtResidual, g.flowAtResidual, 0.05 * g.flowAtResidual) << seed;
        const std::vector<SupplyStep> steps = FindSupplySteps(record);
        ASSERT_GE(steps.size(), 4u) << seed;
        EXPECT_LT(steps.front().flow, 0.5) << seed;
        EXPECT_NEAR(steps.front().pressure, g.staticPressure, 0.01 * g.staticPressure) << seed;
        for (std::size_t i = 2; i < steps.size(); ++i)
            EXPECT_GT(steps[i].flow, steps[i - 1].flow) << seed;
        EXPECT_TRUE(IsFlowTest(steps)) << seed;
    }
    // A household's day is no flow test.
    EXPECT_FALSE(IsFlowTest(FindSupplySteps(FromTest(sim::BusyDay(3, {1, false, 'b', 0})))));
}

} // namespace
