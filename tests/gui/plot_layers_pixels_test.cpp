// What the plot layers put on the screen, read back from a memory bitmap.

#include "GuiTest.h"

#include <cmath>
#include <random>

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "plot/mpLayers.h"
#include "plot/mpWindow.h"

namespace {

const wxColour kRed(255, 0, 0);
const wxColour kBlue(0, 0, 255);

wxColour At(const wxImage& img, int x, int y) {
    return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
}
bool IsWhite(const wxImage& img, int x, int y) {
    return At(img, x, y) == *wxWHITE;
}

void SetAntialias(wxDC& dc, bool on) {
    if (wxGraphicsContext* gc = dc.GetGraphicsContext())
        gc->SetAntialiasMode(on ? wxANTIALIAS_DEFAULT : wxANTIALIAS_NONE);
}

class PlotPixels : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "plot");
        panel = new wxPanel(frame);
        plot = new mpWindow(panel, wxID_ANY, wxDefaultPosition, wxSize(400, 300));
        panel->Bind(mpEVT_MEASURE, [this](wxCommandEvent& e) {
            reports.push_back({e.GetId(), e.GetInt(), e.GetString()});
        });
    }
    void TearDown() override {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // The cursor to a pixel column; the curves in a measuring mode measure there.
    void MeasureAt(int x) {
        plot->SetDrawSize(400, 300);
        plot->SetMouseX(x);
        plot->Measure();
    }

    wxImage Render(wxSize size = wxSize(400, 300), bool antialias = false) {
        wxBitmap bmp(size, 24);
        wxMemoryDC dc(bmp);
        SetAntialias(dc, antialias);
        plot->Render(dc, size);
        dc.SelectObject(wxNullBitmap);
        return bmp.ConvertToImage();
    }

    // A text drawn alone with the given font on the given background, for comparing regions.
    static wxImage Text(wxSize size, const wxFont& font, const wxString& text, wxPoint at,
                        const wxColour& background = *wxWHITE) {
        wxBitmap bmp(size, 24);
        wxMemoryDC dc(bmp);
        SetAntialias(dc, false); // as Render() draws
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        dc.SetFont(font);
        dc.DrawText(text, at);
        dc.SelectObject(wxNullBitmap);
        return bmp.ConvertToImage();
    }

    // Expects `text` at `at` (image coordinates) exactly as the layer's font draws it alone.
    void ExpectText(const wxImage& img, const wxFont& font, const wxString& text, wxPoint at,
                    const wxColour& background = *wxWHITE) {
        wxMemoryDC measure;
        measure.SetFont(font);
        const wxSize ext = measure.GetTextExtent(text);
        const wxImage ref = Text(img.GetSize(), font, text, at, background);
        int inked = 0, differ = 0;
        // The top row may touch a tick mark, so it is left out.
        for (int y = at.y + 1; y < at.y + ext.y; ++y)
            for (int x = at.x; x < at.x + ext.x; ++x) {
                inked += At(ref, x, y) != background;
                differ += At(ref, x, y) != At(img, x, y);
            }
        EXPECT_GT(inked, 5) << text;
        EXPECT_EQ(differ, 0) << "\"" << text << "\" at " << at.x << "," << at.y;
    }

    struct Report {
        int id, kind;
        wxString text;
    };
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    mpWindow* plot = nullptr;
    std::vector<Report> reports;
};

TEST_F(PlotPixels, CurveReachesItsLastPointAndDrawsTheKeyLine) {
    mpFXYVector series("", 0);
    series.SetPen(wxPen(kRed, 2));
    series.SetContinuity(true);
    series.SetData(std::vector<float>{0, 50, 100}, std::vector<float>{0, 50, 0});
    plot->AddLayer(&series);
    plot->SetView({2, 50, 2, 25, 1, 0});
    const wxImage img = Render();
    // Pixels (-100, 50), (0, -50), (100, 50) around the centre (200, 150).
    EXPECT_EQ(At(img, 100, 200), kRed);
    EXPECT_EQ(At(img, 250, 150), kRed); // middle of the last segment
    EXPECT_EQ(At(img, 299, 199), kRed);
    EXPECT_TRUE(IsWhite(img, 306, 206));
    EXPECT_EQ(At(img, 65, 10), kRed); // key sample line, first row
    EXPECT_TRUE(IsWhite(img, 65, 25));
}

