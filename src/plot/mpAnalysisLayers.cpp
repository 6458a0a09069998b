/*
 * Draws a measured span over the plot and the key entries of overlaid curves. The span is kept in
 * axis values and turned into pixels from the canvas's position and scale at each Plot, so it
 * follows zoom and pan.
 */
#include "plot/mpAnalysisLayers.h"

#include <algorithm>

#include "plot/PlotMath.h"
#include "plot/mpWindow.h"

wxDEFINE_EVENT(mpEVT_SPAN, wxCommandEvent);
wxIMPLEMENT_ABSTRACT_CLASS(mpSpanLayer, mpLayer);

namespace {
const wxColour kSpanFill(0, 120, 215, 48);
const wxColour kSpanEdge(0, 90, 170);
} // namespace

mpSpanLayer::mpSpanLayer() {
    m_type = mpLAYER_INFO;
    m_pen = wxPen(kSpanEdge, 1);
    m_brush = wxBrush(kSpanFill);
}

void mpSpanLayer::Plot(wxDC& dc, mpCanvas& w) {
    const std::optional<double> start = m_cursors.Start();
    if (!start) return;
    const wxRect area = CurveArea(w);
    wxDCClipper clip(dc, area);
    const int x0 = plotmath::PixelX(*start, w.GetPosX(), w.GetScaleX());
    // Without an end both cursors share a pixel, so the band is skipped and the two lines
    // coincide.
    const int x1 = plotmath::PixelX(m_cursors.End().value_or(*start), w.GetPosX(), w.GetScaleX());
    // Clamping to one pixel outside the area keeps far cursors from making huge rectangles. In an
    // area from 50 to 450, cursors at 500 and 600 both become 451 and nothing is filled.
    const int left = std::clamp(std::min(x0, x1), area.GetLeft() - 1, area.GetRight() + 1);
    const int right = std::clamp(std::max(x0, x1), area.GetLeft() - 1, area.GetRight() + 1);
    if (right > left) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(m_brush);
        dc.DrawRectangle(left, area.GetTop(), right - left + 1, area.GetHeight());
    }
    dc.SetPen(m_pen);
    for (const int x : {x0, x1})
        dc.DrawLine(x, area.GetTop(), x, area.GetBottom() + 1);
}

void DrawOverlayKey(wxDC& dc, mpCanvas& w, const mpLayer& layer, bool secondary) {
    const wxString& text = layer.GetLegendName();
    if (text.IsEmpty()) return;
    // Coordinates count from the canvas centre: at 800 by 600 the rows lie at -290 and -275.
    const int halfW = w.GetScrX() / 2, halfH = w.GetScrY() / 2;
    const int row = (secondary ? 25 : 10) - halfH;
    dc.SetFont(layer.GetFont());
    wxCoord tx = 0, ty = 0;
    dc.GetTextExtent(text, &tx, &ty);
    // Clear of the right scale's title, which runs down the right edge.
    const int textX = halfW - 60 - tx;
    dc.SetPen(layer.GetPen());
    dc.DrawLine(textX - 25, row, textX - 5, row);
    dc.DrawText(text, textX, row - ty / 2);
}
