#pragma once

// One plot's layers and the one function that puts them on a canvas for a record. The window's
// plot, its printout and images, and the PDF report are all made by BuildPlot, so they draw
// the same thing.

#include <memory>
#include <vector>

#include <wx/pen.h>

#include "data/Storage.h"
#include "plot/PlotView.h"

class mpCanvas;
class mpLayer;
class mpScaleX;
class mpScaleY;
class mpScaleYVorn;
class mpFXYVector;
class mpFXYVectorVorn;
class mpInfoLegend;
class mpSpanLayer;

// How a plot looks: the curves on show, grid, sample dots and the curves' pens.
struct PlotStyle {
    bool m_flowShown = true;
    bool m_volumeShown = false;
    bool m_pressureShown = false;
    bool m_gridShown = false;
    bool m_samplesShown = false;
    // Titles, notes and serial number inside the plot (a report page prints them itself).
    bool m_titles = true;
    wxPen m_flowPen{wxColour(0, 0, 255), 2};
    wxPen m_volumePen{wxColour(0, 0, 255), 2};
    wxPen m_pressurePen{wxColour(255, 0, 0), 2};

    PlotFlags Flags() const { return {m_flowShown, m_volumeShown, m_pressureShown}; }
};

// The units the axes are labelled in when no record is shown.
struct PlotUnits {
    int flowUnit = 1;
    char pressureUnit = 'p';
};

// Every layer a plot may show, made once with its fonts and pens; a view puts some of them on a
// canvas. The canvas only refers to them.
class PlotLayerSet {
  public:
    PlotLayerSet();
    ~PlotLayerSet();
    PlotLayerSet(const PlotLayerSet&) = delete;
    PlotLayerSet& operator=(const PlotLayerSet&) = delete;

    mpScaleX* m_timeAxis = nullptr;
    mpScaleY* m_flowAxis = nullptr;
    mpScaleY* m_volumeAxis = nullptr;
    mpScaleYVorn* m_pressureAxis = nullptr;
    mpScaleY* m_pressureAxisPlain = nullptr;
    mpFXYVector* m_flowSeries = nullptr;
    mpFXYVector* m_volumeSeries = nullptr;
    mpFXYVector* m_pressureSeries = nullptr;
    mpFXYVectorVorn* m_pressureSeriesVorn = nullptr;
    mpInfoLegend* m_legend = nullptr;
    // Another record laid over the shown one, while m_comparing.
    mpFXYVector* m_compareFlow = nullptr;
    mpFXYVector* m_comparePressure = nullptr; // pressure-only view
    mpFXYVectorVorn* m_comparePressureVorn = nullptr;
    bool m_comparing = false;
    // The measured span: on the canvas while it has a start.
    mpSpanLayer* m_spanLayer = nullptr;

    // The four curves of the shown record.
    std::vector<mpLayer*> Series() const;

  private:
    std::vector<std::unique_ptr<mpLayer>> m_owned;
};

// Puts the layers of the style's view onto canvas in drawing order, fed with record's series
// and texts (none: empty curves) and labelled in its units (none: units). Scales, markers and
// the measuring cursor are left as they are; the caller fits the view.
void BuildPlot(mpCanvas& canvas, PlotLayerSet& layers, const PlotStyle& style,
               const Storage* record, PlotUnits units = {});
