#pragma once
// Placeholder: replaced by the real seven-segment readouts.
#include <wx/window.h>
class kwxLCDDisplay : public wxWindow {
public:
    kwxLCDDisplay(wxWindow* parent, const wxPoint& pos, const wxSize& size)
        : wxWindow(parent, wxID_ANY, pos, size) {}
    void SetNumberDigits(int) {}
    void SetValue(const wxString& v) { m_value = v; }
    wxString GetValue() const { return m_value; }
private:
    wxString m_value;
};
class kwxLCDClock : public kwxLCDDisplay {
public:
    using kwxLCDDisplay::kwxLCDDisplay;
    void SetElapsedTime(float) {}
};
