/*
 * Keeps one plot window in step with the workspace's current record. Workspace changes arrive
 * through OnWorkspaceChanged and lead to PlotCurrent, while switches of curves, grid and pens
 * change the shared style and end in Rebuild, which hands style and layers to BuildPlot. Measuring
 * and span events come back by way of the plot window's parent, and results leave through the
 * listener. Records are remembered by id rather than index, so another record can be told from new
 * data in the same one.
 */
#include "plot/RecordPlot.h"

#include <algorithm>

#include "analysis/Compare.h"
#include "analysis/EventStatistics.h"
#include "analysis/Span.h"
#include "plot/mpAnalysisLayers.h"
#include "plot/mpWindow.h"

namespace {
// Client pixels left of the curves' area (the left value axis).
constexpr int kCurveLeft = 50;
} // namespace

// The layer pointers are aliases into m_layers, which the header declares before them so that it
// is built first. PlotCurrent already runs here, so the listener must be ready to take calls
// before this constructor returns.
RecordPlot::RecordPlot(mpWindow* plot, Workspace& workspace, RecordPlotListener& listener)
    : m_plot(plot), m_timeAxis(m_layers.m_timeAxis), m_flowAxis(m_layers.m_flowAxis),
      m_volumeAxis(m_layers.m_volumeAxis), m_pressureAxis(m_layers.m_pressureAxis),
      m_pressureAxisPlain(m_layers.m_pressureAxisPlain), m_flowSeries(m_layers.m_flowSeries),
      m_volumeSeries(m_layers.m_volumeSeries), m_pressureSeries(m_layers.m_pressureSeries),
      m_pressureSeriesVorn(m_layers.m_pressureSeriesVorn), m_legend(m_layers.m_legend),
      m_spanLayer(m_layers.m_spanLayer), m_workspace(workspace), m_listener(listener) {
    m_plot->SetSpanLayer(m_spanLayer);
    // The plot window tells its parent what was measured and where the span went.
    if (wxWindow* parent = m_plot->GetParent()) {
        // wxWidgets drops these bindings when this object is destroyed, because the receiver is
        // itself a wxEvtHandler; the destructor only has to leave the workspace.
        parent->Bind(mpEVT_MEASURE, &RecordPlot::OnMeasureReport, this);
        parent->Bind(mpEVT_SPAN, &RecordPlot::OnSpanChanged, this);
    }
    m_workspace.AddListener(this);
    PlotCurrent();
}

RecordPlot::~RecordPlot() {
    m_workspace.RemoveListener(this);
}

const Storage* RecordPlot::Shown() const {
    const int index = m_workspace.Current();
    return m_workspace.Valid(index) ? &m_workspace.Records()[static_cast<size_t>(index)] : nullptr;
}

void RecordPlot::OnWorkspaceChanged(const WorkspaceChange& change) {
    // The compared record went (deleted, undone, all records replaced).
    if (Comparing() && m_workspace.IndexOf(m_compared) < 0) EndComparison();
    // Runs after the check above, so the curves of a deleted record are off the plot before the
    // current one is drawn again.
    if (change.current || change.data) PlotCurrent();
}

void RecordPlot::Refresh() {
    PlotCurrent();
}

// Compares the current record's id with m_marked and resets markers, span, comparison and readings
// only when it differs. Measuring comes last, once the new samples are on the plot.
void RecordPlot::PlotCurrent() {
    const RecordId shown = m_workspace.IdAt(m_workspace.Current());
    // Showing the same record again (live tick, title or filter) keeps what was measured on it.
    if (shown != m_marked) {
        m_marked = shown;
        for (mpLayer* series : m_layers.Series())
            series->SetMarkerValid(false);
        ClearStudy();
        m_measurement = {};
        m_listener.OnPlotMeasured(m_measurement);
    }
    ViewChanged();
    UpdateSpanReadout();
    // The cursor stays on its time: new samples or another record are measured there.
    if (m_measureFlow || m_measurePressure) m_plot->Measure();
}

void RecordPlot::ViewChanged() {
    const Storage* record = Shown();
    const PlotUnits units = record ? PlotUnits{record->GetFlowUnit(), record->GetPressureUnit()}
                                   : m_listener.ProgramUnits();
    m_listener.OnPlotUnits(UnitLabelsFor(units.flowUnit, units.pressureUnit, m_style.m_flowShown,
                                         m_style.m_volumeShown));
    Rebuild(true);
}

// Callers pass fit as false for changes that leave the visible range alone, such as grid, pens or
// the span, so the user's zoom survives them.
void RecordPlot::Rebuild(bool fit) {
    BuildPlot(*m_plot, m_layers, m_style, Shown(), m_listener.ProgramUnits());
    m_plot->UpdateAll();
    if (fit) m_plot->Fit();
}

