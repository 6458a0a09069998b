/*
 * Builds the main window, routes its events and takes it down again. The event table sends menu
 * items, buttons, timers and list events to handler methods, several of which stand in the other
 * MainFrame sources. The constructor loads the settings, creates menus and controls, and then has
 * InitState connect the plot, the water-use controller, the meter and the live session to them.
 * OnClose decides whether the window may go and clears up the capture and its journals; the
 * destructor then detaches the listeners, saves the settings and stops the timers.
 */
#include "app/MainFrame.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "app/Config.h"
#include "app/WxText.h"
#include "device/LiveSession.h"
#include "device/VornUSB.h"
#include "plot/WaterUseReport.h"
#include "tips/TipsDialog.h"

// A menu item and a button can share one handler, as opening and saving do. The two range entries
// cover the ids 25 to 27 and 32 to 34, so those ids must stay consecutive, in flow to pressure
// order, with no other command between them. The close event is missing here because the
// constructor binds it.
wxBEGIN_EVENT_TABLE(MainFrame, MainFrameLayout)
    EVT_MENU(ID_EXIT, MainFrame::OnExit)
    EVT_MENU(ID_OPEN_WORKSPACE, MainFrame::OpenWorkspace)
    EVT_BUTTON(ID_OPEN_BUTTON, MainFrame::OpenWorkspace)
    EVT_MENU(ID_SAVE_WORKSPACE, MainFrame::SaveWorkspace)
    EVT_BUTTON(ID_SAVE_WORKSPACE, MainFrame::SaveWorkspace)
    EVT_MENU(ID_SAVE_WORKSPACE_AS, MainFrame::SaveWorkspaceAs)
    EVT_BUTTON(ID_PRINT_PLOT, MainFrame::PrintPreview)
    EVT_MENU(ID_PRINT_PREVIEW, MainFrame::PrintPreview)
    EVT_MENU(ID_PRINT_GRAPH, MainFrame::PrintPlot)
    EVT_BUTTON(ID_CAPTURE, MainFrame::CaptureImage)
    EVT_BUTTON(ID_ZOOM_IN, MainFrame::OnPlotTool)
    EVT_BUTTON(ID_ZOOM_OUT, MainFrame::OnPlotTool)
    EVT_BUTTON(ID_PLOT_FLOW, MainFrame::OnPlotTool)
    EVT_BUTTON(ID_PLOT_VOLUME, MainFrame::OnPlotTool)
    EVT_BUTTON(ID_PLOT_PRESSURE, MainFrame::OnPlotTool)
    EVT_BUTTON(ID_MEASURE_FLOW, MainFrame::OnPlotTool)
    EVT_BUTTON(ID_MEASURE_PRESSURE, MainFrame::OnPlotTool)
    EVT_BUTTON(ID_GRID, MainFrame::OnPlotTool)
    EVT_BUTTON(ID_SAMPLES, MainFrame::OnPlotTool)
    EVT_BUTTON(ID_FILTER, MainFrame::ToggleFilter)
    EVT_MENU(ID_FILTER_SETTINGS, MainFrame::FilterSettings)
    EVT_BUTTON(ID_RECORD_LIVE, MainFrame::StartLiveCapture)
    EVT_BUTTON(ID_STOP_LIVE, MainFrame::StopLiveCapture)
    EVT_BUTTON(ID_DEVICE_SETTINGS, MainFrame::ShowDeviceSettings)
    EVT_BUTTON(ID_CLEAR_MEMORY, MainFrame::ClearDeviceMemory)
    EVT_BUTTON(ID_UPLOAD_ALL, MainFrame::DownloadAll)
    EVT_BUTTON(ID_DELETE, MainFrame::DeleteRecord)
    EVT_BUTTON(ID_EDIT_TITLE, MainFrame::EditTitle)
    EVT_BUTTON(ID_ADDITIONAL_INFO, MainFrame::EditInfo)
    EVT_MENU_RANGE(ID_COLOUR_FLOW, ID_COLOUR_PRESSURE, MainFrame::OnPlotColour)
    EVT_MENU_RANGE(ID_LINE_FLOW, ID_LINE_PRESSURE, MainFrame::OnLineStyle)
    EVT_MENU(ID_EXPORT_CSV, MainFrame::ExportCsv)
    EVT_MENU(ID_SHOW_TIPS, MainFrame::OnShowTips)
    EVT_MENU(ID_USER_GUIDE, MainFrame::ShowUserGuide)
    EVT_MENU(ID_ABOUT, MainFrame::ShowAbout)
    EVT_MENU(ID_EXPORT_REPORT, MainFrame::ExportReport)
    EVT_MENU(ID_EXPORT_ALL_CSV, MainFrame::ExportAllCsv)
    EVT_MENU(ID_UNDO, MainFrame::OnUndo)
    EVT_MENU(ID_REDO, MainFrame::OnRedo)
    EVT_TIMER(ID_STATUS_TIMER, MainFrame::PollDeviceStatus)
    EVT_TIMER(ID_LIVE_TIMER, MainFrame::LiveCaptureTick)
    EVT_LIST_ITEM_SELECTED(ID_RECORD_LIST, MainFrame::OnListItemSelected)
    EVT_LIST_ITEM_DESELECTED(ID_RECORD_LIST, MainFrame::OnListItemDeselected)
    EVT_LIST_ITEM_ACTIVATED(ID_RECORD_LIST, MainFrame::OnListItemActivated)
    EVT_COMMAND(wxID_ANY, EVT_SHOW_TIPS_CHANGED, MainFrame::OnShowTipsChanged)
    EVT_MENU(ID_EVENT_STATISTICS, MainFrame::ShowEventStatistics)
    EVT_MENU(ID_COMPARE_RECORD, MainFrame::CompareWithPlotted)
    EVT_MENU(ID_STOP_COMPARING, MainFrame::StopComparing)
    EVT_LIST_ITEM_RIGHT_CLICK(ID_RECORD_LIST, MainFrame::OnRecordRightClick)
    EVT_CHAR_HOOK(MainFrame::OnCharHook)
