/*
 * Keeps the plot's layers by key, passes measuring and drawing on to them, and fits the view to
 * their data. FitTo first has UpdateBBox gather the ranges, then computes the view from them.
 */
#include "plot/mpCanvas.h"

#include <algorithm>

#include "plot/mpLayers.h"

bool mpCanvas::AddLayer(mpLayer* layer) {
    if (!layer) return false;
    // The key is the number of layers; should that key still be taken (a middle key was
    // removed), the next free one keeps the taken layer from being dropped.
    int key = CountLayers();
    while (m_layers.count(key))
        ++key;
    m_layers[key] = layer;
    return true;
}

void mpCanvas::RemoveLayerAt(int key) {
    // Drops the entry without deleting the layer, which the canvas does not own.
    m_layers.erase(key);
}

mpLayer* mpCanvas::GetLayer(int key) const {
    if (key < 0 || key >= CountLayers()) return nullptr;
    const auto it = m_layers.find(key);
    return it == m_layers.end() ? nullptr : it->second;
}

double mpCanvas::CursorValue() const {
    if (m_cursorValue) return *m_cursorValue;
    // With a width of 800 and the mouse at 500, the offset is 100; at scale 2 and position 10 the
    // value is 60.
    const int fromOrigin = m_mouseX - m_scrX / 2; // the origin is a whole pixel
    return fromOrigin / m_view.scaleX + m_view.posX;
}

void mpCanvas::Measure() {
    for (const auto& [key, layer] : m_layers)
        layer->Measure(*this);
}

void mpCanvas::PlotLayers(wxDC& dc) {
    for (const auto& [key, layer] : m_layers)
        layer->Plot(dc, *this);
}

bool mpCanvas::UpdateBBox() {
    bool first = true;
    for (const auto& [key, layer] : m_layers) {
        if (!layer->HasBBox()) continue;
        // The first layer with a box sets the time and primary ranges; a later one sets just the
        // secondary range.
        if (first) {
            m_minX = layer->GetMinX();
            m_maxX = layer->GetMaxX();
            m_minY = layer->GetMinY();
            m_maxY = layer->GetMaxY();
            first = false;
        } else {
            m_minY2 = layer->GetMinY();
            m_maxY2 = layer->GetMaxY();
        }
    }
    // Widening starts from ranges already set, hence the second pass. Layers that merely widen
    // cannot make a box on their own.
    if (!first) {
        for (const auto& [key, layer] : m_layers)
            WidenBBox(*layer);
    }
    return !first;
}

void mpCanvas::WidenBBox(mpLayer& layer) {
    const int scale = layer.WidensScale();
    if (scale == 0) return;
    m_minX = std::min(m_minX, layer.GetMinX());
    m_maxX = std::max(m_maxX, layer.GetMaxX());
    // 1 widens the primary range, other non-zero values the secondary; the horizontal range is
    // shared.
    double& low = scale == 1 ? m_minY : m_minY2;
    double& high = scale == 1 ? m_maxY : m_maxY2;
    low = std::min(low, layer.GetMinY());
    high = std::max(high, layer.GetMaxY());
}

bool mpCanvas::FitTo(int width, int height) {
    // With no box to fit, the view stays as it was.
    if (!UpdateBBox()) return false;
    const plotmath::BBox box{m_minX, m_maxX, m_minY, m_maxY, m_minY2, m_maxY2};
    m_view = plotmath::FitView(m_view, box, width, height);
    return true;
}
