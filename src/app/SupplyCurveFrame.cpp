/*
 * Shows the supply curve fitted to one record and lets the user change the residual pressure it is
 * read at. The Apply button and Enter in the field both go through SetResidual, which checks the
 * text, has ShowFit redo the fit and the plot's layers, and then tells the owner the new value
 * through m_changed. The window works on its own copy of the record.
 */
#include "app/SupplyCurveFrame.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "document/WaterUseSettings.h"
#include "app/WxText.h"
#include "data/UnitTexts.h"
#include "plot/mpWindow.h"

SupplyCurveFrame::SupplyCurveFrame(wxWindow* parent, const Storage& record, double residualPressure,
                                   ResidualChanged changed)
    : wxFrame(parent, wxID_ANY, "Supply Curve - " + ToWx(record.GetTitle()), wxDefaultPosition,
              wxSize(760, 560), wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, kName),
      m_record(record), m_changed(std::move(changed)) {
    auto* panel = new wxPanel(this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_plot = new mpWindow(panel, wxID_ANY, wxDefaultPosition, wxSize(720, 460));
    top->Add(m_plot, 1, wxEXPAND | wxALL, 6);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(
        new wxStaticText(panel, wxID_ANY,
                         wxString::Format("Residual pressure (%s):",
                                          PlotPressureTexts(record.GetPressureUnit()).curveUnit)),
        0, wxALIGN_CENTER_VERTICAL);
    // Without wxTE_PROCESS_ENTER the field would not send the wxEVT_TEXT_ENTER event bound below.
    m_residual = new wxTextCtrl(panel, wxID_ANY, SettingNumberText(residualPressure),
                                wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    row->Add(m_residual, 0, wxLEFT | wxRIGHT, 6);
    auto* apply = new wxButton(panel, wxID_APPLY, "Apply");
    row->Add(apply, 0, wxRIGHT, 6);
    row->AddStretchSpacer();
    row->Add(new wxButton(panel, wxID_CLOSE, "Close"));
    top->Add(row, 0, wxEXPAND | wxALL, 6);
    panel->SetSizer(top);
    auto* whole = new wxBoxSizer(wxVERTICAL);
    whole->Add(panel, 1, wxEXPAND);
    SetSizer(whole);
    // The plot fits the view to the size it has once laid out.
    Layout();

    auto apply_ = [this](wxCommandEvent&) {
        if (!SetResidual(m_residual->GetValue()))
            wxMessageBox("The residual pressure must be a number above 0.", "Message",
                         wxOK | wxICON_WARNING, this);
    };
    apply->Bind(wxEVT_BUTTON, apply_);
    m_residual->Bind(wxEVT_TEXT_ENTER, apply_);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_CLOSE);
    // Calls ShowFit and not SetResidual, so opening the window does not report the starting
    // pressure back as a user's change.
    ShowFit(residualPressure);
}

// Text that is no number, zero or a negative value returns false before anything is touched, so
// the old fit stays on show. "2,5" is taken as 2.5. The callback is optional and runs after the
// plot is up to date.
bool SupplyCurveFrame::SetResidual(const wxString& text) {
    const std::optional<double> value = ParseSettingNumber(text.utf8_string());
    if (!value || *value <= 0) return false;
    const double v = *value;
    ShowFit(v);
    if (m_changed) m_changed(m_record.GetPressureUnit(), v);
    return true;
}

// Each pass takes out whichever layer is first, as removing one changes the collection. Only when
// the plot is empty is m_layers replaced, and the new layers are built from the fit just stored in
// m_fit.
void SupplyCurveFrame::ShowFit(double residual) {
    m_fit = FitSupplyCurve(m_record, residual);
    // The plot refers to the old layers until they are taken out.
    while (m_plot->CountLayers() > 0)
        m_plot->RemoveLayerAt(m_plot->GetLayers().begin()->first);
    m_layers = AddSupplyCurveLayers(*m_plot, m_record, m_fit);
    m_plot->Fit();
}