TEST_F(PlotPixels, SinglePointEmptySeriesAndDots) {
    mpFXYVectorVorn series("", 0);
    series.SetPen(wxPen(kBlue, 6));
    series.SetContinuity(true);
    plot->AddLayer(&series);
    plot->SetView({1, 0, 1, 0, 1, 0});
    wxImage img = Render();
    EXPECT_EQ(At(img, 65, 25), kBlue) << "an empty series still draws its key line (second row)";
    EXPECT_TRUE(IsWhite(img, 65, 10));

    series.SetData(std::vector<float>{10}, std::vector<float>{20});
    img = Render();
    EXPECT_EQ(At(img, 210, 130), kBlue) << "one point draws a dot";

    series.SetContinuity(false);
    series.SetData(std::vector<float>{-50, 50}, std::vector<float>{0, 0});
    img = Render();
    EXPECT_EQ(At(img, 150, 150), kBlue);
    EXPECT_EQ(At(img, 250, 150), kBlue);
    EXPECT_TRUE(IsWhite(img, 200, 150)) << "dots are not joined";
    EXPECT_TRUE(IsWhite(img, 65, 25)) << "no key line with dots";

    series.SetPen(wxPen(kBlue, 1));
    img = Render();
    EXPECT_EQ(At(img, 150, 150), kBlue);
    EXPECT_TRUE(IsWhite(img, 151, 150)) << "a 1-pixel pen sets single pixels";
}

// Every segment drawn with its own DrawLine, as the reduced drawing must look.
wxImage NaiveCurve(const std::vector<float>& xs, const std::vector<float>& ys, wxSize size,
                   const plotmath::View& v, const wxPen& pen, bool antialias) {
    wxBitmap bmp(size, 24);
    wxMemoryDC dc(bmp);
    SetAntialias(dc, antialias);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetDeviceOrigin(size.x / 2, size.y / 2);
    dc.SetPen(pen);
    const PixelMap map{v.posX, v.scaleX, v.posY, v.scaleY};
    PixelPoint prev = map(xs[0], ys[0]);
    {
        wxDCClipper clip(dc, CurveArea(size.x / 2, size.y / 2, false));
        for (size_t i = 0; i < xs.size(); ++i) {
            const PixelPoint p = map(xs[i], ys[i]);
            dc.DrawLine(prev.x, prev.y, p.x, p.y);
            prev = p;
        }
    }
    dc.DrawLine(55 - size.x / 2, 10 - size.y / 2, 75 - size.x / 2, 10 - size.y / 2);
    dc.SelectObject(wxNullBitmap);
    return bmp.ConvertToImage();
}

TEST_F(PlotPixels, ReducedCurveLooksLikeEverySegment) {
    std::mt19937 rng(11);
    std::normal_distribution<float> noise(0, 4);
    std::vector<float> xs, ys;
    for (int i = 0; i < 30000; ++i) {
        xs.push_back(i * 0.1f);
        ys.push_back(20 * std::sin(i * 0.002f) + noise(rng) + (i % 5000 == 0 ? 40 : 0));
    }
    mpFXYVector series("", 0);
    series.SetContinuity(true);
    series.SetData(xs, ys);
    plot->AddLayer(&series);
    const wxSize size(400, 300);
    for (const int width : {1, 2, 5}) {
        series.SetPen(wxPen(kRed, width));
        // Whole curve, and zoomed in so that points lie outside the view on both sides.
        for (const plotmath::View v :
             {plotmath::View{0.13, 1500, 3, 0, 1, 0}, plotmath::View{4.7, 1234.5, 3, 0, 1, 0}}) {
            plot->SetView(v);
            const wxImage exact = NaiveCurve(xs, ys, size, v, series.GetPen(), false);
            const wxImage got = Render(size, false);
            int differ = 0;
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    differ += At(exact, x, y) != At(got, x, y);
            EXPECT_EQ(differ, 0) << "width " << width << " scale " << v.scaleX;

            const wxImage soft = NaiveCurve(xs, ys, size, v, series.GetPen(), true);
            const wxImage gotSoft = Render(size, true);
            // Antialiased edges where the full drawing stacks many strokes come out slightly
            // darker than the reduced one: a few levels, a little more for wide pens.
            int worst = 0, over = 0;
            const unsigned char* a = soft.GetData();
            const unsigned char* b = gotSoft.GetData();
            for (int k = 0; k < size.x * size.y * 3; ++k) {
                const int d = std::abs(int(a[k]) - int(b[k]));
                worst = std::max(worst, d);
                over += d > 16;
            }
            if (width <= 2) {
                EXPECT_LE(worst, 16) << "antialiased, width " << width << " scale " << v.scaleX;
            }
            EXPECT_LE(over, 150) << "antialiased, width " << width << " scale " << v.scaleX;
        }
    }
}

