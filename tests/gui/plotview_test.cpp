/*
 * Drives the main frame through its menu and button commands and checks what reaches the plot:
 * layers, pens, axis names, readouts and the texts stored in the record. Records enter through the
 * model, and making one current plots it. Measuring tests then turn a mode on and click at a time,
 * which moves the cursor and fills the readouts. Dialogs are answered by modal expectations
 * instead of a user. The frame, its model and the global units carry state from step to step, so
 * the order of the commands matters and loops that need a clean start rebuild the frame.
 */
#include "GuiTest.h"

#include <wx/choice.h>
#include <wx/dcmemory.h>

#include "app/Config.h"
#include "app/MainFrame.h"
#include "plot/PenDialog.h"
#include "plot/PlotMath.h"
#include "plot/mpWindow.h"
#include "widgets/kwxLCD.h"
#include "widgets/wxVornButton.h"

// Answers "Plot Line Style": records the preselected item, picks another, ends with an id.
template <> class wxExpectModal<PenDialog> : public wxExpectModalBase<PenDialog> {
  public:
    // The selection is an item index, one less than the line width; wxNOT_FOUND stands for no
    // item. The pointer is optional and must stay valid until the dialog has been answered.
    explicit wxExpectModal(int selection, int id = wxID_OK, int* preselected = nullptr)
        : m_selection(selection), m_id(id), m_preselected(preselected) {}

  protected:
    // Runs in place of the modal loop, and its result is what ShowModal returns. The old selection
    // is read before it is overwritten. The new one is set even when the id is wxID_CANCEL, so a
    // cancelled change can be tested too.
    int OnInvoked(PenDialog* dlg) const override {
        if (m_preselected) *m_preselected = dlg->GetChoice()->GetSelection();
        dlg->GetChoice()->SetSelection(m_selection);
        return m_id;
    }

  private:
    int m_selection;
    int m_id;
    // Not owned; null when the caller does not ask. A pointer because the const OnInvoked has to
    // report through it.
    int* m_preselected;
};

