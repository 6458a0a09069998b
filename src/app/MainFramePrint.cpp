// Printing, print preview and image export of the plot.
#include <algorithm>

#include <wx/dcsvg.h>
#include <wx/file.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/print.h>

#include "app/Desktop.h"
#include "app/MainFrame.h"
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
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (ShowFileDialog(dialog) != wxID_OK) return;
    static const char* const extensions[] = {"bmp", "png", "svg"};
    const int format = std::clamp(dialog.GetFilterIndex(), 0, 2);
    wxFileName name(dialog.GetPath());
    // A name typed without an extension gets the chosen format's, so other programs open it.
    if (!name.HasExt()) name.SetExt(extensions[format]);
    const wxString path = name.GetFullPath();

    // The image is made in memory and written with every write checked: the toolkit's image
    // and SVG writers do not all report a file that could not be written.
    wxMemoryOutputStream bytes;
    bool made = false;
    {
        wxLogNull quiet;
        if (format == 2) {
            const wxString temp = wxFileName::CreateTempFileName("dlsplot");
            if (!temp.empty()) {
                const wxSize size = m_plot->GetClientSize();
                {
                    wxSVGFileDC svg(temp, size.GetWidth(), size.GetHeight(), 72, "Plot");
                    if (svg.IsOk()) m_plot->Render(svg, size);
                }
                wxFileInputStream in(temp);
                made = in.IsOk() && in.Read(bytes).GetLastError() == wxSTREAM_EOF;
                wxRemoveFile(temp);
            }
        } else {
            if (format == 1 && !wxImage::FindHandler(wxBITMAP_TYPE_PNG))
                wxImage::AddHandler(new wxPNGHandler);
            made = bitmap.ConvertToImage().SaveFile(bytes, format == 1 ? wxBITMAP_TYPE_PNG
                                                                       : wxBITMAP_TYPE_BMP);
        }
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
