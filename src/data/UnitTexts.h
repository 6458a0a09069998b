#pragma once

// Every unit label the views show, in one place. Flow unit 1 is litres, anything else US
// gallons; pressure 'p' is psi. The spreadsheet tests for 'b' (other characters read as psi),
// the plot tests for 'p' (other characters read as bar).
// The factors between the meter's units, written once for every conversion.
inline constexpr double kLitresPerGallon = 3.785411784;
inline constexpr double kPsiPerBar = 14.504; // the meter's own factor

struct FlowUnitTexts {
    const char* flowAxisTitle;   // plot left axis, flow view
    const char* volumeAxisTitle; // plot left axis, volume view
    const char* flowCurveUnit;   // legend and readout label
    const char* volumeCurveUnit;
    const char* csvFlowUnit;
    const char* csvVolumeUnit;
    const char* listVolumeColumn;
};

struct PressureUnitTexts {
    const char* axisTitle;
    const char* curveUnit; // legend, readout label and spreadsheet caption
};

const FlowUnitTexts& FlowTexts(int flowUnit);
// Plot and readout labels: 'p' is psi, everything else bar.
const PressureUnitTexts& PlotPressureTexts(char pressureUnit);
// Spreadsheet caption: 'b' is bar, everything else psi.
const char* CsvPressureUnit(char pressureUnit);
