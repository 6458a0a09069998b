#include "app/WaterUseController.h"

#include <algorithm>

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "app/Config.h"
#include "app/EndUseRulesDialog.h"
#include "app/EndUseWindow.h"
#include "app/FrameLayout.h"
#include "app/SupplyCurveFrame.h"
#include "app/WaterUse.h"
#include "app/WxText.h"
#include "plot/mpWindow.h"

WaterUseController::WaterUseController(wxFrame& frame, Workspace& workspace, mpWindow& plot,
                                       std::function<EndUseWindow*(WaterUse&)> newEndUseWindow)
    : m_frame(frame), m_workspace(workspace), m_plot(plot),
      m_newEndUseWindow(std::move(newEndUseWindow)) {
    m_frame.Bind(wxEVT_MENU, &WaterUseController::ShowSupplyCurve, this, ID_SUPPLY_CURVE);
    m_frame.Bind(wxEVT_MENU, &WaterUseController::ShowEndUseRules, this, ID_END_USE_RULES);
    m_frame.Bind(wxEVT_MENU, &WaterUseController::ShowEndUses, this, ID_END_USES);
}

WaterUse& WaterUseController::State() const {
    if (!m_waterUse) {
        m_waterUse = std::make_shared<WaterUse>(m_workspace);
        std::string problem;
        m_waterUse->Load(ToPath(wxFileName(ConfigFilePath()).GetPath()), &problem);
        if (!problem.empty()) wxLogError("%s", wxString::FromUTF8(problem));
    }
    return *m_waterUse;
}

WaterUseOptions WaterUseController::ReportOptions() const {
    WaterUse& state = State();
    WaterUseOptions options;
    options.rules = state.Rules();
    options.settings = state.Settings();
    options.applyHandSet = [entries = state.Entries(), all = &m_workspace.Records()](
                               std::vector<FlowEvent>& events,
                               const std::vector<const Storage*>& records) {
        // The report's records are some of the workspace's: its entries by the report's index.
        std::vector<HandSetEndUse> ours;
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

void WaterUseController::SaveBeside(const wxString& workspacePath) {
    if (!m_waterUse) return;
    std::string error;
    if (!m_waterUse->SaveBeside(ToPath(workspacePath), &error))
        wxLogError("%s", wxString::Format("The end uses set by hand were not saved: %s",
                                          wxString::FromUTF8(error)));
}

void WaterUseController::OpenBeside(const wxString& workspacePath) {
    const std::string problem = State().OpenBeside(ToPath(workspacePath));
    if (!problem.empty())
        wxLogError("%s", wxString::Format("The end uses set by hand were ignored: %s",
                                          wxString::FromUTF8(problem)));
    if (auto* window = wxWindow::FindWindowByName(EndUseWindow::kName, &m_frame))
        static_cast<EndUseWindow*>(window)->Reload();
}

bool WaterUseController::Unsaved() const {
    return m_waterUse && m_waterUse->Changed();
}

void WaterUseController::CloseWindows() {
    // The end-use window listens to the workspace, which goes before the child windows do.
    for (wxWindow* child : m_frame.GetChildren())
        if (auto* window = dynamic_cast<EndUseWindow*>(child)) {
            window->Detach();
            window->Destroy();
        }
}

void WaterUseController::ShowEndUseRules(wxCommandEvent&) {
    WaterUse& state = State();
    const int plotted = m_workspace.Current();
    const int flowUnit = m_workspace.Valid(plotted)
                             ? m_workspace.Records()[static_cast<size_t>(plotted)].GetFlowUnit()
                             : (g_flowUnitsMetric ? 1 : 0);
    EndUseRulesDialog dialog(&m_frame, state.Rules(), state.Settings(), flowUnit);
    if (dialog.ShowModal() != wxID_OK) return;
    EndUseRules rules;
    WaterUseSettings settings;
    if (!dialog.Read(rules, settings, nullptr)) return;
    std::string error;
    if (!state.SetRules(rules, &error) || !state.SetSettings(settings, &error))
        wxLogError("%s", wxString::Format("The end-use rules were not saved: %s",
                                          wxString::FromUTF8(error)));
    if (auto* window = wxWindow::FindWindowByName(EndUseWindow::kName, &m_frame))
        static_cast<EndUseWindow*>(window)->Reload();
}

void WaterUseController::ShowEndUses(wxCommandEvent&) {
    auto* window =
        static_cast<EndUseWindow*>(wxWindow::FindWindowByName(EndUseWindow::kName, &m_frame));
    if (window)
        window->Reload();
    else
        window = m_newEndUseWindow(State());
    window->Show();
    window->Raise();
}

void WaterUseController::ShowSupplyCurve(wxCommandEvent&) {
    const int plotted = m_workspace.Current();
    if (!m_workspace.Valid(plotted)) {
        if (m_frame.GetStatusBar())
            m_frame.SetStatusText("Plot a record to see its supply curve", 0);
        return;
    }
    const Storage& record = m_workspace.Records()[static_cast<size_t>(plotted)];
    WaterUse& state = State();
    // One window per record shown: another record gets a window of its own.
    auto* window = new SupplyCurveFrame(
        &m_frame, record, state.Settings().ResidualFor(record.GetPressureUnit()),
        [this](char pressureUnit, double residual) {
            WaterUseSettings settings = State().Settings();
            (pressureUnit == 'p' ? settings.residualPsi : settings.residualBar) = residual;
            std::string error;
            if (!State().SetSettings(settings, &error))
                wxLogError("%s", wxString::Format("The residual pressure was not saved: %s",
                                                  wxString::FromUTF8(error)));
        });
    window->Show();
}

void WaterUseController::ShowEvent(const FlowEvent& event) {
    if (!m_workspace.Valid(event.record)) return;
    if (m_workspace.Current() != event.record) m_workspace.SetCurrent(event.record);
    m_plot.Fit();
    // A tenth of the event's length on either side, and never narrower than a few samples.
    const Storage& record = m_workspace.Records()[static_cast<size_t>(event.record)];
    const double interval = record.GetSampleInterval() / 1000.0;
    const double margin = std::max(event.duration / 10, 2 * interval);
    const double from = event.start - margin, to = event.start + event.duration + margin;
    const int width = std::max(m_plot.GetClientSize().GetWidth() - 100, 1);
    if (to > from) {
        m_plot.SetScaleX(width / (to - from));
        m_plot.SetPosX((from + to) / 2);
        m_plot.UpdateAll();
    }
    m_frame.Raise();
}
