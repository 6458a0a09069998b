#pragma once

// Two events compared: another record's curves laid over the plotted one's.

#include <string>

#include "data/Storage.h"

// The other record's flow and pressure as they are shown, shifted in time so that both start
// together and converted to the plotted record's units, so that one scale serves both.
struct Comparison {
    ConstSeriesPtr time, flow, pressure;
    std::string flowLegend;     // "Flow (Title)"
    std::string pressureLegend; // "Pressure (Title)"
};

Comparison CompareRecords(const Storage& plotted, const Storage& other);

// Unit conversions between records: flow unit 1 is litres, any other US gallons; pressure is
// bar for 'b', psi otherwise.
double ConvertFlow(double value, int fromUnit, int toUnit);
double ConvertPressure(double value, char fromUnit, char toUnit);
