// The main window's side of the plot: the layers, the views, the plot commands and the
// measured-point readouts.
#include "app/MainFrame.h"
#include "app/WxText.h"

#include <array>

#include <wx/colordlg.h>
#include <wx/stattext.h>

#include "app/Config.h"
#include "plot/PenDialog.h"
#include "plot/PlotView.h"
#include "plot/mpWindow.h"
#include "widgets/kwxLCD.h"
#include "widgets/wxVornButton.h"

namespace {

wxFont LayerFont(int points) {
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
}

wxPen WithWidth(const wxPen& pen, int width) {
    wxPen copy(pen);
    copy.SetWidth(width);
    return copy;
}

std::array<mpLayer*, 4> AllSeries(const MainFrame& frame) {
    return {frame.m_flowSeries, frame.m_volumeSeries, frame.m_pressureSeries,
            frame.m_pressureSeriesVorn};
}

void Latch(wxVornButton* button, bool on) {
    if (button) button->SetLatched(on);
}

} // namespace

void MainFrame::SetUpPlot() {
    const wxFont axisFont = LayerFont(9);
    const wxPen blue(wxColour(0, 0, 255), 2, wxPENSTYLE_SOLID);
    const wxPen red(wxColour(255, 0, 0), 2, wxPENSTYLE_SOLID);

    auto own = [this](auto* layer, const wxFont& font, const wxPen& pen) {
        layer->SetFont(font);
        layer->SetPen(pen);
        m_ownedLayers.emplace_back(layer);
        return layer;
    };
    m_timeAxis =
        own(new mpScaleX("Time (m:s)", mpALIGN_PROGRAM, true, false), axisFont, *wxGREY_PEN);
    m_flowAxis = own(new mpScaleY("Flow", mpALIGN_PROGRAM, true, false), axisFont, *wxGREY_PEN);
    m_volumeAxis = own(new mpScaleY("Volume", mpALIGN_PROGRAM, true, false), axisFont, *wxGREY_PEN);
    m_pressureAxis =
        own(new mpScaleYVorn("Pressure", mpALIGN_BORDER_FAR, true), axisFont, *wxGREY_PEN);
    m_pressureAxisPlain =
        own(new mpScaleY("Pressure", mpALIGN_PROGRAM, true, false), axisFont, *wxGREY_PEN);
    m_flowSeries = own(new mpFXYVector("", mpALIGN_TITLE_TOP), axisFont, blue);
    m_volumeSeries = own(new mpFXYVector("", mpALIGN_TITLE_TOP), axisFont, blue);
    m_pressureSeries = own(new mpFXYVector("", mpALIGN_TITLE_TOP), axisFont, red);
    m_pressureSeriesVorn = own(new mpFXYVectorVorn("", mpALIGN_TITLE_TOP), axisFont, red);
    m_legend = own(new mpInfoLegend(wxRect(200, 20, 40, 40), wxTRANSPARENT_BRUSH), LayerFont(10),
                   *wxBLACK_PEN);

    for (mpLayer* series : AllSeries(*this))
        series->SetContinuity(true);

    m_sampleLineWidth = 6;
    m_lineWidth = 2;
    m_plot->AddLayer(m_timeAxis);
    SetUpAnalysis();
}

