#pragma once

// The plot of the workspace's current record: the layers, the view switches and pens, the
// measuring cursors with their readings, the measured span and a compared record. It follows
// the workspace itself; the window keeps the buttons and readouts and forwards clicks.

#include <string>

#include <wx/event.h>

#include "data/Workspace.h"
#include "plot/PlotBuild.h"
#include "plot/PlotView.h"

class mpWindow;

// What the window shows beside the plot.
class RecordPlotListener {
  public:
    // The readouts' unit labels for the record shown (or the program's units).
    virtual void OnPlotUnits(const UnitLabels& labels) = 0;
    // A measured point: the readouts it sets. An empty update: another record, readouts reset.
    virtual void OnPlotMeasured(const MeasureUpdate& update) = 0;
    // The span's readout; empty without a span.
    virtual void OnPlotSpan(const std::string& text) = 0;
    // A record is laid over the shown one, or no more; or a row is being chosen for it.
    virtual void OnPlotCompare(bool comparing, bool choosing) = 0;
    // The units to label with while no record is shown.
    virtual PlotUnits ProgramUnits() const = 0;

  protected:
    ~RecordPlotListener() = default;
};

enum class PlotCurve { Flow, Volume, Pressure };

class RecordPlot : public wxEvtHandler, private WorkspaceListener {
  public:
    RecordPlot(mpWindow* plot, Workspace& workspace, RecordPlotListener& listener);
    ~RecordPlot() override;
    RecordPlot(const RecordPlot&) = delete;
    RecordPlot& operator=(const RecordPlot&) = delete;

    // ---- the view ----
    const PlotStyle& Style() const { return m_style; }
    // Flow on or off; volume goes off.
    void ToggleFlow();
    // Volume on (flow off); volume goes off only through ToggleFlow.
    void ShowVolume();
    void TogglePressure();
    void ToggleGrid();
    // Dots of the remembered sample width, or lines of the remembered line width, on every curve.
    void ToggleSamples();
    void ZoomIn();
    void ZoomOut();
    // Fits the plot, then zooms the time axis onto from..to seconds of the shown record.
    void ShowRange(double from, double to);
    // A chosen colour: a 5-pixel pen of it.
    void SetCurveColour(PlotCurve curve, const wxColour& colour);
    // A chosen width (colour kept); flow and volume remember it for the next Samples switch.
    void SetCurveWidth(PlotCurve curve, int width);
    const wxPen& CurvePen(PlotCurve curve) const;
    int SampleLineWidth() const { return m_sampleLineWidth; }
    int LineWidth() const { return m_lineWidth; }

    // ---- measuring ----
    // "Measure F" measures the left-scale curve, "Measure P" the right-scale pressure; at most
    // one is on.
    void ToggleMeasureFlow();
    void ToggleMeasurePressure();
    bool MeasuringFlow() const { return m_measureFlow; }
    bool MeasuringPressure() const { return m_measurePressure; }
    // The readings of the cursor on the record shown (reset when another record comes).
    const MeasureUpdate& Measurement() const { return m_measurement; }

    // ---- comparing ----
    // Lays record index over the shown one; false when there is nothing to compare.
    bool Compare(int index);
    void EndComparison();
    bool Comparing() const { return m_layers.m_comparing; }
    // The compared record's index; -1 for none.
    int Compared() const;
    // The next chosen row is compared rather than shown, until EndChoice.
    void BeginChoice();
    void EndChoice();
    bool Choosing() const { return m_choosing; }

    // The record shown again (same record: markers, span and comparison stay).
    void Refresh();

    // ---- the layers, as the plot window draws them ----
    mpWindow* m_plot;
    PlotLayerSet m_layers;
    mpScaleX* const m_timeAxis;
    mpScaleY* const m_flowAxis;
    mpScaleY* const m_volumeAxis;
    mpScaleYVorn* const m_pressureAxis;
    mpScaleY* const m_pressureAxisPlain;
    mpFXYVector* const m_flowSeries;
    mpFXYVector* const m_volumeSeries;
    mpFXYVector* const m_pressureSeries;
    mpFXYVectorVorn* const m_pressureSeriesVorn;
    mpInfoLegend* const m_legend;
    mpSpanLayer* const m_spanLayer;

  private:
    void OnWorkspaceChanged(const WorkspaceChange& change) override;
    // Puts the view's layers on the plot for the current record; fits when asked.
    void Rebuild(bool fit);
    // After any change of the view: the readout units follow, the view is rebuilt and fitted.
    void ViewChanged();
    void PlotCurrent();
    // A measuring mode went on or off: on, the cursor measures where it stands.
    void MeasuringChanged(bool on);
    void OnMeasureReport(wxCommandEvent& event);
    void OnSpanChanged(wxCommandEvent& event);
    void UpdateSpanReadout();
    void ClearStudy();
    void TellCompare();
    const Storage* Shown() const;
    wxPen& PenOf(PlotCurve curve);

    Workspace& m_workspace;
    RecordPlotListener& m_listener;
    PlotStyle m_style;
    bool m_measureFlow = false;
    bool m_measurePressure = false;
    int m_sampleLineWidth = 6;
    int m_lineWidth = 2;
    // The record the markers, span and measurement belong to, and the compared one.
    RecordId m_marked = kNoRecord;
    RecordId m_compared = kNoRecord;
    bool m_choosing = false;
    MeasureUpdate m_measurement;
};
