/*
 * Asks the user for a curve's line width or colour in modal dialogs. ChooseLineWidth runs a
 * PenDialog on the stack, whose buttons end the modal loop with an id, and reads the selection
 * while the dialog still exists. ChooseCurveColour does the same with the toolkit's colour dialog.
 */
#include "plot/PenDialog.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/choice.h>
#include <wx/sizer.h>

#include "plot/PlotView.h"

PenDialog::PenDialog(wxWindow* parent, int width)
    : wxDialog(parent, wxID_ANY, "Plot Line Style", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog") {
    wxArrayString items;
    for (int w = 1; w <= kMaxLineWidth; ++w)
        items.Add(wxString::Format("Line width %d", w));
    m_choice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(150, 50), items, 0,
                            wxDefaultValidator, "choice");
    m_choice->SetSelection(SelectionForWidth(width));

    auto* ok = new wxButton(this, wxID_OK, "Ok", wxDefaultPosition, wxSize(60, 30), 0,
                            wxDefaultValidator, "button");
    auto* close = new wxButton(this, wxID_CANCEL, "&Close", wxDefaultPosition, wxSize(60, 30), 0,
                               wxDefaultValidator, "button");
    ok->Bind(wxEVT_BUTTON, &PenDialog::OnOk, this);
    close->Bind(wxEVT_BUTTON, &PenDialog::OnClose, this);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 1, wxALL, 10);
    buttons->Add(close, 1, wxTOP | wxRIGHT, 10);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_choice, 0, wxALL, 10);
    column->Add(buttons, 1, wxEXPAND);
    SetSizerAndFit(column);
    // Wide enough for the whole title beside the window manager's buttons.
    const int titleWidth = GetTextExtent(GetTitle()).GetWidth() * 3 / 2 + 120;
    // Fitting comes first because it sets the size compared here. A title 130 pixels wide asks for
    // 130 * 3 / 2 + 120 = 315; a dialog already that wide keeps its size.
    if (GetSize().GetWidth() < titleWidth) SetSize(wxSize(titleWidth, GetSize().GetHeight()));
}

int PenDialog::GetWidth() const {
    return WidthForSelection(m_choice->GetSelection());
}

void PenDialog::OnOk(wxCommandEvent&) {
    EndModal(wxID_OK);
}

void PenDialog::OnClose(wxCommandEvent&) {
    EndModal(wxID_CANCEL);
}

bool ChooseLineWidth(wxWindow* parent, int& width) {
    PenDialog dialog(parent, width);
    if (dialog.ShowModal() != wxID_OK) return false;
    // "Ok" with no item chosen is no choice: a zero-width pen would not be a line width.
    const int chosen = dialog.GetWidth();
    if (chosen < 1) return false;
    // The caller's width is written only here, so a cancel or an empty selection leaves it as it
    // was.
    width = chosen;
    return true;
}

wxColour ChooseCurveColour(wxWindow* parent, const wxColour& current) {
    wxColourData data;
    data.SetChooseFull(true);
    if (current.IsOk()) data.SetColour(current);
    // Fills the 16 custom slots with an even grey ramp, from 0 (black) in steps of 16 up to 240.
    for (int i = 0; i < 16; ++i)
        data.SetCustomColour(i, wxColour(16 * i, 16 * i, 16 * i));
    wxColourDialog dialog(parent, &data);
    // A cancel gives an invalid colour, so callers must test IsOk() before using the result.
    if (dialog.ShowModal() != wxID_OK) return wxNullColour;
    return dialog.GetColourData().GetColour();
}