void MainFrame::RebuildPlotLayers() {
    // From the top key down, so no key moves whatever the window does with the others.
    while (!m_plot->GetLayers().empty())
        m_plot->RemoveLayerAt(m_plot->GetLayers().rbegin()->first);

    const std::array<mpScale*, 4> tickedAxes{m_timeAxis, m_flowAxis, m_volumeAxis,
                                             m_pressureAxisPlain};
    for (mpScale* axis : tickedAxes)
        axis->SetTicks(!m_gridShown);

    const PlotView view = ViewFor({m_flowShown, m_volumeShown, m_pressureShown});
    if (view.layers.empty()) return;

    const wxString leftName = view.leftName;
    m_timeAxis->SetSecondaryRoom(view.secondaryRoom);
    for (PlotLayer role : view.layers) {
        mpLayer* layer = nullptr;
        switch (role) {
        case PlotLayer::TimeAxis:
            layer = m_timeAxis;
            break;
        case PlotLayer::FlowAxis:
            m_flowAxis->SetSecondaryRoom(view.secondaryRoom);
            layer = m_flowAxis;
            break;
        case PlotLayer::VolumeAxis:
            m_volumeAxis->SetSecondaryRoom(view.secondaryRoom);
            layer = m_volumeAxis;
            break;
        case PlotLayer::PressureAxis:
            layer = m_pressureAxis;
            break;
        case PlotLayer::PressureAxisPlain:
            m_pressureAxisPlain->SetCaption("Pressure");
            layer = m_pressureAxisPlain;
            break;
        case PlotLayer::FlowSeries:
        case PlotLayer::VolumeSeries:
        case PlotLayer::PressureSeries:
            layer = role == PlotLayer::FlowSeries     ? m_flowSeries
                    : role == PlotLayer::VolumeSeries ? m_volumeSeries
                                                      : m_pressureSeries;
            layer->SetLegendName(leftName);
            break;
        case PlotLayer::PressureSeriesVorn:
            m_pressureSeriesVorn->SetLegendName("Pressure");
            layer = m_pressureSeriesVorn;
            break;
        case PlotLayer::Legend:
            layer = m_legend;
            break;
        }
        m_plot->AddLayer(layer);
    }
    AddAnalysisLayers();
}

void MainFrame::PlotRecord(int index) {
    if (!m_workspace.Valid(index)) {
        ClearPlot();
        return;
    }
    const Storage& r = Records()[static_cast<size_t>(index)];

    // Drawn on every paint and printout: only the start of a very long text.
    const wxString title =
        ToWx(PlotTitle(DisplayText(r.TitleView()), DisplayText(r.StartDateTimeView())));
    const wxString info = ToWx(DisplayText(r.InfoView()));
    const wxString footer = SerialFooter(r.GetSerialNumber());

    m_flowSeries->SetData(r, SeriesColumn::Flow);
    m_volumeSeries->SetData(r, SeriesColumn::Volume);
    m_pressureSeries->SetData(r, SeriesColumn::Pressure);
    m_pressureSeriesVorn->SetData(r, SeriesColumn::Pressure);

    // Showing the same record again (live tick, title or filter refresh) keeps its markers.
    const bool otherRecord = index != m_workspace.Marked();
    for (mpLayer* series : AllSeries(*this)) {
        series->SetName(title);
        series->SetSubtitle(info);
        series->SetFooter(footer);
        if (otherRecord) series->SetMarkerValid(false);
    }
    m_workspace.SetMarked(index);
    OnRecordPlotted(otherRecord);

    ApplyUnitLabels(index);
    m_plot->UpdateAll();
    m_plot->Fit();
}

void MainFrame::ClearPlot() {
    m_workspace.SetMarked(-1);
    const auto none = std::make_shared<const Series>();
    m_flowSeries->SetData(none, none);
    m_volumeSeries->SetData(none, none);
    m_pressureSeries->SetData(none, none);
    m_pressureSeriesVorn->SetData(none, none);
    for (mpLayer* series : AllSeries(*this)) {
        series->SetName("");
        series->SetSubtitle("");
        series->SetFooter("");
        series->SetMarkerValid(false);
    }
    ClearAnalysis();
    m_plot->UpdateAll();
}

void MainFrame::ResetReadouts() {
    m_flowDisplay->SetValue("0");
    m_pressureDisplay->SetValue("0.0");
    m_clock->SetElapsedTime(0);
}

