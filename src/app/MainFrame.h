#pragma once

#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include "data/Storage.h"
#include "app/Desktop.h"
#include "app/Version.h"
#include "data/Workspace.h"
#include "device/LiveEvents.h"
#include "document/WorkspaceDocument.h"
#include "plot/RecordPlot.h"

class wxButton;
class wxFileDialog;
class wxSizer;
class wxBitmapButton;
class LevelBar;
class wxMenu;
class wxStaticText;
class wxVornButton;
class kwxLCDDisplay;
class kwxLCDClock;
class mpWindow;
class VornUSB;
class LiveSession;
struct RecoveredJournal;

// Window identifiers of the main window's commands.
enum CommandId {
    ID_EXIT = 1,
    ID_OPEN_WORKSPACE = 3,
    ID_SAVE_WORKSPACE = 4,
    ID_SAVE_WORKSPACE_AS = 5,
    ID_PRINT_PLOT = 6,
    ID_STATUS_TIMER = 7,
    ID_LIVE_TIMER = 8,
    ID_ZOOM_IN = 9,
    ID_ZOOM_OUT = 10,
    ID_PLOT_FLOW = 11,
    ID_PLOT_VOLUME = 12,
    ID_PLOT_PRESSURE = 13,
    ID_MEASURE_FLOW = 14,
    ID_GRID = 15,
    ID_SAMPLES = 16,
    ID_RECORD_LIVE = 17,
    ID_STOP_LIVE = 18,
    ID_DEVICE_SETTINGS = 19,
    ID_CLEAR_MEMORY = 20,
    ID_GAUGE = 21,
    ID_UPLOAD_ALL = 22,
    ID_DELETE = 23,
    ID_EDIT_TITLE = 24,
    ID_COLOUR_FLOW = 25,
    ID_COLOUR_VOLUME = 26,
    ID_COLOUR_PRESSURE = 27,
    ID_RECORD_LIST = 28,
    ID_OPEN_BUTTON = 29,
    ID_CAPTURE = 31,
    ID_LINE_FLOW = 32,
    ID_LINE_VOLUME = 33,
    ID_LINE_PRESSURE = 34,
    ID_EXPORT_CSV = 35,
    ID_PRINT_GRAPH = 36,
    ID_PRINT_PREVIEW = 37,
    ID_FILTER = 38,
    ID_FILTER_SETTINGS = 39,
    ID_ADDITIONAL_INFO = 48,
    ID_MEASURE_PRESSURE = 56,
    ID_SHOW_TIPS = 58,
    ID_USER_GUIDE = 160,
    ID_ABOUT = 161,
    // Event statistics, the measured span, two records compared.
    ID_EVENT_STATISTICS = 120,
    ID_COMPARE_RECORD = 121,
    ID_STOP_COMPARING = 122,
    // Reports and exports of the whole workspace.
    ID_EXPORT_REPORT = 140,
    ID_EXPORT_ALL_CSV = 141,
    // Water use: end-use rules, end uses, supply curve.
    ID_END_USE_RULES = 150,
    ID_END_USES = 151,
    ID_SUPPLY_CURVE = 152,
    // Undo and redo of record edits.
    ID_UNDO = 100,
    ID_REDO = 101,
};

