/*
 * Checks the custom button and the LCD displays by their pixels and by the events they answer.
 * Widgets are drawn straight into a bitmap through their own Render, so no paint event is awaited,
 * and mouse and key events go directly to the widget's handler. Each test gets its own frame,
 * which owns the widgets made on it.
 */
#include "GuiTest.h"

#include <wx/dcmemory.h>

#include "widgets/LcdLayout.h"
#include "widgets/kwxLCD.h"
#include "widgets/wxVornButton.h"

namespace {

const wxColour kFace(236, 233, 216);

wxBitmap Solid(wxSize size, const wxColour& colour) {
    wxBitmap bitmap(size, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    return bitmap;
}

// A template, so that button and display can share it while needing nothing in common but Render.
// The inner block frees the bitmap from the DC before conversion.
template <class Window> wxImage RenderToImage(Window* window, wxSize size) {
    wxBitmap bitmap(size, 24);
    {
        wxMemoryDC dc(bitmap);
        window->Render(dc, size);
    }
    return bitmap.ConvertToImage();
}

wxColour Pixel(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// All three channels must be low, so neither the pure red picture nor the light face colour
// counts; what remains is label text.
bool IsDark(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) < 90 && image.GetGreen(x, y) < 90 && image.GetBlue(x, y) < 90;
}

class WidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "widgets", wxPoint(400, 300), wxSize(400, 300));
        frame->Show();
    }
    void TearDown() override {
        // Destroy on a top-level window defers the deletion; the idle pass carries it out before
        // the next test starts.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // A 55 x 60 "Open" button with red normal, blue hover and green pressed pictures.
    wxVornButton* MakeButton() {
        auto* button = new wxVornButton(frame, 29, Solid({50, 50}, *wxRED), "Open", wxPoint(0, 0),
                                        wxSize(55, 60), wxBORDER_NONE);
        button->SetBitmapHover(Solid({50, 50}, *wxBLUE));
        button->SetBitmapPressed(Solid({50, 50}, *wxGREEN));
        return button;
    }

    // The real pointer does not move. The default position (10, 10) lies inside the 55 x 60
    // button.
    void Mouse(wxWindow* window, wxEventType type, int x = 10, int y = 10) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
};

} // namespace

TEST_F(WidgetTest, ButtonDrawsPictureAtTwoFiveAndLabelAlongTheBottom) {
    wxVornButton* button = MakeButton();
    EXPECT_EQ(button->GetBackgroundColour(), kFace);
    const wxImage image = RenderToImage(button, {55, 60});

    // The picture is 50 wide from x = 2, so its last column is 51; columns 1 and 52 and row 4 must
    // already show the face.
    EXPECT_EQ(Pixel(image, 2, 5), *wxRED);
    EXPECT_EQ(Pixel(image, 51, 5), *wxRED);
    EXPECT_EQ(Pixel(image, 1, 5), kFace);
    EXPECT_EQ(Pixel(image, 2, 4), kFace);
    EXPECT_EQ(Pixel(image, 52, 5), kFace);

    // The limits start inverted, so the first dark pixel replaces them all; if there is none, maxX
    // stays -1 and the assertion below stops the test.
    int minX = 55, maxX = -1, minY = 60;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 55; ++x)
            if (IsDark(image, x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
            }
    ASSERT_GE(maxX, 0) << "no label drawn";
    wxMemoryDC measure;
    measure.SetFont(button->GetFont());
    const wxSize text = measure.GetTextExtent("Open");
    // Text standing on the bottom edge cannot begin above 60 minus its height. The picture fills
    // rows 5 to 54, so a first dark row of 54 or less means an overlap.
    EXPECT_GE(minY, 60 - text.y);
    EXPECT_LE(minY, 54) << "the label overlaps the lowest rows of the picture";
    // The middle of columns 0 to 54 is 27; the tolerance allows for uneven space around the
    // glyphs.
    EXPECT_NEAR((minX + maxX) / 2.0, 27, 3);
}

