/*
 * Keeps one reusable set of plot layers and arranges the fitting ones on a canvas. PlotLayerSet's
 * constructor makes and owns the layers; the canvas gets plain pointers, so the set must live as
 * long as a canvas uses them. BuildPlot empties the canvas, loads data, texts, units and pens into
 * the set, then adds the layers that ViewFor names. Comparison curves and the span go on top, but
 * BuildPlot does not fill them.
 */
#include "plot/PlotBuild.h"

#include "data/TextEncoding.h"
#include "plot/mpAnalysisLayers.h"
#include "plot/mpCanvas.h"
#include "plot/mpLayers.h"

namespace {

wxFont LayerFont(int points) {
    return wxFont(wxFontInfo(points).Family(wxFONTFAMILY_SWISS).Bold());
}

// wxString::FromUTF8 gives an empty string for bytes that are not valid UTF-8, so record texts go
// through Shown, which converts them first.
wxString Wx(const std::string& utf8) {
    return wxString::FromUTF8(utf8.c_str());
}

// Record texts are bytes from the meter or a file; drawn on every paint, so only the start of
// a very long one.
wxString Shown(const std::string& text) {
    return Wx(TextAsUtf8(text));
}

} // namespace

PlotLayerSet::PlotLayerSet() {
    const wxFont font = LayerFont(9);
    // Returns the layer with its concrete type, so each member pointer keeps its own class while
    // m_owned holds the same object as an mpLayer.
    auto own = [this, &font](auto* layer, const wxPen& pen) {
        layer->SetFont(font);
        layer->SetPen(pen);
        m_owned.emplace_back(layer);
        return layer;
    };
    const wxPen grey = *wxGREY_PEN;
    m_timeAxis = own(new mpScaleX("Time (m:s)", mpALIGN_PROGRAM, true, false), grey);
    m_flowAxis = own(new mpScaleY("Flow", mpALIGN_PROGRAM, true, false), grey);
    m_volumeAxis = own(new mpScaleY("Volume", mpALIGN_PROGRAM, true, false), grey);
    m_pressureAxis = own(new mpScaleYVorn("Pressure", mpALIGN_BORDER_FAR, true), grey);
    m_pressureAxisPlain = own(new mpScaleY("Pressure", mpALIGN_PROGRAM, true, false), grey);
    // A default style supplies the first pens; BuildPlot replaces them on the four series with
    // those of the style it is given.
    const PlotStyle pens;
    m_flowSeries = own(new mpFXYVector("", mpALIGN_TITLE_TOP), pens.m_flowPen);
    m_volumeSeries = own(new mpFXYVector("", mpALIGN_TITLE_TOP), pens.m_volumePen);
    m_pressureSeries = own(new mpFXYVector("", mpALIGN_TITLE_TOP), pens.m_pressurePen);
    m_pressureSeriesVorn = own(new mpFXYVectorVorn("", mpALIGN_TITLE_TOP), pens.m_pressurePen);
    m_legend = own(new mpInfoLegend(wxRect(200, 20, 40, 40), wxTRANSPARENT_BRUSH), *wxBLACK_PEN);
    // Replaces the 9 point font that own has just set, so it must come after that call.
    m_legend->SetFont(LayerFont(10));
    for (mpLayer* series : Series())
        series->SetContinuity(true);

    // The second colours: beside blue flow and red pressure.
    const wxColour green(0, 150, 0), orange(230, 120, 0);
    m_compareFlow = own(new mpOverlayVector(""), wxPen(green, 2));
    m_comparePressure = own(new mpOverlayVector(""), wxPen(orange, 2));
    m_comparePressureVorn = own(new mpOverlayVectorVorn(""), wxPen(orange, 2));
    // Series() leaves the comparison curves out, so BuildPlot does not change their continuity:
    // they stay lines even while the record is drawn as dots.
    m_compareFlow->SetContinuity(true);
    m_comparePressure->SetContinuity(true);
    m_comparePressureVorn->SetContinuity(true);
    // Stored without own, so it keeps the font and pen it was constructed with.
    m_spanLayer = new mpSpanLayer;
    m_owned.emplace_back(m_spanLayer);
}

// Defined here because the header only forward-declares mpLayer, and unique_ptr needs the complete
// type to delete it.
PlotLayerSet::~PlotLayerSet() = default;

// BuildPlot pairs this order by index with its pens array; change both together.
std::vector<mpLayer*> PlotLayerSet::Series() const {
    return {m_flowSeries, m_volumeSeries, m_pressureSeries, m_pressureSeriesVorn};
}

