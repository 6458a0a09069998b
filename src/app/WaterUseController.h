#pragma once

#include <functional>
#include <memory>

#include <wx/string.h>

class EndUseWindow;
class mpWindow;
class WaterUse;
class Workspace;
class wxCommandEvent;
class wxFrame;
struct FlowEvent;
struct WaterUseOptions;

// The main window's water-use tools: the end-use rules, the end-use window, the supply curve,
// and the hand-set categories kept beside the workspace. Its menu items are the layout's; the
// controller handles them.
class WaterUseController {
  public:
    // newEndUseWindow opens the end-use window on the state given.
    WaterUseController(wxFrame& frame, Workspace& workspace, mpWindow& plot,
                       std::function<EndUseWindow*(WaterUse&)> newEndUseWindow);

    void ShowEndUseRules(wxCommandEvent& event);
    void ShowEndUses(wxCommandEvent& event);
    void ShowSupplyCurve(wxCommandEvent& event);
    // Plots the event's record zoomed to the event.
    void ShowEvent(const FlowEvent& event);
    // The rules, settings and hand-set categories (read on first use).
    WaterUse& State() const;
    WaterUseOptions ReportOptions() const;
    // The hand-set categories beside a workspace just saved, or just opened.
    void SaveBeside(const wxString& workspacePath);
    void OpenBeside(const wxString& workspacePath);
    void CloseWindows();
    // End uses set by hand since the workspace was saved or opened.
    bool Unsaved() const;

  private:
    wxFrame& m_frame;
    Workspace& m_workspace;
    mpWindow& m_plot;
    std::function<EndUseWindow*(WaterUse&)> m_newEndUseWindow;
    mutable std::shared_ptr<WaterUse> m_waterUse;
};
