// Printing, print preview and image export of the plot.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "app/Desktop.h"
#include "app/MainFrame.h"
#include "plot/MyPrintout.h"
#include "plot/PlotImage.h"
#include "plot/mpWindow.h"

namespace {
// One text serves both preview and printing; the title of the message box tells them apart.
const char* const kPrintProblem =
    "There was a problem previewing.\nPerhaps your current printer is not set correctly?";
} // namespace

void MainFrame::PrintPreview(wxCommandEvent&) {
    if (!MyPrintout::ShowPreview(this, m_plot)) wxMessageBox(kPrintProblem, "Previewing", wxOK);
}

void MainFrame::PrintPlot(wxCommandEvent&) {
    if (!MyPrintout::Print(this, m_plot)) wxMessageBox(kPrintProblem, "Printing", wxOK);
}

// The plot is refreshed before the dialog opens, and nothing is written if no path is chosen.
void MainFrame::CaptureImage(wxCommandEvent&) {
    m_plot->UpdateAll();
    wxFileDialog dialog(this, "Save Image as..", "", "",
                        "Image Files (*.bmp)|*.bmp|PNG Image (*.png)|*.png|SVG Image (*.svg)|*.svg",
                        wxFD_SAVE, wxDefaultPosition, wxDefaultSize, "filedlg");
    // A name typed without an extension gets the chosen format's, so other programs open it.
    const wxString path = m_files.ChooseSavePath(dialog, [](const wxFileDialog& d) {
        wxFileName name(d.GetPath());
        // Only a name without an extension is completed. A name such as "run.2" already counts as
        // having one, so it stays as typed.
        if (!name.HasExt()) name.SetExt(ImageExtension(ImageFormatFor(name, d.GetFilterIndex())));
        return name.GetFullPath();
    });
    if (path.empty()) return;
    // The format is worked out again from the final path, because the completed name can differ
    // from what was typed; the filter chosen in the dialog is still passed along.
    const ImageFormat format = ImageFormatFor(wxFileName(path), dialog.GetFilterIndex());
    if (!SavePlotImage(*m_plot, format, path))
        wxLogError("%s", wxString::Format("The image could not be saved as \"%s\".", path));
    else
        m_files.ReportDone(SavedText(path));
}
