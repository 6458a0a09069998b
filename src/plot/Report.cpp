/*
 * Lays out report pages in screen pixels and draws them, scaled to points, on any wxDC; ReportPdf
 * supplies one that writes through cairo into a string. A record page is planned from both ends:
 * footer and tables are measured up from the bottom, heading and notes run down from the top, and
 * the plot takes what is left between. Text is measured with the font currently set on the DC, so
 * the order of SetFont calls matters throughout. WriteReportPdf puts the finished bytes into a
 * file only after the whole report has been drawn.
 */
#include "plot/Report.h"

#include <algorithm>
#include <memory>

#include <cairo-pdf.h>
#include <cairo.h>

#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include "analysis/ReportStatistics.h"
#include "data/AtomicFile.h"
#include "data/TextEncoding.h"
#include "plot/mpCanvas.h"
#include "plot/mpLayers.h"

namespace {

// Pages are laid out in screen pixels (96 per inch), so the plot and its fonts keep the
// proportions they have in the window; the device unit is the point.
constexpr double kPixelsToPoints = 72.0 / 96.0;
// 841.89 / 0.75 is 1122.52, cut to 1122 pixels; the height is 595.276 / 0.75 = 793.70, cut to 793.
const int kPageW = static_cast<int>(kReportPageWidth / kPixelsToPoints);
const int kPageH = static_cast<int>(kReportPageHeight / kPixelsToPoints);
constexpr int kMargin = 57; // 15 mm
constexpr int kGap = 12;
constexpr int kMinPlotHeight = 200;
constexpr std::size_t kTitleLines = 3;

// FromUTF8 yields an empty string for bytes that are not valid UTF-8, so text from a record goes
// through TextAsUtf8 before it gets here.
wxString Wx(const std::string& utf8) {
    return wxString::FromUTF8(utf8.c_str());
}

wxFont Font(int points, bool bold = false) {
    return wxFont(wxFontInfo(points).Family(wxFONTFAMILY_SWISS).Bold(bold));
}

class PageCanvas : public mpCanvas {
  public:
    bool DrawsVectors() const override { return true; }
};

// One page's plot, built as the window builds its own.
class PagePlot {
  public:
    PagePlot(const Storage& record, const ReportPlotStyle& style) {
        // Copies only the PlotStyle part of the report's style, so switching the titles off does
        // not reach the caller's object.
        PlotStyle page = style;
        page.m_titles = false;
        BuildPlot(m_canvas, m_layers, page, &record);
    }

    // The layers draw around the centre of the canvas, so the device origin is moved to the middle
    // of the area. The origin counts in points while the area is in pixels: an area starting at 57
    // and 1008 wide has its middle at 561, which becomes 420. The caller must have set the user
    // scale.
    void Draw(wxDC& dc, const wxRect& area) {
        m_canvas.FitTo(area.width, area.height);
        m_canvas.SetDrawSize(area.width, area.height);
        const double sx = kPixelsToPoints;
        // On the whole pixel the canvas takes for its centre, as the window does.
        const int midX = area.x + area.width / 2, midY = area.y + area.height / 2;
        dc.SetDeviceOrigin(static_cast<int>(midX * sx), static_cast<int>(midY * sx));
        m_canvas.PlotLayers(dc);
        dc.SetDeviceOrigin(0, 0);
    }

  private:
    PageCanvas m_canvas;
    PlotLayerSet m_layers;
};

// Lines of text in one font, drawn one under the other.
struct TextBlock {
    wxFont font;
    std::vector<std::string> lines;
    int lineHeight = 0;
    int Height() const { return static_cast<int>(lines.size()) * lineHeight; }
};

// The returned function keeps a reference to dc and measures with whatever font is set at the time
// of the call. Set the font first, and don't let the function outlive the DC.
TextMeasure MeasureOn(wxDC& dc) {
    return [&dc](const std::string& s) { return dc.GetTextExtent(Wx(s)).GetWidth(); };
}

TextBlock Wrapped(wxDC& dc, const wxFont& font, const std::string& text, int width,
                  std::size_t maxLines) {
    dc.SetFont(font);
    TextBlock block{font, {}, dc.GetCharHeight()};
    // Empty text gives a block without lines, so it has no height and DrawBlock returns y
    // unchanged.
    if (text.empty()) return block;
    block.lines = WrapText(text, width, MeasureOn(dc), maxLines);
    return block;
}

// Returns the y just below the last line, where the next block can start.
int DrawBlock(wxDC& dc, const TextBlock& block, int x, int y) {
    dc.SetFont(block.font);
    for (const std::string& line : block.lines) {
        dc.DrawText(Wx(line), x, y);
        y += block.lineHeight;
    }
    return y;
}

// Labels in bold, values beside them, each value wrapped into what the column leaves it.
class ItemColumn {
  public:
    // Keeps a reference to items, which must outlive the column and stay unchanged. Labels are
    // measured in bold, as they are drawn, and the widest sets where every value starts: in a
    // column of 492 pixels with a widest label of 120, values get 492 - 120 - 10 = 362.
    ItemColumn(wxDC& dc, const std::vector<ReportItem>& items, int width) : m_items(items) {
        dc.SetFont(Font(10, true));
        for (const ReportItem& item : items)
            m_labelWidth =
                std::max(m_labelWidth, dc.GetTextExtent(Wx(item.label + ":")).GetWidth());
        dc.SetFont(Font(10));
        const int room = std::max(width - m_labelWidth - kValueGap, 1);
        for (const ReportItem& item : items)
            m_values.push_back(WrapText(item.value, room, MeasureOn(dc)));
    }
    // Counts wrapped value lines, the same lines by which Draw moves down, so the height reserved
    // for the table matches what is drawn.
    std::size_t Lines() const {
        std::size_t lines = 0;
        for (const std::vector<std::string>& value : m_values)
            lines += value.size();
        return lines;
    }
    void Draw(wxDC& dc, int x, int y, int lineHeight) const {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            dc.SetFont(Font(10, true));
            dc.DrawText(Wx(m_items[i].label + ":"), x, y);
            dc.SetFont(Font(10));
            for (const std::string& line : m_values[i]) {
                dc.DrawText(Wx(line), x + m_labelWidth + kValueGap, y);
                y += lineHeight;
            }
        }
    }

