/*
 * Picks constant label sets by unit code and hands out references that stay valid for the whole
 * run.
 */
#include "data/UnitTexts.h"

namespace {
constexpr FlowUnitTexts kLitres{"Flow (Litre/min)", "Litres", "l/min", "Litres", "L/min", "L",
                                "Volume (L)"};
constexpr FlowUnitTexts kGallons{"Flow (Gallons/min)", "Gallons", "GPM", "Gallons", "G/min", "G",
                                 "Volume (G)"};
constexpr PressureUnitTexts kPsi{"Pressure (psi)", "PSI"};
constexpr PressureUnitTexts kBar{"Pressure (Bar)", "Bar"};
} // namespace

const FlowUnitTexts& FlowTexts(int flowUnit) {
    return flowUnit == 1 ? kLitres : kGallons;
}

const PressureUnitTexts& PlotPressureTexts(char pressureUnit) {
    return pressureUnit == 'p' ? kPsi : kBar;
}

const char* CsvPressureUnit(char pressureUnit) {
    // Tests for 'b' where PlotPressureTexts tests for 'p', so a code of 0 gives PSI here and Bar
    // there.
    return pressureUnit == 'b' ? "Bar" : "PSI";
}
