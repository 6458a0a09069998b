// Printing, print preview and image export of the plot.
#include "app/MainFrame.h"

void MainFrame::PrintPreview(wxCommandEvent&) {}
void MainFrame::PrintPlot(wxCommandEvent&) {}
void MainFrame::CaptureImage(wxCommandEvent&) {}
