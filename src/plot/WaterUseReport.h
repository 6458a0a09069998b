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
#include "document/WaterUseSettings.h"

class wxDC;
class wxRect;

struct WaterUseOptions {
    EndUseRules rules = DefaultEndUseRules();
    WaterUseSettings settings;
    // The end uses of a record as the document keeps them (its hand-set categories over the
    // rules); none: found here by the rules and settings above.
    std::function<std::vector<FlowEvent>(const Storage& record)> endUses;
};

class WorkspaceDocument;
// The document's rules and settings, and its end uses (kept with the records, the hand-set
// categories over them) for the records that are the document's.
WaterUseOptions DocumentWaterUse(WorkspaceDocument& document);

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