  private:
    static constexpr int kValueGap = 10;
    const std::vector<ReportItem>& m_items;
    int m_labelWidth = 0;
    std::vector<std::vector<std::string>> m_values;
};

// A graphics context made from a cairo context does not know its size, and a DC on it then
// clips everything away once a clipping region is removed. A page knows its size.
class PageDCImpl : public wxGCDCImpl {
  public:
    PageDCImpl(wxDC* owner, wxGraphicsContext* context, int width, int height)
        : wxGCDCImpl(owner, context), m_width(width), m_height(height) {}

  protected:
    void DoGetSize(int* width, int* height) const override {
        if (width) *width = m_width;
        if (height) *height = m_height;
    }

  private:
    int m_width, m_height;
};

class PageDC : public wxDC {
  public:
    // The base class takes ownership of the implementation, and that in turn of the graphics
    // context, so destroying the DC releases both.
    PageDC(wxGraphicsContext* context, int width, int height)
        : wxDC(new PageDCImpl(this, context, width, height)) {}
};

// Called by cairo with one piece of the PDF after another; closure is the string that collects
// them.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// The rule, file name and page number at the foot of every page.
static void DrawFooter(wxDC& dc, const std::string& fileName, int page, int pages);

// The page must be planned before anything is drawn, because the room for the notes depends on the
// height of the tables and the heading. Only then are heading, notes, plot, tables and footer
// drawn.
void DrawReportPage(wxDC& dc, const Storage& record, const std::string& fileName, int page,
                    int pages, const ReportPlotStyle& style) {
    dc.SetUserScale(kPixelsToPoints, kPixelsToPoints);
    dc.SetDeviceOrigin(0, 0);
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int left = kMargin, width = kPageW - 2 * kMargin;
    const int bottom = kPageH - kMargin;

    const std::string title = TextAsUtf8(record.GetTitle());
    const TextBlock heading =
        Wrapped(dc, Font(16, true), title.empty() ? "-" : title, width, kTitleLines);

    dc.SetFont(Font(10));
    const int lineHeight = dc.GetCharHeight() + 2;
    const std::vector<ReportItem> details = ReportDetails(record);
    std::vector<ReportItem> statistics = ReportStatistics(record);
    // Added before the column is built, so these items share its label width and count towards the
    // table's height.
    for (ReportItem& item : WaterUseItems(record, style.waterUse))
        statistics.push_back(std::move(item));
    // The left column gives up kGap so that its values end short of the statistics, which start at
    // half the width.
    const ItemColumn detailColumn(dc, details, width / 2 - kGap);
    const ItemColumn statisticColumn(dc, statistics, width - width / 2);
    const int tableHeight =
        static_cast<int>(std::max(detailColumn.Lines(), statisticColumn.Lines())) * lineHeight;
    dc.SetFont(Font(8));
    const int footerHeight = dc.GetCharHeight();
    const int footerTop = bottom - footerHeight;
    // With a footer 13 pixels high and 12 table lines of 18, the footer starts at 736 - 13 = 723
    // and the tables at 723 - 12 - 216 = 495.
    const int tableTop = footerTop - kGap - tableHeight;

    // Notes so long that the plot would shrink below its least height end in an ellipsis.
    const int textRoom = tableTop - kGap - kMinPlotHeight - kGap - kMargin - heading.Height();
    dc.SetFont(Font(10));
    // Continuing with tables at 495 and a heading of 27, the room is 495 - 12 - 200 - 12 - 57 - 27
    // = 187; at 16 pixels a line that holds 11 lines. One line is granted even when there is no
    // room.
    const auto noteLines = static_cast<std::size_t>(std::max(textRoom / dc.GetCharHeight(), 1));
    const TextBlock notes = Wrapped(dc, Font(10), TextAsUtf8(record.GetInfo()), width, noteLines);
    int y = DrawBlock(dc, heading, left, kMargin);
    y = DrawBlock(dc, notes, left, y);
    const int plotTop = y + kGap;
    // With those 11 lines the plot starts at 57 + 27 + 176 + 12 = 272 and is 211 high, above the
    // minimum of 200. The floor of 1 keeps the rectangle valid when tall tables leave nothing.
    const wxRect plotArea(left, plotTop, width, std::max(tableTop - kGap - plotTop, 1));

    PagePlot(record, style).Draw(dc, plotArea);
    // The tables and footer are placed in page pixels, so the scale is set again after the plot
    // has used the DC.
    dc.SetUserScale(kPixelsToPoints, kPixelsToPoints);

    detailColumn.Draw(dc, left, tableTop, lineHeight);
    statisticColumn.Draw(dc, left + width / 2, tableTop, lineHeight);

    DrawFooter(dc, fileName, page, pages);
}