// In the volume view flow is off, so this swaps volume for flow; from the flow view it leaves
// neither curve on.
void RecordPlot::ToggleFlow() {
    m_style.m_flowShown = !m_style.m_flowShown;
    m_style.m_volumeShown = false;
    ViewChanged();
}

void RecordPlot::ShowVolume() {
    if (!m_style.m_volumeShown) {
        m_style.m_volumeShown = true;
        m_style.m_flowShown = false;
    }
    ViewChanged();
}

void RecordPlot::TogglePressure() {
    m_style.m_pressureShown = !m_style.m_pressureShown;
    ViewChanged();
}

void RecordPlot::ToggleGrid() {
    m_style.m_gridShown = !m_style.m_gridShown;
    Rebuild(false);
}

void RecordPlot::ToggleSamples() {
    m_style.m_samplesShown = !m_style.m_samplesShown;
    // With the initial widths the pens go to 6 pixels for samples and back to 2 for lines. A width
    // set on a single curve is overwritten here on all three.
    const int width = m_style.m_samplesShown ? m_sampleLineWidth : m_lineWidth;
    for (wxPen* pen : {&m_style.m_flowPen, &m_style.m_volumePen, &m_style.m_pressurePen})
        pen->SetWidth(width);
    Rebuild(false);
}

void RecordPlot::ZoomIn() {
    m_plot->ZoomIn();
}

void RecordPlot::ZoomOut() {
    m_plot->ZoomOut();
}

void RecordPlot::ShowRange(double from, double to) {
    m_plot->Fit();
    // Written this way round, the test also turns away NaN; an empty or reversed range keeps the
    // fitted view.
    if (!(to > from)) return;
    // The plot area leaves room for the axes' labels.
    const int width = std::max(m_plot->GetClientSize().GetWidth() - 100, 1);
    // The scale is in pixels per second: a client 900 pixels wide and a range of 100 to 300 s give
    // 800 / 200 = 4, centred on 200 s.
    m_plot->SetScaleX(width / (to - from));
    m_plot->SetPosX((from + to) / 2);
    m_plot->UpdateAll();
}

wxPen& RecordPlot::PenOf(PlotCurve curve) {
    return curve == PlotCurve::Flow     ? m_style.m_flowPen
           : curve == PlotCurve::Volume ? m_style.m_volumePen
                                        : m_style.m_pressurePen;
}

const wxPen& RecordPlot::CurvePen(PlotCurve curve) const {
    // The cast only reuses the choice made in PenOf; the pen goes out as const, so nothing is
    // changed through it.
    return const_cast<RecordPlot*>(this)->PenOf(curve);
}

void RecordPlot::SetCurveColour(PlotCurve curve, const wxColour& colour) {
    PenOf(curve) = wxPen(colour, 5, wxPENSTYLE_SOLID);
    Rebuild(false);
}

void RecordPlot::SetCurveWidth(PlotCurve curve, int width) {
    wxPen pen(PenOf(curve));
    pen.SetWidth(width);
    PenOf(curve) = pen;
    const LineTarget target = curve == PlotCurve::Flow     ? LineTarget::Flow
                              : curve == PlotCurve::Volume ? LineTarget::Volume
                                                           : LineTarget::Pressure;
    // Both remembered widths are replaced together, as the curve and the samples switch decide
    // which of them takes the new value.
    const RememberedWidths widths =
        RememberWidth({m_sampleLineWidth, m_lineWidth}, target, width, m_style.m_samplesShown);
    m_sampleLineWidth = widths.sampleLineWidth;
    m_lineWidth = widths.lineWidth;
    Rebuild(false);
}

// The flag flips before the other mode is switched off, so the two toggles cannot call each other
// endlessly: with pressure on, this sets flow on, ToggleMeasurePressure sets pressure off, finds
// it off and returns.
void RecordPlot::ToggleMeasureFlow() {
    m_measureFlow = !m_measureFlow;
    m_plot->SetMeasurePrimary(m_measureFlow);
    if (m_measureFlow && m_measurePressure) ToggleMeasurePressure();
    MeasuringChanged(m_measureFlow);
}

void RecordPlot::ToggleMeasurePressure() {
    m_measurePressure = !m_measurePressure;
    m_plot->SetMeasureSecondary(m_measurePressure);
    if (m_measurePressure && m_measureFlow) ToggleMeasureFlow();
    MeasuringChanged(m_measurePressure);
}

