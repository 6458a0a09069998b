// The main window's meter commands: live capture, download, erase, status poll, settings.
#include <algorithm>

#include <wx/gauge.h>
#include <wx/stattext.h>

#include "app/MainFrame.h"
#include "device/MeterLayout.h"
#include "device/VornUSB.h"

void MainFrame::StartLiveCapture(wxCommandEvent&) {}
void MainFrame::StopLiveCapture(wxCommandEvent&) {}
void MainFrame::LiveCaptureTick(wxTimerEvent&) {}
void MainFrame::DownloadAll(wxCommandEvent&) {}
void MainFrame::ClearDeviceMemory(wxCommandEvent&) {}
void MainFrame::ReportUsbFailure() {}
void MainFrame::ShowDeviceSettings(wxCommandEvent&) {}

void MainFrame::PollDeviceStatus(wxTimerEvent&) {
    const std::optional<StatusBlock> status = m_device->ReadStatus();
    if (!status) {
        m_memoryText->SetLabel(" ");
        m_memoryGauge->SetValue(0);
        m_batteryGauge->SetValue(0);
        return;
    }
    const int range = m_batteryGauge->GetRange();
    m_memoryText->SetLabel(RemainingLoggingText(status->memoryCount, status->reload));
    m_memoryGauge->SetValue(MemoryGauge(status->memoryCount, range));
    const int level = BatteryLevel(status->battery);
    // A raw value beyond what the gauge can show would be rejected by it: show it full.
    m_batteryGauge->SetValue(std::clamp(level, 0, range));
    const Rgb bar = BatteryColour(level);
    m_batteryGauge->SetBackgroundColour(
        wxColour(kGaugeBackground.r, kGaugeBackground.g, kGaugeBackground.b));
    m_batteryGauge->SetForegroundColour(wxColour(bar.r, bar.g, bar.b));
}