// The reduction is kept between paints: a live record growing in place (new columns, the last
// column widened, points past the right edge), values changed in place and handed in again,
// and a new view each draw what every segment would.
TEST_F(PlotPixels, AKeptReductionFollowsGrowthAndChanges) {
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0, 4);
    auto xs = std::make_shared<Series>(), ys = std::make_shared<Series>();
    xs->reserve(40000), ys->reserve(40000); // grows in place, as the kept columns allow
    auto grow = [&](int to) {
        for (int i = static_cast<int>(xs->size()); i < to; ++i) {
            xs->push_back(static_cast<float>(i) * 0.1f);
            ys->push_back(20 * std::sin(static_cast<float>(i) * 0.002f) + noise(rng));
        }
    };
    mpFXYVector series("", 0);
    series.SetContinuity(true);
    series.SetPen(wxPen(kRed, 2));
    plot->AddLayer(&series);
    const wxSize size(400, 300);
    const plotmath::View view{0.13, 1500, 3, 0, 1, 0};
    plot->SetView(view);
    auto expectExact = [&](const char* when) {
        const std::vector<float> x(xs->begin(), xs->end()), y(ys->begin(), ys->end());
        const wxImage exact = NaiveCurve(x, y, size, view, series.GetPen(), false);
        const wxImage got = Render(size, false);
        int differ = 0;
        for (int r = 0; r < size.y; ++r)
            for (int c = 0; c < size.x; ++c)
                differ += At(exact, c, r) != At(got, c, r);
        EXPECT_EQ(differ, 0) << when;
    };
    for (const int n : {5000, 5001, 5003, 9000, 30000, 40000}) {
        grow(n);
        series.SetData(xs, ys);
        expectExact(("grown to " + std::to_string(n)).c_str());
        expectExact("painted again");
    }
    for (float& y : *ys)
        y = -y;
    series.SetData(xs, ys);
    expectExact("values changed in place");
}

TEST_F(PlotPixels, TimeLabelsInBothFormats) {
    mpScaleX axis("", mpALIGN_PROGRAM, true, false); // a title would overlap the labels
    plot->AddLayer(&axis);
    plot->SetView({1.28, 3600, 1, 0, 1, 0}); // ticks every 100 s (128 px) around one hour
    const wxSize size(400, 300);
    const wxImage img = Render(size);
    const int orgy = 150 - 35;
    const wxFont& font = axis.GetFont();
    wxMemoryDC measure;
    measure.SetFont(font);
    for (const auto& [seconds, label] :
         {std::pair{3500, "58:20"}, std::pair{3600, "01:00:00"}, std::pair{3700, "01:01:40"}}) {
        const int p = static_cast<int>((seconds - 3600) * 1.28);
        const int tx = measure.GetTextExtent(label).x;
        ExpectText(img, font, label, wxPoint(200 + p - tx / 2, 150 + orgy + 4));
        EXPECT_FALSE(IsWhite(img, 200 + p, 150 + orgy + 2)) << "tick mark at " << seconds;
    }
    EXPECT_FALSE(IsWhite(img, 5, 150 + orgy)) << "axis line";
}

