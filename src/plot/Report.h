#pragma once

// The PDF report: one A4 landscape page per record with its title and notes, start, meter
// serial number and calibration, the plot (drawn by the same layers as the window and the
// printout), the statistics and a footer with the file name and the page number. Drawn through
// a wxDC onto a cairo PDF surface, so it needs neither a printer nor the toolkit's display.

#include <functional>
#include <string>
#include <vector>

#include <wx/pen.h>

#include "data/Storage.h"
#include "plot/WaterUseReport.h"

class wxDC;

// How the plot of a page looks: the curves shown, grid, sample dots and the curves' pens.
struct ReportPlotStyle {
    bool flow = true;
    bool volume = false;
    bool pressure = true;
    bool grid = false;
    bool samples = false;
    wxPen flowPen{wxColour(0, 0, 255), 2};
    wxPen volumePen{wxColour(0, 0, 255), 2};
    wxPen pressurePen{wxColour(255, 0, 0), 2};
    // The end-use rules, settings and hand-set categories of the end-use page and the
    // statistics.
    WaterUseOptions waterUse;
};

// A4 landscape, in points.
inline constexpr double kReportPageWidth = 841.89;
inline constexpr double kReportPageHeight = 595.276;

// Splits text into lines no wider than width by measure, at blanks; a word wider than a line is
// split between its characters. Always at least one line.
std::vector<std::string> WrapText(const std::string& utf8, int width,
                                  const std::function<int(const std::string&)>& measure);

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