wxEND_EVENT_TABLE()

MainFrame::MainFrame(const wxString& title, const wxPoint& pos, const wxSize& size)
    : MainFrameLayout(title, pos, size) {
    // The settings are read before any menu or control is built. The destructor writes them back
    // to the same path.
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    LoadConfig(ConfigFilePath());
    CreateMenus();
    // The list keeps a reference to this vector rather than a copy. Menus and controls have to
    // exist before InitState, which passes the plot window on and sets the plot buttons.
    CreateControls(m_workspace.Records());
    InitState();
    // Field 0 takes messages such as the greeting; field 1 shows the state of the link to the
    // meter, written by PollDeviceStatus.
    CreateStatusBar(2, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    SetStatusText(wxString::Format("Welcome to DLS-%s Quorvel", kDlsVersionText), 0);
}

// The listeners are removed while the window is still whole, so neither the workspace nor the live
// session can call into it during its destruction. The members then go in reverse order of
// declaration, which ends the live session before the document and the device it was given.
MainFrame::~MainFrame() {
    m_waterUse->CloseWindows();
    m_workspace.RemoveListener(this);
    m_live->RemoveListener(this);
    SaveConfig(ConfigFilePath());
    m_liveTimer.Stop();
    m_statusTimer.Stop();
}

WaterUseOptions MainFrame::WaterUseReportOptions() {
    return m_waterUse->ReportOptions();
}

// The order matters: the controller takes a reference to the plot, and the live session takes one
// to the device, so each is created after what it uses.
void MainFrame::InitState() {
    // The plot starts with the flow curve, its buttons latched to match.
    RecordPlotListener& told = *this;
    m_recordPlot = std::make_unique<RecordPlot>(m_plot, m_workspace, told);
    LatchPlotButtons();
    // The function hands the controller the folder of the configuration file, worked out anew at
    // each call.
    m_waterUse = std::make_unique<WaterUseController>(this, m_document, m_files, *m_recordPlot, [] {
        return ToPath(wxFileName(ConfigFilePath()).GetPath());
    });

    m_statusTimer.SetOwner(this, ID_STATUS_TIMER);
    // The meter is polled every 5000 ms, that is every five seconds. The live timer below only
    // gets its owner and id here and is not started.
    m_statusTimer.Start(5000);
    m_liveTimer.SetOwner(this, ID_LIVE_TIMER);
    m_device = std::make_unique<VornUSB>();
    m_live = std::make_unique<LiveSession>(*m_device, m_workspace, ToPath(LiveJournalFolder()));
    // Listening starts last, when the plot, the controller and the session that the notifications
    // may need all exist.
    m_live->AddListener(this);
    m_workspace.AddListener(this);
}

// The question is asked only when there are unsaved records; an empty workspace closes without it.
void MainFrame::OnClose(wxCloseEvent& event) {
    if (!m_document.IsSaved() && !m_workspace.Empty()) {
        const int answer = wxMessageBox("Do you wish to save data before closing?",
                                        "Before you close", wxYES_NO | wxICON_INFORMATION);
        // Only No discards. Yes keeps the window, even for a close that cannot be vetoed (the
        // user saves first); so does a question dismissed with Escape or its close box.
        if (answer != wxNO) {
            // Veto is allowed only when CanVeto says so. For a forced close, returning without
            // Skip is what keeps the window, because the default handler that destroys it is never
            // reached.
            if (event.CanVeto()) event.Veto();
            return;
        }
    }
    // The meter stops logging with the window, and the records go with their journals: the
    // user gave them up, or they are saved, or only this window's undo could bring them back.
    if (IsCapturing()) m_live->Stop(CaptureEnd::Stopped);
    // This runs only once the close is certain, so a user who turns back still has the journals.
    m_live->DiscardJournals();
    // Skip passes the event to the default handler, which destroys the frame.
    event.Skip();
}

// Even with true this sends a close event, so OnClose still asks about unsaved records.
void MainFrame::OnExit(wxCommandEvent&) {
    Close(true);
}

// The dialog is not modal and outlives this handler, so it is made on the heap with the frame as
// its parent, which destroys it along with itself.
void MainFrame::OnShowTips(wxCommandEvent&) {
    auto* tips = new TipsDialog(this, g_showTipsAtStartup);
    tips->Show();
}

// The new setting travels in the event's id: 1 turns the tips on, any other value turns them off.
// That is why the table accepts any id for this event.
void MainFrame::OnShowTipsChanged(wxCommandEvent& event) {
    g_showTipsAtStartup = event.GetId() == 1;
}
