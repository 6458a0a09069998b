// The main window's side of the water-use tools: the end-use rules, the end-use window, the
// supply curve, and the hand-set categories kept beside the workspace.
#include <algorithm>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app/Config.h"
#include "app/EndUseRulesDialog.h"
#include "app/EndUseWindow.h"
#include "app/MainFrame.h"
#include "app/SupplyCurveFrame.h"
#include "app/WaterUse.h"
#include "app/WxText.h"
#include "plot/mpWindow.h"

// The items are bound here as well as added, so a new water-use command needs both its Append and
// its Bind in this method.
void MainFrame::AddWaterUseMenus(wxMenu* graph, wxMenu* data) {
    graph->Append(ID_SUPPLY_CURVE, "Supply Curve",
                  "Pressure against flow of the plotted record, with the supply's fitted curve");
    data->Append(ID_END_USE_RULES, "End Use Rules...",
                 "The rules that name each flow event's end use");
    data->Append(ID_END_USES, "End Uses...",
                 "The flow events of the records, their end uses and leaks");
    Bind(wxEVT_MENU, &MainFrame::ShowSupplyCurve, this, ID_SUPPLY_CURVE);
    Bind(wxEVT_MENU, &MainFrame::ShowEndUseRules, this, ID_END_USE_RULES);
    Bind(wxEVT_MENU, &MainFrame::ShowEndUses, this, ID_END_USES);
}

// The state is built on first use, so methods that only ask about it can test m_waterUse and avoid
// creating it. It is tied to m_workspace, which must outlive it. A problem while loading is logged
// once, and the state is used all the same.
WaterUse& MainFrame::WaterUseState() const {
    if (!m_waterUse) {
        m_waterUse = std::make_shared<WaterUse>(m_workspace);
        std::string problem;
        // GetPath drops the file name, so the rules are looked for in the folder that holds the
        // settings file.
        m_waterUse->Load(ToPath(wxFileName(ConfigFilePath()).GetPath()), &problem);
        if (!problem.empty()) wxLogError("%s", wxString::FromUTF8(problem));
    }
    return *m_waterUse;
}

// Rules and settings are taken as they stand now; the hand-set categories are applied later
// through a function, once the report has found its events.
WaterUseOptions MainFrame::WaterUseReportOptions() const {
    WaterUse& state = WaterUseState();
    WaterUseOptions options;
    options.rules = state.Rules();
    options.settings = state.Settings();
    // The entries are copied into the function, but the records are held by pointer, so it must
    // run while the workspace's record list is still in place and unchanged.
    options.applyHandSet = [entries = state.Entries(),
                            all = &Records()](std::vector<FlowEvent>& events,
                                              const std::vector<const Storage*>& records) {
        // The report's records are some of the workspace's: its entries by the report's index.
        std::vector<HandSetEndUse> ours;
        // Records are matched by address, not by content. If the report holds only workspace
        // record 3, an entry for record 3 is passed on as record 0, and entries for other records
        // are dropped. The bounds test comes first, so an entry for a record that no longer exists
        // is never looked up.
        for (size_t r = 0; r < records.size(); ++r)
            for (const HandSetEndUse& entry : entries)
                if (static_cast<size_t>(entry.record) < all->size() &&
                    &(*all)[static_cast<size_t>(entry.record)] == records[r])
                    ours.push_back(
                        {static_cast<int>(r), entry.number, entry.start, entry.category});
        ApplyHandSetEndUses(events, ours);
    };
    return options;
}

// If the water-use state was never created there is nothing set by hand to write, and no file is
// touched.
void MainFrame::SaveEndUsesBeside(const wxString& workspacePath) {
    if (!m_waterUse) return;
    std::string error;
    if (!m_waterUse->SaveBeside(ToPath(workspacePath), &error))
        wxLogError("%s", wxString::Format("The end uses set by hand were not saved: %s",
                                          wxString::FromUTF8(error)));
}

// Unlike saving, opening creates the state when needed. An open end-use window is reloaded even
// after a problem, since the records it lists have changed.
void MainFrame::OpenEndUsesBeside(const wxString& workspacePath) {
    const std::string problem = WaterUseState().OpenBeside(ToPath(workspacePath));
    if (!problem.empty())
        wxLogError("%s", wxString::Format("The end uses set by hand were ignored: %s",
                                          wxString::FromUTF8(problem)));
    // The search by name covers this window's descendants, and the cast is sound only as long as
    // no other kind of window carries that name.
    if (auto* window = wxWindow::FindWindowByName(EndUseWindow::kName, this))
        static_cast<EndUseWindow*>(window)->Reload();
}

// Asks without creating the state: one never built has no changes.
bool MainFrame::EndUsesUnsaved() const {
    return m_waterUse && m_waterUse->Changed();
}

