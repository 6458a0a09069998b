#pragma once
// Placeholder: replaced by the real picture button.
#include <wx/bmpbuttn.h>
class wxVornButton : public wxBitmapButton {
public:
    wxVornButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxString& label,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = "button")
        : wxBitmapButton(parent, id, bitmap, pos, size, style, validator, name) { SetLabel(label); }
};
