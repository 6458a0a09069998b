#pragma once

// The supply curve of a flow and pressure test: P = S - k * Q^1.85 (the Hazen-Williams form
// of hydrant and supply flow tests) fitted by least squares to every sample of a record, so
// the flow the supply gives at a usable residual pressure can be read off.

#include <string>
#include <vector>

#include "data/Storage.h"

inline constexpr double kSupplyExponent = 1.85;

struct SupplyFit {
    bool ok = false;
    std::string problem;       // why there is no fit, for the user
    std::string warning;       // a fit made, but one to take with care (a small drop)
    double staticPressure = 0; // S, in the record's pressure unit
    double k = 0;              // pressure per (flow per minute)^1.85
    double residualPressure = 0;
    double flowAtResidual = 0;      // flow per minute in the record's unit at residualPressure
    double pressureDropPercent = 0; // the largest drop measured, in percent of S
    double rSquared = 0;
    std::size_t samples = 0; // the samples the fit used (finite flow and pressure)
};

// The default residual pressure: 20 psi, or its equivalent 1.4 bar, by the record's pressure
// unit.
double DefaultResidualPressure(char pressureUnit);

// Refuses (ok false, problem set) when the record has no flow or its pressure drops less than
// 10 % below S; a fit refused for a small drop still holds its numbers for the plot. A drop of
// 10 % to 25 % gives a fit with a warning: flow-test practice asks for 25 % to project
// reliably. Samples with a non-finite or negative flow, or a non-finite pressure, are left
// out. A residual at or above S gives a flow of 0.
SupplyFit FitSupplyCurve(const Storage& record, double residualPressure);

// A reading held while a flow test was taken: flow and pressure steady for a few seconds, as
// measured (means over the stretch), in the record's units.
struct SupplyStep {
    double flow = 0;
    double pressure = 0;
    double start = 0;   // seconds from the record's start
    double seconds = 0; // how long it was held
};
// The held readings in time order: the static reading (no flow) first when the record starts
// with one, then each residual step. Flow counts as held while within the meter's jitter (1.6
// units and a twentieth) of the stretch's mean, for five seconds and three samples or more.
std::vector<SupplyStep> FindSupplySteps(const Storage& record);
// A flow test raises the flow in held steps: three or more steps, each higher than the one
// before, without the flow stopping between them. A household's day is no flow test.
bool IsFlowTest(const std::vector<SupplyStep>& steps);
