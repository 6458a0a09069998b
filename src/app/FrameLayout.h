#pragma once

#include <vector>

#include <wx/frame.h>

class kwxLCDClock;
class kwxLCDDisplay;
class LevelBar;
class mpWindow;
class RecordListView;
class Storage;
class wxBitmapButton;
class wxButton;
class wxMenu;
class wxSizer;
class wxStaticText;
class wxVornButton;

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

// The main window's menus and controls, laid out once; MainFrame gives them their behaviour.
// Controls are public so that tests can read them.
class MainFrameLayout : public wxFrame {
  public:
    MainFrameLayout(const wxString& title, const wxPoint& pos, const wxSize& size);

    // --- controls, in the order of the window's field table ---
    wxButton* m_infoButton = nullptr;
    LevelBar* m_memoryGauge = nullptr;
    wxStaticText* m_memoryText = nullptr;
    wxMenu* m_dataMenu = nullptr;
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
    RecordListView* m_list = nullptr;
    kwxLCDDisplay* m_pressureDisplay = nullptr;
    kwxLCDDisplay* m_flowDisplay = nullptr;

  protected:
    void CreateMenus();
    // The list shows these records (it keeps the reference).
    void CreateControls(const std::vector<Storage>& records);

    mpWindow* m_plot = nullptr; // the plot window; MainFrame's RecordPlot draws in it

  private:
    wxSizer* CreateFileAndCurveRow(wxWindow* panel);
    wxSizer* CreatePlotArea(wxWindow* panel);
    wxSizer* CreateDeviceRow(wxWindow* panel);
    wxSizer* CreateRecordColumn(wxWindow* panel, const std::vector<Storage>& records);
    // Columns, gauges and the buttons' first state.
    void InitControls();
};
