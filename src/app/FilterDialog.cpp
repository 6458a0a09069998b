/*
 * Shows a slider for the half-width and a label that follows it with the resulting window size.
 * Each scroll event stores the slider's value, so the choice can still be read once the dialog has
 * closed; both buttons rely on wxDialog's own handling of the OK and Cancel ids.
 */
#include "app/FilterDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

namespace {
constexpr int kSliderId = 0;
constexpr int kMinHalfWidth = 1;
constexpr int kMaxHalfWidth = 10;
} // namespace

// A centre sample with halfWidth neighbours on each side makes the count odd: 1 gives 3 points, 10
// gives 21.
wxString FilterLabelText(int halfWidth) {
    return wxString::Format("%d point Moving average Filter", 2 * halfWidth + 1);
}

wxIMPLEMENT_CLASS(FilterDialog, wxDialog);

// Scroll events are matched by id, so the slider must be created with kSliderId.
wxBEGIN_EVENT_TABLE(FilterDialog, wxDialog)
    EVT_COMMAND_SCROLL(kSliderId, FilterDialog::OnScroll)
wxEND_EVENT_TABLE()

FilterDialog::FilterDialog(wxWindow* parent, int halfWidth)
    : wxDialog(parent, wxID_ANY, "Filter Settings"), m_halfWidth(halfWidth) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_label = new wxStaticText(this, wxID_ANY, FilterLabelText(halfWidth));
    column->Add(m_label, 0, wxALL, 20);

    m_slider = new wxSlider(this, kSliderId, halfWidth, kMinHalfWidth, kMaxHalfWidth,
                            wxDefaultPosition, wxSize(180, -1), wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    m_slider->SetTickFreq(1);
    column->Add(m_slider, 0, wxALIGN_CENTER_HORIZONTAL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_okButton = new wxButton(this, wxID_OK, "Ok");
    auto* closeButton = new wxButton(this, wxID_CANCEL, "&Close");
    buttons->Add(m_okButton, 1, wxALL, 10);
    buttons->Add(closeButton, 1, wxTOP | wxRIGHT, 10);
    column->Add(buttons, 0, wxEXPAND);

    SetSizerAndFit(column);
}

wxString FilterDialog::LabelText() const {
    return m_label->GetLabel();
}

void FilterDialog::OnScroll(wxScrollEvent& event) {
    m_halfWidth = m_slider->GetValue();
    m_label->SetLabel(FilterLabelText(m_halfWidth));
    event.Skip();
}
