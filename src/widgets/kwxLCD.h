#pragma once

#include <wx/colour.h>
#include <wx/timer.h>
#include <wx/window.h>

// Seven-segment readouts: the text right-aligned in digit cells, scaled to the window.
class kwxLCDDisplay : public wxWindow {
  public:
    kwxLCDDisplay(wxWindow* parent, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

    void SetNumberDigits(int cells);
    int GetNumberDigits() const { return m_cells; }
    void SetValue(const wxString& value);
    wxString GetValue() const { return m_value; }
    void SetLightColour(const wxColour& colour);
    wxColour GetLightColour() const { return m_light; }
    void SetGrayColour(const wxColour& colour);
    wxColour GetGrayColour() const { return m_gray; }

    // Background, every cell's segments (lit or unlit), colons and decimal points.
    void Render(wxDC& dc, wxSize size) const;

  private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    int m_cells = 5;
    wxString m_value;
    wxColour m_light{60, 80, 200};
    wxColour m_gray{236, 233, 216};
};

// A readout of hours, minutes and seconds. Its timer exists for the clock mode of such
// readouts; the program only ever sets the time itself.
class kwxLCDClock : public kwxLCDDisplay {
  public:
    static constexpr int kTimerId = 3001;

    kwxLCDClock(wxWindow* parent, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    void SetElapsedTime(float seconds);
    const wxTimer& Timer() const { return m_timer; }

  private:
    wxTimer m_timer;
};
