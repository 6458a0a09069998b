/*
 * Handles the water-use menu commands of the main window by opening the rules dialog, the end-use
 * window and the supply curve windows over the shared document. Code that needs the user's rules
 * or settings goes through Document(), which loads them on the first call. Changes made in the
 * rules dialog or a supply curve window are handed to the document, and problems come back as text
 * that Report logs.
 */
#include "app/WaterUseController.h"

#include <algorithm>

#include <wx/frame.h>
#include <wx/log.h>

#include "app/Config.h"
#include "app/Desktop.h"
#include "app/EndUseRulesDialog.h"
#include "app/EndUseWindow.h"
#include "app/FrameLayout.h"
#include "app/SupplyCurveFrame.h"
#include "document/WorkspaceDocument.h"
#include "plot/RecordPlot.h"
#include "plot/WaterUseReport.h"

// The document and the frame's menu handlers both keep a pointer to this object. The document must
// outlive it, because the destructor takes the listener off again, and the frame must not send
// these menu events after it is gone.
WaterUseController::WaterUseController(wxFrame* frame, WorkspaceDocument& document,
                                       SaveDialogs& saves, RecordPlot& plot,
                                       std::function<std::string()> settingsFolder)
    : m_frame(frame), m_document(document), m_saves(saves), m_plot(plot),
      m_settingsFolder(std::move(settingsFolder)) {
    m_document.AddListener(this);
    BindMenus();
}

WaterUseController::~WaterUseController() {
    m_document.RemoveListener(this);
}

void WaterUseController::OnDocumentNotice(const std::string& text) {
    Report(text, false);
}

void WaterUseController::BindMenus() {
    m_frame->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowSupplyCurve(); }, ID_SUPPLY_CURVE);
    m_frame->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowEndUseRules(); }, ID_END_USE_RULES);
    m_frame->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowEndUses(); }, ID_END_USES);
}

// Empty text means there is nothing to say, so callers can pass on a result without checking it.
// The text goes in as an argument to "%s", so a percent sign in it is not read as a format.
void WaterUseController::Report(const std::string& text, bool error) {
    if (text.empty()) return;
    if (error)
        wxLogError("%s", wxString::FromUTF8(text));
    else
        wxLogWarning("%s", wxString::FromUTF8(text));
}

WorkspaceDocument& WaterUseController::Document() {
    if (!m_loaded) {
        // Set before the load, so a load that fails is reported once and not repeated, and a call
        // that comes in meanwhile does not start a second one.
        m_loaded = true;
        Report(m_document.LoadUserSettings(m_settingsFolder()), true);
    }
    return m_document;
}

WaterUseOptions WaterUseController::ReportOptions() {
    return DocumentWaterUse(Document());
}

void WaterUseController::ShowEndUseRules() {
    WorkspaceDocument& document = Document();
    const Workspace& model = document.Model();
    const int plotted = model.Current();
    // The dialog works in the flow unit of the plotted record, or in the program's own choice of
    // units when nothing is plotted.
    const int flowUnit = model.Valid(plotted)
                             ? document.Records()[static_cast<size_t>(plotted)].GetFlowUnit()
                             : (g_flowUnitsMetric ? 1 : 0);
    EndUseRulesDialog dialog(m_frame, document.Rules(), document.Settings(), flowUnit);
    if (dialog.ShowModal() != wxID_OK) return;
    EndUseRules rules;
    WaterUseSettings settings;
    if (!dialog.Read(rules, settings, nullptr)) return;
    std::string error, dropped;
    // In effect whatever the files do; each failed write is said.
    document.SetRulesAndSettings(rules, settings, &error, &dropped);
    Report(error, true);
    Report(dropped, false);
}

void WaterUseController::ShowEndUses() {
    // The cast relies on the name: no other kind of window under the frame may be called
    // EndUseWindow::kName. A window already open is reloaded and brought forward, so there is one
    // at a time.
    auto* window =
        static_cast<EndUseWindow*>(wxWindow::FindWindowByName(EndUseWindow::kName, m_frame));
    if (window)
        window->Reload();
    else
        window = new EndUseWindow(m_frame, Document(), m_saves,
                                  [this](const FlowEvent& event) { ShowEvent(event); });
    window->Show();
    window->Raise();
}

void WaterUseController::ShowSupplyCurve() {
    // Reads m_document directly, so the user's settings are not loaded just to say that no record
    // is plotted.
    const Workspace& model = m_document.Model();
    const int plotted = model.Current();
    if (!model.Valid(plotted)) {
        if (m_frame->GetStatusBar())
            m_frame->SetStatusText("Plot a record to see its supply curve", 0);
        return;
    }
    const Storage& record = m_document.Records()[static_cast<size_t>(plotted)];
    // One window per record shown: another record gets a window of its own.
    auto* window = new SupplyCurveFrame(
        m_frame, record, Document().Settings().ResidualFor(record.GetPressureUnit()),
        [this](char pressureUnit, double residual) {
            // Takes the settings as they are now, not as they were when the window opened, so
            // changes made since are kept. Only the residual of the record's own unit is replaced:
            // psi for 'p', bar otherwise.
            WaterUseSettings settings = Document().Settings();
            (pressureUnit == 'p' ? settings.residualPsi : settings.residualBar) = residual;
            std::string error;
            if (!Document().SetSettings(settings, &error))
                Report("The residual pressure was not saved: " + error, true);
        });
    window->Show();
}

void WaterUseController::ShowEvent(const FlowEvent& event) {
    Workspace& model = m_document.Model();
    if (!model.Valid(event.record)) return;
    // The record is made current before the range is set, as the range is in that record's time.
    if (model.Current() != event.record) model.SetCurrent(event.record);
    // A tenth of the event's length on either side, and never narrower than a few samples.
    const Storage& record = m_document.Records()[static_cast<size_t>(event.record)];
    const double interval = record.GetSampleInterval() / 1000.0;
    // The sample interval is divided by 1000 to match the event's times. A 60 s event sampled
    // every second gets a margin of max(6, 2) = 6 s and shows 72 s in all; a 5 s event sampled
    // every 10 s gets max(0.5, 20) = 20 s.
    const double margin = std::max(event.duration / 10, 2 * interval);
    m_plot.ShowRange(event.start - margin, event.start + event.duration + margin);
    m_frame->Raise();
}

// Picks windows by type, so supply curve windows are left alone; they hold their own copy of the
// record.
void WaterUseController::CloseWindows() {
    // The end-use window listens to the document, which goes before the child windows do.
    for (wxWindow* child : m_frame->GetChildren())
        if (auto* window = dynamic_cast<EndUseWindow*>(child)) {
            // Detached first, because wxWidgets may put off the actual deletion after Destroy, and
            // the window must not be listening in between.
            window->Detach();
            window->Destroy();
        }
}
