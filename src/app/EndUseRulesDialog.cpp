/*
 * Edits the ordered end-use rules in a grid, with two text fields for the event gap and the leak
 * time. ShowRules turns rules into cell texts and Read turns the texts back, so the grid itself
 * holds the working copy and the row commands simply rearrange its cells. Rules are kept in
 * litres, and Shown and Kept convert at that border when the table is in gallons. OnOk runs Read
 * as a check and lets the dialog close only when it succeeds; the caller's rules and settings
 * change only through a successful Read.
 */
#include "app/EndUseRulesDialog.h"

#include <cmath>

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "data/UnitTexts.h"

namespace {

enum { ID_ADD_RULE = wxID_HIGHEST + 1, ID_REMOVE_RULE, ID_RULE_UP, ID_RULE_DOWN, ID_DEFAULTS };

constexpr double kLitresPerGallon = 3.785411784;

// The four ranges of a rule, in the order of the table's columns after the category.
Range EndUseRule::*const kRanges[] = {&EndUseRule::duration, &EndUseRule::volume,
                                      &EndUseRule::peakFlow, &EndUseRule::meanFlow};

// Rules keep litres; the table shows the records' unit. Durations are seconds either way.
double Shown(double litres, int range, int flowUnit) {
    // Range 0 is the duration. In gallons, 37.85411784 litres show as 10, and Kept turns 10 back
    // into 37.85411784.
    return range == 0 || flowUnit == 1 ? litres : litres / kLitresPerGallon;
}
double Kept(double shown, int range, int flowUnit) {
    return range == 0 || flowUnit == 1 ? shown : shown * kLitresPerGallon;
}

// Empty is an open bound; anything else must be a number of at least 0.
bool ParseBound(const wxString& text, std::optional<double>& value) {
    value.reset();
    // Trim edits a string in place, hence the copy. A blank text succeeds with no value, so a
    // caller that needs a number must also test value.
    if (wxString(text).Trim().Trim(false).empty()) return true;
    value = ParseSettingNumber(text.utf8_string());
    // On false, value may still hold the negative number that was refused.
    return value && *value >= 0;
}

} // namespace

// Any flowUnit but 1 becomes 0, which stands for gallons. The settings are copied whole because
// Read starts from that copy and changes just the two values that have a field here.
EndUseRulesDialog::EndUseRulesDialog(wxWindow* parent, const EndUseRules& rules,
                                     const WaterUseSettings& settings, int flowUnit)
    : wxDialog(parent, wxID_ANY, "End Use Rules", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_flowUnit(flowUnit == 1 ? 1 : 0), m_settings(settings) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY,
                              "The first rule an event fits names its end use; an empty bound "
                              "is open. Events no rule fits are \"Other\"."),
             0, wxALL, 10);

    const FlowUnitTexts& units = FlowTexts(m_flowUnit);
    m_grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxSize(860, 300));
    // One column for the end use, then a least and a most for each of the four ranges: 1 + 4 * 2 =
    // 9. The rows come from ShowRules at the end of the constructor.
    m_grid->CreateGrid(0, 9);
    const wxString volume = units.csvVolumeUnit, flow = units.csvFlowUnit;
    const wxString headings[] = {"End use",
                                 "Shortest (s)",
                                 "Longest (s)",
                                 "Least volume (" + volume + ")",
                                 "Most volume (" + volume + ")",
                                 "Least peak (" + flow + ")",
                                 "Most peak (" + flow + ")",
                                 "Least mean (" + flow + ")",
                                 "Most mean (" + flow + ")"};
    for (int c = 0; c < 9; ++c)
        m_grid->SetColLabelValue(c, headings[c]);
    m_grid->SetColLabelSize(wxGRID_AUTOSIZE);
    m_grid->SetDefaultColSize(88);
    m_grid->SetColSize(0, 130);
    m_grid->SetRowLabelSize(40);
    top->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* rowButtons = new wxBoxSizer(wxHORIZONTAL);
    rowButtons->Add(new wxButton(this, ID_ADD_RULE, "Add Rule"), 0, wxRIGHT, 4);
    rowButtons->Add(new wxButton(this, ID_REMOVE_RULE, "Remove Rule"), 0, wxRIGHT, 4);
    rowButtons->Add(new wxButton(this, ID_RULE_UP, "Move Up"), 0, wxRIGHT, 4);
    rowButtons->Add(new wxButton(this, ID_RULE_DOWN, "Move Down"), 0, wxRIGHT, 4);
    rowButtons->AddStretchSpacer();
    rowButtons->Add(new wxButton(this, ID_DEFAULTS, "Restore Defaults"));
    top->Add(rowButtons, 0, wxEXPAND | wxALL, 10);

    auto* fields = new wxFlexGridSizer(2, wxSize(8, 4));
    fields->Add(new wxStaticText(this, wxID_ANY, "Flows closer than this are one event (s):"), 0,
                wxALIGN_CENTER_VERTICAL);
    m_gap = new wxTextCtrl(this, wxID_ANY, SettingNumberText(settings.events.gapSeconds));
    fields->Add(m_gap);
    fields->Add(
        new wxStaticText(this, wxID_ANY, "Flow that never stops this long is a leak (min):"), 0,
        wxALIGN_CENTER_VERTICAL);
    m_leak = new wxTextCtrl(this, wxID_ANY, SettingNumberText(settings.events.leakMinutes));
    fields->Add(m_leak);
    top->Add(fields, 0, wxLEFT | wxRIGHT, 10);

    top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { AddRule(); }, ID_ADD_RULE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveRule(); }, ID_REMOVE_RULE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveRule(-1); }, ID_RULE_UP);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveRule(1); }, ID_RULE_DOWN);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RestoreDefaults(); }, ID_DEFAULTS);
    Bind(wxEVT_BUTTON, &EndUseRulesDialog::OnOk, this, wxID_OK);
    ShowRules(rules);
}

