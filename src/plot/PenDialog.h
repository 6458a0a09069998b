#pragma once

#include <wx/colour.h>
#include <wx/dialog.h>

class wxChoice;

// "Plot Line Style": picks a curve width of 1 to 7 pixels.
class PenDialog : public wxDialog {
  public:
    // width 1..7 preselects its item; any other width leaves the choice empty.
    PenDialog(wxWindow* parent, int width);

    // The chosen width, 0 when no item is selected.
    int GetWidth() const;
    wxChoice* GetChoice() const { return m_choice; }

  private:
    void OnOk(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

    wxChoice* m_choice = nullptr;
};

// Runs "Plot Line Style" at width; true with the chosen width (1 to 7) when one was chosen.
bool ChooseLineWidth(wxWindow* parent, int& width);
// The colour dialog, full, at a curve's colour with a grey ramp of custom colours; the chosen
// colour, or an invalid one when cancelled.
wxColour ChooseCurveColour(wxWindow* parent, const wxColour& current);
