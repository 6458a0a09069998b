// The printout on a memory page, the preview, and the plot saved as BMP, PNG and SVG.
#include "GuiTest.h"

#include <unistd.h>

#include <cstdlib>

#include <cairo-pdf.h>
#include <cairo.h>

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/filename.h>
#include <wx/print.h>
#include <wx/xml/xml.h>

#include "app/MainFrame.h"
#include "plot/CairoDC.h"
#include "plot/MyPrintout.h"
#include "plot/mpWindow.h"

namespace {

// The columns and rows holding anything but white.
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
};
Ink InkOf(const wxImage& img, wxRect area) {
    Ink ink;
    for (int y = area.y; y < area.GetBottom(); ++y)
        for (int x = area.x; x < area.GetRight(); ++x) {
            if (img.GetRed(x, y) > 200 && img.GetGreen(x, y) > 200 && img.GetBlue(x, y) > 200)
                continue;
            if (ink.left < 0 || x < ink.left) ink.left = x;
            ink.right = std::max(ink.right, x);
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
        }
    return ink;
}

class PrintTest : public FolderFrameTest {
  protected:
    void ShowRecord(wxSize plotSize) {
        Storage r("01/02/2024 10:20:30", 1000, 1, false);
        r.SetTitle("Printed");
        for (int k = 1; k <= 50; ++k)
            r.AddSample(float(k), float(100 + (k % 7) * 10), 1.0f, 0.5f * k);
        frame->Model().Append(r);
        frame->Plot().m_plot->SetClientSize(plotSize);
        frame->Model().SetCurrent(0);
        PaintWindow(frame->Plot().m_plot); // the printout uses the last paint's size
        wxBitmap b(plotSize);
        wxMemoryDC dc(b);
        frame->Plot().m_plot->Render(dc, plotSize);
    }
    // Renders the printout onto an A4-shaped page of 800 x 1131 pixels.
    // paper: the paper relative to the printable area (a printer's margins); none by default.
    wxImage PrintPage(wxRect paper = wxRect(0, 0, 800, 1131)) {
        const wxSize page(800, 1131);
        wxBitmap bitmap(page);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        MyPrintout printout("Printout", frame->Plot().m_plot);
        printout.SetDC(&dc);
        printout.SetPPIScreen(96, 96);
        printout.SetPPIPrinter(96, 96);
        printout.SetPageSizePixels(page.x, page.y);
        printout.SetPaperRectPixels(paper);
        printout.SetPageSizeMM(210, 297);
        printout.OnPreparePrinting();
        printout.OnBeginPrinting();
        EXPECT_TRUE(printout.OnPrintPage(1));
        printout.OnEndPrinting();
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
};

// A fresh portrait A4 page: the header line, then the plot in the window's proportions across
// the usable width, or as high as the page allows for a tall window; no ink within 10 mm of
// the paper's edges or past a printer's own margins.
TEST_F(PrintTest, ThePlotKeepsTheWindowsProportionsUnderTheHeader) {
    const wxPrintData settings = MyPrintout::PageSettings().GetPrintData();
    EXPECT_EQ(settings.GetOrientation(), wxPORTRAIT);
    EXPECT_EQ(settings.GetPaperId(), wxPAPER_A4);

    const int mm10 = 38; // 10 mm at 96 pixels per inch
    const wxRect page(0, 0, 800, 1131);
    const wxRect usable(mm10, mm10, 800 - 2 * mm10, 1131 - 2 * mm10);
    const struct {
        const char* name;
        wxSize plot;
        wxRect paper, usable;
        bool fullWidth;
    } cases[] = {
        {"wide", {600, 300}, page, usable, true},
        {"tall", {300, 900}, page, usable, false},
        // A printer whose own margins are wider at the top.
        {"printer margins",
         {600, 300},
         {-30, -60, 860, 1251},
         {mm10 - 30, 0, 800 - 2 * (mm10 - 30), 1131},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ShowRecord(c.plot);
        const wxImage image = PrintPage(c.paper);
        const Ink header = InkOf(image, wxRect(0, 0, 400, c.usable.y + 30));
        EXPECT_GE(header.left, c.usable.x + 10);
        EXPECT_LE(header.left, c.usable.x + 14);
        EXPECT_GE(header.top, c.usable.y + 10);

        const Ink all = InkOf(image, page);
        EXPECT_GE(all.left, c.usable.x - 1); // the centring rounds
        EXPECT_LE(all.right, c.usable.GetRight() + 1);
        EXPECT_GE(all.top, c.usable.y);
        EXPECT_LE(all.bottom, c.usable.GetBottom());

        const Ink plot = InkOf(image, wxRect(0, header.bottom + 1, 800, 1130 - header.bottom));
        ASSERT_GE(plot.left, 0);
        const double inkRatio = double(plot.right - plot.left) / (plot.bottom - plot.top);
        const double windowRatio = double(c.plot.x) / (c.plot.y - 10); // a few pixels unused
        EXPECT_NEAR(inkRatio, windowRatio, windowRatio * 0.08) << "not stretched";
        const int middle = (plot.left + plot.right) / 2;
        EXPECT_NEAR(middle, c.usable.x + c.usable.width / 2, 15) << "centred";
        if (c.fullWidth) {
            EXPECT_LT(plot.left, c.usable.x + 25);
            EXPECT_GT(plot.right, c.usable.GetRight() - 25);
        } else {
            EXPECT_GT(plot.bottom, c.usable.GetBottom() - 40);
        }
    }
}

// The cursor's lines reach across the plot, not across the page.
TEST_F(PrintTest, TheMeasuringCursorStaysInsideThePlot) {
    ShowRecord(wxSize(600, 300));
    SendCommand(frame, ID_MEASURE_FLOW);
    mpWindow* plot = frame->Plot().m_plot;
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(wxPoint(plot->GetClientSize().x / 2, 100));
    click.m_leftDown = true;
    plot->GetEventHandler()->ProcessEvent(click);
    PaintWindow(plot);
    ASSERT_TRUE(frame->Plot().m_flowSeries->IsMarkerValid());
    const int mm10 = 38;
    const Ink all = InkOf(PrintPage(), wxRect(0, 0, 800, 1131));
    EXPECT_GE(all.top, mm10);
    EXPECT_LE(all.bottom, 1131 - mm10);
    EXPECT_GE(all.left, mm10);
    EXPECT_LE(all.right, 800 - mm10);
}

TEST_F(PrintTest, AnEmptyPlotPrintsOnlyTheHeader) {
    for (int id : {ID_PLOT_FLOW})
        SendCommand(frame, id); // the flow curve, on at start, goes off
    frame->Plot().m_plot->SetClientSize(600, 300);
    PaintWindow(frame->Plot().m_plot);
    ASSERT_EQ(frame->Plot().m_plot->CountLayers(), 0);
    const wxImage page = PrintPage();
    const Ink all = InkOf(page, wxRect(0, 0, 800, 1131));
    EXPECT_LT(all.bottom, 38 + 40);
}

TEST_F(PrintTest, ThePreviewOpensWithoutAPrinter) {
    ShowRecord(wxSize(600, 300));
    SendMenu(frame, ID_PRINT_PREVIEW);
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxPreviewFrame*>(w)) preview = p;
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->GetName(), "frame");
    EXPECT_EQ(preview->GetLabel(), "Print Preview");
    EXPECT_TRUE(testlog::Errors().empty());
    // On the screen, with the whole page in view: nothing to scroll to, no strip of buttons.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(screen.Contains(preview->GetRect())) << preview->GetRect().GetSize().y;
    EXPECT_EQ(preview->GetPosition().x, 100);
    wxPreviewCanvas* canvas = preview->GetControlBar()->GetPrintPreview()->GetCanvas();
    const wxSize shown = canvas->GetClientSize(), page = canvas->GetVirtualSize();
    EXPECT_GE(shown.x, page.x);
    EXPECT_GE(shown.y, page.y);
    EXPECT_GT(shown.y, 400);
    preview->Close(true); // through its close handler, which lets the main window go again
    wxTheApp->ProcessIdle();
}

