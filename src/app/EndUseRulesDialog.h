#pragma once

// "End Use Rules": the ordered list of rules (the first that fits an event names its end use)
// in a table, one row per rule, an empty bound open; the gap that splits events and the time
// after which unbroken flow is a possible leak. Volumes and flows in the records' unit.

#include <wx/dialog.h>

#include "document/WaterUseSettings.h"

class wxGrid;
class wxTextCtrl;

class EndUseRulesDialog : public wxDialog {
  public:
    // flowUnit: 1 litres, anything else US gallons.
    EndUseRulesDialog(wxWindow* parent, const EndUseRules& rules, const WaterUseSettings& settings,
                      int flowUnit);

    // What the table and fields hold; false with the reason when a value is not a number.
    bool Read(EndUseRules& rules, WaterUseSettings& settings, wxString* error) const;
    void ShowRules(const EndUseRules& rules);
    void RestoreDefaults();
    // Row editing, on the table's current row.
    void AddRule();
    void RemoveRule();
    void MoveRule(int by);

    wxGrid* Grid() const { return m_grid; }
    wxTextCtrl* GapField() const { return m_gap; }
    wxTextCtrl* LeakField() const { return m_leak; }

  private:
    void OnOk(wxCommandEvent& event);

    int m_flowUnit;
    WaterUseSettings m_settings;
    wxGrid* m_grid = nullptr;
    wxTextCtrl* m_gap = nullptr;
    wxTextCtrl* m_leak = nullptr;
};
