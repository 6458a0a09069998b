// The main window's meter commands: live capture, download, erase, status poll, settings.
#include "app/MainFrame.h"

void MainFrame::StartLiveCapture(wxCommandEvent&) {}
void MainFrame::StopLiveCapture(wxCommandEvent&) {}
void MainFrame::LiveCaptureTick(wxTimerEvent&) {}
void MainFrame::DownloadAll(wxCommandEvent&) {}
void MainFrame::ClearDeviceMemory(wxCommandEvent&) {}
void MainFrame::ReportUsbFailure() {}
void MainFrame::PollDeviceStatus(wxTimerEvent&) {}
void MainFrame::ShowDeviceSettings(wxCommandEvent&) {}
