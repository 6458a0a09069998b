// The main window's menus and controls: what they are, where they sit, how they start.
#include "app/FrameLayout.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "app/Config.h"
#include "app/RecordListView.h"
#include "app/Version.h"
#include "images/Images.h"
#include "plot/mpWindow.h"
#include "widgets/LevelBar.h"
#include "widgets/kwxLCD.h"
#include "widgets/wxVornButton.h"

namespace {
// Shared by the panel and the memory gauge's background, so that the two match.
const wxColour kPanelColour(236, 233, 216);
} // namespace

// Makes only the bare frame. CreateMenus and CreateControls fill it, and the menu and control
// members must not be used before those have run.
MainFrameLayout::MainFrameLayout(const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE, "frame") {}

// Builds each menu completely, then hands them all to the bar. Only the Data menu is kept as a
// member, because it has commands that start greyed and have to be enabled later through it.
void MainFrameLayout::CreateMenus() {
    auto* file = new wxMenu;
    // The picture is set before Append because wxGTK builds the visible item at that moment.
    // Append also gives the item to the menu, which deletes it, and places it last, so the order
    // of the calls is the order on screen.
    auto add = [](wxMenu* menu, int id, const wxString& label, const wxString& help,
                  const wxBitmap& bitmap = wxNullBitmap) {
        auto* item = new wxMenuItem(menu, id, label, help);
        if (bitmap.IsOk()) item->SetBitmap(bitmap);
        menu->Append(item);
    };
    add(file, ID_OPEN_WORKSPACE, "Open Workspace", "Opens a saved workspace",
        MenuPicture(MenuArt::Open));
    add(file, ID_SAVE_WORKSPACE, "Save Workspace", "Saves the current workspace",
        MenuPicture(MenuArt::Save));
    add(file, ID_SAVE_WORKSPACE_AS, "Save Workspace as", "Saves the current workspace",
        MenuPicture(MenuArt::Save));
    file->AppendSeparator();
    add(file, ID_PRINT_GRAPH, "Print Graph", "Prints the current plot",
        MenuPicture(MenuArt::Print));
    add(file, ID_PRINT_PREVIEW, "Print with Preview", "Preview and Prints the current plot",
        MenuPicture(MenuArt::Print));
    add(file, ID_EXIT, "E&xit", "Closes Application");
    add(file, ID_EXPORT_REPORT, "Export Report (PDF)...",
        "Saves a PDF report of the selected record or of every record");

    auto* graph = new wxMenu;
    auto* colour = new wxMenu;
    add(colour, ID_COLOUR_FLOW, "Flow", "Change Flow Colour");
    add(colour, ID_COLOUR_VOLUME, "Volume", "Change Volume Colour");
    add(colour, ID_COLOUR_PRESSURE, "Pressure", "Change Pressure Colour");
    // The submenu now belongs to the Graph menu and must not be deleted separately. The same holds
    // for Line Style below.
    graph->AppendSubMenu(colour, "Plot Colour", "Change colours of plots");
    auto* lineStyle = new wxMenu;
    add(lineStyle, ID_LINE_FLOW, "Flow", "Change Flow plot Tickness");
    add(lineStyle, ID_LINE_VOLUME, "Volume", "Change Volume plot Tickness");
    add(lineStyle, ID_LINE_PRESSURE, "Pressure", "Change Pressure plot Tickness");
    graph->AppendSubMenu(lineStyle, "Line Style", "Change Linetype of plots");

    m_dataMenu = new wxMenu;
    add(m_dataMenu, ID_EXPORT_CSV, "Export to Excel",
        "Exports the currently selected data to Microsoft Excel");
    // Enable finds the item by its id, so it has to follow the add. The entry starts greyed and
    // stays so until other code enables it.
    m_dataMenu->Enable(ID_EXPORT_CSV, false);
    add(m_dataMenu, ID_FILTER_SETTINGS, "Filter Settings", "Change the data filter settings");
    // The limits in this help text are plain words; they do not follow a change to the history's
    // own limits.
    add(m_dataMenu, ID_UNDO, "Undo",
        "Undo the last change to a record (up to 100 changes; the oldest are "
        "dropped beyond 512 MB)");
    add(m_dataMenu, ID_REDO, "Redo", "Redo the change to a record that was undone");
    // There is no change to undo or redo when the window opens.
    m_dataMenu->Enable(ID_UNDO, false);
    m_dataMenu->Enable(ID_REDO, false);
    add(m_dataMenu, ID_EVENT_STATISTICS, "Event Statistics...",
        "Statistics of the selected record and of every record");
    add(m_dataMenu, ID_COMPARE_RECORD, "Compare with Plotted Record",
        "Lays the current row's record over the plotted one");
    add(m_dataMenu, ID_STOP_COMPARING, "Stop Comparing", "Removes the compared record");
    // Greyed at the start, as no record is laid over the plot yet.
    m_dataMenu->Enable(ID_STOP_COMPARING, false);
    add(m_dataMenu, ID_EXPORT_ALL_CSV, "Export All Records to CSV...",
        "Exports every record of the workspace into one CSV file");

    auto* help = new wxMenu;
    add(help, ID_SHOW_TIPS, "Show Startup Tips", "Display startup help tips");
    add(help, ID_USER_GUIDE, "User Guide", "Opens the user guide in the web browser");
    add(help, ID_ABOUT, "About DLS", "Version and licence of DLS");

    // Append adds at the end, so this entry lands below the Line Style submenu although the Help
    // menu was built in between. The two End Use entries likewise close the Data menu.
    graph->Append(ID_SUPPLY_CURVE, "Supply Curve",
                  "Pressure against flow of the plotted record, with the supply's fitted curve");
    m_dataMenu->Append(ID_END_USE_RULES, "End Use Rules...",
                       "The rules that name each flow event's end use");
    m_dataMenu->Append(ID_END_USES, "End Uses...",
                       "The flow events of the records, their end uses and leaks");

    // Menus appear from left to right in the order appended. The bar takes ownership of them and
    // the frame takes the bar, so m_dataMenu is from here on a borrowed pointer that lives as long
    // as the bar.
    auto* bar = new wxMenuBar;
    bar->Append(file, "File");
    bar->Append(graph, "Graph");
    bar->Append(m_dataMenu, "Data");
    bar->Append(help, "Help");
    SetMenuBar(bar);
}

