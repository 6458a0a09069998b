#pragma once

// "Supply Curve": a window with the supply curve of one record (a copy, so it stays while the
// workspace changes) and the residual pressure the flow is read at.

#include <functional>

#include <wx/frame.h>

#include "analysis/SupplyCurve.h"
#include "data/Storage.h"
#include "plot/SupplyCurveLayers.h"

class mpWindow;
class wxTextCtrl;

class SupplyCurveFrame : public wxFrame {
  public:
    static constexpr const char* kName = "supply_curve";
    // Called with a residual pressure the user set, to keep it as the setting.
    using ResidualChanged = std::function<void(char pressureUnit, double residual)>;

    SupplyCurveFrame(wxWindow* parent, const Storage& record, double residualPressure,
                     ResidualChanged changed);

    // The record's fit at a residual pressure; the plot shows it. False (nothing changes) when
    // the text is not a pressure.
    bool SetResidual(const wxString& text);
    const SupplyFit& Fit() const { return m_fit; }
    const SupplyCurveLayers& Layers() const { return m_layers; }
    mpWindow* Plot() const { return m_plot; }
    wxTextCtrl* ResidualField() const { return m_residual; }

  private:
    void ShowFit(double residual);

    Storage m_record;
    ResidualChanged m_changed;
    SupplyFit m_fit;
    SupplyCurveLayers m_layers;
    mpWindow* m_plot = nullptr;
    wxTextCtrl* m_residual = nullptr;
};