// Zoomed onto the record's start: the tick before it counts back, it is no time of the day
// before; and a label that would run past the plot's right edge is left out, not cut.
TEST_F(PlotPixels, TimeLabelsBeforeTheStartAndAtTheEdge) {
    mpScaleX axis("", mpALIGN_PROGRAM, true, false);
    plot->AddLayer(&axis);
    const int orgy = 150 - 35;
    wxMemoryDC measure;
    measure.SetFont(axis.GetFont());
    plot->SetView({1.28, 0, 1, 0, 1, 0}); // ticks at -100, 0 and 100 s
    wxImage img = Render();
    const int tx = measure.GetTextExtent("-01:40").x;
    ExpectText(img, axis.GetFont(), "-01:40", wxPoint(200 - 128 - tx / 2, 150 + orgy + 4));

    plot->SetView({1.28, 3700 - 195 / 1.28, 1, 0, 1, 0}); // the 3700 s tick 5 px from the edge
    img = Render();
    const wxSize last = measure.GetTextExtent("01:01:40");
    int ink = 0;
    for (int x = 200 + 195 - last.x / 2; x < 400; ++x)
        for (int y = 150 + orgy + 5; y < 150 + orgy + 4 + last.y; ++y)
            ink += !IsWhite(img, x, y);
    EXPECT_EQ(ink, 0) << "a cut label at the right edge";
    EXPECT_FALSE(IsWhite(img, 200 + 195, 150 + orgy + 2)) << "its tick mark stays";
}

TEST_F(PlotPixels, LeftAxisLabelFormatsFollowTheDecade) {
    mpScaleY axis("Flow (l/min)", mpALIGN_PROGRAM, true, false);
    plot->AddLayer(&axis);
    const wxSize size(400, 300);
    const wxFont& font = axis.GetFont();
    wxMemoryDC measure;
    measure.SetFont(font);
    const int orgx = 50 - 200;
    const auto expectLabel = [&](const wxImage& img, const wxString& label, int p) {
        const wxSize ext = measure.GetTextExtent(label);
        ExpectText(img, font, label, wxPoint(200 + orgx - ext.x - 4, 150 + p - ext.y / 2));
    };
    plot->SetView({1, 0, 20, 0, 1, 0}); // 20 px per unit: dig 0
    wxImage img = Render(size);
    expectLabel(img, "-5.0", 100);
    expectLabel(img, "-3.0", 60);
    // The caption (the title's first word) sits on the first key row.
    const wxSize cap = measure.GetTextExtent("Flow");
    ExpectText(img, font, "Flow", wxPoint(80, 10 - cap.y / 2));

    plot->SetView({1, 0, 1, 100, 1, 0}); // 1 px per unit: dig 2
    img = Render(size);
    expectLabel(img, "0", 100);
    expectLabel(img, "100", 0);
    expectLabel(img, "200", -100);
}

TEST_F(PlotPixels, GridLinesAreDotted) {
    mpScaleX time("Time", mpALIGN_PROGRAM, false, false);
    mpScaleY left("Flow", mpALIGN_PROGRAM, false, true);
    plot->AddLayer(&time);
    plot->AddLayer(&left);
    plot->SetView({1, 0, 1, 0, 1, 0});
    const wxImage img = Render();
    // Vertical grid line at x = 100 (pixel column 300) from 30 below the top to the axis.
    int inked = 0, blank = 0;
    for (int y = 40; y < 250; ++y)
        (IsWhite(img, 300, y) ? blank : inked)++;
    EXPECT_GT(inked, 30);
    EXPECT_GT(blank, 30);
    EXPECT_TRUE(IsWhite(img, 300, 20)) << "grid starts 30 pixels below the top";
    // Horizontal grid line at y = 100 (row 50) stops 50 pixels before the right edge.
    inked = 0;
    for (int x = 100; x < 340; ++x)
        inked += !IsWhite(img, x, 50);
    EXPECT_GT(inked, 40);
    for (int x = 352; x < 400; ++x)
        EXPECT_TRUE(IsWhite(img, x, 50)) << x;
}

