#pragma once

// The window-free rules of the plot views: which layers a view holds, the unit labels, the
// measured-point texts and the line-width bookkeeping. MainFramePlot.cpp applies them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The plot layers the main window creates once, by role.
enum class PlotLayer {
    TimeAxis,
    FlowAxis,
    VolumeAxis,
    PressureAxis,      // right scale
    PressureAxisPlain, // left scale, pressure-only view
    FlowSeries,
    VolumeSeries,
    PressureSeries,     // left scale
    PressureSeriesVorn, // right scale
    Legend,
};

struct PlotFlags {
    bool flow = false;
    bool volume = false;
    bool pressure = false;
};

struct PlotView {
    std::vector<PlotLayer> layers; // in drawing order; empty when nothing is shown
    std::string leftName;          // legend name of the left-scale curve
    bool secondaryRoom = false;    // time and left axis leave room for the right axis
};

// Flow wins over volume; pressure joins either on the right scale or stands alone on the left.
PlotView ViewFor(PlotFlags flags);

struct UnitLabels {
    std::string flowAxis, volumeAxis, pressureAxis;
    std::string flowLegend, volumeLegend, pressureLegend;
    // Unchanged when neither flow nor volume is shown. Litres flow reads "l/min ", as created.
    std::optional<std::string> flowReadout;
    std::string pressureReadout;
};

// flowUnit 1 is litres (anything else US gallons); pressure 'p' is psi (anything else bar).
UnitLabels UnitLabelsFor(int flowUnit, char pressureUnit, bool flowShown, bool volumeShown);

// What a measured-point report changes.
struct MeasureUpdate {
    enum class RecordText { None, Flow, Pressure };
    std::optional<std::string> flowReadout;
    std::optional<std::string> pressureReadout;
    std::optional<double> clockSeconds;
    RecordText recordText = RecordText::None; // which record text takes the readout's text
};

// kind 1: "x y" of the left-scale curve; kind 2: "y " of the right-scale pressure curve.
// A report that cannot be read changes nothing.
MeasureUpdate MeasureUpdateFor(int kind, std::string_view text, PlotFlags flags);

// The plot's title line: the blank is there even without a title.
std::string PlotTitle(const std::string& title, const std::string& startDateTime);
// Empty for serial number 0 (none reported).
std::string SerialFooter(int serialNumber);

// "Plot Line Style": item k is width k + 1 (seven items); no item for other widths.
inline constexpr int kMaxLineWidth = 7;
int SelectionForWidth(int width);     // -1 when no item matches
int WidthForSelection(int selection); // 0 when nothing is selected

// The flow and volume line-style commands remember their width for the next Samples switch:
// as the dot width while lines are shown, as the line width while dots are shown.
struct RememberedWidths {
    int sampleLineWidth = 6;
    int lineWidth = 2;
};
enum class LineTarget { Flow, Volume, Pressure };
RememberedWidths RememberWidth(RememberedWidths widths, LineTarget target, int width,
                               bool samplesShown);