TEST_F(PrintTest, TheTypedExtensionChoosesTheFormatTheFilterOnlyWithoutOne) {
    ShowRecord(wxSize(400, 200));
    const std::string bmp = "BM", png = "\x89PNG", svg = "<?xml";
    struct Case {
        const char* typed;
        int filter;
        const char* written;
        const std::string& magic;
    } cases[] = {
        {"a", 0, "a.bmp", bmp},     {"b", 1, "b.png", png},     {"c", 2, "c.svg", svg},
        {"d.png", 0, "d.png", png}, {"e.svg", 0, "e.svg", svg}, {"f.bmp", 2, "f.bmp", bmp},
        {"G.PNG", 2, "G.PNG", png}, {"h.Svg", 1, "h.Svg", svg}, {"i.jpg", 1, "i.jpg", png},
    };
    for (const Case& c : cases) {
        wxTEST_DIALOG(SendCommand(frame, ID_CAPTURE),
                      ExpectFileDialog(In(c.typed)).WithFilter(c.filter));
        ASSERT_TRUE(wxFileExists(In(c.written))) << c.written;
        EXPECT_EQ(ReadFile(In(c.written)).rfind(c.magic, 0), 0u) << c.written;
    }
    wxImage image(In("a.bmp"), wxBITMAP_TYPE_BMP);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetSize(), frame->Plot().m_plot->GetClientSize());
    EXPECT_TRUE(wxImage(In("G.PNG"), wxBITMAP_TYPE_PNG).IsOk());

    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(In("c.svg")));
    EXPECT_EQ(doc.GetRoot()->GetName(), "svg");
    EXPECT_TRUE(testlog::Errors().empty());
}