void MainFrame::ApplyUnitLabels(int index) {
    int flowUnit = g_flowUnitsMetric;
    char pressureUnit = g_pressureUnit;
    if (m_workspace.Valid(index)) {
        flowUnit = Records()[static_cast<size_t>(index)].GetFlowUnit();
        pressureUnit = Records()[static_cast<size_t>(index)].GetPressureUnit();
    }
    const UnitLabels labels = UnitLabelsFor(flowUnit, pressureUnit, m_flowShown, m_volumeShown);

    m_flowAxis->SetName(labels.flowAxis);
    m_volumeAxis->SetName(labels.volumeAxis);
    m_pressureAxis->SetName(labels.pressureAxis);
    m_pressureAxisPlain->SetName(labels.pressureAxis);
    m_flowSeries->SetUnit(labels.flowLegend);
    m_volumeSeries->SetUnit(labels.volumeLegend);
    m_pressureSeries->SetUnit(labels.pressureLegend);
    m_pressureSeriesVorn->SetUnit(labels.pressureLegend);
    if (labels.flowReadout) m_flowUnitLabel->SetLabel(*labels.flowReadout);
    m_pressureUnitLabel->SetLabel(labels.pressureReadout);
}

void MainFrame::OnMeasureReport(wxCommandEvent& event) {
    // Runs inside the plot's paint: readouts and record texts only, never the plot.
    const MeasureUpdate update = MeasureUpdateFor(event.GetInt(), event.GetString().utf8_string(),
                                                  {m_flowShown, m_volumeShown, m_pressureShown});
    if (update.flowReadout) m_flowDisplay->SetValue(*update.flowReadout);
    if (update.pressureReadout) m_pressureDisplay->SetValue(*update.pressureReadout);
    if (update.clockSeconds) m_clock->SetElapsedTime(static_cast<float>(*update.clockSeconds));

    using R = MeasureUpdate::RecordText;
    m_workspace.SetMeasurement(
        m_workspace.Current(), update.recordText == R::Flow ? update.flowReadout : std::nullopt,
        update.recordText == R::Pressure ? update.pressureReadout : std::nullopt);
}

bool MainFrame::ChooseColour(const wxColour& current) {
    wxColourData data;
    data.SetChooseFull(true);
    // The dialog opens at the curve's own colour.
    if (current.IsOk()) data.SetColour(current);
    for (int i = 0; i < 16; ++i)
        data.SetCustomColour(i, wxColour(16 * i, 16 * i, 16 * i));
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK) return false;
    m_colour = dialog.GetColourData().GetColour();
    return true;
}

bool MainFrame::ChooseLineWidth(int& width) {
    PenDialog dialog(this, width);
    if (dialog.ShowModal() != wxID_OK) return false;
    // "Ok" with no item chosen is no choice: a zero-width pen would not be a line width.
    const int chosen = dialog.GetWidth();
    if (chosen < 1) return false;
    width = chosen;
    return true;
}

void MainFrame::OnZoomIn(wxCommandEvent&) {
    m_plot->ZoomIn();
}

void MainFrame::OnZoomOut(wxCommandEvent&) {
    m_plot->ZoomOut();
}

void MainFrame::OnPlotFlow(wxCommandEvent&) {
    m_flowShown = !m_flowShown;
    m_volumeShown = false;
    Latch(m_plotFlowButton, m_flowShown);
    Latch(m_plotVolumeButton, false);
    // The toggles relabel for the record on show: the program-wide units may differ from those of
    // a record read from a file, and its curves are in its own units.
    ApplyUnitLabels(m_workspace.Current());
    RebuildPlotLayers();
    m_plot->Fit();
}

void MainFrame::OnPlotVolume(wxCommandEvent&) {
    // Volume goes off only through "Plot Flow".
    if (!m_volumeShown) {
        m_volumeShown = true;
        m_flowShown = false;
    }
    Latch(m_plotVolumeButton, m_volumeShown);
    Latch(m_plotFlowButton, m_flowShown);
    ApplyUnitLabels(m_workspace.Current());
    RebuildPlotLayers();
    m_plot->Fit();
}

