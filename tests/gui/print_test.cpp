// The printout on a memory page, the preview, and the plot saved as BMP, PNG and SVG.
#include "GuiTest.h"

#include <unistd.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/filename.h>
#include <wx/print.h>
#include <wx/xml/xml.h>

#include "app/MainFrame.h"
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
        frame->m_plot->SetClientSize(plotSize);
        frame->Model().SetCurrent(0);
        PaintWindow(frame->m_plot); // the printout uses the last paint's size
        wxBitmap b(plotSize);
        wxMemoryDC dc(b);
        frame->m_plot->Render(dc, plotSize);
    }
    // Renders the printout onto an A4-shaped page of 800 x 1131 pixels.
    wxImage PrintPage() {
        const wxSize page(800, 1131);
        wxBitmap bitmap(page);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        MyPrintout printout("Printout", frame->m_plot);
        printout.SetDC(&dc);
        printout.SetPPIScreen(96, 96);
        printout.SetPPIPrinter(96, 96);
        printout.SetPageSizePixels(page.x, page.y);
        printout.SetPaperRectPixels(wxRect(page));
        printout.SetPageSizeMM(210, 297);
        printout.OnPreparePrinting();
        printout.OnBeginPrinting();
        EXPECT_TRUE(printout.OnPrintPage(1));
        printout.OnEndPrinting();
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
};

TEST_F(PrintTest, ThePlotFillsThePageWidthCentredUnderTheHeader) {
    ShowRecord(wxSize(600, 300)); // twice as wide as high
    const wxImage page = PrintPage();
    const Ink header = InkOf(page, wxRect(0, 0, 400, 40));
    EXPECT_GE(header.left, 10);
    EXPECT_LE(header.left, 14);
    EXPECT_GE(header.top, 10);

    // The plot below the header: the whole width, half of it in height, centred.
    const Ink plot = InkOf(page, wxRect(0, 60, 800, 1131 - 60));
    ASSERT_GE(plot.left, 0);
    EXPECT_LT(plot.left, 60);
    EXPECT_GT(plot.right, 740);
    const int middle = (plot.top + plot.bottom) / 2;
    EXPECT_NEAR(middle, 1131 / 2, 40);
    EXPECT_LE(plot.bottom - plot.top, 400 + 10);
}

TEST_F(PrintTest, AnEmptyPlotPrintsOnlyTheHeader) {
    for (int id : {ID_PLOT_FLOW})
        SendCommand(frame, id); // the flow curve, on at start, goes off
    frame->m_plot->SetClientSize(600, 300);
    PaintWindow(frame->m_plot);
    ASSERT_EQ(frame->m_plot->CountLayers(), 0);
    const wxImage page = PrintPage();
    const Ink all = InkOf(page, wxRect(0, 0, 800, 1131));
    EXPECT_LT(all.bottom, 40);
}

TEST_F(PrintTest, ThePreviewOpensWithoutAPrinter) {
    ShowRecord(wxSize(600, 300));
    SendMenu(frame, ID_PRINT_PREVIEW);
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxPreviewFrame*>(w)) preview = p;
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->GetName(), "frame");
    EXPECT_EQ(preview->GetPosition(), wxPoint(100, 100));
    EXPECT_EQ(preview->GetLabel(), "Print Preview");
    EXPECT_TRUE(testlog::Errors().empty());
    preview->Close(true); // through its close handler, which lets the main window go again
    wxTheApp->ProcessIdle();
}

TEST_F(PrintTest, ImagesInEachFormatAndTheExtensionAdded) {
    ShowRecord(wxSize(400, 200));
    struct Case {
        const char* typed;
        int filter;
        const char* written;
    } cases[] = {{"plot", 0, "plot.bmp"}, {"plot", 1, "plot.png"}, {"plot.svg", 2, "plot.svg"}};
    for (const Case& c : cases) {
        wxTEST_DIALOG(SendCommand(frame, ID_CAPTURE),
                      ExpectFileDialog(In(c.typed)).WithFilter(c.filter));
        ASSERT_TRUE(wxFileExists(In(c.written))) << c.written;
    }
    wxImage bmp(In("plot.bmp"), wxBITMAP_TYPE_BMP);
    ASSERT_TRUE(bmp.IsOk());
    EXPECT_EQ(bmp.GetSize(), frame->m_plot->GetClientSize());
    EXPECT_TRUE(wxImage(In("plot.png"), wxBITMAP_TYPE_PNG).IsOk());

    wxXmlDocument svg;
    ASSERT_TRUE(svg.Load(In("plot.svg")));
    EXPECT_EQ(svg.GetRoot()->GetName(), "svg");
    const std::string text = ReadFile(In("plot.svg"));
    EXPECT_NE(text.find("<path"), std::string::npos);
    EXPECT_TRUE(testlog::Errors().empty());
}

TEST_F(PrintTest, AnImageThatCannotBeWrittenIsReported) {
    ShowRecord(wxSize(400, 200));
    // A device that refuses every byte written, behind a name the dialog accepts.
    for (const auto& [name, filter] : {std::pair{"full.bmp", 0}, {"full.svg", 2}}) {
        ASSERT_EQ(symlink("/dev/full", In(name).fn_str()), 0);
        testlog::Clear();
        wxTEST_DIALOG(SendCommand(frame, ID_CAPTURE),
                      ExpectFileDialog(In(name)).WithFilter(filter));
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
    cairo_surface_t* surface = cairo_pdf_surface_create(path.fn_str(), width, height);
    cairo_t* cr = cairo_create(surface);
    {
        wxGraphicsContext* gc =
            wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr);
        wxGCDC dc(gc);
        MyPrintout printout("Printout", frame->m_plot);
        printout.SetDC(&dc);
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
    cairo_show_page(cr);
    cairo_destroy(cr);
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
