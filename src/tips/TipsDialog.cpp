/*
 * Shows one tip at a time as a picture with wrapped text, painted straight onto the dialog above
 * its row of controls. The constructor pairs texts with pictures and picks the first tip; after
 * that m_current alone decides what OnPaint draws, and OnNextTip advances it and repaints. Ticking
 * the check box is passed to the parent as an event.
 */
#include "tips/TipsDialog.h"

#include <ctime>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "images/Images.h"
#include "tips/TipText.h"

wxDEFINE_EVENT(EVT_SHOW_TIPS_CHANGED, wxCommandEvent);

Tip::Tip(const wxString& text, const wxBitmap& picture)
    : m_text(text), m_picture(std::make_shared<const wxBitmap>(picture)) {}

wxBEGIN_EVENT_TABLE(TipsDialog, wxDialog)
    EVT_PAINT(TipsDialog::OnPaint)
    EVT_BUTTON(TipsDialog::kNextTipId, TipsDialog::OnNextTip)
    EVT_CHECKBOX(TipsDialog::kCheckBoxId, TipsDialog::OnCheck)
wxEND_EVENT_TABLE()

namespace {
wxBitmap Picture(ButtonArt art) {
    return ButtonPicture(art, ArtState::Normal);
}
} // namespace

TipsDialog::TipsDialog(wxWindow* parent, bool showAtStartup, int firstTip)
    : wxDialog(parent, wxID_ANY, "Help Tips", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_owner(parent) {
    SetBackgroundColour(wxColour(236, 233, 216));

    // The order must match that of TipText, because the loop below pairs text and picture by index
    // alone.
    const wxBitmap pictures[kTipCount] = {
        Picture(ButtonArt::Record),  Picture(ButtonArt::Settings), Picture(ButtonArt::Upload),
        Picture(ButtonArt::Clear),   Picture(ButtonArt::Open),     TipPicture(),
        Picture(ButtonArt::Capture),
    };
    for (int i = 0; i < kTipCount; ++i)
        m_tips.emplace_back(TipText(i), pictures[i]);

    // The remainder keeps a large value in range, so 9 becomes 2; DrawTip indexes m_tips without a
    // check of its own.
    m_current = firstTip >= 0 ? firstTip % kTipCount : FirstTipIndex(std::time(nullptr));

    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, "");
    auto* ok = new wxButton(this, wxID_OK, "OK", wxPoint(0, 0), wxSize(100, 30));
    m_check = new wxCheckBox(this, kCheckBoxId, "Show Tips at Startup", wxDefaultPosition,
                             wxDefaultSize, 0, wxDefaultValidator, "check");
    // SetValue sends no check box event, so setting the initial state reports nothing to the
    // parent.
    m_check->SetValue(showAtStartup);
    auto* next = new wxButton(this, kNextTipId, "Next Tip", wxPoint(0, 0), wxSize(100, 30));

    // The tip itself is painted in the 100 px above the controls.
    box->Add(m_check, 0, wxLEFT, 10);
    box->Add(next, 0, wxLEFT, 40);
    box->Add(ok, 0, wxLEFT, 10);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(box, 0, wxTOP, 100);
    SetSizer(column);
    // Sizes the dialog to its contents and makes that its minimum, so it has to come after all
    // controls are added.
    column->SetSizeHints(this);
    // Return presses OK; it must not untick the check box.
    ok->SetDefault();
    ok->SetFocus();
}

// An invalid picture is skipped while the text is still drawn. Three lines land at heights 15, 35
// and 55.
void TipsDialog::DrawTip(wxDC& dc) const {
    const Tip& tip = m_tips[static_cast<size_t>(m_current)];
    if (tip.Picture().IsOk()) dc.DrawBitmap(tip.Picture(), 10, 10, false);
    int y = 15;
    for (const wxString& line : BreakTipLines(tip.Text())) {
        dc.DrawText(line, 100, y);
        y += 20;
    }
}

void TipsDialog::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DrawTip(dc);
}

void TipsDialog::OnNextTip(wxCommandEvent&) {
    // Wraps round, so tip 6 is followed by tip 0.
    m_current = (m_current + 1) % kTipCount;
    // Erases the background too, as DrawTip paints none and the previous tip would show through.
    Refresh(true);
}

void TipsDialog::OnCheck(wxCommandEvent&) {
    // Without a parent there is nobody to tell, and the tick changes only the box itself.
    if (!m_owner) return;
    wxCommandEvent event(EVT_SHOW_TIPS_CHANGED, m_check->GetValue() ? 1 : 0);
    event.SetEventObject(this);
    m_owner->GetEventHandler()->ProcessEvent(event);
}