namespace {

// Pairs a button's art with its disabled look, so that a call can pass both in one braces list
// such as {ButtonArt::Grid, P::Pressed}.
struct ButtonPictures {
    ButtonArt art;
    // Which picture a disabled button shows.
    enum Disabled { None, Pressed, Normal } disabled;
};

// Makes a button with a picture and a label. An empty tooltip sets none, and without hasStates the
// hover and pressed pictures are not set, which suits a button that is only looked at. The parent
// owns the result.
wxVornButton* MakeVornButton(wxWindow* parent, int id, const wxString& label, wxSize size,
                             ButtonPictures pictures, const wxString& tooltip, bool hasStates) {
    auto* button =
        new wxVornButton(parent, id, ButtonPicture(pictures.art, ArtState::Normal), label,
                         wxPoint(0, 0), size, wxBORDER_NONE, wxDefaultValidator, "button");
    if (!tooltip.empty()) button->SetToolTip(tooltip);
    // The size given is a minimum: the button grows until its label shows whole.
    const int labelWidth = button->GetTextExtent(label).GetWidth() + 8;
    // The 8 pixels added above are room around the text. In a button 55 wide, a label of 60 pixels
    // raises the minimum to 68, while one of 47 comes to exactly 55 and changes nothing. The
    // height stays as given.
    if (labelWidth > size.GetWidth()) button->SetMinSize(wxSize(labelWidth, size.GetHeight()));
    if (hasStates) {
        button->SetBitmapHover(ButtonPicture(pictures.art, ArtState::Hover));
        button->SetBitmapPressed(ButtonPicture(pictures.art, ArtState::Pressed));
    }
    // A disabled button borrows one of the existing pictures, there being no separate art for it
    // here. With None nothing is set, and the look is left to wxVornButton.
    if (pictures.disabled == ButtonPictures::Pressed)
        button->SetBitmapDisabled(ButtonPicture(pictures.art, ArtState::Pressed));
    else if (pictures.disabled == ButtonPictures::Normal)
        button->SetBitmapDisabled(ButtonPicture(pictures.art, ArtState::Normal));
    return button;
}

// The counterpart for buttons without a label: the size is taken as given, all the pictures are
// set, and the disabled one is always the pressed picture.
wxBitmapButton* MakeStockButton(wxWindow* parent, int id, wxSize size, ButtonArt art,
                                const wxString& tooltip) {
    auto* button =
        new wxBitmapButton(parent, id, ButtonPicture(art, ArtState::Normal), wxPoint(0, 0), size,
                           wxBORDER_NONE, wxDefaultValidator, "button");
    button->SetToolTip(tooltip);
    button->SetBitmapPressed(ButtonPicture(art, ArtState::Pressed));
    button->SetBitmapHover(ButtonPicture(art, ArtState::Hover));
    button->SetBitmapDisabled(ButtonPicture(art, ArtState::Pressed));
    return button;
}

} // namespace

