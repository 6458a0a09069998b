#pragma once

// The supply curve of a flow and pressure test: P = S - k * Q^1.85 (the Hazen-Williams form
// of hydrant and supply flow tests) fitted by least squares to every sample of a record, so
// the flow the supply gives at a usable residual pressure can be read off.

#include <string>

#include "data/Storage.h"

inline constexpr double kSupplyExponent = 1.85;

struct SupplyFit {
    bool ok = false;
    std::string problem;       // why there is no fit, for the user
    double staticPressure = 0; // S, in the record's pressure unit
    double k = 0;              // pressure per (flow per minute)^1.85
    double residualPressure = 0;
    double flowAtResidual = 0;      // flow per minute in the record's unit at residualPressure
    double pressureDropPercent = 0; // the largest drop measured, in percent of S
    double rSquared = 0;
    std::size_t samples = 0; // the samples the fit used (finite flow and pressure)
};

// The default residual pressure: 1.0 bar or 14.5 psi, by the record's pressure unit.
double DefaultResidualPressure(char pressureUnit);

// Refuses (ok false, problem set) when the record has no flow or its pressure drops less than
// 10 % below S; a fit refused for a small drop still holds its numbers for the plot. Samples with a
// non-finite or negative flow, or a non-finite pressure, are left out. A residual at or above S
// gives a flow of 0.
SupplyFit FitSupplyCurve(const Storage& record, double residualPressure);
