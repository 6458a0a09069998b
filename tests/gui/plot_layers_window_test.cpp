// The plot window's layer set, view changes, mouse assignments and popup menu.

#include "GuiTest.h"

#include <dlfcn.h>

#include <wx/menu.h>

#include "app/MainFrame.h"
#include "plot/mpLayers.h"
#include "plot/mpWindow.h"

namespace {

// Records popup requests instead of opening the (modal) menu.
class TestPlot : public mpWindow {
  public:
    using mpWindow::mpWindow;
    // Requests in the order they came: a drag must leave this empty, a click adds one entry
    // holding its position.
    std::vector<wxPoint> popups;

  protected:
    void ShowPopupMenu(const wxPoint& at) override { popups.push_back(at); }
};

// The flags give the button state during the event, not the button that caused it. A right release
// is therefore built with right = false, and a drag step is a motion event with the flag set.
wxMouseEvent Mouse(wxEventType type, int x, int y, bool left = false, bool right = false) {
    wxMouseEvent e(type);
    e.SetPosition(wxPoint(x, y));
    e.m_leftDown = left;
    e.m_rightDown = right;
    return e;
}

// With a delta of 120, a rotation of 120 is one notch away from the user and -120 one notch back.
wxMouseEvent Wheel(int rotation, bool ctrl, bool shift) {
    wxMouseEvent e(wxEVT_MOUSEWHEEL);
    e.m_wheelRotation = rotation;
    e.m_wheelDelta = 120;
    e.m_controlDown = ctrl;
    e.m_shiftDown = shift;
    return e;
}

// The expected numbers below rest on this fixture: a 500 x 400 plot, flow with x from 1 to 99 and
// y from 0 to 10, and pressure with the same x range and y from 2 to 4. The layers are members
// passed by address, so they must outlive the plot.
class PlotWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "plot");
        panel = new wxPanel(frame);
        plot = new TestPlot(panel, wxID_ANY, wxDefaultPosition, wxSize(500, 400));
        flow.SetData(std::vector<float>{1, 50, 99}, std::vector<float>{0, 10, 5});
        pressure.SetData(std::vector<float>{1, 99}, std::vector<float>{2, 4});
    }
    void TearDown() override {
        // Destroying the frame takes the panel and the plot with it. A top-level window is deleted
        // in idle time, so the idle pass finishes the job while the layers still exist.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Runs the handlers before it returns, so a test can check the result in the next line without
    // an event loop.
    void Send(wxEvent& e) {
        e.SetEventObject(plot);
        plot->GetEventHandler()->ProcessEvent(e);
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    TestPlot* plot = nullptr;
    mpFXYVector flow{"", 0};
    mpFXYVectorVorn pressure{"", 0};
    mpScaleX time{"Time (m:s)", mpALIGN_PROGRAM, true, false};
};

TEST_F(PlotWindow, LayersAreKeyedByCount) {
    // A refused null takes up no key: the time axis added next still gets key 0.
    EXPECT_FALSE(plot->AddLayer(nullptr));
    EXPECT_TRUE(plot->AddLayer(&time));
    EXPECT_TRUE(plot->AddLayer(&flow));
    EXPECT_TRUE(plot->AddLayer(&pressure));
    EXPECT_EQ(plot->CountLayers(), 3);
    EXPECT_EQ(plot->GetLayer(0), &time);
    EXPECT_EQ(plot->GetLayer(2), &pressure);
    EXPECT_EQ(plot->GetLayer(3), nullptr);
    EXPECT_EQ(plot->GetLayer(-1), nullptr);

    plot->RemoveLayerAt(7); // absent: nothing changes
    EXPECT_EQ(plot->CountLayers(), 3);
    // Removing a middle key must not let the next layer replace the last one.
    plot->RemoveLayerAt(1);
    // A key taken from the count would now be 2, which pressure still holds. The axis is a local,
    // so the loop further down must take it out of the plot before it goes out of scope.
    mpScaleY axis("Flow", mpALIGN_PROGRAM, true, false);
    plot->AddLayer(&axis);
    EXPECT_EQ(plot->CountLayers(), 3);
    EXPECT_EQ(plot->GetLayers().at(2), &pressure);

    // Runs past the number of layers because the keys may have gaps; absent keys are skipped.
    for (int key = 0; key < 6; ++key)
        plot->RemoveLayerAt(key);
    EXPECT_EQ(plot->CountLayers(), 0);
    plot->AddLayer(&flow);
    EXPECT_EQ(plot->GetLayer(0), &flow) << "keys start again at 0";
}

TEST_F(PlotWindow, FitUsesTheFirstSeriesAndTheLastForTheRightScale) {
    // An assertion, because the scales below are worked out from this size and would mean nothing
    // with another one.
    ASSERT_EQ(plot->GetClientSize(), wxSize(500, 400));
    plot->Fit(); // no series: nothing changes
    EXPECT_DOUBLE_EQ(plot->GetScaleX(), 1);
    EXPECT_DOUBLE_EQ(plot->GetPosX(), 150);
    EXPECT_DOUBLE_EQ(plot->GetPosY(), 100);

    plot->AddLayer(&time);
    plot->AddLayer(&flow);
    plot->AddLayer(&pressure);
    plot->Fit();
    // Flow's x range gets half a unit on both sides: 0.5 to 99.5, so 99 units with the centre at
    // 50. They are spread over 400 of the 500 pixels.
    EXPECT_DOUBLE_EQ(plot->GetScaleX(), 400.0 / 99);
    EXPECT_DOUBLE_EQ(plot->GetPosX(), 50);
    // Flow's y range 0 to 10 becomes -0.5 to 10.5: 11 units over 320 of the 400 pixels, centre 5.
    EXPECT_DOUBLE_EQ(plot->GetScaleY(), 320.0 / 11);
    EXPECT_DOUBLE_EQ(plot->GetPosY(), 5);
    // The right scale takes pressure: 2 to 4 becomes 1.5 to 4.5, so 3 units with the centre at 3.
    EXPECT_DOUBLE_EQ(plot->GetScaleY2(), 320.0 / 3);
    EXPECT_DOUBLE_EQ(plot->GetPosY2(), 3);

    // A live record grows behind the layer's back; a new SetData picks up the new extent.
    auto xs = std::make_shared<Series>(Series{0, 1});
    auto ys = std::make_shared<Series>(Series{0, 1, 2});
    flow.SetData(ConstSeriesPtr(xs), ConstSeriesPtr(ys));
    EXPECT_EQ(flow.GetCount(), 2u);
    // Growing the vector may move its storage, so the layer has to read through the shared vector.
    // Now there are four x and three y values, hence three points.
    xs->insert(xs->end(), {2, 3});
    EXPECT_EQ(flow.GetCount(), 3u) << "the shorter series counts";
    double x = 0, y = 0;
    EXPECT_TRUE(flow.GetXYAt(2, x, y));
    EXPECT_FALSE(flow.GetXYAt(3, x, y));
    flow.Rewind();
    int visited = 0;
    while (flow.GetNextXY(x, y))
        ++visited;
    EXPECT_EQ(visited, 3);
    flow.SetData(ConstSeriesPtr(xs), ConstSeriesPtr(ys));
    // The x value 3 has no y partner and does not count: the largest paired x is 2, plus the half
    // unit.
    EXPECT_DOUBLE_EQ(flow.GetMaxX(), 2.5);
}

TEST_F(PlotWindow, ZoomKeepsTheRightScaleAndPanningMovesBoth) {
    plot->AddLayer(&flow);
    plot->AddLayer(&pressure);
    plot->Fit();
    // A copy, so it keeps the fitted view for comparison while the plot changes.
    const plotmath::View v = plot->GetView();
    plot->ZoomIn();
    EXPECT_DOUBLE_EQ(plot->GetScaleX(), v.scaleX * 1.1);
    EXPECT_DOUBLE_EQ(plot->GetScaleY(), v.scaleY * 1.1);
    EXPECT_DOUBLE_EQ(plot->GetScaleY2(), v.scaleY2);
    EXPECT_DOUBLE_EQ(plot->GetPosX(), v.posX);
    EXPECT_DOUBLE_EQ(plot->GetPosY2(), v.posY2);
    plot->ZoomOut();
    EXPECT_DOUBLE_EQ(plot->GetScaleX(), v.scaleX);

    // Right drag by (+10, +20) in two steps, then release: a pan, not a click.
    wxMouseEvent down = Mouse(wxEVT_RIGHT_DOWN, 100, 100, false, true);
    // The steps are (+4, +5) and (+6, +15). A pan that measured both from the press would move too
    // far.
    wxMouseEvent move1 = Mouse(wxEVT_MOTION, 104, 105, false, true);
    wxMouseEvent move2 = Mouse(wxEVT_MOTION, 110, 120, false, true);
    wxMouseEvent up = Mouse(wxEVT_RIGHT_UP, 110, 120);
    for (wxMouseEvent* e : {&down, &move1, &move2, &up})
        Send(*e);
    // The content follows the pointer: moving right lowers the centre's x, while moving down
    // raises its y because pixel rows count downwards. The two steps add up rounding, hence the
    // tolerance.
    EXPECT_NEAR(plot->GetPosX(), v.posX - 10 / v.scaleX, 1e-9);
    EXPECT_NEAR(plot->GetPosY(), v.posY + 20 / v.scaleY, 1e-9);
    EXPECT_NEAR(plot->GetPosY2(), v.posY2 + 20 / v.scaleY2, 1e-9);
    EXPECT_TRUE(plot->popups.empty());
    EXPECT_TRUE(plot->GetCursor().IsSameAs(*wxSTANDARD_CURSOR));

    // A click without movement opens the menu where it happened.
    plot->SetMeasurePrimary(true);
    wxMouseEvent down2 = Mouse(wxEVT_RIGHT_DOWN, 300, 50, false, true);
    wxMouseEvent up2 = Mouse(wxEVT_RIGHT_UP, 300, 50);
    Send(down2);
    Send(up2);
    ASSERT_EQ(plot->popups.size(), 1u);
    EXPECT_EQ(plot->popups[0], wxPoint(300, 50));
    EXPECT_EQ(plot->GetClickedPoint(), wxPoint(300, 50));
    EXPECT_TRUE(plot->GetCursor().IsSameAs(*wxSTANDARD_CURSOR)) << "also while measuring";
}

TEST_F(PlotWindow, WheelZoomsOrPans) {
    plot->AddLayer(&flow);
    // The order is x scale and centre, left y scale and centre, right y scale and centre.
    plot->SetView({2, 10, 4, 20, 8, 30});
    wxMouseEvent zoomIn = Wheel(120, true, true); // Ctrl wins over Shift
    Send(zoomIn);
    EXPECT_DOUBLE_EQ(plot->GetScaleX(), 2.2);
    wxMouseEvent zoomOut = Wheel(-120, true, false);
    Send(zoomOut);
    EXPECT_DOUBLE_EQ(plot->GetScaleX(), 2);
    // Wherever the pointer is, the zoom keeps the centre where it is, as the buttons do, and
    // the measuring cursor on its time.
    plot->SetCursorValue(12.5);
    wxMouseEvent atMouse = Wheel(120, true, false);
    // Far from the centre at (250, 200), so a zoom about the pointer would shift the position
    // checked below.
    atMouse.SetPosition(wxPoint(100, 50));
    Send(atMouse);
    EXPECT_DOUBLE_EQ(plot->GetScaleX(), 2.2);
    EXPECT_DOUBLE_EQ(plot->GetScaleY(), 4.4);
    EXPECT_DOUBLE_EQ(plot->GetPosX(), 10);
    EXPECT_DOUBLE_EQ(plot->GetPosY(), 20);
    EXPECT_DOUBLE_EQ(plot->CursorValue(), 12.5);
    plot->SetView({2, 10, 4, 20, 8, 30});

    wxMouseEvent sideways = Wheel(120, false, true);
    Send(sideways);
    // Without Ctrl the rotation counts as pixels: 120 pixels at 2 per unit are 60 units, from 10
    // to -50.
    EXPECT_DOUBLE_EQ(plot->GetPosX(), 10 - 120 / 2.0);
    EXPECT_DOUBLE_EQ(plot->GetPosY(), 20);
    wxMouseEvent upwards = Wheel(-120, false, false);
    Send(upwards);
    EXPECT_DOUBLE_EQ(plot->GetPosY(), 20 - 120 / 4.0);
    // Unlike a right drag, the wheel leaves the right scale where it is.
    EXPECT_DOUBLE_EQ(plot->GetPosY2(), 30);
}

TEST_F(PlotWindow, LeftButtonMovesCursorAndLegend) {
    wxMouseEvent press = Mouse(wxEVT_LEFT_DOWN, 40, 60, true);
    Send(press);
    EXPECT_EQ(plot->GetMouseX(), 40);
    EXPECT_EQ(plot->GetMouseY(), 60);
    wxMouseEvent drag = Mouse(wxEVT_MOTION, 55, 50, true);
    Send(drag);
    EXPECT_EQ(plot->GetMouseX(), 55);
    // The legend moves by the drag's distance in pixels: 55 - 40 = 15 and 50 - 60 = -10.
    EXPECT_DOUBLE_EQ(plot->GetLegendOffsetX(), 15);
    EXPECT_DOUBLE_EQ(plot->GetLegendOffsetY(), -10);
    wxMouseEvent hover = Mouse(wxEVT_MOTION, 99, 99);
    Send(hover);
    EXPECT_EQ(plot->GetMouseX(), 55) << "moving without a button changes nothing";
    EXPECT_DOUBLE_EQ(plot->GetLegendOffsetX(), 15);

    plot->SetMeasurePrimary(true);
    EXPECT_TRUE(plot->GetCursor().IsSameAs(*wxCROSS_CURSOR));
    plot->SetMeasurePrimary(false);
    EXPECT_TRUE(plot->GetCursor().IsSameAs(*wxSTANDARD_CURSOR));
}

TEST_F(PlotWindow, PopupMenuItemsAndActions) {
    wxMenu* menu = plot->GetPopupMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 4u);
    // The ids are written as numbers, so the test fixes their values as well as the order of the
    // items.
    const struct {
        int id;
        const char* label;
        const char* help;
    } items[] = {
        {2003, "Center", "Center plot view to this position"},
        {2000, "Fit", "Set plot view to show all items"},
        {2001, "Zoom in", "Zoom in plot view."},
        {2002, "Zoom out", "Zoom out plot view."},
    };
    for (size_t k = 0; k < 4; ++k) {
        const wxMenuItem* item = menu->FindItemByPosition(k);
        EXPECT_EQ(item->GetId(), items[k].id);
        EXPECT_EQ(item->GetItemLabelText(), items[k].label);
        EXPECT_EQ(item->GetHelp(), items[k].help);
    }

    plot->SetView({2, 10, 4, 20, 8, 30});
    plot->SetClickedPoint(wxPoint(350, 100)); // 100 right of and 100 above the centre
    SendMenu(plot, mpID_CENTER);
    // 100 pixels at 2 per unit are 50 units, so x goes from 10 to 60; 100 pixels at 4 per unit are
    // 25, so y goes from 20 to 45.
    EXPECT_DOUBLE_EQ(plot->GetPosX(), 60);
    EXPECT_DOUBLE_EQ(plot->GetPosY(), 45);
    EXPECT_DOUBLE_EQ(plot->GetPosY2(), 30);
    SendMenu(plot, mpID_ZOOM_IN);
    // Zooming from the menu first centres on the clicked point, which is still 100 pixels right of
    // the centre: 60 + 100 / 2 = 110.
    EXPECT_DOUBLE_EQ(plot->GetPosX(), 110);
    EXPECT_DOUBLE_EQ(plot->GetScaleX(), 2.2);
    SendMenu(plot, mpID_ZOOM_OUT);
    EXPECT_DOUBLE_EQ(plot->GetScaleX(), 2);
    plot->AddLayer(&flow);
    SendMenu(plot, mpID_FIT);
    EXPECT_DOUBLE_EQ(plot->GetScaleX(), 400.0 / 99);
}