TEST_F(WidgetTest, DisabledButtonShowsItsDisabledPictureWithoutPattern) {
    wxVornButton* button = MakeButton();
    button->SetBitmapDisabled(Solid({50, 50}, wxColour(0, 128, 0)));
    button->Disable();
    const wxImage image = RenderToImage(button, {55, 60});
    // Covers columns 2 to 51 and rows 5 to 54. A dithering pattern would alter single pixels,
    // hence the check of each one; ASSERT stops at the first mismatch.
    const wxRect picture(2, 5, 50, 50);
    // Rows above the label: exactly the picture or exactly the face colour.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 55; ++x)
            ASSERT_EQ(Pixel(image, x, y), picture.Contains(x, y) ? wxColour(0, 128, 0) : kFace)
                << x << "," << y;
}

TEST_F(WidgetTest, ButtonPictureFollowsHoverAndPress) {
    wxVornButton* button = MakeButton();
    // Renders afresh on each call, at a point inside the picture and above the label.
    auto centre = [&] { return Pixel(RenderToImage(button, {55, 60}), 27, 20); };
    EXPECT_EQ(centre(), *wxRED);
    Mouse(button, wxEVT_ENTER_WINDOW);
    EXPECT_EQ(centre(), *wxBLUE);
    Mouse(button, wxEVT_LEFT_DOWN);
    EXPECT_EQ(centre(), *wxGREEN);
    Mouse(button, wxEVT_LEFT_UP);
    // After the release the pointer is still over the button, so the hover picture returns, not
    // the normal one.
    EXPECT_EQ(centre(), *wxBLUE);
    Mouse(button, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(centre(), *wxRED);
}

TEST_F(WidgetTest, ButtonClicksOnlyWhenReleasedInsideAndEnabled) {
    wxVornButton* button = MakeButton();
    std::vector<int> clicks;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { clicks.push_back(event.GetId()); });

    Mouse(button, wxEVT_LEFT_DOWN);
    Mouse(button, wxEVT_LEFT_UP);
    EXPECT_EQ(clicks, std::vector<int>{29});

    Mouse(button, wxEVT_LEFT_DOWN);
    // x = 200 is beyond the 55 px width. This release must end the press without a click, or the
    // next one would count as a click.
    Mouse(button, wxEVT_LEFT_UP, 200, 10); // dragged off before release
    Mouse(button, wxEVT_LEFT_UP);          // a release without a press
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_FALSE(button->HasCapture());

    wxKeyEvent space(wxEVT_KEY_DOWN);
    space.m_keyCode = WXK_SPACE;
    // The key press alone clicks; no key release is sent.
    button->GetEventHandler()->ProcessEvent(space);
    EXPECT_EQ(clicks.size(), 2u);

    button->Disable();
    // Direct dispatch bypasses the system's blocking of input to disabled windows, so the button
    // itself has to ignore these.
    Mouse(button, wxEVT_LEFT_DOWN);
    Mouse(button, wxEVT_LEFT_UP);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(WidgetTest, LatchingShowsPressedPictureAndRestoresTheOriginals) {
    wxVornButton* button = MakeButton();
    // These copies share their data with the button's bitmaps, and IsSameAs compares that shared
    // data, not pixels. The checks below therefore ask for the very same pictures back.
    const wxBitmap normal = button->GetBitmapLabel(), hover = button->GetBitmapHover(),
                   pressed = button->GetBitmapPressed();
    button->SetLatched(true);
    button->SetLatched(true); // twice must not forget the originals
    EXPECT_TRUE(button->IsLatched());
    EXPECT_TRUE(button->GetBitmapLabel().IsSameAs(pressed));
    EXPECT_TRUE(button->GetBitmapHover().IsSameAs(pressed));
    EXPECT_EQ(Pixel(RenderToImage(button, {55, 60}), 27, 20), *wxGREEN);
    button->SetLatched(false);
    EXPECT_FALSE(button->IsLatched());
    EXPECT_TRUE(button->GetBitmapLabel().IsSameAs(normal));
    EXPECT_TRUE(button->GetBitmapHover().IsSameAs(hover));
}

TEST_F(WidgetTest, ButtonCanBeCreatedByClassName) {
    // Creation by name runs the default constructor, so Create must follow before the button is a
    // usable window.
    wxObject* object = wxCreateDynamicObject("wxVornButton");
    auto* button = wxDynamicCast(object, wxVornButton);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Create(frame, wxID_ANY, Solid({35, 30}, *wxRED), "Grid"));
    EXPECT_NE(button->GetId(), wxID_ANY);
    EXPECT_EQ(button->GetLabel(), "Grid");
    EXPECT_EQ(button->GetBestSize(), wxSize(35, 30));
    button->SetBitmapMargins(3, 2);
    // Margins count on both sides: 35 + 2 * 3 = 41 and 30 + 2 * 2 = 34. The borderless button
    // below leaves them out and stays 50 x 50.
    EXPECT_EQ(button->GetBestSize(), wxSize(41, 34));
    auto* borderless = new wxVornButton(frame, wxID_ANY, Solid({50, 50}, *wxRED), "Open",
                                        wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    borderless->SetBitmapMargins(3, 2);
    EXPECT_EQ(borderless->GetBestSize(), wxSize(50, 50));
}

TEST_F(WidgetTest, LcdLightsTheRightmostCellsAndThePointAfterTheTwo) {
    const wxSize size(300, 60);
    auto* lcd = new kwxLCDDisplay(frame, wxDefaultPosition, size);
    lcd->SetNumberDigits(6);
    lcd->SetValue("12.5");
    const wxImage image = RenderToImage(lcd, size);
    EXPECT_EQ(Pixel(image, 0, 0), kFace);

    // Counts pixels with high blue and low red; the face colour has red 236 and is left out.
    // GetBottom and GetRight are inclusive, hence the <= in the loops.
    auto lit = [&](const wxRect& rect) {
        int count = 0;
        for (int y = rect.y; y <= rect.GetBottom(); ++y)
            for (int x = rect.x; x <= rect.GetRight(); ++x)
                if (image.GetBlue(x, y) > 170 && image.GetRed(x, y) < 120) ++count;
        return count;
    };
    const LcdGeometry geometry(size, 6);
    std::vector<int> litCells;
    for (int i = 0; i < 6; ++i)
        if (lit(geometry.CellRect(i)) > 0) litCells.push_back(i);
    // "12.5" needs three cells, not four, because the point belongs to the cell of the "2";
    // right-aligned in six cells they are 3, 4 and 5.
    EXPECT_EQ(litCells, (std::vector<int>{3, 4, 5}));
    // "1" lights two segments, "2" five (plus its point), "5" five.
    EXPECT_LT(lit(geometry.CellRect(3)), lit(geometry.CellRect(5)));
    // One pixel is trimmed from each edge, and all the rest of the point must be lit.
    const wxRect point4 = geometry.PointRect(4).Deflate(1);
    EXPECT_EQ(lit(point4), point4.width * point4.height);
    EXPECT_EQ(lit(geometry.PointRect(3)), 0);
    EXPECT_EQ(lit(geometry.PointRect(5)), 0);
}

TEST_F(WidgetTest, ClockShowsElapsedTimeAndNeverRunsItsTimer) {
    auto* clock = new kwxLCDClock(frame, wxPoint(0, 0), wxSize(150, 40));
    clock->SetNumberDigits(7);
    clock->SetElapsedTime(75.0f);
    EXPECT_EQ(clock->GetValue(), "00:01:15");
    // 3725.9 s is 1 h, 2 min and 5.9 s; the fraction is cut off, not rounded up to 06.
    clock->SetElapsedTime(3725.9f);
    EXPECT_EQ(clock->GetValue(), "01:02:05");
    EXPECT_EQ(clock->Timer().GetId(), 3001);
    EXPECT_FALSE(clock->Timer().IsRunning());
    EXPECT_EQ(clock->GetBackgroundColour(), kFace);
}