void BuildPlot(mpCanvas& canvas, PlotLayerSet& l, const PlotStyle& style, const Storage* record,
               PlotUnits units) {
    // From the top key down, so that no key moves whatever is done with the others.
    while (canvas.CountLayers() > 0)
        canvas.RemoveLayerAt(canvas.GetLayers().rbegin()->first);

    // The record's series and texts.
    wxString title, info, footer;
    if (record) {
        // A record's own units replace the caller's, which count only when there is no record.
        units = {record->GetFlowUnit(), record->GetPressureUnit()};
        l.m_flowSeries->SetData(*record, SeriesColumn::Flow);
        l.m_volumeSeries->SetData(*record, SeriesColumn::Volume);
        l.m_pressureSeries->SetData(*record, SeriesColumn::Pressure);
        // Pressure feeds both its left-scale and its right-scale curve; the view picks one of them
        // further down.
        l.m_pressureSeriesVorn->SetData(*record, SeriesColumn::Pressure);
        if (style.m_titles) {
            title = Shown(PlotTitle(DisplayText(record->TitleView()),
                                    DisplayText(record->StartDateTimeView())));
            info = Shown(DisplayText(record->InfoView()));
            footer = Wx(SerialFooter(record->GetSerialNumber()));
        }
    } else {
        // The layers outlive each build, so without this the curves of an earlier record would
        // stay. One empty series serves as both x and y data.
        const auto none = std::make_shared<const Series>();
        for (mpFXYVector* s : {l.m_flowSeries, l.m_volumeSeries, l.m_pressureSeries})
            s->SetData(none, none);
        l.m_pressureSeriesVorn->SetData(none, none);
    }
    // The two shown flags affect only flowReadout, which is not used here. Names and units are set
    // on hidden layers too.
    const UnitLabels labels =
        UnitLabelsFor(units.flowUnit, units.pressureUnit, style.m_flowShown, style.m_volumeShown);
    l.m_flowAxis->SetName(Wx(labels.flowAxis));
    l.m_volumeAxis->SetName(Wx(labels.volumeAxis));
    l.m_pressureAxis->SetName(Wx(labels.pressureAxis));
    l.m_pressureAxisPlain->SetName(Wx(labels.pressureAxis));
    l.m_flowSeries->SetUnit(Wx(labels.flowLegend));
    l.m_volumeSeries->SetUnit(Wx(labels.volumeLegend));
    l.m_pressureSeries->SetUnit(Wx(labels.pressureLegend));
    l.m_pressureSeriesVorn->SetUnit(Wx(labels.pressureLegend));

    // One pen for each entry of Series(), in its order; the pressure pen appears twice because
    // pressure has two curves.
    const wxPen* pens[] = {&style.m_flowPen, &style.m_volumePen, &style.m_pressurePen,
                           &style.m_pressurePen};
    const std::vector<mpLayer*> series = l.Series();
    for (size_t i = 0; i < series.size(); ++i) {
        series[i]->SetName(title);
        series[i]->SetSubtitle(info);
        series[i]->SetFooter(footer);
        series[i]->SetPen(*pens[i]);
        // Sample dots and connected lines exclude each other: showing the samples turns continuity
        // off.
        series[i]->SetContinuity(!style.m_samplesShown);
    }
    // The right axis always keeps its ticks.
    for (mpScale* axis :
         {static_cast<mpScale*>(l.m_timeAxis), static_cast<mpScale*>(l.m_flowAxis),
          static_cast<mpScale*>(l.m_volumeAxis), static_cast<mpScale*>(l.m_pressureAxisPlain)})
        axis->SetTicks(!style.m_gridShown);

    const PlotView view = ViewFor(style.Flags());
    // With no curve chosen the canvas stays empty: neither the comparison nor the span is added
    // either.
    if (view.layers.empty()) return;
    const wxString leftName = Wx(view.leftName);
    // The time axis and the left axis must get the same value, or they would disagree about the
    // room kept for the right scale.
    l.m_timeAxis->SetSecondaryRoom(view.secondaryRoom);
    for (PlotLayer role : view.layers) {
        mpLayer* layer = nullptr;
        switch (role) {
        case PlotLayer::TimeAxis:
            layer = l.m_timeAxis;
            break;
        case PlotLayer::FlowAxis:
        case PlotLayer::VolumeAxis: {
            mpScaleY* axis = role == PlotLayer::FlowAxis ? l.m_flowAxis : l.m_volumeAxis;
            axis->SetSecondaryRoom(view.secondaryRoom);
            layer = axis;
            break;
        }
        case PlotLayer::PressureAxis:
            layer = l.m_pressureAxis;
            break;
        case PlotLayer::PressureAxisPlain:
            l.m_pressureAxisPlain->SetCaption("Pressure");
            layer = l.m_pressureAxisPlain;
            break;
        case PlotLayer::FlowSeries:
        case PlotLayer::VolumeSeries:
        case PlotLayer::PressureSeries:
            layer = role == PlotLayer::FlowSeries     ? l.m_flowSeries
                    : role == PlotLayer::VolumeSeries ? l.m_volumeSeries
                                                      : l.m_pressureSeries;
            // The left-scale curve takes its legend name from the view, so that flow, volume and
            // lone pressure share this case.
            layer->SetLegendName(leftName);
            break;
        case PlotLayer::PressureSeriesVorn:
            l.m_pressureSeriesVorn->SetLegendName("Pressure");
            layer = l.m_pressureSeriesVorn;
            break;
        case PlotLayer::Legend:
            layer = l.m_legend;
            break;
        }
        // Layers are added in the order ViewFor lists them, which is the drawing order.
        canvas.AddLayer(layer);
    }
    // Studying a record: the compared curves and the span, over the view's own layers.
    if (l.m_comparing) {
        // Volume has no comparison curve. Compared pressure follows the record's own: on the right
        // scale beside flow or volume, on the left when alone. With flow and pressure shown,
        // m_compareFlow and m_comparePressureVorn are added.
        if (style.m_flowShown) canvas.AddLayer(l.m_compareFlow);
        if (style.m_pressureShown)
            canvas.AddLayer(style.m_flowShown || style.m_volumeShown
                                ? static_cast<mpLayer*>(l.m_comparePressureVorn)
                                : l.m_comparePressure);
    }
    if (l.m_spanLayer->Cursors().HasStart()) canvas.AddLayer(l.m_spanLayer);
}
