#pragma once

// The PDF report: one A4 landscape page per record with its title and notes, start, meter
// serial number and calibration, the plot (drawn by the same layers as the window and the
// printout), the statistics and a footer with the file name and the page number. Drawn through
// a wxDC onto a cairo PDF surface, so it needs neither a printer nor the toolkit's display.

#include <string>
#include <vector>

#include "data/Storage.h"
#include "plot/PlotBuild.h"
#include "plot/TextWrap.h"
#include "plot/WaterUseReport.h"

class wxDC;

// How the plot of a page looks: the window's style, or flow and pressure by default. The page
// prints the record's titles itself, above the plot.
struct ReportPlotStyle : PlotStyle {
    ReportPlotStyle() { m_pressureShown = true; }
    explicit ReportPlotStyle(const PlotStyle& style) : PlotStyle(style) {}
    // The end-use rules, settings and hand-set categories of the end-use page and the
    // statistics.
    WaterUseOptions waterUse;
};

// A4 landscape, in points.
inline constexpr double kReportPageWidth = 841.89;
inline constexpr double kReportPageHeight = 595.276;

// Draws page number page (1-based) of pages for record onto dc, whose unit is one point with
// the page's top left corner at the origin.
void DrawReportPage(wxDC& dc, const Storage& record, const std::string& fileName, int page,
                    int pages, const ReportPlotStyle& style);

// The end-use page of a report, after the records' pages.
void DrawEndUseReportPage(wxDC& dc, const EndUseOverview& overview, const std::string& fileName,
                          int page, int pages);

// The report of records as PDF bytes; empty with *error (when given) on failure.
std::string ReportPdf(const std::vector<const Storage*>& records, const std::string& fileName,
                      const ReportPlotStyle& style, std::string* error);
// Writes ReportPdf atomically to path: on failure false, *error set, nothing at path changes.
bool WriteReportPdf(const std::string& path, const std::vector<const Storage*>& records,
                    const std::string& fileName, const ReportPlotStyle& style, std::string* error);
