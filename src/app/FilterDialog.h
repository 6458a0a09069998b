#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

class wxButton;
class wxScrollEvent;
class wxSlider;
class wxStaticText;

// "%d point Moving average Filter" for a window of 2h + 1 samples.
wxString FilterLabelText(int halfWidth);

// Chooses the half-width h of the moving-average window with a slider (1 to 10).
class FilterDialog : public wxDialog {
  public:
    FilterDialog(wxWindow* parent, int halfWidth);

    // The half-width last chosen with the slider; meaningful after the dialog ended with Ok.
    int GetHalfWidth() const { return m_halfWidth; }
    wxSlider* GetSlider() const { return m_slider; }
    wxString LabelText() const;

  private:
    void OnScroll(wxScrollEvent& event);

    wxStaticText* m_label = nullptr;
    wxSlider* m_slider = nullptr;
    int m_halfWidth = 0;
    wxButton* m_okButton = nullptr;

    wxDECLARE_CLASS(FilterDialog);
    wxDECLARE_EVENT_TABLE();
};