void MainFrame::CloseWaterUseWindows() {
    // The end-use window listens to the workspace, which goes before the child windows do.
    for (wxWindow* child : GetChildren())
        if (auto* window = dynamic_cast<EndUseWindow*>(child)) {
            // Detached before Destroy, because wx can put off the actual deletion of a window and
            // it must not be listening in the meantime.
            window->Detach();
            window->Destroy();
        }
}

// The dialog shows flows in the plotted record's unit, or in the program's current unit when
// nothing valid is plotted. If its fields cannot be read, the rules and settings stay as they
// were.
void MainFrame::ShowEndUseRules(wxCommandEvent&) {
    WaterUse& state = WaterUseState();
    const int plotted = PlottedRecord();
    const int flowUnit = m_workspace.Valid(plotted)
                             ? Records()[static_cast<size_t>(plotted)].GetFlowUnit()
                             : (g_flowUnitsMetric ? 1 : 0);
    EndUseRulesDialog dialog(this, state.Rules(), state.Settings(), flowUnit);
    if (dialog.ShowModal() != wxID_OK) return;
    EndUseRules rules;
    WaterUseSettings settings;
    if (!dialog.Read(rules, settings, nullptr)) return;
    std::string error;
    // The settings are attempted only if the rules were accepted; one message covers either
    // failure.
    if (!state.SetRules(rules, &error) || !state.SetSettings(settings, &error))
        wxLogError("%s", wxString::Format("The end-use rules were not saved: %s",
                                          wxString::FromUTF8(error)));
    if (auto* window = wxWindow::FindWindowByName(EndUseWindow::kName, this))
        static_cast<EndUseWindow*>(window)->Reload();
}

// There is a single end-use window: an open one is refreshed and brought forward, and a new one is
// made only if none is found.
void MainFrame::ShowEndUses(wxCommandEvent&) {
    auto* window =
        static_cast<EndUseWindow*>(wxWindow::FindWindowByName(EndUseWindow::kName, this));
    if (window)
        window->Reload();
    else
        window = new EndUseWindow(this, WaterUseState());
    window->Show();
    window->Raise();
}

void MainFrame::ShowSupplyCurve(wxCommandEvent&) {
    const int plotted = PlottedRecord();
    if (!m_workspace.Valid(plotted)) {
        if (GetStatusBar()) SetStatusText("Plot a record to see its supply curve", 0);
        return;
    }
    const Storage& record = Records()[static_cast<size_t>(plotted)];
    WaterUse& state = WaterUseState();
    // One window per record shown: another record gets a window of its own.
    auto* window = new SupplyCurveFrame(
        this, record, state.Settings().ResidualFor(record.GetPressureUnit()),
        [this](char pressureUnit, double residual) {
            // The settings are fetched afresh when the residual changes, so edits made while the
            // curve window was open are kept. Only the residual for the given unit is replaced.
            WaterUseSettings settings = WaterUseState().Settings();
            (pressureUnit == 'p' ? settings.residualPsi : settings.residualBar) = residual;
            std::string error;
            if (!WaterUseState().SetSettings(settings, &error))
                wxLogError("%s", wxString::Format("The residual pressure was not saved: %s",
                                                  wxString::FromUTF8(error)));
        });
    window->Show();
}

// Makes the event's record current, fits the whole plot, then zooms in on the event. The order
// matters: a later Fit would undo the zoom.
void MainFrame::ShowEvent(const FlowEvent& event) {
    if (!m_workspace.Valid(event.record)) return;
    if (PlottedRecord() != event.record) m_workspace.SetCurrent(event.record);
    m_plot->Fit();
    // A tenth of the event's length on either side, and never narrower than a few samples.
    const Storage& record = Records()[static_cast<size_t>(event.record)];
    // Divided by 1000 to match the event times: an interval of 500 becomes 0.5.
    const double interval = record.GetSampleInterval() / 1000.0;
    // With an interval of 1, an event from 100 lasting 60 gets a margin of 6 and shows 94 to 166.
    // One lasting 5 gets 2 instead of 0.5.
    const double margin = std::max(event.duration / 10, 2 * interval);
    const double from = event.start - margin, to = event.start + event.duration + margin;
    // Some width is left free at the sides, and the floor of 1 keeps the scale positive in a very
    // narrow window. For 94 to 166 in a window 820 wide, the scale is 720 / 72 = 10.
    const int width = std::max(m_plot->GetClientSize().GetWidth() - 100, 1);
    // An event without length in a record without an interval would divide by zero; the fitted
    // view then stays.
    if (to > from) {
        m_plot->SetScaleX(width / (to - from));
        m_plot->SetPosX((from + to) / 2);
        m_plot->UpdateAll();
    }
    Raise();
}
