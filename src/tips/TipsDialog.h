#pragma once
// Placeholder: replaced by the real tips dialog.
#include <wx/dialog.h>
class TipsDialog : public wxDialog {
public:
    TipsDialog(wxWindow* parent, bool showAtStartup)
        : wxDialog(parent, wxID_ANY, "Help Tips") { (void)showAtStartup; }
};
