#pragma once

// Layers for studying a record: a measured span and another record's curves laid over it.

#include <wx/dc.h>
#include <wx/event.h>

#include "analysis/Span.h"
#include "plot/mpLayers.h"

// The span's cursors moved or were cleared (sent to the plot window's parent, any id).
wxDECLARE_EVENT(mpEVT_SPAN, wxCommandEvent);

// The span between two cursors on the time axis, in seconds, so that it stays on the data
// through zoom, pan and resize: a shaded band between the value axes, or one cursor line
// while only the start is set.
class mpSpanLayer : public mpLayer {
  public:
    mpSpanLayer();

    bool HasBBox() override { return false; }
    void Plot(wxDC& dc, mpCanvas& w) override;

    SpanCursors& Cursors() { return m_cursors; }
    const SpanCursors& Cursors() const { return m_cursors; }

  private:
    SpanCursors m_cursors;

    wxDECLARE_ABSTRACT_CLASS(mpSpanLayer);
};

// Draws its key entry (a line in its pen and its legend name) at the top right, on the row of
// the key of the scale it is drawn on.
void DrawOverlayKey(wxDC& dc, mpCanvas& w, const mpLayer& layer, bool secondary);

// A curve drawn on the scale of the plotted record without setting it: it widens the scale to
// fit, takes no measurement and draws no titles.
template <class Vector> class mpOverlaySeries : public Vector {
  public:
    using Vector::Vector;

    bool HasBBox() override { return false; }
    int WidensScale() const override { return this->IsSecondary() ? 2 : 1; }
    void Measure(mpCanvas&) override {}
    void Plot(wxDC& dc, mpCanvas& w) override {
        this->DrawClippedCurve(dc, w);
        DrawOverlayKey(dc, w, *this, this->IsSecondary());
    }
};
using mpOverlayVector = mpOverlaySeries<mpFXYVector>;
using mpOverlayVectorVorn = mpOverlaySeries<mpFXYVectorVorn>;