TEST_F(PlotPixels, CursorMarksTheNearestPointAndReports) {
    mpFXYVector flow("", 0);
    flow.SetPen(wxPen(kBlue, 2));
    flow.SetContinuity(true);
    flow.SetLegendName("Flow");
    flow.SetUnit("l/min");
    // x = 0 and x = 20 are equally far from the cursor at 10: the first one wins.
    flow.SetData(std::vector<float>{-40, 0, 20}, std::vector<float>{12.4f, 30, 45});
    mpFXYVectorVorn pressure("", 0);
    pressure.SetPen(wxPen(kRed, 2));
    pressure.SetLegendName("Pressure");
    pressure.SetUnit("Bar");
    pressure.SetData(std::vector<float>{0, 100}, std::vector<float>{1.5f, 2.5f});
    mpInfoLegend legend(wxRect(200, 20, 40, 40), wxTRANSPARENT_BRUSH);
    plot->AddLayer(&flow);
    plot->AddLayer(&pressure);
    plot->AddLayer(&legend);
    plot->SetView({1, 0, 2, 0, 10, 0});
    plot->SetLegendOffset(-190, -140);
    plot->SetMeasurePrimary(true);
    plot->SetMeasureSecondary(true);
    MeasureAt(210); // cx = 10
    const wxImage img = Render();

    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].id, -1);
    EXPECT_EQ(reports[0].kind, 1);
    EXPECT_EQ(reports[0].text, "0.000000 30.000000");
    EXPECT_EQ(reports[1].kind, 2);
    EXPECT_EQ(reports[1].text, "1.500000 ");
    EXPECT_TRUE(flow.IsMarkerValid());
    EXPECT_EQ(flow.GetMarkerX(), 10);
    EXPECT_EQ(flow.GetMarkerY(), -60);
    EXPECT_DOUBLE_EQ(flow.GetMarkerValue(), 30);
    EXPECT_EQ(pressure.GetMarkerY(), -15);

    const wxColour grey = wxGREY_PEN->GetColour();
    EXPECT_EQ(At(img, 210, 280), grey) << "vertical cursor line";
    EXPECT_EQ(At(img, 390, 90), grey) << "horizontal line at the flow point";
    EXPECT_EQ(At(img, 390, 135), grey) << "horizontal line at the pressure point";
    // The marker square's outline, 10 x 10 around the point.
    EXPECT_EQ(At(img, 205, 94), grey);
    EXPECT_EQ(At(img, 214, 94), grey);

    // The legend lists both values in their formats, on light grey.
    const wxColour back = wxLIGHT_GREY_BRUSH->GetColour();
    const wxFont& font = legend.GetFont();
    wxMemoryDC measure;
    measure.SetFont(font);
    const int ty = measure.GetTextExtent("Flow 30 l/min").y;
    ExpectText(img, font, "Flow 30 l/min", wxPoint(10 + 20, 10 + 5), back);
    ExpectText(img, font, "Pressure 1.50 Bar", wxPoint(10 + 20, 10 + ty + 5), back);
    EXPECT_EQ(At(img, 10 + 10, 10 + ty / 2 + 5), kBlue) << "legend sample line";
    EXPECT_EQ(At(img, 12, 12), back);

    // Painting measures nothing: the cursor moves only with the mouse.
    reports.clear();
    Render();
    EXPECT_TRUE(reports.empty());

    // Without the cursor the marker stays, drawn with the series pen, and nothing is sent.
    reports.clear();
    plot->SetMeasurePrimary(false);
    plot->SetMeasureSecondary(false);
    const wxImage after = Render();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(At(after, 205, 94), kBlue);
    EXPECT_TRUE(IsWhite(after, 210, 280));

    flow.SetData(std::vector<float>{-40, 0, 20}, std::vector<float>{45, 30, 12.4f});
    plot->SetMeasurePrimary(true);
    MeasureAt(158); // nearest is x = -40
    Render();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, "-40.000000 45.000000");
}

TEST_F(PlotPixels, BadValuesAndExtremeZoomDrawSafely) {
    const float nan = std::nanf(""), inf = INFINITY;
    mpFXYVector series("Title", 0);
    series.SetContinuity(true);
    series.SetPen(wxPen(kRed, 2));
    series.SetData(std::vector<float>{nan, 0, inf, 10, 20, -inf, 3},
                   std::vector<float>{0, 0, 5, nan, 10, 1, -inf});
    EXPECT_DOUBLE_EQ(series.GetMinX(), -0.5);
    EXPECT_DOUBLE_EQ(series.GetMaxX(), 20.5);
    EXPECT_DOUBLE_EQ(series.GetMinY(), -0.5);
    EXPECT_DOUBLE_EQ(series.GetMaxY(), 10.5);
    mpScaleX time("Time", mpALIGN_PROGRAM, true, false);
    mpScaleY left("Flow", mpALIGN_PROGRAM, true, false);
    mpScaleYVorn right("Pressure (bar)", mpALIGN_BORDER_FAR, true);
    plot->AddLayer(&time);
    plot->AddLayer(&left);
    plot->AddLayer(&right);
    plot->AddLayer(&series);
    plot->SetMeasurePrimary(true);
    for (const plotmath::View v : {plotmath::View{1e300, 1e300, 1e-300, -1e300, 0, 0},
                                   plotmath::View{1e-300, 0, 1e300, 0, 1e300, 1e300},
                                   plotmath::View{1, 1e30, 1, 1e30, 1, 1e30}}) {
        plot->SetView(v);
        Render();
    }
    plot->SetView({10, 10, 10, 5, 1, 0});
    reports.clear();
    MeasureAt(300); // x = 20: the NaN-y point at 10 is never chosen
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().text, "20.000000 10.000000");
}

} // namespace