void EndUseRulesDialog::ShowRules(const EndUseRules& rules) {
    // Old rows are removed, not overwritten: appended rows start blank, and an open bound is never
    // written below, so its cell has to be empty already.
    if (m_grid->GetNumberRows() > 0) m_grid->DeleteRows(0, m_grid->GetNumberRows());
    m_grid->AppendRows(static_cast<int>(rules.size()));
    wxArrayString names;
    for (EndUse use : kAllEndUses)
        names.Add(EndUseLabel(use));
    for (int r = 0; r < static_cast<int>(rules.size()); ++r) {
        const EndUseRule& rule = rules[static_cast<size_t>(r)];
        m_grid->SetCellEditor(r, 0, new wxGridCellChoiceEditor(names));
        m_grid->SetCellValue(r, 0, EndUseLabel(rule.category));
        for (int k = 0; k < 4; ++k) {
            const Range& range = rule.*kRanges[k];
            // Range k fills columns 1 + 2k and 2 + 2k; the peak flow, k = 2, goes to columns 5 and
            // 6.
            if (range.min)
                m_grid->SetCellValue(r, 1 + 2 * k,
                                     SettingNumberText(Shown(*range.min, k, m_flowUnit)));
            if (range.max)
                m_grid->SetCellValue(r, 2 + 2 * k,
                                     SettingNumberText(Shown(*range.max, k, m_flowUnit)));
        }
    }
}