// Builds every control under one panel, nests the rows into two columns and sets the starting
// state last. Controls are created row by row, and since wxWidgets takes its default tab order
// from the order of creation, moving these calls also changes how Tab walks through the window.
void MainFrameLayout::CreateControls(const std::vector<Storage>& records) {
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    panel->SetBackgroundColour(kPanelColour);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(CreateFileAndCurveRow(panel), 0, wxEXPAND | wxBOTTOM, 5);
    // The only row with a proportion, so the plot area takes all the height that the other two
    // leave.
    left->Add(CreatePlotArea(panel), 1, wxEXPAND);
    left->Add(CreateDeviceRow(panel), 0);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    // The columns share the width two to one as long as neither falls below its minimum: 1800
    // pixels give 1200 and 600.
    columns->Add(left, 2, wxEXPAND);
    columns->Add(CreateRecordColumn(panel, records), 1, wxEXPAND);
    // The panel takes ownership of this sizer and, through it, of every row nested in it.
    panel->SetSizer(columns);
    // The frame cannot be made smaller than its controls need.
    columns->SetSizeHints(this);
    // Must stay last, because it uses the list, the gauges and the buttons made by the row
    // functions without checking the pointers.
    InitControls();
}

// Top row: file buttons, the version picture and the curve buttons.
wxSizer* MainFrameLayout::CreateFileAndCurveRow(wxWindow* panel) {
    using P = ButtonPictures;
    const wxSize big(55, 60);
    // The file buttons and the version picture are plain locals: nothing here needs them again,
    // and the panel destroys them with its other children.
    auto* openButton =
        MakeVornButton(panel, ID_OPEN_BUTTON, "Open", big, {ButtonArt::Open, P::None},
                       "Open previously saved work", true);
    // Has the same id as the File menu's entry, but a button click and a menu choice are different
    // event types, so each needs its own binding.
    auto* saveButton = MakeVornButton(panel, ID_SAVE_WORKSPACE, "Save", big,
                                      {ButtonArt::Save, P::None}, "Save the current data", true);
    auto* printButton =
        MakeVornButton(panel, ID_PRINT_PLOT, "Print Plot", big, {ButtonArt::PrintPlot, P::None},
                       "Print the current plot", true);
    auto* captureButton =
        MakeVornButton(panel, ID_CAPTURE, "Capture", big, {ButtonArt::Capture, P::None},
                       "Save an image with the current plot", true);
    // Serves as a picture of the logo and version: id 0, no tooltip and no hover or pressed art.
    // Its label includes the version text, so a longer one widens the button.
    auto* versionButton = MakeVornButton(panel, 0, wxString("DLS Version ") + kDlsVersionText,
                                         wxSize(100, 70), {ButtonArt::Logo, P::None}, "", false);
    // The three curve buttons are members so that they can be reached after this function.
    // Disabled, they show the pressed picture.
    m_plotFlowButton =
        MakeVornButton(panel, ID_PLOT_FLOW, "Plot Flow", big, {ButtonArt::PlotFlow, P::Pressed},
                       "Display or hide the flow data", true);
    m_plotVolumeButton = MakeVornButton(panel, ID_PLOT_VOLUME, "Plot Volume", big,
                                        {ButtonArt::PlotVolume, P::Pressed},
                                        "Display or hide the volume data", true);
    m_plotPressureButton = MakeVornButton(panel, ID_PLOT_PRESSURE, "Plot Pressure", big,
                                          {ButtonArt::PlotPressure, P::Pressed},
                                          "Display or hide the pressure data", true);

    // Open and Capture keep their width. The other six share the rest in seven parts, two of them
    // for the version picture: 1050 pixels left after borders give it 300 and the others 150 each,
    // unless a minimum is larger.
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(openButton, 0);
    top->Add(saveButton, 1);
    top->Add(printButton, 1);
    top->Add(captureButton, 0);
    top->Add(versionButton, 2, wxLEFT, 20);
    top->Add(m_plotFlowButton, 1, wxLEFT, 0);
    top->Add(m_plotVolumeButton, 1, wxRIGHT, 10);
    top->Add(m_plotPressureButton, 1, wxRIGHT, 10);

    // The sizer has no owner until CreateControls adds it to the left column; the same goes for
    // the other row functions.
    return top;
}

