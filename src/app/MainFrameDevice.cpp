// The main window's meter commands: live capture, download, erase, status poll, settings.
#include <algorithm>

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>

#include "app/Config.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "app/SettingsDialog.h"
#include "app/WxText.h"
#include "device/DownloadFlow.h"
#include "device/MeterWorkflow.h"
#include "device/VornUSB.h"
#include "widgets/LevelBar.h"

namespace {

wxColour ToColour(Rgb c) {
    return wxColour(c.r, c.g, c.b);
}

// The erase warning. Cancel is the default: Enter must never erase a meter whose warning the
// user did not read.
bool AskErase(wxWindow* parent, const std::string& text) {
    wxMessageDialog ask(parent, wxString::FromUTF8(text), "Warning: Erase Data",
                        wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
    return ask.ShowModal() == wxID_OK;
}

} // namespace

void MainFrame::ShowDeviceSettings(wxCommandEvent&) {
    SettingsDialog dialog(this, *m_device);
    dialog.ShowModal();
}

void MainFrame::DownloadAll(wxCommandEvent&) {
    // A download replaces the records: unsaved ones are saved or given up first.
    if (!ConfirmReplaceRecords()) return;
    std::unique_ptr<wxProgressDialog> progress;
    DownloadCallbacks cb;
    cb.settingsRead = [](int version, const SettingsBlock* block) {
        g_firmwareVersion = version;
        if (!block) return;
        g_flowUnitsMetric = block->Litres() ? 1 : 0;
        g_pressureUnit = block->pressureUnit;
    };
    cb.progressStart = [&progress](unsigned files) {
        progress = std::make_unique<wxProgressDialog>(
            "Loading...",
            wxString::Format("Loading %u Files from DLS Memory. Please Wait... ", files), 100,
            nullptr, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    };
    cb.pulse = [&progress] {
        if (progress) progress->Pulse();
    };
    cb.progressEnd = [&progress] { progress.reset(); };
    cb.takeRecords = [this](std::vector<Storage> records) {
        ReplaceRecords(std::move(records), false);
    };
    cb.askSave = [] {
        return wxMessageBox(kSaveQuestion, "Save new data?", wxYES_NO | wxICON_INFORMATION) ==
               wxYES;
    };
    cb.save = [this]() -> std::optional<std::string> {
        if (!SaveUnderNewName()) return std::nullopt;
        return m_workspace.FileName();
    };
    cb.askErase = [this](const std::string& text) {
        const wxString before = GetStatusBar() ? GetStatusBar()->GetStatusText(0) : wxString();
        SetStatusText(wxString::Format("The downloaded data is saved in %s",
                                       FromPath(m_workspace.FileName())),
                      0);
        const bool erase = AskErase(this, text);
        SetStatusText(before, 0);
        return erase;
    };
    cb.message = [this](const std::string& text) {
        wxMessageBox(wxString::FromUTF8(text), "Message", wxOK | wxICON_WARNING, this);
    };
    cb.error = [this](const std::string& text, const std::string& detail) {
        ReportUsbFailure(text, detail);
    };
    if (RunDownload(*m_device, cb).end == DownloadEnd::Erased) ReportDone("Meter erased");
}

void MainFrame::ClearDeviceMemory(wxCommandEvent&) {
    if (!AskErase(this, kEraseQuestion)) return;
    if (MeterWorkflow(*m_device).Erase())
        ReportDone("Meter erased");
    else
        ReportUsbFailure();
}

void MainFrame::ReportUsbFailure() {
    const std::string detail = m_device->LastError();
    ReportUsbFailure(MeterWorkflow(*m_device).FailureText(), detail);
}

void MainFrame::ReportUsbFailure(const std::string& text, const std::string& detail) {
    // The transport's own word first (verbose log), then the fixed text for the user.
    if (!detail.empty()) wxLogVerbose("USB: %s", wxString::FromUTF8(detail));
    wxLogError("%s", wxString::FromUTF8(text));
}

void MainFrame::PollDeviceStatus(wxTimerEvent&) {
    const StatusReport report = MeterWorkflow(*m_device).PollStatus();
    if (GetStatusBar()) SetStatusText(LinkText(report.link), 1);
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
    const int level = BatteryLevel(status.battery);
    // A raw value beyond what the bar can show shows it full.
    m_batteryGauge->SetValue(std::clamp(level, 0, range));
    m_batteryGauge->SetBackgroundColour(ToColour(kGaugeBackground));
    m_batteryGauge->SetForegroundColour(ToColour(BatteryColour(level)));
    m_batteryGauge->Refresh();
}
