#pragma once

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
