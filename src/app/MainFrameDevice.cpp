// The main window's meter commands: live capture, download, erase, status poll, settings.
#include <algorithm>

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include "app/DownloadAdapter.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "app/SettingsDialog.h"
#include "app/WxText.h"
#include "device/MeterWorkflow.h"
#include "device/VornUSB.h"
#include "widgets/LevelBar.h"

namespace {

wxColour ToColour(Rgb c) {
    return wxColour(c.r, c.g, c.b);
}

} // namespace

void MainFrame::ShowDeviceSettings(wxCommandEvent&) {
    SettingsDialog dialog(this, *m_device);
    dialog.ShowModal();
}

// RunDownload drives the transfer and calls back into the window for the steps that need it:
// taking the records, saving them and reporting a failure.
void MainFrame::DownloadAll(wxCommandEvent&) {
    // A download replaces the records: unsaved ones are saved or given up first.
    if (!ConfirmReplaceRecords()) return;
    DownloadAdapter adapter(
        {this, [this](std::vector<Storage> records) { ReplaceRecords(std::move(records), false); },
         [this]() -> std::optional<std::string> {
             // An empty result tells the download that no file was written. Otherwise the name is
             // read after the save, so it is the one the user has just chosen.
             if (!SaveUnderNewName()) return std::nullopt;
             return m_workspace.FileName();
         },
         [this](const std::string& text, const std::string& detail) {
             ReportUsbFailure(text, detail);
         }});
    // Only a download that ended with the meter erased is announced here; other endings add no
    // message at this point.
    if (RunDownload(*m_device, adapter.Callbacks()).end == DownloadEnd::Erased)
        m_files.ReportDone("Meter erased");
}

// Nothing is sent to the meter unless the user agrees to the question.
void MainFrame::ClearDeviceMemory(wxCommandEvent&) {
    if (!AskErase(this, kEraseQuestion)) return;
    if (MeterWorkflow(*m_device).Erase())
        m_files.ReportDone("Meter erased");
    else
        ReportUsbFailure();
}

void MainFrame::ReportUsbFailure() {
    // The transport's error is copied before the workflow is used again, so the logged detail
    // belongs to the call that failed.
    const std::string detail = m_device->LastError();
    ReportUsbFailure(MeterWorkflow(*m_device).FailureText(), detail);
}

void MainFrame::ReportUsbFailure(const std::string& text, const std::string& detail) {
    // The transport's own word first (verbose log), then the fixed text for the user.
    if (!detail.empty()) wxLogVerbose("USB: %s", wxString::FromUTF8(detail));
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    wxLogError("%s", wxString::FromUTF8(text));
}

// Called by the status timer. The link text is updated whether or not the meter answered.
void MainFrame::PollDeviceStatus(wxTimerEvent&) {
    const StatusReport report = MeterWorkflow(*m_device).PollStatus();
    if (GetStatusBar()) SetStatusText(LinkText(report.link), 1);
    // Without a status block the readouts are emptied, so old values do not look current.
    if (!report.status) {
        m_memoryText->SetLabel(" ");
        m_memoryGauge->SetValue(0);
        m_batteryGauge->SetValue(0);
        return;
    }
    const StatusBlock& status = *report.status;
    const int range = m_batteryGauge->GetRange();
    m_memoryText->SetLabel(RemainingLoggingText(status.memoryCount, status.reload));
    m_memoryGauge->SetValue(MemoryGauge(status.memoryCount, range));
    // The bar gets the clamped level but the colour comes from the unclamped one: with a range of
    // 100, a level of 120 fills the bar and is coloured as 120.
    const int level = BatteryLevel(status.battery);
    // A raw value beyond what the bar can show shows it full.
    m_batteryGauge->SetValue(std::clamp(level, 0, range));
    m_batteryGauge->SetBackgroundColour(ToColour(kGaugeBackground));
    m_batteryGauge->SetForegroundColour(ToColour(BatteryColour(level)));
    m_batteryGauge->Refresh();
}