bool EndUseRulesDialog::Read(EndUseRules& rules, WaterUseSettings& settings,
                             wxString* error) const {
    // Filled aside and moved out at the end, so a failure part-way leaves the caller's rules and
    // settings as they were.
    EndUseRules read;
    for (int r = 0; r < m_grid->GetNumberRows(); ++r) {
        EndUseRule rule;
        const wxString name = m_grid->GetCellValue(r, 0);
        bool known = false;
        for (EndUse use : kAllEndUses)
            if (name == EndUseLabel(use)) {
                rule.category = use;
                known = true;
            }
        if (!known) {
            if (error) *error = wxString::Format("Rule %d: choose its end use.", r + 1);
            return false;
        }
        for (int k = 0; k < 4; ++k) {
            Range& range = rule.*kRanges[k];
            for (int side = 0; side < 2; ++side) {
                const int column = 1 + 2 * k + side;
                std::optional<double>& bound = side == 0 ? range.min : range.max;
                if (!ParseBound(m_grid->GetCellValue(r, column), bound)) {
                    if (error)
                        *error = wxString::Format("Rule %d: \"%s\" is not a number of %s.", r + 1,
                                                  m_grid->GetCellValue(r, column),
                                                  m_grid->GetColLabelValue(column));
                    return false;
                }
                // Converted before the least and the most are compared; both go through the same
                // factor, so their order is the one the user sees.
                if (bound) bound = Kept(*bound, k, m_flowUnit);
            }
            // Equal bounds pass, and a range with an open side has nothing to compare.
            if (range.min && range.max && *range.min > *range.max) {
                if (error)
                    *error = wxString::Format("Rule %d: the least %s is above the most.", r + 1,
                                              k == 0   ? "duration"
                                              : k == 1 ? "volume"
                                              : k == 2 ? "peak flow"
                                                       : "mean flow");
                return false;
            }
        }
        read.push_back(rule);
    }
    std::optional<double> gap, leak;
    // ParseBound accepts a blank field as an open bound, but the gap must have a value, so an
    // empty result is refused too. The leak time below follows the same rule, and neither may be
    // 0.
    if (!ParseBound(m_gap->GetValue(), gap) || !gap || *gap <= 0) {
        if (error) *error = "The gap between events must be a number of seconds above 0.";
        return false;
    }
    if (!ParseBound(m_leak->GetValue(), leak) || !leak || *leak <= 0) {
        if (error)
            *error = "The time before a leak is flagged must be a number of minutes above 0.";
        return false;
    }
    rules = std::move(read);
    // Settings without a field here come through unchanged from the constructor's copy.
    settings = m_settings;
    settings.events.gapSeconds = *gap;
    settings.events.leakMinutes = *leak;
    return true;
}

void EndUseRulesDialog::RestoreDefaults() {
    // Only the dialog's contents change; the caller's rules stay as they are until Read is called.
    ShowRules(DefaultEndUseRules());
    const WaterUseSettings defaults;
    m_gap->SetValue(SettingNumberText(defaults.events.gapSeconds));
    m_leak->SetValue(SettingNumberText(defaults.events.leakMinutes));
}

void EndUseRulesDialog::AddRule() {
    // The new rule goes below the current row: with the cursor on row 1 it becomes row 2 and later
    // rules move down. The place matters because the first fitting rule wins.
    const int at = m_grid->GetNumberRows() > 0 ? m_grid->GetGridCursorRow() + 1 : 0;
    m_grid->InsertRows(at, 1);
    wxArrayString names;
    for (EndUse use : kAllEndUses)
        names.Add(EndUseLabel(use));
    m_grid->SetCellEditor(at, 0, new wxGridCellChoiceEditor(names));
    m_grid->SetCellValue(at, 0, EndUseLabel(EndUse::Other));
    m_grid->SetGridCursor(at, 0);
}

void EndUseRulesDialog::RemoveRule() {
    const int row = m_grid->GetGridCursorRow();
    if (row < 0 || row >= m_grid->GetNumberRows()) return;
    m_grid->DeleteRows(row, 1);
}

void EndUseRulesDialog::MoveRule(int by) {
    const int row = m_grid->GetGridCursorRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= m_grid->GetNumberRows()) return;
    // Swaps the texts with the neighbouring row, cell by cell. The editors can stay where they
    // are, as each row offers the same choices in column 0.
    for (int c = 0; c < m_grid->GetNumberCols(); ++c) {
        const wxString a = m_grid->GetCellValue(row, c);
        m_grid->SetCellValue(row, c, m_grid->GetCellValue(to, c));
        m_grid->SetCellValue(to, c, a);
    }
    // The cursor follows the rule, so repeated clicks carry the same rule further.
    m_grid->SetGridCursor(to, m_grid->GetGridCursorCol());
}

void EndUseRulesDialog::OnOk(wxCommandEvent& event) {
    // Text still in an open cell editor is not in the table yet; without this, Read would see the
    // old value.
    m_grid->SaveEditControlValue();
    EndUseRules rules;
    WaterUseSettings settings;
    wxString error;
    if (!Read(rules, settings, &error)) {
        wxMessageBox(error, "Message", wxOK | wxICON_WARNING, this);
        return;
    }
    // Skipping hands the event on to wxDialog, which closes with wxID_OK; the return above keeps
    // the dialog open for a correction. The values read here served as a check and are dropped.
    event.Skip();
}