namespace {

TEST_F(PlotPixels, ZoomedCurvesStayBetweenTheAxes) {
    std::vector<float> xs, ys;
    for (int i = 0; i < 200; ++i) {
        xs.push_back(float(i));
        ys.push_back(i % 2 ? 1000.0f : -1000.0f); // far beyond the view on both sides
    }
    mpFXYVector series("", 0);
    series.SetContinuity(true);
    series.SetPen(wxPen(kRed, 2));
    series.SetData(xs, ys);
    plot->AddLayer(&series);
    const wxSize size(400, 300);
    plot->SetView(plotmath::View{4, 50, 3, 0, 1, 0});
    const wxImage img = Render(size);
    const wxRect area = CurveArea(size.x / 2, size.y / 2, false);
    int inside = 0, outside = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            if (At(img, x, y) != kRed) continue;
            // The legend's key line at the top left is the series' own, not the curve.
            if (y < 20 && x < 90) continue;
            (area.Contains(x - size.x / 2, y - size.y / 2) ? inside : outside)++;
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

} // namespace

namespace {

// The title of a value axis stands clear of its labels: the pixels the labels ink alone are
// unchanged with the title, and the title's ink lies wholly beyond them.
TEST_F(PlotPixels, AxisTitlesStandBesideTheirLabels) {
    const wxFont font(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    mpScaleY left("", mpALIGN_PROGRAM, true, false);
    mpScaleYVorn right("", mpALIGN_BORDER_FAR, true);
    struct Case {
        mpScaleY* axis;
        plotmath::View view;
        bool titleRightOfLabels;
    } cases[] = {
        {&left, {1, 0, 20, 0, 1, 0}, false},   // labels such as -6.0 and 4.0
        {&right, {1, 0, 1, 0, 20, 60}, true},  // labels such as 58.0
        {&right, {1, 0, 1, 0, 20, 5.5}, true}, // labels such as 4.0
    };
    const wxSize size(400, 300);
    for (const Case& c : cases) {
        c.axis->SetFont(font);
        plot->AddLayer(c.axis);
        plot->SetView(c.view);
        c.axis->SetName("");
        const wxImage labels = Render(size);
        c.axis->SetName("Pressure (psi)");
        const wxImage titled = Render(size);
        plot->RemoveLayerAt(0);

        int labelLo = size.x, labelHi = -1, titleLo = size.x, titleHi = -1, changed = 0;
        for (int y = 40; y < size.y; ++y) // below the caption
            for (int x = 0; x < size.x; ++x) {
                const bool axisLine = x == 200 + (c.titleRightOfLabels ? 150 : -150);
                if (!IsWhite(labels, x, y) && !axisLine) {
                    labelLo = std::min(labelLo, x);
                    labelHi = std::max(labelHi, x);
                    changed += At(labels, x, y) != At(titled, x, y);
                }
                if (At(labels, x, y) != At(titled, x, y)) {
                    titleLo = std::min(titleLo, x);
                    titleHi = std::max(titleHi, x);
                }
            }
        ASSERT_GE(labelHi, 0);
        ASSERT_GE(titleHi, 0) << "the title is drawn inside the window";
        EXPECT_EQ(changed, 0) << "the title paints over no label";
        if (c.titleRightOfLabels)
            EXPECT_GT(titleLo, labelHi) << "title beside the labels, on the right";
        else
            EXPECT_LT(titleHi, labelLo) << "title beside the labels, on the left";
    }
}

} // namespace
