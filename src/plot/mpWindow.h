#pragma once
// Placeholder: replaced by the real plot window and layers.
#include <wx/scrolwin.h>
class mpLayer { public: virtual ~mpLayer() = default; };
class mpWindow : public wxScrolledWindow {
public:
    mpWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
        : wxScrolledWindow(parent, id, pos, size, style) {}
};
