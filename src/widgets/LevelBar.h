#pragma once

#include <wx/window.h>

// A small horizontal level bar with the gauge's interface (range, value). Drawn by the program
// itself: GTK's gauge ignores bar and background colours. The bar takes the foreground colour,
// the rest the background colour.
class LevelBar : public wxWindow {
  public:
    LevelBar(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, const wxString& name = "gauge");

    int GetRange() const { return m_range; }
    int GetValue() const { return m_value; }
    // Values are kept within 0 and the range.
    void SetValue(int value);

    // Frame, background and the bar's share of the width.
    void Render(wxDC& dc, wxSize size) const;

  private:
    void OnPaint(wxPaintEvent& event);

    int m_range;
    int m_value = 0;
};
