/*
 * Renders a plot window to BMP, PNG or SVG and writes the result to a file. SavePlotImage builds
 * the whole image in memory first, through cairo for SVG and through a captured bitmap otherwise.
 * The target file is touched only once that has worked.
 */
#include "plot/PlotImage.h"

#include <algorithm>

#include <cairo-svg.h>

#include <wx/file.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "plot/CairoDC.h"
#include "plot/mpWindow.h"

namespace {

// Indexed by ImageFormat, so the order must match the enum.
const char* const kImageExtensions[] = {"bmp", "png", "svg"};

// closure is the stream that PlotAsSvg hands over with the surface.
cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<wxMemoryOutputStream*>(closure)->Write(data, length);
    return CAIRO_STATUS_SUCCESS;
}

// Through cairo's SVG surface: it carries the plot's centred origin into the clip rectangles,
// which the toolkit's own SVG writer leaves out.
bool PlotAsSvg(mpWindow& plot, wxMemoryOutputStream& out) {
    const wxSize size = plot.GetClientSize();
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(AppendTo, &out, size.GetWidth(), size.GetHeight());
    cairo_t* cr = cairo_create(surface);
    plot.Render(*CairoDC(cr, size), size);
    cairo_destroy(cr);
    // Finishing sends the remaining SVG text to AppendTo, so the status is read after it, and
    // before the surface is destroyed.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace

ImageFormat ImageFormatFor(const wxFileName& name, int filterIndex) {
    const wxString typed = name.GetExt().Lower();
    for (int i = 0; i < 3; ++i)
        if (typed == kImageExtensions[i]) return static_cast<ImageFormat>(i);
    // "a.PNG" gives Png under any filter; "a.txt" with filter 2 gives Svg, and filter -1 is
    // clamped to Bmp.
    return static_cast<ImageFormat>(std::clamp(filterIndex, 0, 2));
}

const char* ImageExtension(ImageFormat format) {
    return kImageExtensions[static_cast<int>(format)];
}

bool SavePlotImage(mpWindow& plot, ImageFormat format, const wxString& path) {
    // Silences wxWidgets' log messages until return; the caller learns of a failure only from the
    // result.
    wxLogNull quiet;
    wxMemoryOutputStream bytes;
    bool made = false;
    if (format == ImageFormat::Svg) {
        made = PlotAsSvg(plot, bytes);
    } else {
        // wxImage owns the added handler, and the lookup avoids adding a second one. BMP support
        // is built in.
        if (format == ImageFormat::Png && !wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        made = plot.CaptureBitmap().ConvertToImage().SaveFile(
            bytes, format == ImageFormat::Png ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_BMP);
    }
    if (!made) return false;
    const wxStreamBuffer* buffer = bytes.GetOutputStreamBuffer();
    const size_t n = bytes.GetLength();
    wxFile file;
    return file.Create(path, true) && file.Write(buffer->GetBufferStart(), n) == n &&
           file.Flush() && file.Close();
}