// The plot with its tool buttons beside it.
wxSizer* MainFrameLayout::CreatePlotArea(wxWindow* panel) {
    using P = ButtonPictures;
    const wxSize tool(55, 50);
    m_zoomInButton =
        MakeVornButton(panel, ID_ZOOM_IN, "Zoom In", tool, {ButtonArt::ZoomIn, P::Pressed},
                       "Zoom in on the current plot", true);
    m_zoomOutButton =
        MakeVornButton(panel, ID_ZOOM_OUT, "Zoom Out", tool, {ButtonArt::ZoomOut, P::Pressed},
                       "Zoom out from the current plot", true);
    m_measureFButton =
        MakeVornButton(panel, ID_MEASURE_FLOW, "Measure F", tool, {ButtonArt::Measure, P::Pressed},
                       "Select to measure flow point on plot", true);
    // Uses the same art as Measure F but keeps the normal picture when disabled, whereas the other
    // tools show the pressed one. The picture alone therefore does not tell whether this button is
    // available.
    m_measurePButton = MakeVornButton(panel, ID_MEASURE_PRESSURE, "Measure P", tool,
                                      {ButtonArt::Measure, P::Normal},
                                      "Select to measure pressure point on plot", true);
    m_gridButton = MakeVornButton(panel, ID_GRID, "Grid", tool, {ButtonArt::Grid, P::Pressed},
                                  "Display grid on plot", true);
    m_samplesButton =
        MakeVornButton(panel, ID_SAMPLES, "Samples", tool, {ButtonArt::Samples, P::Pressed},
                       "Show or hide data points", true);
    m_filterButton =
        MakeVornButton(panel, ID_FILTER, "Filter", tool, {ButtonArt::Filter, P::Pressed},
                       "Apply averaging filter to data plot", true);
    m_plot = new mpWindow(panel, wxID_ANY, wxDefaultPosition, wxSize(600, 300), wxSUNKEN_BORDER);

    auto* tools = new wxBoxSizer(wxVERTICAL);
    tools->Add(m_zoomInButton, 0, wxTOP, 10);
    tools->Add(m_zoomOutButton, 0);
    tools->Add(m_measureFButton, 0, wxTOP, 10);
    tools->Add(m_measurePButton, 0);
    tools->Add(m_gridButton, 0);
    tools->Add(m_samplesButton, 0);
    tools->Add(m_filterButton, 0);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(tools, 0);
    // The plot is the only item here with a proportion, so 3 works as any positive number would:
    // it gets all the width beside the tools, less the 20 pixel border.
    middle->Add(m_plot, 3, wxEXPAND | wxRIGHT, 20);

    return middle;
}

// Bottom row: the elapsed-time readout and the meter's buttons.
wxSizer* MainFrameLayout::CreateDeviceRow(wxWindow* panel) {
    // All five meter buttons come from MakeStockButton, so a disabled one looks pressed. Stop
    // appears that way from the start, because InitControls disables it.
    m_recordButton = MakeStockButton(panel, ID_RECORD_LIVE, wxSize(50, 50), ButtonArt::Record,
                                     "Record live data");
    m_stopButton = MakeStockButton(panel, ID_STOP_LIVE, wxSize(50, 50), ButtonArt::Stop,
                                   "Stop live data capture");
    m_settingsButton = MakeStockButton(panel, ID_DEVICE_SETTINGS, wxSize(70, 50),
                                       ButtonArt::Settings, "Change device settings");
    m_clearButton = MakeStockButton(panel, ID_CLEAR_MEMORY, wxSize(50, 50), ButtonArt::Clear,
                                    "Clear device memory");
    m_uploadButton = MakeStockButton(panel, ID_UPLOAD_ALL, wxSize(50, 50), ButtonArt::Upload,
                                     "Upload all data from device");

    m_clock = new kwxLCDClock(panel, wxPoint(0, 0), wxSize(150, 40));
    m_clock->SetNumberDigits(7);
    m_clock->SetElapsedTime(0);

    auto* logging = new wxStaticBoxSizer(wxHORIZONTAL, panel, "USB Logging");
    logging->Add(m_recordButton, 0, wxALL, 5);
    // The left side has no border because the button before it already leaves 5 pixels on its
    // right; a border here would double the gap. The Upload button is spaced the same way.
    logging->Add(m_stopButton, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 5);
    auto* setting = new wxStaticBoxSizer(wxHORIZONTAL, panel, "Device Setting");
    setting->Add(m_settingsButton, 1, wxEXPAND | wxALL, 5);
    auto* memory = new wxStaticBoxSizer(wxHORIZONTAL, panel, "Device Memory");
    memory->Add(m_clearButton, 1, wxEXPAND | wxALL, 5);
    memory->Add(m_uploadButton, 1, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 5);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // With proportion 0 and wxEXPAND the clock keeps its width but grows to the height of the
    // boxes beside it.
    bottom->Add(m_clock, 0, wxEXPAND | wxALL, 5);
    bottom->Add(logging, 0, wxALL, 5);
    bottom->Add(setting, 0, wxALL, 5);
    bottom->Add(memory, 0, wxALL, 5);

    return bottom;
}

