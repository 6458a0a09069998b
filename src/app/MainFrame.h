#pragma once

#include <memory>
#include <vector>

#include <wx/listctrl.h>
#include <wx/timer.h>

#include "app/FileDialogs.h"
#include "app/FrameLayout.h"
#include "app/Version.h"
#include "app/WaterUseController.h"
#include "data/Storage.h"
#include "data/Workspace.h"
#include "device/LiveEvents.h"
#include "document/WorkspaceDocument.h"
#include "plot/RecordPlot.h"

class wxMenu;
class VornUSB;
class LiveSession;

// The only top-level window. It shows the workspace model (records, current record, saved state,
// undo) and the meter's live session; its handlers, in the MainFrame*.cpp files beside this one,
// call the layers below and show what they return. Controls are public so that tests can read
// them; state lives in the model (Model()) and the plot (Plot()).
class MainFrame : public MainFrameLayout,
                  private WorkspaceListener,
                  private LiveListener,
                  private RecordPlotListener {
  public:
    MainFrame(const wxString& title, const wxPoint& pos, const wxSize& size);
    ~MainFrame() override;

    // --- app/MainFrame.cpp: construction, close, tips ---
    void InitState();
    void OnClose(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnShowTips(wxCommandEvent& event);
    void OnShowTipsChanged(wxCommandEvent& event);

    // --- MainFrameLive.cpp, MainFrameDevice.cpp: live capture, download, erase, status ---
    void StartLiveCapture(wxCommandEvent& event);
    void StopLiveCapture(wxCommandEvent& event);
    void LiveCaptureTick(wxTimerEvent& event);
    bool IsCapturing() const;
    // At start-up: offers the live captures that were not saved (their journals) as records.
    void OfferLiveRestore();
    void DownloadAll(wxCommandEvent& event);
    void ClearDeviceMemory(wxCommandEvent& event);
    void ReportUsbFailure();
    void ReportUsbFailure(const std::string& text, const std::string& detail);
    void PollDeviceStatus(wxTimerEvent& event);
    void ShowDeviceSettings(wxCommandEvent& event);

    // --- MainFrameRecords.cpp, MainFrameFiles.cpp: record list, editing, files, filter ---
    // Asks to save unsaved records before they are replaced; false when the user cancels or
    // the save did not happen.
    bool ConfirmReplaceRecords();
    // The workspace takes these records (a capture among the old ones stops first); none is
    // current. Without a file name they are untitled, and so is the window.
    void ReplaceRecords(std::vector<Storage> records, bool saved = false,
                        const std::string& fileName = {});
    long CurrentRow() const; // the focused row, -1 when none
    void OnListItemSelected(wxListEvent& event);
    void OnListItemDeselected(wxListEvent& event);
    void OnListItemActivated(wxListEvent& event);
    void EditTitle(wxCommandEvent& event);
    void EditInfo(wxCommandEvent& event);
    void DeleteRecord(wxCommandEvent& event);
    void OpenWorkspace(wxCommandEvent& event);
    bool ReadWorkspace(const wxString& path);
    void SaveWorkspace(wxCommandEvent& event);
    void SaveWorkspaceAs(wxCommandEvent& event);
    void ToggleFilter(wxCommandEvent& event);
    void FilterSettings(wxCommandEvent& event);
    void ExportCsv(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);

    // --- MainFramePlot.cpp, MainFramePrint.cpp: plot commands (the plot does the work),
    // printing, image export ---
    // The plot of the current record.
    RecordPlot& Plot() { return *m_recordPlot; }
    const RecordPlot& Plot() const { return *m_recordPlot; }
    // The plot's tool and curve buttons (ids 9 to 16 and 56).
    void OnPlotTool(wxCommandEvent& event);
    void OnPlotColour(wxCommandEvent& event); // ids 25, 26, 27
    void OnLineStyle(wxCommandEvent& event);  // ids 32, 33, 34
    void PrintPreview(wxCommandEvent& event);
    void PrintPlot(wxCommandEvent& event);
    void CaptureImage(wxCommandEvent& event);

    // --- app/MainFrameDesktop.cpp: About, user guide ---
    void ShowAbout(wxCommandEvent& event);
    void ShowUserGuide(wxCommandEvent& event);
    // Every file dialog goes through these; windows that save exports are given them.
    SaveDialogs& Saves() { return m_files; }
    // --- analysis: event statistics, a record compared with the plotted one ---
    void ShowEventStatistics(wxCommandEvent& event);
    // The current row's record; when that is the plotted one, the next row chosen.
    void CompareWithPlotted(wxCommandEvent& event);
    void StopComparing(wxCommandEvent& event);
    void OnRecordRightClick(wxListEvent& event);
    // Escape ends the choice of a row to compare.
    void OnCharHook(wxKeyEvent& event);
    // --- app/MainFrameReport.cpp: PDF report, all records in one CSV, the command line ---
    void ExportReport(wxCommandEvent& event);
    void ExportAllCsv(wxCommandEvent& event);
    // The workspace named on the command line; an unreadable one leaves the workspace empty.
    void OpenFromCommandLine(const std::string& path);

    // --- water use: the controller handles its menus and windows ---
    // Plots the event's record zoomed to the event.
    void ShowEvent(const struct FlowEvent& event) { m_waterUse->ShowEvent(event); }
    // The document with the user's water-use rules and settings read (on first use).
    WorkspaceDocument& Document() { return m_waterUse->Document(); }
    struct WaterUseOptions WaterUseReportOptions();

    // The records and the plotted (current) record, read from the model.
    const std::vector<Storage>& Records() const { return m_workspace.Records(); }
    int PlottedRecord() const { return m_workspace.Current(); }
    Workspace& Model() { return m_workspace; }
    const Workspace& Model() const { return m_workspace; }

    float m_liveTime = 0.0f;
    wxTimer m_liveTimer;
    std::unique_ptr<VornUSB> m_device;
    wxTimer m_statusTimer;

  private:
    // The model tells the window what changed: list, selection, plot, readouts and commands
    // follow it here, so they always agree.
    void OnWorkspaceChanged(const WorkspaceChange& change) override;
    // Highlights, focuses and reveals the current row only (none when there is no current).
    void ShowCurrentRow();
    void UpdateRecordCommands();
    void UpdateUndoItems();
    bool ExactlyOneSelected() const;
    void EditCurrentText(bool title);
    void DeleteCurrentRecord();
    bool SaveWorkspaceTo(const wxString& path);
    bool SaveWorkspaceNow();
    bool SaveUnderNewName();
    void ChooseFilterWidth();
    void StartCapture();
    // The buttons, the timer and the messages follow what the live session did.
    void OnCaptureStarted() override;
    void OnCaptureEnded(const CaptureEnded& ended) override;
    void ResetReadouts();
    // What the plot tells the window: readouts, unit labels, the span, the comparison.
    void OnPlotUnits(const UnitLabels& labels) override;
    void OnPlotMeasured(const MeasureUpdate& update) override;
    void OnPlotSpan(const std::string& text) override;
    void OnPlotCompare(bool comparing, bool choosing) override;
    PlotUnits ProgramUnits() const override;
    // The plot buttons show the plot's switches.
    void LatchPlotButtons();

    // Declared before the live session, which refers to it and so goes first.
    WorkspaceDocument m_document;
    Workspace& m_workspace = m_document.Model();
    FileDialogs m_files{*this, m_workspace};
    std::unique_ptr<LiveSession> m_live;
    std::unique_ptr<RecordPlot> m_recordPlot;
    std::unique_ptr<WaterUseController> m_waterUse;
    // Set while the window itself moves the selection, so the list's events do not echo.
    bool m_selectingRows = false;

    wxDECLARE_EVENT_TABLE();
};