namespace {

// Used both for the plot's client area and for the bitmap, so pixel positions worked out from the
// view can be looked up in the rendered image.
const wxSize kRenderSize(600, 300);

// Five samples one second apart; pressure and volume distinct from flow.
Storage MakeRecord(const std::string& title, int serial, int flowUnit = 1, char unit = 'p') {
    Storage r("01/02/2024 10:20:30", 1000, flowUnit, false);
    r.SetTitle(title);
    r.SetInfo("pump test");
    r.SetSerialNumber(serial);
    r.SetPressureUnit(unit);
    // The arguments are time, flow, pressure and volume. Sample 4 thus has flow 41.6, pressure
    // 4.444 and volume 1.0, which the readouts show as 42, 4.44 and 1.
    for (int k = 1; k <= 5; ++k)
        r.AddSample(float(k), 10.4f * k, 1.111f * k, 0.25f * k);
    return r;
}

class PlotViewTest : public FrameTest {
  protected:
    // Lists the layers by key from 0 up to the count, so it relies on keys without gaps, as a
    // freshly built view has them.
    std::vector<mpLayer*> Layers() const {
        std::vector<mpLayer*> layers;
        for (int key = 0; key < frame->Plot().m_plot->CountLayers(); ++key)
            layers.push_back(frame->Plot().m_plot->GetLayer(key));
        return layers;
    }
    // The order is flow, volume, pressure alone, pressure on the right scale. The marked index in
    // AViewSwitchMeasuresAgainAtTheCursor depends on it.
    std::vector<mpLayer*> Series() const {
        return {frame->Plot().m_flowSeries, frame->Plot().m_volumeSeries,
                frame->Plot().m_pressureSeries, frame->Plot().m_pressureSeriesVorn};
    }
    // Through the curve buttons, as the user reaches a view.
    void SetView(bool flow, bool volume, bool pressure) {
        // Flow and volume exclude each other, so the flow argument is ignored when volume is asked
        // for. The flags are read afresh before each command because the one before may have
        // changed them.
        if (volume && !frame->Plot().Style().m_volumeShown) SendCommand(frame, ID_PLOT_VOLUME);
        if (!volume && frame->Plot().Style().m_volumeShown) SendCommand(frame, ID_PLOT_FLOW);
        // From volume to pressure alone takes two flow commands: the line above swaps volume for
        // flow, and this one then turns flow off.
        if (!volume && frame->Plot().Style().m_flowShown != flow) SendCommand(frame, ID_PLOT_FLOW);
        if (frame->Plot().Style().m_pressureShown != pressure) SendCommand(frame, ID_PLOT_PRESSURE);
    }
    // A click on time t: the cursor goes there and the measured points are reported.
    void MeasureAt(double t) {
        // Turns the time into a pixel with the current view: half the width plus the distance from
        // the centre times the scale. With centre 3 and 100 pixels a second, time 4 in a 600 pixel
        // window is at 300 + 100 = 400. The callers turn a measuring mode on first.
        mpWindow* plot = frame->Plot().m_plot;
        const int halfW = plot->GetClientSize().x / 2;
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetPosition(wxPoint(int(halfW + (t - plot->GetPosX()) * plot->GetScaleX()), 50));
        click.m_leftDown = true;
        plot->GetEventHandler()->ProcessEvent(click);
    }
    wxImage Render() {
        wxBitmap bitmap(kRenderSize);
        {
            // The inner block ends the DC's life before the bitmap is converted, because a bitmap
            // should not be read while it is still selected into a DC.
            wxMemoryDC dc(bitmap);
            frame->Plot().m_plot->Render(dc, kRenderSize);
        }
        return bitmap.ConvertToImage();
    }
    // The size is set before the record is made current, so whatever plotting works out from the
    // client area uses kRenderSize.
    void PlotOneRecord() {
        frame->Plot().m_plot->SetClientSize(kRenderSize);
        frame->Model().Append(MakeRecord("Memory", 0));
        frame->Model().SetCurrent(0);
    }
};

TEST_F(PlotViewTest, EachViewHoldsItsLayersInOrder) {
    MainFrame* f = frame;
    // The left member is the series on the left scale, whose legend name is checked; it is null
    // for the empty view, where the loop stops before using it.
    struct Case {
        bool flow, volume, pressure;
        std::vector<mpLayer*> layers;
        mpLayer* left;
        const char* leftName;
    };
    // Pressure has two axis and series pairs: one for the right scale beside flow or volume, and a
    // plain one for when it stands alone. Each case starts from the view the one before left, so
    // the switches between views are covered as well.
    const Case cases[] = {
        {true,
         false,
         false,
         {f->Plot().m_timeAxis, f->Plot().m_flowAxis, f->Plot().m_flowSeries, f->Plot().m_legend},
         f->Plot().m_flowSeries,
         "Flow"},
        {true,
         false,
         true,
         {f->Plot().m_timeAxis, f->Plot().m_flowAxis, f->Plot().m_flowSeries,
          f->Plot().m_pressureAxis, f->Plot().m_pressureSeriesVorn, f->Plot().m_legend},
         f->Plot().m_flowSeries,
         "Flow"},
        {false,
         true,
         false,
         {f->Plot().m_timeAxis, f->Plot().m_volumeAxis, f->Plot().m_volumeSeries,
          f->Plot().m_legend},
         f->Plot().m_volumeSeries,
         "Volume"},
        {false,
         true,
         true,
         {f->Plot().m_timeAxis, f->Plot().m_volumeAxis, f->Plot().m_volumeSeries,
          f->Plot().m_pressureAxis, f->Plot().m_pressureSeriesVorn, f->Plot().m_legend},
         f->Plot().m_volumeSeries,
         "Volume"},
        {false,
         false,
         true,
         {f->Plot().m_timeAxis, f->Plot().m_pressureAxisPlain, f->Plot().m_pressureSeries,
          f->Plot().m_legend},
         f->Plot().m_pressureSeries,
         "Pressure"},
        {false, false, false, {}, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flow << c.volume << c.pressure);
        SetView(c.flow, c.volume, c.pressure);
        EXPECT_EQ(Layers(), c.layers);
        if (c.layers.empty()) continue;
        EXPECT_EQ(c.left->GetLegendName(), c.leftName);
        // Room on the right is needed just when pressure shares the plot with another curve.
        const bool room = c.pressure && (c.flow || c.volume);
        EXPECT_EQ(f->Plot().m_timeAxis->GetSecondaryRoom(), room);
        if (room) {
            EXPECT_EQ(f->Plot().m_pressureSeriesVorn->GetLegendName(), "Pressure");
            // Key 1 holds the flow or the volume axis in both views that get here, so the cast to
            // a scale holds.
            EXPECT_TRUE(static_cast<mpScale*>(f->Plot().m_plot->GetLayer(1))->GetSecondaryRoom());
        }
    }
}

TEST_F(PlotViewTest, StartsWithTheFlowView) {
    EXPECT_EQ(Layers(),
              (std::vector<mpLayer*>{frame->Plot().m_timeAxis, frame->Plot().m_flowAxis,
                                     frame->Plot().m_flowSeries, frame->Plot().m_legend}));
    EXPECT_TRUE(frame->m_plotFlowButton->IsLatched());
    EXPECT_EQ(frame->Plot().m_flowAxis->GetCaption(), "Flow");
    // Two widths are remembered, one for sample dots and one for lines; the samples button
    // switches between them.
    EXPECT_EQ(frame->Plot().SampleLineWidth(), 6);
    EXPECT_EQ(frame->Plot().LineWidth(), 2);
    for (mpLayer* s : Series())
        EXPECT_TRUE(s->GetContinuity());
}

TEST_F(PlotViewTest, CurveTogglesSwitchFlagsButtonsAndView) {
    SendCommand(frame, ID_PLOT_VOLUME);
    // The second command shows that volume is no toggle: it stays on until flow is chosen.
    SendCommand(frame, ID_PLOT_VOLUME);
    EXPECT_TRUE(frame->Plot().Style().m_volumeShown);
    EXPECT_FALSE(frame->Plot().Style().m_flowShown);
    EXPECT_TRUE(frame->m_plotVolumeButton->IsLatched());
    EXPECT_FALSE(frame->m_plotFlowButton->IsLatched());
    EXPECT_EQ(frame->Plot().m_plot->GetLayer(2), frame->Plot().m_volumeSeries);

    SendCommand(frame, ID_PLOT_FLOW);
    EXPECT_TRUE(frame->Plot().Style().m_flowShown);
    EXPECT_FALSE(frame->Plot().Style().m_volumeShown);
    EXPECT_FALSE(frame->m_plotVolumeButton->IsLatched());
    EXPECT_EQ(frame->Plot().m_plot->GetLayer(2), frame->Plot().m_flowSeries);

    SendCommand(frame, ID_PLOT_PRESSURE);
    EXPECT_TRUE(frame->m_plotPressureButton->IsLatched());
    // Time axis, an axis and a series for flow, the same for pressure, and the legend.
    EXPECT_EQ(frame->Plot().m_plot->CountLayers(), 6);
    SendCommand(frame, ID_PLOT_PRESSURE);
    EXPECT_FALSE(frame->m_plotPressureButton->IsLatched());

    // Flow off with pressure off: nothing left to show.
    SendCommand(frame, ID_PLOT_FLOW);
    EXPECT_EQ(frame->Plot().m_plot->CountLayers(), 0);
    EXPECT_FALSE(frame->m_plotFlowButton->IsLatched());
}

TEST_F(PlotViewTest, GridSwitchesTicksOfEveryAxisButTheRight) {
    SendCommand(frame, ID_GRID);
    EXPECT_TRUE(frame->m_gridButton->IsLatched());
    // The grid being on shows as ticks being off. The volume and plain pressure axes are not in
    // the current view but must switch too, so that a later change of view finds them in step.
    const std::vector<mpScale*> ticked{frame->Plot().m_timeAxis, frame->Plot().m_flowAxis,
                                       frame->Plot().m_volumeAxis,
                                       frame->Plot().m_pressureAxisPlain};
    for (mpScale* axis : ticked)
        EXPECT_FALSE(axis->GetTicks());
    EXPECT_TRUE(frame->Plot().m_pressureAxis->GetTicks());
    SendCommand(frame, ID_GRID);
    EXPECT_TRUE(frame->Plot().m_timeAxis->GetTicks());
    EXPECT_FALSE(frame->m_gridButton->IsLatched());
}

TEST_F(PlotViewTest, PlotRecordSetsTitlesFooterAndData) {
    frame->Model().Append(MakeRecord("Memory", 4711));
    // The sparse record: no title, serial number 0, gallons and bar.
    frame->Model().Append(MakeRecord("", 0, 0, 'b'));

    frame->Model().SetCurrent(0);
    EXPECT_EQ(frame->PlottedRecord(), 0);
    for (mpLayer* s : Series()) {
        // Title, a space and the start time. The space stays when the title is empty, as the
        // second record shows.
        EXPECT_EQ(s->GetName(), "Memory 01/02/2024 10:20:30");
        EXPECT_EQ(s->GetSubtitle(), "pump test");
        EXPECT_EQ(s->GetFooter(), "Corvane Serial No. 4711");
    }
    EXPECT_EQ(frame->Plot().m_flowSeries->GetCount(), 5u);
    EXPECT_EQ(frame->Plot().m_pressureSeriesVorn->GetCount(), 5u);
    EXPECT_EQ(frame->Plot().m_flowAxis->GetName(), "Flow (Litre/min)");

    // The series refer to the record's data: a live record's growth shows without a copy.
    frame->Model().AppendSamples(0, [](Storage& r) { r.AddSample(6, 1, 1, 1); });
    // Five samples from MakeRecord plus the one just appended, with no new SetCurrent in between.
    EXPECT_EQ(frame->Plot().m_volumeSeries->GetCount(), 6u);

    frame->Model().SetCurrent(1);
    for (mpLayer* s : Series()) {
        EXPECT_EQ(s->GetName(), " 01/02/2024 10:20:30");
        EXPECT_EQ(s->GetFooter(), "");
    }

    // No current record: nothing is shown.
    frame->Model().SetCurrent(2);
    // Index 2 is one past the two records, which counts as no record and is reported as -1.
    EXPECT_EQ(frame->PlottedRecord(), -1);
    EXPECT_EQ(frame->Plot().m_flowSeries->GetName(), "");
    EXPECT_EQ(frame->Plot().m_flowSeries->GetCount(), 0u);
}

TEST_F(PlotViewTest, MarkersSurviveRefreshOfTheSameRecordOnly) {
    frame->Model().Append(MakeRecord("A", 0));
    frame->Model().Append(MakeRecord("B", 0));
    frame->Model().SetCurrent(0);
    for (mpLayer* s : Series())
        s->SetMarkerValid(true);
    // Making the same index current again plots it anew but must keep the markers; another record
    // drops them, since they belong to the old curve.
    frame->Model().SetCurrent(0);
    for (mpLayer* s : Series())
        EXPECT_TRUE(s->IsMarkerValid());
    frame->Model().SetCurrent(1);
    for (mpLayer* s : Series())
        EXPECT_FALSE(s->IsMarkerValid());
}

TEST_F(PlotViewTest, UnitLabelsComeFromRecordOrCurrentUnits) {
    frame->Model().Append(MakeRecord("G", 0, 0, 'p'));
    frame->Model().Append(MakeRecord("L", 0, 1, 'b'));
    // An index of -1 means no record, and then the two global units decide. The flow label follows
    // the view and names a volume unit while volume is shown.
    struct Case {
        int index;
        bool volume;
        uint8_t metric;
        char unit;
        const char *flowAxis, *volumeAxis, *pressureAxis, *flowLabel, *pressureLabel;
    };
    // The first two rows set both globals against the record's own units, so a label taken from
    // the wrong source fails. The last row does so for flow alone.
    const Case cases[] = {
        {0, false, 1, 'b', "Flow (Gallons/min)", "Gallons", "Pressure (psi)", "GPM", "PSI"},
        {1, true, 0, 'p', "Flow (Litre/min)", "Litres", "Pressure (Bar)", "Litres", "Bar"},
        {-1, false, 0, 'b', "Flow (Gallons/min)", "Gallons", "Pressure (Bar)", "GPM", "Bar"},
        {-1, true, 1, 'p', "Flow (Litre/min)", "Litres", "Pressure (psi)", "Litres", "PSI"},
        {1, false, 0, 'b', "Flow (Litre/min)", "Litres", "Pressure (Bar)", "l/min ", "Bar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        g_flowUnitsMetric = c.metric;
        g_pressureUnit = c.unit;
        SetView(!c.volume, c.volume, false);
        frame->Model().SetCurrent(c.index);
        // Comes after the globals, the view and the record are all set, so the labels are built
        // from the final combination.
        frame->Plot().Refresh();
        EXPECT_EQ(frame->Plot().m_flowAxis->GetName(), c.flowAxis);
        EXPECT_EQ(frame->Plot().m_volumeAxis->GetName(), c.volumeAxis);
        EXPECT_EQ(frame->Plot().m_pressureAxis->GetName(), c.pressureAxis);
        EXPECT_EQ(frame->Plot().m_pressureAxisPlain->GetName(), c.pressureAxis);
        EXPECT_EQ(frame->m_flowUnitLabel->GetLabel(), c.flowLabel);
        EXPECT_EQ(frame->m_pressureUnitLabel->GetLabel(), c.pressureLabel);
        EXPECT_EQ(frame->Plot().m_pressureSeriesVorn->GetUnit(), c.pressureLabel);
    }
    // The units are globals that outlive the frame; putting the defaults back keeps the last row
    // from leaking into later tests.
    ApplyConfig(ConfigValues{});
}

TEST_F(PlotViewTest, SamplesGiveEveryCurveTheRememberedWidth) {
    // Flow and pressure 5 pixels wide in green, volume as it started.
    frame->Plot().SetCurveColour(PlotCurve::Flow, *wxGREEN);
    frame->Plot().SetCurveColour(PlotCurve::Pressure, *wxGREEN);
    SendCommand(frame, ID_SAMPLES);
    EXPECT_TRUE(frame->m_samplesButton->IsLatched());
    for (mpLayer* s : Series()) {
        // The curves start at 5 and 2 pixels and all end at the remembered dot width, while their
        // colours stay.
        EXPECT_EQ(s->GetPen().GetWidth(), 6);
        EXPECT_EQ(s->GetPen().GetColour(),
                  s == frame->Plot().m_volumeSeries ? wxColour(0, 0, 255) : *wxGREEN);
        EXPECT_FALSE(s->GetContinuity());
    }
    // A width chosen while the dots show is the one the lines get back.
    wxTEST_DIALOG(SendMenu(frame, ID_LINE_FLOW), wxExpectModal<PenDialog>(2));
    // Item 2 is width 3. It replaces the line width of 2 from the start, and all four curves get
    // it, also those that were 5 wide before the dots.
    SendCommand(frame, ID_SAMPLES);
    for (mpLayer* s : Series()) {
        EXPECT_EQ(s->GetPen().GetWidth(), 3);
        EXPECT_TRUE(s->GetContinuity());
    }
}

TEST_F(PlotViewTest, ColourChoiceGivesFivePixelPen) {
    // Gives this one curve a colour of its own, so the check below shows that the dialog takes its
    // colour from here.
    frame->Plot().m_pressureSeries->SetPen(wxPen(*wxRED, 1));
    wxColourData seen;
    wxTEST_DIALOG(SendMenu(frame, ID_COLOUR_PRESSURE),
                  ExpectColour(wxColour(10, 200, 30), wxID_OK, &seen));
    EXPECT_TRUE(seen.GetChooseFull());
    EXPECT_EQ(seen.GetColour(), *wxRED); // it opens at the curve's colour
    EXPECT_EQ(seen.GetCustomColour(15), wxColour(240, 240, 240));
    const std::vector<mpLayer*> pressure{frame->Plot().m_pressureSeries,
                                         frame->Plot().m_pressureSeriesVorn};
    // One choice has to reach both pressure series, or the colour would change when pressure moves
    // to the right scale.
    for (mpLayer* s : pressure) {
        EXPECT_EQ(s->GetPen().GetWidth(), 5);
        EXPECT_EQ(s->GetPen().GetColour(), wxColour(10, 200, 30));
    }
    EXPECT_EQ(frame->Plot().m_flowSeries->GetPen().GetColour(), wxColour(0, 0, 255));

    // The stub offers black and cancels: neither the colour nor the width of 5 that goes with a
    // choice may be applied.
    wxTEST_DIALOG(SendMenu(frame, ID_COLOUR_FLOW), ExpectColour(*wxBLACK, wxID_CANCEL));
    EXPECT_EQ(frame->Plot().m_flowSeries->GetPen().GetColour(), wxColour(0, 0, 255));
    EXPECT_EQ(frame->Plot().m_flowSeries->GetPen().GetWidth(), 2);
}

TEST_F(PlotViewTest, LineStyleSetsWidthAndRemembersIt) {
    // Neither an item index nor wxNOT_FOUND (-1), so a dialog that never ran would show.
    int preselected = -2;
    wxTEST_DIALOG(SendMenu(frame, ID_LINE_FLOW),
                  wxExpectModal<PenDialog>(3, wxID_OK, &preselected));
    EXPECT_EQ(preselected, 1); // width 2
    EXPECT_EQ(frame->Plot().m_flowSeries->GetPen().GetWidth(), 4);
    EXPECT_EQ(frame->Plot().m_flowSeries->GetPen().GetColour(), wxColour(0, 0, 255));
    EXPECT_EQ(frame->Plot().SampleLineWidth(), 4); // lines shown: remembered for the dots
    EXPECT_EQ(frame->Plot().LineWidth(), 2);

    SendCommand(frame, ID_SAMPLES);
    wxTEST_DIALOG(SendMenu(frame, ID_LINE_VOLUME), wxExpectModal<PenDialog>(0));
    EXPECT_EQ(frame->Plot().m_volumeSeries->GetPen().GetWidth(), 1);
    EXPECT_EQ(frame->Plot().LineWidth(), 1); // dots shown: remembered for the lines

    wxTEST_DIALOG(SendMenu(frame, ID_LINE_PRESSURE), wxExpectModal<PenDialog>(6));
    // Item 6 is width 7 and goes to both pressure series. Neither remembered width changes: with
    // dots shown, a choice for flow or volume would have changed LineWidth.
    EXPECT_EQ(frame->Plot().m_pressureSeries->GetPen().GetWidth(), 7);
    EXPECT_EQ(frame->Plot().m_pressureSeriesVorn->GetPen().GetWidth(), 7);
    EXPECT_EQ(frame->Plot().SampleLineWidth(), 4);
    EXPECT_EQ(frame->Plot().LineWidth(), 1);

    // Close, and Ok without an item, change nothing.
    wxTEST_DIALOG(SendMenu(frame, ID_LINE_FLOW), wxExpectModal<PenDialog>(2, wxID_CANCEL));
    wxTEST_DIALOG(SendMenu(frame, ID_LINE_FLOW), wxExpectModal<PenDialog>(wxNOT_FOUND));
    EXPECT_EQ(frame->Plot().m_flowSeries->GetPen().GetWidth(), 4);
    EXPECT_EQ(frame->Plot().LineWidth(), 1);
}

TEST_F(PlotViewTest, PenDialogOffersSevenWidthsFromTheCurrentOne) {
    // Item and width differ by one. The widths 0 and 8 lie just outside the range of 1 to 7: they
    // select nothing, and GetWidth then gives 0.
    const std::pair<int, int> widthToItem[] = {{0, wxNOT_FOUND}, {1, 0}, {7, 6}, {8, wxNOT_FOUND}};
    for (auto [width, item] : widthToItem) {
        PenDialog dialog(frame, width);
        EXPECT_EQ(dialog.GetTitle(), "Plot Line Style");
        EXPECT_EQ(dialog.GetChoice()->GetCount(), 7u);
        EXPECT_EQ(dialog.GetChoice()->GetString(0), "Line width 1");
        EXPECT_EQ(dialog.GetChoice()->GetString(6), "Line width 7");
        EXPECT_EQ(dialog.GetChoice()->GetSelection(), item) << width;
        EXPECT_EQ(dialog.GetWidth(), item == wxNOT_FOUND ? 0 : width);
        EXPECT_EQ(dialog.FindWindow(wxID_OK)->GetLabel(), "Ok");
        EXPECT_EQ(dialog.FindWindow(wxID_CANCEL)->GetLabel(), "&Close");
    }
}

TEST_F(PlotViewTest, MeasureModesExcludeEachOther) {
    SendCommand(frame, ID_MEASURE_FLOW);
    EXPECT_TRUE(frame->Plot().MeasuringFlow());
    EXPECT_TRUE(frame->Plot().m_plot->GetMeasurePrimary());
    EXPECT_TRUE(frame->m_measureFButton->IsLatched());
    // No command turns the flow mode off in between: choosing the other mode must do it, in the
    // plot and on the button as well.
    SendCommand(frame, ID_MEASURE_PRESSURE);
    EXPECT_TRUE(frame->Plot().MeasuringPressure());
    EXPECT_TRUE(frame->Plot().m_plot->GetMeasureSecondary());
    EXPECT_FALSE(frame->Plot().MeasuringFlow());
    EXPECT_FALSE(frame->Plot().m_plot->GetMeasurePrimary());
    EXPECT_FALSE(frame->m_measureFButton->IsLatched());
    SendCommand(frame, ID_MEASURE_PRESSURE);
    EXPECT_FALSE(frame->Plot().MeasuringPressure());
    EXPECT_FALSE(frame->m_measurePButton->IsLatched());
    EXPECT_EQ(frame->Plot().m_plot->CountLayers(), 4); // the view is rebuilt, not changed
}

TEST_F(PlotViewTest, MeasurePOnRightScaleSetsPressureOnly) {
    PlotOneRecord();
    SendCommand(frame, ID_PLOT_PRESSURE);
    SendCommand(frame, ID_MEASURE_PRESSURE);
    // Kept for comparison, because a pressure reading on the right scale must not touch the clock.
    const wxString clock = frame->m_clock->GetValue();
    MeasureAt(3);
    // Sample 3 has pressure 3 * 1.111 = 3.333, shown with two decimals.
    EXPECT_EQ(frame->m_pressureDisplay->GetValue(), "3.33");
    EXPECT_EQ(frame->Records()[0].GetPressureMeasurement(), "3.33");
    EXPECT_EQ(frame->Records()[0].GetFlowMeasurement(), "");
    EXPECT_EQ(frame->m_clock->GetValue(), clock);
    EXPECT_EQ(frame->m_flowDisplay->GetValue(), "0");
    EXPECT_TRUE(frame->Plot().m_pressureSeriesVorn->IsMarkerValid());
    EXPECT_EQ(frame->Plot().m_pressureSeriesVorn->GetUnit(), "PSI");
}

TEST_F(PlotViewTest, MeasureFByViewWritesReadoutsAndRecordTexts) {
    struct Case {
        bool flow, volume, pressure;
        wxString flowReadout, pressureReadout;
        std::string flowText, pressureText;
    };
    // The flow mode measures whatever is on the left scale. Flow and pressure go to their readout
    // and into the record, volume to the flow readout alone.
    const Case cases[] = {
        {true, false, false, "42", "0.0", "42", ""},   // flow 41.6
        {false, false, true, "0", "4.44", "", "4.44"}, // pressure-only: left scale is pressure
        {false, true, false, "1", "0.0", "", ""},      // volume 1.0: readout only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flow << c.volume << c.pressure);
        // Readouts and record texts would carry over from the case before, so each case gets a new
        // frame. The calls pair up with the SetUp before the test and the TearDown after it.
        TearDown();
        SetUp();
        PlotOneRecord();
        SetView(c.flow, c.volume, c.pressure);
        SendCommand(frame, ID_MEASURE_FLOW);
        MeasureAt(4);
        EXPECT_EQ(frame->m_flowDisplay->GetValue(), c.flowReadout);
        EXPECT_EQ(frame->m_pressureDisplay->GetValue(), c.pressureReadout);
        EXPECT_EQ(frame->Records()[0].GetFlowMeasurement(), c.flowText);
        EXPECT_EQ(frame->Records()[0].GetPressureMeasurement(), c.pressureText);
        EXPECT_EQ(frame->m_clock->GetValue(), "00:00:04");
    }
}

// A view switched while a measuring mode is on measures again at the cursor's time: the
// readouts follow the new curve and its cursor is drawn, with no click needed.
TEST_F(PlotViewTest, AViewSwitchMeasuresAgainAtTheCursor) {
    struct View {
        bool flow, volume, pressure;
    };
    struct Case {
        const char* name;
        int mode;
        View before, after;
        wxString flowReadout, pressureReadout;
        int marked; // index into Series(): flow, volume, pressure, right-scale pressure
    };
    // Going to pressure alone leaves 42 in the flow readout, since just the pressure is measured
    // again. In the row that adds pressure beside flow, the click finds no pressure curve, so 4.44
    // can come from the switch alone.
    const Case cases[] = {
        {"F: flow to volume",
         ID_MEASURE_FLOW,
         {true, false, false},
         {false, true, false},
         "1",
         "0.0",
         1},
        {"F: volume to flow",
         ID_MEASURE_FLOW,
         {false, true, false},
         {true, false, false},
         "42",
         "0.0",
         0},
        {"F: flow to pressure alone",
         ID_MEASURE_FLOW,
         {true, false, false},
         {false, false, true},
         "42",
         "4.44",
         2},
        {"P: pressure on beside flow",
         ID_MEASURE_PRESSURE,
         {true, false, false},
         {true, false, true},
         "0",
         "4.44",
         3},
        {"P: flow to volume, pressure on",
         ID_MEASURE_PRESSURE,
         {true, false, true},
         {false, true, true},
         "0",
         "4.44",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PlotOneRecord();
        SetView(c.before.flow, c.before.volume, c.before.pressure);
        SendCommand(frame, c.mode);
        // The click has to come before the switch: it sets the cursor time at which the new view
        // is measured.
        MeasureAt(4);
        SetView(c.after.flow, c.after.volume, c.after.pressure);
        EXPECT_EQ(frame->m_flowDisplay->GetValue(), c.flowReadout);
        EXPECT_EQ(frame->m_pressureDisplay->GetValue(), c.pressureReadout);
        if (c.mode == ID_MEASURE_FLOW) { // the pressure's own reading leaves the clock
            EXPECT_EQ(frame->m_clock->GetValue(), "00:00:04");
        }
        EXPECT_TRUE(Series()[static_cast<std::size_t>(c.marked)]->IsMarkerValid())
            << "no cursor on the curve now shown";
    }
}

TEST_F(PlotViewTest, ZoomKeepsTheCursorOnItsSampleAndHidesItOutOfView) {
    PlotOneRecord();
    SendCommand(frame, ID_MEASURE_FLOW);
    MeasureAt(4);
    ASSERT_EQ(frame->m_flowDisplay->GetValue(), "42");
    mpWindow* plot = frame->Plot().m_plot;
    const mpFXYVector* flow = frame->Plot().m_flowSeries;
    // Gives the distance from the centre of the plot, not from its left edge. It reads the view at
    // each call, so it follows the zooms and the pan.
    auto pixelOf = [&](double t) {
        return plotmath::PixelX(t, plot->GetPosX(), plot->GetScaleX());
    };

    // Zoomed about the centre, sample 4 moves out towards the edge: the cursor goes with it.
    for (int i = 0; i < 10; ++i)
        SendCommand(frame, ID_ZOOM_IN);
    Render();
    EXPECT_EQ(frame->m_flowDisplay->GetValue(), "42");
    EXPECT_EQ(frame->Records()[0].GetFlowMeasurement(), "42");
    EXPECT_EQ(frame->m_clock->GetValue(), "00:00:04");
    // Ten steps multiply the scale by 1.1 to the power of 10, about 2.6, so a cursor left at its
    // old pixel would be far outside this tolerance.
    EXPECT_NEAR(flow->GetMarkerX(), pixelOf(4), 2);

    // Fitted again and panned until sample 4 is past the right edge: no cursor, the reading stays.
    frame->Plot().Refresh();
    wxMouseEvent pan(wxEVT_MOUSEWHEEL);
    // A Shift wheel pans by its rotation in pixels. If sample 4 lies 100 right of the centre, the
    // rotation is 300 + 20 - 100 = 220, which puts it at 320, 20 pixels past the edge.
    pan.m_wheelRotation = kRenderSize.x / 2 + 20 - pixelOf(4);
    pan.m_shiftDown = true;
    plot->GetEventHandler()->ProcessEvent(pan);
    ASSERT_GT(pixelOf(4), kRenderSize.x / 2);
    const wxImage image = Render();
    // The marker's y counts from the centre, image rows from the top. The two assertions below
    // keep the row inside the image for the pixel reads.
    const int row = flow->GetMarkerY() + kRenderSize.y / 2;
    ASSERT_GT(row, 0);
    ASSERT_LT(row, kRenderSize.y);
    int grey = 0;
    // Counts neutral pixels darker than the background along the cursor's row; the blue curve does
    // not match, as its red and blue differ. The range leaves out the left axis and the right
    // edge. A solid line would give about 530 hits, so the limit of 5 leaves room for stray ones.
    for (int x = 60; x < kRenderSize.x - 10; ++x)
        grey += image.GetRed(x, row) == image.GetBlue(x, row) && image.GetRed(x, row) < 200;
    EXPECT_LT(grey, 5) << "no cursor line across the plot";
    EXPECT_EQ(frame->m_flowDisplay->GetValue(), "42");
}

TEST_F(PlotViewTest, EditingTheShownRecordKeepsItsReadings) {
    PlotOneRecord();
    SendCommand(frame, ID_MEASURE_FLOW);
    MeasureAt(4);
    ASSERT_EQ(frame->m_flowDisplay->GetValue(), "42");
    // An edit reaches the plot, as the new series name shows, but it must not be treated as a
    // change of record, which would drop the marker.
    frame->Model().EditTitle(0, "Renamed");
    frame->Model().EditInfo(0, "notes");
    EXPECT_EQ(frame->m_flowDisplay->GetValue(), "42");
    EXPECT_EQ(frame->m_clock->GetValue(), "00:00:04");
    EXPECT_TRUE(frame->Plot().m_flowSeries->IsMarkerValid());
    EXPECT_EQ(frame->Plot().m_flowSeries->GetName(), "Renamed 01/02/2024 10:20:30");
}

TEST_F(FrameTest, APressureWithoutFiniteValuesIsShownWithoutHarm) {
    Storage r("01/02/2024 10:20:30", 1000, 1, false);
    r.SetCalibration(20, 0, 0, 'b'); // a pressure scale of zero: inf and NaN
    for (int k = 0; k < 20; ++k)
        r.AddRawSample(100 + k, k % 2 ? 10 : 400);
    frame->Model().Append(r);
    frame->Plot().m_plot->SetClientSize(600, 300);
    frame->Model().SetCurrent(0);
    SendCommand(frame, ID_PLOT_PRESSURE); // beside flow: the right scale
    // Painting and capturing are both tried in each view, since either may meet the non-finite
    // scale.
    PaintWindow(frame->Plot().m_plot);
    frame->Plot().m_plot->CaptureBitmap();
    SendCommand(frame, ID_PLOT_FLOW); // pressure alone
    PaintWindow(frame->Plot().m_plot);
    frame->Plot().m_plot->CaptureBitmap();
    frame->Plot().m_plot->ZoomIn();
    frame->Plot().m_plot->CaptureBitmap();
    // No value is compared: the test passes by getting here without a crash or a failed check on
    // the way.
    SUCCEED();
}

} // namespace
