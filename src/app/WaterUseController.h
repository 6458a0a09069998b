#pragma once

// The water-use menus and windows of the main window: the end-use rules, the end-use window
// and the supply curve, over the document (which keeps the rules, the settings and what was
// set by hand). Its menu items are the layout's; the controller handles them. The main window
// owns one and hands it what it shows.

#include <functional>
#include <string>

#include "document/WorkspaceDocument.h"

class wxFrame;
class RecordPlot;
class SaveDialogs;
struct WaterUseOptions;

class WaterUseController : private DocumentListener {
  public:
    // settingsFolder: where the user's rules and settings live, asked for on first use.
    WaterUseController(wxFrame* frame, WorkspaceDocument& document, SaveDialogs& saves,
                       RecordPlot& plot, std::function<std::string()> settingsFolder);
    ~WaterUseController();
    WaterUseController(const WaterUseController&) = delete;
    WaterUseController& operator=(const WaterUseController&) = delete;

    // The document with the user's rules and settings read (on first use).
    WorkspaceDocument& Document();
    // What the report and the statistics take: the document's.
    WaterUseOptions ReportOptions();

    void ShowEndUseRules();
    void ShowEndUses();
    void ShowSupplyCurve();
    // Plots the event's record zoomed to the event.
    void ShowEvent(const FlowEvent& event);
    // The windows that follow the document go before it does.
    void CloseWindows();

  private:
    void BindMenus();
    void OnDocumentNotice(const std::string& text) override;
    void Report(const std::string& text, bool error);

    wxFrame* m_frame;
    WorkspaceDocument& m_document;
    SaveDialogs& m_saves;
    RecordPlot& m_plot;
    std::function<std::string()> m_settingsFolder;
    bool m_loaded = false;
};
