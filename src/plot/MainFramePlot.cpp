// Placeholder: the plot views and commands.
#include "app/MainFrame.h"

// Gives the frame's plot set-up calls and command handlers bodies that return at once. The
// exception is OnPlotFlow, which flips m_flowShown on each call and redraws nothing itself.
// ChooseColour and ChooseLineWidth return false, and the width passed by reference stays
// unchanged.
void MainFrame::SetUpPlot() {}
void MainFrame::RebuildPlotLayers() {}
void MainFrame::PlotRecord(int) {}
void MainFrame::ApplyUnitLabels(int) {}
void MainFrame::OnMeasureReport(wxCommandEvent&) {}
bool MainFrame::ChooseColour() { return false; }
bool MainFrame::ChooseLineWidth(int&) { return false; }
void MainFrame::OnZoomIn(wxCommandEvent&) {}
void MainFrame::OnZoomOut(wxCommandEvent&) {}
void MainFrame::OnPlotFlow(wxCommandEvent&) { m_flowShown = !m_flowShown; }
void MainFrame::OnPlotVolume(wxCommandEvent&) {}
void MainFrame::OnPlotPressure(wxCommandEvent&) {}
void MainFrame::OnMeasureFlow(wxCommandEvent&) {}
void MainFrame::OnMeasurePressure(wxCommandEvent&) {}
void MainFrame::OnGrid(wxCommandEvent&) {}
void MainFrame::OnSamples(wxCommandEvent&) {}
void MainFrame::OnPlotColour(wxCommandEvent&) {}
void MainFrame::OnLineStyle(wxCommandEvent&) {}
