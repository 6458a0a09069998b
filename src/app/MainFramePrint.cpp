// Printing, print preview and image export of the plot.
#include <algorithm>

#include <cairo-svg.h>

#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/mstream.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/print.h>

#include "app/Desktop.h"
#include "app/MainFrame.h"
#include "plot/CairoDC.h"
#include "plot/MyPrintout.h"
#include "plot/mpWindow.h"

namespace {

// A fresh A4 setting for every print or preview; everything else at the toolkit's defaults.
wxPrintDialogData A4PrintData() {
    wxPrintData data;
    data.SetPaperId(wxPAPER_A4);
    return wxPrintDialogData(data);
}

const char* const kPrintProblem =
    "There was a problem previewing.\nPerhaps your current printer is not set correctly?";

enum class ImageFormat { Bmp, Png, Svg };
const char* const kImageExtensions[] = {"bmp", "png", "svg"};

// A typed extension that names an offered format decides, in any case; the filter chooses
// only for a name without one.
ImageFormat ImageFormatFor(const wxFileName& name, int filterIndex) {
    const wxString typed = name.GetExt().Lower();
    for (int i = 0; i < 3; ++i)
        if (typed == kImageExtensions[i]) return static_cast<ImageFormat>(i);
    return static_cast<ImageFormat>(std::clamp(filterIndex, 0, 2));
}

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
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace

void MainFrame::PrintPreview(wxCommandEvent&) {
    wxPrintDialogData data = A4PrintData();
    auto* preview = new wxPrintPreview(new MyPrintout("First", m_plot),
                                       new MyPrintout("Second", m_plot), &data);
    if (!preview->IsOk()) {
        delete preview;
        wxMessageBox(kPrintProblem, "Previewing", wxOK);
        return;
    }
    auto* frame =
        new wxPreviewFrame(preview, this, "Print Preview", wxPoint(100, 100), wxSize(600, 650),
                           wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "frame");
    frame->Initialize();
    frame->Show();
}

void MainFrame::PrintPlot(wxCommandEvent&) {
    wxPrintDialogData data = A4PrintData();
    wxPrinter printer(&data);
    MyPrintout printout("Printout", m_plot);
    if (!printer.Print(this, &printout, true) && wxPrinter::GetLastError() == wxPRINTER_ERROR)
        wxMessageBox(kPrintProblem, "Printing", wxOK);
}

void MainFrame::CaptureImage(wxCommandEvent&) {
    m_plot->UpdateAll();
    const wxBitmap bitmap = m_plot->CaptureBitmap();
    wxFileDialog dialog(this, "Save Image as..", "", "",
                        "Image Files (*.bmp)|*.bmp|PNG Image (*.png)|*.png|SVG Image (*.svg)|*.svg",
                        wxFD_SAVE, wxDefaultPosition, wxDefaultSize, "filedlg");
    // A name typed without an extension gets the chosen format's, so other programs open it.
    const wxString path = ChooseSavePath(dialog, [](const wxFileDialog& d) {
        wxFileName name(d.GetPath());
        if (!name.HasExt())
            name.SetExt(
                kImageExtensions[static_cast<int>(ImageFormatFor(name, d.GetFilterIndex()))]);
        return name.GetFullPath();
    });
    if (path.empty()) return;
    const ImageFormat format = ImageFormatFor(wxFileName(path), dialog.GetFilterIndex());

    // The image is made in memory and written with every write checked: the toolkit's image
    // writers do not all report a file that could not be written.
    wxMemoryOutputStream bytes;
    bool made = false;
    if (format == ImageFormat::Svg) {
        made = PlotAsSvg(*m_plot, bytes);
    } else {
        wxLogNull quiet;
        if (format == ImageFormat::Png && !wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        made = bitmap.ConvertToImage().SaveFile(
            bytes, format == ImageFormat::Png ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_BMP);
    }
    bool saved = false;
    if (made) {
        wxLogNull quiet;
        const wxStreamBuffer* buffer = bytes.GetOutputStreamBuffer();
        const size_t n = bytes.GetLength();
        wxFile file;
        saved = file.Create(path, true) && file.Write(buffer->GetBufferStart(), n) == n &&
                file.Flush() && file.Close();
    }
    if (!saved)
        wxLogError("%s", wxString::Format("The image could not be saved as \"%s\".", path));
    else
        ReportDone(SavedText(path));
}