// Right column: readouts, record functions, the record list and the resource levels.
wxSizer* MainFrameLayout::CreateRecordColumn(wxWindow* panel, const std::vector<Storage>& records) {
    // Both readouts start at zero, the pressure with one decimal.
    m_flowDisplay = new kwxLCDDisplay(panel, wxDefaultPosition, wxSize(100, 40));
    m_flowDisplay->SetNumberDigits(6);
    m_flowDisplay->SetValue("0");
    m_pressureDisplay = new kwxLCDDisplay(panel, wxDefaultPosition, wxSize(60, 35));
    m_pressureDisplay->SetNumberDigits(6);
    m_pressureDisplay->SetValue("0.0");

    m_flowUnitLabel = new wxStaticText(panel, wxID_ANY, "l/min ", wxDefaultPosition, wxDefaultSize,
                                       0, "staticText");
    // The text given here matters: a pressure unit that is neither 'b' nor 'p' leaves this "PSI"
    // in place, as the tests below then change nothing.
    m_pressureUnitLabel =
        new wxStaticText(panel, wxID_ANY, "PSI", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // The unit settings are read once, while the controls are built. A later change of unit has to
    // set these labels again, and the volume column's heading from InitControls too.
    m_flowUnitLabel->SetLabel(g_flowUnitsMetric == 1 ? "l/min " : "GPM");
    if (g_pressureUnit == 'b')
        m_pressureUnitLabel->SetLabel("Bar");
    else if (g_pressureUnit == 'p')
        m_pressureUnitLabel->SetLabel("PSI");
    const wxFont unitFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    m_flowUnitLabel->SetFont(unitFont);
    m_pressureUnitLabel->SetFont(unitFont);

    // Wide enough for every column (their widths are set with the columns).
    m_list = new RecordListView(panel, ID_RECORD_LIST, records, wxSize(500, 100));
    // A width of -1 lets the button take its natural width for the label; only the height is
    // fixed. The three record buttons then share their box equally.
    m_deleteButton = new wxButton(panel, ID_DELETE, "Delete", wxDefaultPosition, wxSize(-1, 30));
    m_deleteButton->SetToolTip("Remove data record from work");
    m_titleButton =
        new wxButton(panel, ID_EDIT_TITLE, "Edit Graph Title", wxDefaultPosition, wxSize(-1, 30));
    m_titleButton->SetToolTip("Add or change data record title");
    m_infoButton = new wxButton(panel, ID_ADDITIONAL_INFO, "Additional Info", wxDefaultPosition,
                                wxSize(-1, 30));
    m_infoButton->SetToolTip("Add additional info graph");

    // Both gauges carry the same id, so a search by id cannot tell them apart; use the members
    // instead.
    m_memoryGauge = new LevelBar(panel, ID_GAUGE, 700, wxDefaultPosition, wxSize(20, 16));
    m_memoryGauge->SetToolTip("Meter memory used");
    // The memory gauge gets its colours here, the battery gauge in InitControls.
    m_memoryGauge->SetBackgroundColour(kPanelColour);
    m_memoryGauge->SetForegroundColour(wxColour(60, 80, 200));
    m_batteryGauge = new LevelBar(panel, ID_GAUGE, 700, wxDefaultPosition, wxSize(20, 16));
    m_batteryGauge->SetToolTip("Meter battery level");
    auto* batteryLabel = new wxStaticText(panel, wxID_ANY, " Battery", wxDefaultPosition,
                                          wxDefaultSize, 0, "staticText");
    auto* memoryLabel = new wxStaticText(panel, wxID_ANY, "Memory", wxDefaultPosition,
                                         wxDefaultSize, 0, "staticText");
    m_memoryText =
        new wxStaticText(panel, wxID_ANY, " ", wxDefaultPosition, wxDefaultSize, 0, "staticText");

    auto* readouts = new wxBoxSizer(wxVERTICAL);
    auto* flowRow = new wxBoxSizer(wxHORIZONTAL);
    // Readout and unit share the row four to one: 500 pixels after borders give 400 and 100. The
    // pressure row uses the same split, which keeps the two rows aligned.
    flowRow->Add(m_flowDisplay, 4, wxEXPAND | wxLEFT | wxRIGHT, 2);
    flowRow->Add(m_flowUnitLabel, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    auto* pressureRow = new wxBoxSizer(wxHORIZONTAL);
    pressureRow->Add(m_pressureDisplay, 4, wxEXPAND | wxLEFT | wxRIGHT, 2);
    pressureRow->Add(m_pressureUnitLabel, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    readouts->Add(flowRow, 1, wxEXPAND);
    readouts->Add(pressureRow, 1, wxEXPAND);

    auto* functions = new wxStaticBoxSizer(wxHORIZONTAL, panel, "Flow Event Functions");
    functions->Add(m_deleteButton, 1, wxLEFT | wxRIGHT, 5);
    functions->Add(m_titleButton, 1, wxLEFT | wxRIGHT, 5);
    functions->Add(m_infoButton, 1, wxLEFT | wxRIGHT, 5);

    auto* levels = new wxStaticBoxSizer(wxVERTICAL, panel, "Resource Levels");
    auto* batteryRow = new wxBoxSizer(wxHORIZONTAL);
    // Only the gauge has a proportion, so it takes the whole width beside its label. Without
    // wxEXPAND its height does not follow the row.
    batteryRow->Add(m_batteryGauge, 5);
    batteryRow->Add(batteryLabel, 0, wxLEFT, 5);
    auto* memoryRow = new wxBoxSizer(wxHORIZONTAL);
    memoryRow->Add(m_memoryGauge, 5);
    memoryRow->Add(memoryLabel, 0, wxLEFT, 5);
    levels->Add(batteryRow, 1, wxEXPAND | wxALL, 2);
    levels->Add(memoryRow, 1, wxEXPAND | wxALL, 2);
    // The two gauge rows and this text have equal proportions, so each gets a third of the box's
    // height.
    levels->Add(m_memoryText, 1, wxALL, 2);

    // The button box and the levels box keep their own height; the readouts and the list share the
    // rest one to four. With 600 pixels left, the readouts get 120 and the list 480.
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(readouts, 1, wxEXPAND);
    right->Add(functions, 0, wxEXPAND | wxALL, 10);
    right->Add(m_list, 4, wxEXPAND | wxLEFT | wxRIGHT, 10);
    right->Add(levels, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    return right;
}

// Sets the state of a window with no record selected and no capture running. Meant to run once: a
// second call would insert the five columns again.
void MainFrameLayout::InitControls() {
    m_list->InsertColumn(0, "Title");
    m_list->InsertColumn(1, "Date");
    m_list->InsertColumn(2, "Time");
    m_list->InsertColumn(3, "Duration");
    // Follows the same setting as the flow unit label, so litres go with l/min and gallons with
    // GPM.
    m_list->InsertColumn(4, g_flowUnitsMetric == 1 ? "Volume (L)" : "Volume (G)");
    m_list->SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    // Together 470 pixels, which fits the 500 the list is created with and leaves 30 for its
    // border and scroll bar. A wider column needs a wider list in CreateRecordColumn.
    const int widths[] = {80, 80, 80, 80, 150};
    // The count must match both the widths and the columns inserted above, and a column has to
    // exist before its width can be set.
    for (int c = 0; c < 5; ++c)
        m_list->SetColumnWidth(c, widths[c]);

    // The battery shows empty until a level is set.
    m_batteryGauge->SetValue(0);
    m_batteryGauge->SetForegroundColour(wxColour(255, 0, 0));
    m_batteryGauge->SetBackgroundColour(wxColour(50, 50, 50));

    // Record and Stop start as opposites: with no capture running there is nothing to stop.
    m_recordButton->Enable();
    m_stopButton->Disable();
    // These three work on a record of the list, so they stay disabled until other code enables
    // them. The buttons not named here keep the enabled state they were created with.
    m_deleteButton->Disable();
    m_titleButton->Disable();
    m_infoButton->Disable();
}