// Rasterised by librsvg, as image viewers show it, the SVG matches the PNG of the same plot.
TEST_F(PrintTest, TheSvgShowsWhatThePngShows) {
    ASSERT_EQ(std::system("command -v rsvg-convert > /dev/null"), 0) << "librsvg2-bin";
    SendCommand(frame, ID_PLOT_PRESSURE);
    ShowRecord(wxSize(600, 300));
    for (const char* name : {"plot.png", "plot.svg"})
        wxTEST_DIALOG(SendCommand(frame, ID_CAPTURE), ExpectFileDialog(In(name)));
    const std::string command = "rsvg-convert -w 600 -h 300 -o '" + In("svg.png").utf8_string() +
                                "' '" + In("plot.svg").utf8_string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const wxImage png(In("plot.png"), wxBITMAP_TYPE_PNG);
    const wxImage svg(In("svg.png"), wxBITMAP_TYPE_PNG);
    ASSERT_EQ(png.GetSize(), wxSize(600, 300));
    ASSERT_EQ(svg.GetSize(), png.GetSize());

    // The curves' own colours, pixel for pixel, give or take the edges' smoothing.
    auto count = [](const wxImage& img, bool red) {
        int n = 0;
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x) {
                const int r = img.GetRed(x, y), g = img.GetGreen(x, y), b = img.GetBlue(x, y);
                n += red ? (r > 180 && g < 90 && b < 90) : (b > 180 && r < 90 && g < 90);
            }
        return n;
    };
    for (bool red : {false, true}) {
        const int inPng = count(png, red), inSvg = count(svg, red);
        ASSERT_GT(inPng, 200) << (red ? "pressure" : "flow");
        EXPECT_NEAR(inSvg, inPng, inPng / 5) << (red ? "pressure" : "flow");
    }
    // Everywhere else, 10 x 10 blocks of the same shade: the same axes, labels and titles.
    int differing = 0, blocks = 0;
    for (int by = 0; by + 10 <= 300; by += 10)
        for (int bx = 0; bx + 10 <= 600; bx += 10, ++blocks) {
            long sum[2] = {0, 0};
            for (int y = by; y < by + 10; ++y)
                for (int x = bx; x < bx + 10; ++x) {
                    sum[0] += png.GetRed(x, y) + png.GetGreen(x, y) + png.GetBlue(x, y);
                    sum[1] += svg.GetRed(x, y) + svg.GetGreen(x, y) + svg.GetBlue(x, y);
                }
            differing += std::abs(sum[0] - sum[1]) / 300 > 30;
        }
    EXPECT_LT(differing, blocks / 50) << differing << " of " << blocks << " blocks differ";
}