static void DrawFooter(wxDC& dc, const std::string& fileName, int page, int pages) {
    const int left = kMargin, width = kPageW - 2 * kMargin;
    dc.SetFont(Font(8));
    // Must agree with footerTop in DrawReportPage, which keeps kGap free above it; the rule 4
    // pixels higher lies in that gap.
    const int footerTop = kPageH - kMargin - dc.GetCharHeight();
    dc.SetPen(*wxGREY_PEN);
    dc.DrawLine(left, footerTop - 4, left + width, footerTop - 4);
    const wxString pageText = wxString::Format("Page %d of %d", page, pages);
    const int pageWidth = dc.GetTextExtent(pageText).GetWidth();
    dc.DrawText(pageText, left + width - pageWidth, footerTop);
    // The page number is measured first and the file name gets the rest of the line, less 20
    // pixels between them, cut to a single line.
    const std::vector<std::string> name =
        WrapText(TextAsUtf8(fileName), width - pageWidth - 20, MeasureOn(dc), 1);
    dc.DrawText(Wx(name.front()), left, footerTop);
}

void DrawEndUseReportPage(wxDC& dc, const EndUseOverview& overview, const std::string& fileName,
                          int page, int pages) {
    dc.SetUserScale(kPixelsToPoints, kPixelsToPoints);
    dc.SetDeviceOrigin(0, 0);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The height leaves out three margins, so the drawing ends at 57 + 622 = 679 and the 57 pixels
    // above the bottom margin stay free for the footer.
    DrawEndUsePage(dc, overview,
                   wxRect(kMargin, kMargin, kPageW - 2 * kMargin, kPageH - 3 * kMargin));
    DrawFooter(dc, fileName, page, pages);
}

std::string ReportPdf(const std::vector<const Storage*>& records, const std::string& fileName,
                      const ReportPlotStyle& style, std::string* error) {
    std::string bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        AppendBytes, &bytes, kReportPageWidth, kReportPageHeight);
    const std::string docTitle = "Report of " + TextAsUtf8(fileName);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, docTitle.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "DLS");
    // The end-use page follows the records' pages when they hold events.
    const EndUseOverview endUses = OverviewOfEndUses(records, style.waterUse);
    const int recordPages = static_cast<int>(records.size());
    // The total is fixed before the first page, since every footer prints it.
    const int pages = recordPages + (endUses.events.empty() ? 0 : 1);
    for (int k = 0; k < pages; ++k) {
        cairo_t* cr = cairo_create(surface);
        {
            // The inner block destroys the DC before cairo_show_page, so its drawing is finished
            // when the page is emitted. The size is rounded up to 842 by 596 points so that the
            // fraction at the edges is not clipped.
            PageDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr),
                      static_cast<int>(kReportPageWidth) + 1,
                      static_cast<int>(kReportPageHeight) + 1);
            if (k < recordPages)
                DrawReportPage(dc, *records[k], fileName, k + 1, pages, style);
            else
                DrawEndUseReportPage(dc, endUses, fileName, k + 1, pages);
        }
        cairo_show_page(cr);
        cairo_destroy(cr);
    }
    // Finishing writes the rest of the PDF through AppendBytes, so bytes is complete only from
    // here on. The status is read afterwards to include errors from that step, and before the
    // surface is destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error)
            *error = std::string("The report could not be drawn: ") +
                     cairo_status_to_string(status) + ".";
        // Drops the partial bytes; an empty result is how WriteReportPdf recognises failure.
        return {};
    }
    return bytes;
}

bool WriteReportPdf(const std::string& path, const std::vector<const Storage*>& records,
                    const std::string& fileName, const ReportPlotStyle& style, std::string* error) {
    // Drawn completely in memory first, so a drawing error returns before path is touched.
    const std::string pdf = ReportPdf(records, fileName, style, error);
    if (pdf.empty()) return false;
    return WriteFileAtomically(
        path, [&pdf](OutBuffer& out) { out.Put(pdf); }, error);
}
