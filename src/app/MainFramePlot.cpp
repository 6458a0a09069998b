// The plot commands of the main window: the plot does the work; the buttons and readouts follow.
#include "app/MainFrame.h"

#include <wx/statusbr.h>
#include <wx/stattext.h>

#include "app/Config.h"
#include "app/WxText.h"
#include "plot/PenDialog.h"
#include "plot/mpWindow.h"
#include "widgets/kwxLCD.h"
#include "widgets/wxVornButton.h"

namespace {

// Status fields count from zero, so this is the third field, and the bar needs three fields before
// it can be written.
constexpr int kSpanField = 2;

void Latch(wxVornButton* button, bool on) {
    if (button) button->SetLatched(on);
}

// Any id other than the two given counts as pressure, so callers check the range of the id first.
PlotCurve CurveOf(int id, int flowId, int volumeId) {
    return id == flowId     ? PlotCurve::Flow
           : id == volumeId ? PlotCurve::Volume
                            : PlotCurve::Pressure;
}

} // namespace

// The latches are read back from the plot instead of being flipped with each click, so a button
// shows what the plot really does even when one command changes several states.
void MainFrame::LatchPlotButtons() {
    const PlotStyle& style = Plot().Style();
    Latch(m_plotFlowButton, style.m_flowShown);
    Latch(m_plotVolumeButton, style.m_volumeShown);
    Latch(m_plotPressureButton, style.m_pressureShown);
    Latch(m_gridButton, style.m_gridShown);
    Latch(m_samplesButton, style.m_samplesShown);
    Latch(m_measureFButton, Plot().MeasuringFlow());
    Latch(m_measurePButton, Plot().MeasuringPressure());
}

void MainFrame::ResetReadouts() {
    m_flowDisplay->SetValue("0");
    m_pressureDisplay->SetValue("0.0");
    m_clock->SetElapsedTime(0);
}

// A missing flow label leaves the present one in place; the pressure label is set on each call.
void MainFrame::OnPlotUnits(const UnitLabels& labels) {
    if (labels.flowReadout) m_flowUnitLabel->SetLabel(ToWx(*labels.flowReadout));
    m_pressureUnitLabel->SetLabel(ToWx(labels.pressureReadout));
}

// An update with no value at all stands for a change of record and clears the readouts. Otherwise
// only the values present are written: with just a flow reading, pressure and clock keep what they
// show.
void MainFrame::OnPlotMeasured(const MeasureUpdate& update) {
    if (!update.flowReadout && !update.pressureReadout && !update.clockSeconds) {
        ResetReadouts(); // another record
        return;
    }
    if (update.flowReadout) m_flowDisplay->SetValue(ToWx(*update.flowReadout));
    if (update.pressureReadout) m_pressureDisplay->SetValue(ToWx(*update.pressureReadout));
    if (update.clockSeconds) m_clock->SetElapsedTime(static_cast<float>(*update.clockSeconds));
}

// The readout gets a field of its own, wide enough for the whole line, once a span is taken.
void MainFrame::OnPlotSpan(const std::string& text) {
    wxStatusBar* bar = GetStatusBar();
    if (!bar) return;
    // A bar with two fields grows to three at the first span. Empty text does not create the
    // field, but once the field exists empty text falls through and clears it.
    if (bar->GetFieldsCount() <= kSpanField) {
        if (text.empty()) return;
        bar->SetFieldsCount(kSpanField + 1);
    }
    bar->SetStatusText(ToWx(text), kSpanField);
    FitStatusFields(bar);
}

// The prompt is recognised by its opening words when the choice ends, so another message that has
// replaced it meanwhile is left alone. The wording must stay the same in both places.
void MainFrame::OnPlotCompare(bool comparing, bool choosing) {
    m_dataMenu->Enable(ID_STOP_COMPARING, comparing);
    wxStatusBar* bar = GetStatusBar();
    if (!bar) return;
    if (choosing)
        bar->SetStatusText("Choose another record to compare with the plotted one (Escape: none)");
    else if (bar->GetStatusText().StartsWith("Choose another record"))
        bar->SetStatusText("");
    FitStatusFields(bar);
}

PlotUnits MainFrame::ProgramUnits() const {
    return {g_flowUnitsMetric, g_pressureUnit};
}

// Each known command changes the plot first and then refreshes the latches; an unknown id returns
// without touching either.
void MainFrame::OnPlotTool(wxCommandEvent& event) {
    RecordPlot& plot = Plot();
    switch (event.GetId()) {
    case ID_ZOOM_IN:
        plot.ZoomIn();
        break;
    case ID_ZOOM_OUT:
        plot.ZoomOut();
        break;
    case ID_PLOT_FLOW:
        plot.ToggleFlow();
        break;
    case ID_PLOT_VOLUME:
        plot.ShowVolume();
        break;
    case ID_PLOT_PRESSURE:
        plot.TogglePressure();
        break;
    case ID_MEASURE_FLOW:
        plot.ToggleMeasureFlow();
        break;
    case ID_MEASURE_PRESSURE:
        plot.ToggleMeasurePressure();
        break;
    case ID_GRID:
        plot.ToggleGrid();
        break;
    case ID_SAMPLES:
        plot.ToggleSamples();
        break;
    default:
        return;
    }
    LatchPlotButtons();
}

// The range test relies on the volume id lying between the flow and pressure ids. Cancelling the
// colour dialog yields an invalid colour, which leaves the curve as it was.
void MainFrame::OnPlotColour(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id < ID_COLOUR_FLOW || id > ID_COLOUR_PRESSURE) return;
    const PlotCurve curve = CurveOf(id, ID_COLOUR_FLOW, ID_COLOUR_VOLUME);
    const wxColour chosen = ChooseCurveColour(this, Plot().CurvePen(curve).GetColour());
    if (chosen.IsOk()) Plot().SetCurveColour(curve, chosen);
}

void MainFrame::OnLineStyle(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id < ID_LINE_FLOW || id > ID_LINE_PRESSURE) return;
    const PlotCurve curve = CurveOf(id, ID_LINE_FLOW, ID_LINE_VOLUME);
    const wxPen& pen = Plot().CurvePen(curve);
    // An invalid pen has no width to ask for, so the dialog then starts from 0. The same variable
    // carries the chosen width back, and it is applied only when the dialog is confirmed.
    int width = pen.IsOk() ? pen.GetWidth() : 0;
    if (ChooseLineWidth(this, width)) Plot().SetCurveWidth(curve, width);
}
