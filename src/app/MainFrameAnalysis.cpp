// The main window's side of studying records: the statistics dialog, the measured span on the
// plot with its readout, and another record's curves laid over the plotted one.
#include "app/MainFrame.h"

#include <wx/menu.h>
#include <wx/statusbr.h>

#include "analysis/Compare.h"
#include "analysis/EventStatistics.h"
#include "analysis/Span.h"
#include "app/RecordListView.h"
#include "app/StatisticsDialog.h"
#include "app/WxText.h"
#include "plot/mpAnalysisLayers.h"
#include "plot/mpWindow.h"

namespace {

constexpr int kSpanField = 2;

const Storage* Plotted(const MainFrame& frame) {
    const int index = frame.PlottedRecord();
    if (index < 0 || static_cast<size_t>(index) >= frame.Records().size()) return nullptr;
    return &frame.Records()[static_cast<size_t>(index)];
}

// The readout gets a field of its own, wide enough for the whole line, once a span is taken.
void ShowSpanText(MainFrame& frame, const wxString& text) {
    wxStatusBar* bar = frame.GetStatusBar();
    if (!bar) return;
    if (bar->GetFieldsCount() <= kSpanField) {
        if (text.IsEmpty()) return;
        const int widths[] = {-2, -1, -5};
        bar->SetFieldsCount(kSpanField + 1, widths);
    }
    bar->SetStatusText(text, kSpanField);
}

// The band is a layer of the plot only while there is a span, so that the views hold just
// their own layers otherwise.
void ShowSpanLayer(MainFrame& frame) {
    mpWindow* plot = frame.m_plot;
    int key = -1;
    for (const auto& [k, layer] : plot->GetLayers())
        if (layer == frame.m_spanLayer) key = k;
    const bool wanted = frame.m_spanLayer->Cursors().HasStart() && !plot->GetLayers().empty();
    if (wanted && key < 0) plot->AddLayer(frame.m_spanLayer);
    if (!wanted && key >= 0) plot->RemoveLayerAt(key);
}

} // namespace

void MainFrame::SetUpAnalysis() {
    const wxFont font(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    auto own = [this, &font](auto* layer, const wxColour& colour) {
        layer->SetFont(font);
        layer->SetPen(wxPen(colour, 2, wxPENSTYLE_SOLID));
        layer->SetContinuity(true);
        m_ownedLayers.emplace_back(layer);
        return layer;
    };
    // The second colours: beside blue flow and red pressure.
    m_compareFlow = own(new mpOverlayVector(""), wxColour(0, 150, 0));
    m_comparePressure = own(new mpOverlayVector(""), wxColour(230, 120, 0));
    m_comparePressureVorn = own(new mpOverlayVectorVorn(""), wxColour(230, 120, 0));
    m_spanLayer = new mpSpanLayer;
    m_ownedLayers.emplace_back(m_spanLayer);
    m_plot->SetSpanLayer(m_spanLayer);
}

void MainFrame::AddAnalysisLayers() {
    if (m_comparing) {
        if (m_flowShown) m_plot->AddLayer(m_compareFlow);
        if (m_pressureShown)
            m_plot->AddLayer(m_flowShown || m_volumeShown
                                 ? static_cast<mpLayer*>(m_comparePressureVorn)
                                 : m_comparePressure);
    }
    if (m_spanLayer && m_spanLayer->Cursors().HasStart()) m_plot->AddLayer(m_spanLayer);
}

void MainFrame::OnRecordPlotted(bool otherRecord) {
    if (otherRecord)
        ClearAnalysis();
    else
        UpdateSpanReadout();
}

void MainFrame::ClearAnalysis() {
    if (m_spanLayer) {
        m_spanLayer->Cursors().Clear();
        ShowSpanLayer(*this);
    }
    UpdateSpanReadout();
    EndComparison();
}

void MainFrame::ShowEventStatistics(wxCommandEvent&) {
    long selected = CurrentRow();
    if (selected < 0 || selected >= static_cast<long>(Records().size())) selected = PlottedRecord();
    StatisticsDialog dialog(this, Records(), static_cast<int>(selected), WaterUseReportOptions());
    dialog.ShowModal();
}

void MainFrame::CompareWithPlotted(wxCommandEvent&) {
    if (!CompareRecord(static_cast<int>(CurrentRow())) && GetStatusBar())
        SetStatusText("Choose another record to compare with the plotted one", 0);
}

void MainFrame::StopComparing(wxCommandEvent&) {
    EndComparison();
}

bool MainFrame::CompareRecord(int index) {
    const Storage* plotted = Plotted(*this);
    if (!plotted || index < 0 || static_cast<size_t>(index) >= Records().size() ||
        index == PlottedRecord())
        return false;
    const Storage& other = Records()[static_cast<size_t>(index)];
    const Comparison c = CompareRecords(*plotted, other);
    m_compareFlow->SetData(c.time, c.flow);
    m_comparePressure->SetData(c.time, c.pressure);
    m_comparePressureVorn->SetData(c.time, c.pressure);
    m_compareFlow->SetLegendName(ToWx(c.flowLegend));
    m_comparePressure->SetLegendName(ToWx(c.pressureLegend));
    m_comparePressureVorn->SetLegendName(ToWx(c.pressureLegend));
    m_comparing = true;
    m_dataMenu->Enable(ID_STOP_COMPARING, true);
    RebuildPlotLayers();
    m_plot->Fit();
    return true;
}

void MainFrame::EndComparison() {
    if (!m_comparing) return;
    m_comparing = false;
    m_dataMenu->Enable(ID_STOP_COMPARING, false);
    // The curves let go of the other record's series.
    const auto none = std::make_shared<const Series>();
    for (auto* layer : {m_compareFlow, m_comparePressure})
        layer->SetData(none, none);
    m_comparePressureVorn->SetData(none, none);
    RebuildPlotLayers();
    m_plot->Fit();
}

void MainFrame::OnRecordRightClick(wxListEvent& event) {
    const int row = static_cast<int>(event.GetIndex());
    wxMenu menu;
    menu.Append(ID_COMPARE_RECORD, "Compare with Plotted Record");
    menu.Append(ID_STOP_COMPARING, "Stop Comparing");
    menu.Enable(ID_COMPARE_RECORD, Plotted(*this) && row >= 0 && row != PlottedRecord() &&
                                       static_cast<size_t>(row) < Records().size());
    menu.Enable(ID_STOP_COMPARING, m_comparing);
    // The choice is taken here, for the row clicked, rather than sent as a menu command (which
    // would act on the current row).
    const int chosen = m_list->GetPopupMenuSelectionFromUser(menu);
    if (chosen == ID_COMPARE_RECORD) CompareRecord(row);
    if (chosen == ID_STOP_COMPARING) EndComparison();
}

void MainFrame::OnSpanChanged(wxCommandEvent&) {
    ShowSpanLayer(*this);
    UpdateSpanReadout();
}

void MainFrame::UpdateSpanReadout() {
    const Storage* record = Plotted(*this);
    const SpanCursors* span = m_spanLayer ? &m_spanLayer->Cursors() : nullptr;
    if (!record || !span || !span->HasStart()) {
        ShowSpanText(*this, "");
        return;
    }
    if (!span->IsComplete()) {
        ShowSpanText(*this, wxString::Format("Span from %s s: shift+click its end",
                                             ToWx(FixedText(*span->Start(), 2))));
        return;
    }
    ShowSpanText(*this,
                 ToWx(SpanReadout(ComputeSpanStatistics(*record, *span->Start(), *span->End()))));
}
