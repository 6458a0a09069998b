#pragma once

// The supply curve of a record as plot layers: pressure against flow, every sample a dot, on a
// flow axis scaled by Q^1.85 so that the fitted curve P = S - k * Q^1.85 is a straight line,
// with the fit's numbers (or why there is none) written on the plot.

#include <memory>
#include <vector>

#include "analysis/SupplyCurve.h"
#include "data/Storage.h"
#include "plot/mpLayers.h"

class mpCanvas;

// The flow axis: ticks at round flows, placed where their Q^1.85 falls.
class mpSupplyFlowAxis : public mpScale {
  public:
    explicit mpSupplyFlowAxis(const wxString& name);
    void Plot(wxDC& dc, mpCanvas& w) override;

    wxDECLARE_ABSTRACT_CLASS(mpSupplyFlowAxis);
};

// Lines of text in a box at the top right of the curve area.
class mpTextBox : public mpInfoLayer {
  public:
    explicit mpTextBox(std::vector<wxString> lines);
    void Plot(wxDC& dc, mpCanvas& w) override;
    const std::vector<wxString>& Lines() const { return m_lines; }

  private:
    std::vector<wxString> m_lines;

    wxDECLARE_ABSTRACT_CLASS(mpTextBox);
};

// The fitted line: drawn on the dots' scale, widening it to reach the residual pressure.
class mpSupplyLine : public mpFXYVector {
  public:
    bool HasBBox() override { return false; }
    int WidensScale() const override { return 1; }
    void Plot(wxDC& dc, mpCanvas& w) override { DrawClippedCurve(dc, w); }
};

struct SupplyCurveLayers {
    mpFXYVector* dots = nullptr;
    mpSupplyLine* curve = nullptr; // null when the fit was refused
    mpTextBox* text = nullptr;
    std::vector<std::unique_ptr<mpLayer>> owned;
};

// The flow axis position of a flow: Q^1.85 (negative flows count as none).
double SupplyAxisX(double flow);

// Makes the layers for record and its fit and adds them to the canvas (which refers to them;
// the result owns them and must outlive its use by the canvas).
SupplyCurveLayers AddSupplyCurveLayers(mpCanvas& canvas, const Storage& record,
                                       const SupplyFit& fit);