TEST_F(PlotWindow, ScrollBarsFollowTheViewAndMoveIt) {
    plot->AddLayer(&flow);
    plot->SetView({40, 50, 20, 5, 1, 0}); // 3960 x 220 virtual pixels
    plot->UpdateAll();
    int vw = 0, vh = 0;
    plot->GetVirtualSize(&vw, &vh);
    EXPECT_EQ(vw, 3960);
    int tx = 0, ty = 0;
    plot->GetViewStart(&tx, &ty);
    // The scroll range starts at x = 0.5, so the centre 50 lies 49.5 * 40 = 1980 pixels into it;
    // the thumb stands half a client width before that.
    const int halfW = plot->GetClientSize().x / 2;
    // GTK settles the scroll bars (and so the client width) later: allow for their width.
    EXPECT_NEAR(tx, (50 - 0.5) * 40 - halfW, 16);
    EXPECT_DOUBLE_EQ(plot->GetPosX(), 50) << "setting the thumbs leaves the view alone";

    wxScrollWinEvent thumb(wxEVT_SCROLLWIN_THUMBTRACK, 1000, wxHORIZONTAL);
    Send(thumb);
    // The way back from thumb to view: with a half width of 250, (250 + 1000) / 40 + 0.5 = 31.75.
    EXPECT_DOUBLE_EQ(plot->GetPosX(), (halfW + 1000) / 40.0 + 0.5);
}

TEST_F(FrameTest, ThePlotsScrollBarsDoNotCoverTheFooter) {
    // GTK's overlay scroll bars would lie over the bottom rows, where the footer is drawn.
    using GetOverlay = int (*)(void*);
    // Looked up among the libraries already loaded, so the test needs no GTK headers. The result
    // is null if the function does not exist there.
    const auto overlay = reinterpret_cast<GetOverlay>(
        dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_overlay_scrolling"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay(frame->Plot().m_plot->GetHandle()), 0);
}

} // namespace
