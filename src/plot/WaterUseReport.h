#pragma once

// What the statistics window and the report tell about water use: a record's supply curve and
// leaks as labelled values, and the report's end-use page (summary table and bar chart).

#include <functional>
#include <string>
#include <vector>

#include "analysis/EndUseRules.h"
#include "analysis/EndUseSummary.h"
#include "analysis/FlowEvents.h"
#include "analysis/SupplyCurve.h"
#include "analysis/ReportStatistics.h"
#include "data/Storage.h"

class wxDC;
class wxRect;

// The settings the water-use tools share with the report.
struct WaterUseSettings {
    EventSettings events;
    // The supply curve's residual pressure, one per pressure unit, so that neither is a
    // rounded conversion of the other.
    double residualBar = 1.4;
    double residualPsi = 20.0;
    double ResidualFor(char pressureUnit) const {
        return pressureUnit == 'p' ? residualPsi : residualBar;
    }
    bool operator==(const WaterUseSettings& o) const {
        return events.gapSeconds == o.events.gapSeconds &&
               events.leakMinutes == o.events.leakMinutes && residualBar == o.residualBar &&
               residualPsi == o.residualPsi;
    }
};

struct WaterUseOptions {
    EndUseRules rules = DefaultEndUseRules();
    WaterUseSettings settings;
    // Puts the hand-set categories on events whose record indices point into records.
    std::function<void(std::vector<FlowEvent>& events, const std::vector<const Storage*>& records)>
        applyHandSet;
};

// "Static pressure", "Flow at 1.00 Bar", "Fit (R²)"; or "Supply curve" with why there is none.
std::vector<ReportItem> SupplyCurveItems(const Storage& record, const SupplyFit& fit);
// A flow test's held readings: "Static reading" and "Step 1", "Step 2"... with flow, pressure
// and how long each was held; none for a record that is no flow test.
std::vector<ReportItem> SupplyStepItems(const Storage& record);
// The supply curve at the settings' residual pressure, the held readings of a flow test, then
// one "Leak" item per leak and per toilet's night of refills.
std::vector<ReportItem> WaterUseItems(const Storage& record, const WaterUseOptions& options);

struct EndUseOverview {
    std::vector<FlowEvent> events;
    EndUseSummary summary;
    std::vector<int> flowUnits; // of each record the events' indices point to
};
EndUseOverview OverviewOfEndUses(const std::vector<const Storage*>& records,
                                 const WaterUseOptions& options);

// The body of the report's end-use page in area: a heading, the summary by category as a table
// beside its bar chart, and the leaks.
void DrawEndUsePage(wxDC& dc, const EndUseOverview& overview, const wxRect& area);