TEST_F(PrintTest, AnImageThatCannotBeWrittenIsReported) {
    ShowRecord(wxSize(400, 200));
    // A device that refuses every byte written, behind a name the dialog accepts (the name is
    // taken, so replacing it is asked first).
    for (const auto& [name, filter] : {std::pair{"full.bmp", 0}, {"full.svg", 2}}) {
        ASSERT_EQ(symlink("/dev/full", In(name).fn_str()), 0);
        testlog::Clear();
        wxTEST_DIALOG(SendCommand(frame, ID_CAPTURE), ExpectFileDialog(In(name)).WithFilter(filter),
                      ExpectMessage(wxID_YES));
        ASSERT_EQ(testlog::Errors().size(), 1u) << name;
        EXPECT_TRUE(testlog::Errors()[0].Contains(In(name))) << name;
    }
}

} // namespace

namespace {

// Renders the printout as GTK's print-to-file does: onto a cairo PDF surface of an A4 page, at
// 72 points per inch, through a graphics-context DC.
TEST_F(PrintTest, PrintingToAPdfFileMakesOneA4Page) {
    ShowRecord(wxSize(600, 300));
    const wxString path = In("plot.pdf");
    const double width = 595.276, height = 841.89; // A4 in points
    const cairo_rectangle_t a4{0, 0, width, height};
    // Drawn once onto a recording, which measures the ink, then onto the PDF page.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &a4);
    cairo_t* cr = cairo_create(recording);
    {
        const std::unique_ptr<wxGCDC> dc =
            CairoDC(cr, wxSize(static_cast<int>(width), static_cast<int>(height)));
        MyPrintout printout("Printout", frame->Plot().m_plot);
        printout.SetDC(dc.get());
        printout.SetPPIScreen(96, 96);
        printout.SetPPIPrinter(72, 72);
        printout.SetPageSizePixels(static_cast<int>(width), static_cast<int>(height));
        printout.SetPaperRectPixels(
            wxRect(0, 0, static_cast<int>(width), static_cast<int>(height)));
        printout.SetPageSizeMM(210, 297);
        printout.OnPreparePrinting();
        printout.OnBeginPrinting();
        EXPECT_TRUE(printout.OnPrintPage(1));
        printout.OnEndPrinting();
    }
    cairo_destroy(cr);
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(recording, &x, &y, &w, &h);
    const double mm10 = 72 * 10 / 25.4;
    EXPECT_GE(x, mm10 - 0.5);
    EXPECT_GE(y, mm10 - 0.5);
    EXPECT_LE(x + w, width - mm10 + 0.5);
    EXPECT_LE(y + h, height - mm10 + 0.5);
    EXPECT_GT(w, (width - 2 * mm10) * 0.95); // the plot across the usable width

    cairo_surface_t* surface = cairo_pdf_surface_create(path.fn_str(), width, height);
    cr = cairo_create(surface);
    cairo_set_source_surface(cr, recording, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(recording);
    cairo_surface_finish(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);

    const std::string pdf = ReadFile(path);
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    size_t pages = 0;
    for (size_t at = 0; (at = pdf.find("/Type /Page", at)) != std::string::npos; ++at)
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 1u);
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 595.276 841.89 ]"), std::string::npos);
    EXPECT_GT(pdf.size(), 1500u); // curves, axes and the header, not an empty page
}

} // namespace