void MainFrame::OnPlotPressure(wxCommandEvent&) {
    m_pressureShown = !m_pressureShown;
    Latch(m_plotPressureButton, m_pressureShown);
    ApplyUnitLabels(m_workspace.Current());
    RebuildPlotLayers();
    m_plot->Fit();
}

void MainFrame::OnMeasureFlow(wxCommandEvent& event) {
    m_measureFlow = !m_measureFlow;
    m_plot->SetMeasurePrimary(m_measureFlow);
    if (m_measureFlow && m_measurePressure) OnMeasurePressure(event);
    Latch(m_measureFButton, m_measureFlow);
    RebuildPlotLayers();
}

void MainFrame::OnMeasurePressure(wxCommandEvent& event) {
    m_measurePressure = !m_measurePressure;
    m_plot->SetMeasureSecondary(m_measurePressure);
    if (m_measurePressure && m_measureFlow) OnMeasureFlow(event);
    Latch(m_measurePButton, m_measurePressure);
    RebuildPlotLayers();
}

void MainFrame::OnGrid(wxCommandEvent&) {
    m_gridShown = !m_gridShown;
    Latch(m_gridButton, m_gridShown);
    RebuildPlotLayers();
}

void MainFrame::OnSamples(wxCommandEvent&) {
    m_samplesShown = !m_samplesShown;
    const int width = m_samplesShown ? m_sampleLineWidth : m_lineWidth;
    for (mpLayer* series : AllSeries(*this)) {
        series->SetPen(WithWidth(series->GetPen(), width));
        series->SetContinuity(!m_samplesShown);
    }
    Latch(m_samplesButton, m_samplesShown);
    RebuildPlotLayers();
}

void MainFrame::OnPlotColour(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id < ID_COLOUR_FLOW || id > ID_COLOUR_PRESSURE) return;
    const mpFXYVector* series = id == ID_COLOUR_FLOW     ? m_flowSeries
                                : id == ID_COLOUR_VOLUME ? m_volumeSeries
                                                         : m_pressureSeries;
    if (!ChooseColour(series->GetPen().GetColour())) return;
    const wxPen pen(m_colour, 5, wxPENSTYLE_SOLID);
    if (id == ID_COLOUR_FLOW) m_flowSeries->SetPen(pen);
    if (id == ID_COLOUR_VOLUME) m_volumeSeries->SetPen(pen);
    if (id == ID_COLOUR_PRESSURE) {
        m_pressureSeries->SetPen(pen);
        m_pressureSeriesVorn->SetPen(pen);
    }
    m_plot->UpdateAll();
}

void MainFrame::OnLineStyle(wxCommandEvent& event) {
    const int id = event.GetId();
    mpLayer* target = id == ID_LINE_FLOW       ? static_cast<mpLayer*>(m_flowSeries)
                      : id == ID_LINE_VOLUME   ? m_volumeSeries
                      : id == ID_LINE_PRESSURE ? m_pressureSeries
                                               : nullptr;
    if (!target) return;
    int width = target->GetPen().IsOk() ? target->GetPen().GetWidth() : 0;
    if (!ChooseLineWidth(width)) return;

    target->SetPen(WithWidth(target->GetPen(), width));
    if (id == ID_LINE_PRESSURE)
        m_pressureSeriesVorn->SetPen(WithWidth(m_pressureSeriesVorn->GetPen(), width));

    const LineTarget which = id == ID_LINE_FLOW     ? LineTarget::Flow
                             : id == ID_LINE_VOLUME ? LineTarget::Volume
                                                    : LineTarget::Pressure;
    const RememberedWidths widths =
        RememberWidth({m_sampleLineWidth, m_lineWidth}, which, width, m_samplesShown);
    m_sampleLineWidth = widths.sampleLineWidth;
    m_lineWidth = widths.lineWidth;
    m_plot->UpdateAll();
}