// The only top-level window. It shows the workspace model (records, current record, saved state,
// undo) and the meter's live session; its handlers, in the MainFrame*.cpp files beside this one,
// call the layers below and show what they return. Controls are public so that tests can read
// them; state lives in the model (Model()) and the plot (Plot()).
class MainFrame : public wxFrame,
                  public SaveDialogs,
                  private WorkspaceListener,
                  private LiveListener,
                  private RecordPlotListener {
  public:
    MainFrame(const wxString& title, const wxPoint& pos, const wxSize& size);
    ~MainFrame() override;

    // --- app/MainFrame.cpp: construction, close, tips ---
    void CreateMenus();
    void CreateControls();
    wxSizer* CreateFileAndCurveRow(wxWindow* panel);
    wxSizer* CreatePlotArea(wxWindow* panel);
    wxSizer* CreateDeviceRow(wxWindow* panel);
    wxSizer* CreateRecordColumn(wxWindow* panel);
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

    // --- app/MainFrameDesktop.cpp: file dialogs' folder, status texts, About, user guide ---
    // Every file dialog opens through this: in DialogFolder(), and a confirmed choice's folder
    // becomes the last folder used. Save dialogs go through ChooseSavePath, which calls it.
    int ShowFileDialog(wxFileDialog& dialog);
    // An export's save dialog (see SaveDialogs): never written over the open workspace.
    wxString ChooseSavePath(wxFileDialog& dialog, const CompletePath& complete) override;
    // The open workspace's folder, else the last folder used this session, else Documents.
    wxString DialogFolder() const;
    // Says in the status bar what a finished save, export, report or erase did.
    void ReportDone(const wxString& what) override;
    void ShowAbout(wxCommandEvent& event);
    void ShowUserGuide(wxCommandEvent& event);
    wxString m_lastFolder;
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

    // --- water use: the controller of its menus and windows (app/WaterUseController.cpp) ---
    class WaterUseController& WaterUse() {
        return *m_waterUse;
    }
    // The document with the user's water-use rules and settings read (on first use).
    WorkspaceDocument& Document();
    struct WaterUseOptions WaterUseReportOptions();

    // The records and the plotted (current) record, read from the model.
    const std::vector<Storage>& Records() const { return m_workspace.Records(); }
    int PlottedRecord() const { return m_workspace.Current(); }
    Workspace& Model() { return m_workspace; }
    const Workspace& Model() const { return m_workspace; }

    // --- controls, in the order of the window's field table ---
    wxButton* m_infoButton = nullptr;
    LevelBar* m_memoryGauge = nullptr;
    wxStaticText* m_memoryText = nullptr;
    wxMenu* m_dataMenu = nullptr;
    float m_liveTime = 0.0f;
    wxVornButton* m_measurePButton = nullptr;
    wxVornButton* m_filterButton = nullptr;
    wxVornButton* m_plotPressureButton = nullptr;
    wxVornButton* m_plotVolumeButton = nullptr;
    wxVornButton* m_plotFlowButton = nullptr;
    wxVornButton* m_samplesButton = nullptr;
    wxVornButton* m_gridButton = nullptr;
    wxVornButton* m_measureFButton = nullptr;
    wxVornButton* m_zoomOutButton = nullptr;
    wxVornButton* m_zoomInButton = nullptr;
    kwxLCDClock* m_clock = nullptr;
    wxTimer m_liveTimer;
    std::unique_ptr<VornUSB> m_device;
    wxTimer m_statusTimer;
    wxButton* m_deleteButton = nullptr;
    wxButton* m_titleButton = nullptr;
    wxBitmapButton* m_uploadButton = nullptr;
    wxBitmapButton* m_clearButton = nullptr;
    wxBitmapButton* m_stopButton = nullptr;
    wxBitmapButton* m_recordButton = nullptr;
    wxBitmapButton* m_settingsButton = nullptr;
    LevelBar* m_batteryGauge = nullptr;
    wxStaticText* m_pressureUnitLabel = nullptr;
    wxStaticText* m_flowUnitLabel = nullptr;
    class RecordListView* m_list = nullptr;
    kwxLCDDisplay* m_pressureDisplay = nullptr;
    kwxLCDDisplay* m_flowDisplay = nullptr;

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
    // The save dialogs' common path; isExport: refuse the open workspace file as the output.
    wxString AskSavePath(wxFileDialog& dialog, const CompletePath& complete, bool isExport);
    bool SaveWorkspaceTo(const wxString& path);
    bool SaveWorkspaceNow();
    bool SaveUnderNewName();
    void ChooseFilterWidth();
    void StartCapture();
    // The start-up offer of one capture, and the user's own pick among several.
    void OfferOneRecording(RecoveredJournal& found);
    void ChooseRecordings(std::vector<RecoveredJournal>& found);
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

    mpWindow* m_plot = nullptr; // the plot window; the plot itself is m_recordPlot
    // Declared before the live session, which refers to it and so goes first.
    WorkspaceDocument m_document;
    Workspace& m_workspace = m_document.Model();
    std::unique_ptr<class WaterUseController> m_waterUse;
    std::unique_ptr<LiveSession> m_live;
    std::unique_ptr<RecordPlot> m_recordPlot;
    // Set while the window itself moves the selection, so the list's events do not echo.
    bool m_selectingRows = false;

    wxDECLARE_EVENT_TABLE();
};