void RecordPlot::MeasuringChanged(bool on) {
    Rebuild(false);
    if (!on) return;
    // Before the first click the cursor stands at the left edge of the curves, in view.
    if (!m_plot->HasCursorValue()) m_plot->SetCursorValue(m_plot->XValueAt(kCurveLeft + 1));
    m_plot->Measure();
}

void RecordPlot::OnMeasureReport(wxCommandEvent& event) {
    // Lets the parent's own handlers see the event as well.
    event.Skip();
    const MeasureUpdate update =
        MeasureUpdateFor(event.GetInt(), event.GetString().utf8_string(), m_style.Flags());
    // Only the values present in the update overwrite the stored ones, so a flow reading leaves an
    // earlier pressure reading in place. The listener gets the bare update, not this merged state.
    if (update.flowReadout) m_measurement.flowReadout = update.flowReadout;
    if (update.pressureReadout) m_measurement.pressureReadout = update.pressureReadout;
    if (update.clockSeconds) m_measurement.clockSeconds = update.clockSeconds;
    m_listener.OnPlotMeasured(update);
    // Measured on a click or new data, never in a paint: the record keeps the value.
    using R = MeasureUpdate::RecordText;
    m_workspace.SetMeasurement(
        m_workspace.Current(), update.recordText == R::Flow ? update.flowReadout : std::nullopt,
        update.recordText == R::Pressure ? update.pressureReadout : std::nullopt);
}

// ---- the span ----

void RecordPlot::OnSpanChanged(wxCommandEvent& event) {
    event.Skip();
    // The band is a layer of the plot only while there is a span.
    Rebuild(false);
    UpdateSpanReadout();
}

void RecordPlot::UpdateSpanReadout() {
    const Storage* record = Shown();
    const SpanCursors& span = m_spanLayer->Cursors();
    // The order of the tests matters: Start is dereferenced only once it is set, and End only for
    // a complete span.
    if (!record || !span.HasStart()) {
        m_listener.OnPlotSpan("");
    } else if (!span.IsComplete()) {
        m_listener.OnPlotSpan("Span from " + FixedText(*span.Start(), 2) +
                              " s: shift+click its end");
    } else {
        m_listener.OnPlotSpan(
            SpanReadout(ComputeSpanStatistics(*record, *span.Start(), *span.End())));
    }
}

// The span is cleared before EndComparison, whose rebuild then no longer finds it. Without a
// comparison nothing is redrawn here; PlotCurrent does that afterwards.
void RecordPlot::ClearStudy() {
    m_spanLayer->Cursors().Clear();
    EndComparison();
    EndChoice();
}

// ---- comparing ----

int RecordPlot::Compared() const {
    // Looked up on each call, because deleting or adding records can move the compared one to
    // another index.
    return Comparing() ? m_workspace.IndexOf(m_compared) : -1;
}

// Refuses an invalid index and the shown record itself before touching any state, so a failed call
// leaves a running comparison and a pending choice as they were.
bool RecordPlot::Compare(int index) {
    const Storage* shown = Shown();
    if (!shown || !m_workspace.Valid(index) || index == m_workspace.Current()) return false;
    const Comparison c = CompareRecords(*shown, m_workspace.Records()[static_cast<size_t>(index)]);
    m_layers.m_compareFlow->SetData(c.time, c.flow);
    m_layers.m_comparePressure->SetData(c.time, c.pressure);
    m_layers.m_comparePressureVorn->SetData(c.time, c.pressure);
    m_layers.m_compareFlow->SetLegendName(wxString::FromUTF8(c.flowLegend));
    m_layers.m_comparePressure->SetLegendName(wxString::FromUTF8(c.pressureLegend));
    m_layers.m_comparePressureVorn->SetLegendName(wxString::FromUTF8(c.pressureLegend));
    m_layers.m_comparing = true;
    m_compared = m_workspace.IdAt(index);
    m_choosing = false;
    Rebuild(true);
    TellCompare();
    return true;
}

// Returns early without a comparison, which spares callers such as ClearStudy a needless refit and
// a listener call.
void RecordPlot::EndComparison() {
    if (!Comparing()) return;
    m_layers.m_comparing = false;
    m_compared = kNoRecord;
    // The curves let go of the other record's series.
    const auto none = std::make_shared<const Series>();
    m_layers.m_compareFlow->SetData(none, none);
    m_layers.m_comparePressure->SetData(none, none);
    m_layers.m_comparePressureVorn->SetData(none, none);
    Rebuild(true);
    TellCompare();
}

void RecordPlot::BeginChoice() {
    m_choosing = true;
    TellCompare();
}

void RecordPlot::EndChoice() {
    if (!m_choosing) return;
    m_choosing = false;
    TellCompare();
}

void RecordPlot::TellCompare() {
    m_listener.OnPlotCompare(Comparing(), m_choosing);
}
