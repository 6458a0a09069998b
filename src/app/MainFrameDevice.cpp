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
#include "data/WorkspaceFile.h"
#include "device/MeterWorkflow.h"
#include "device/VornUSB.h"
#include "widgets/LevelBar.h"

namespace {

wxColour ToColour(Rgb c) {
    return wxColour(c.r, c.g, c.b);
}

// Directory entries left out of a download, at most a screenful of them.
wxString ProblemsText(const std::vector<std::string>& problems) {
    wxString text = "Not everything in the meter's directory could be downloaded:\n";
    const size_t shown = std::min<size_t>(problems.size(), 10);
    for (size_t i = 0; i < shown; ++i)
        text << "\n" << wxString::FromUTF8(problems[i]);
    if (problems.size() > shown)
        text << wxString::Format("\n... and %zu more.", problems.size() - shown);
    return text;
}

} // namespace

void MainFrame::ShowDeviceSettings(wxCommandEvent&) {
    SettingsDialog dialog(this);
    dialog.ShowModal();
}

void MainFrame::DownloadAll(wxCommandEvent& event) {
    // A download replaces the records: unsaved ones are saved or given up first.
    if (!ConfirmReplaceRecords()) return;
    MeterWorkflow meter(*m_device);
    int version = 0;
    const std::optional<MeterSettings> settings = meter.ReadSettings(version);
    g_firmwareVersion = version;
    if (!settings) {
        ReportUsbFailure();
        return;
    }
    g_flowUnitsMetric = settings->block.Litres() ? 1 : 0;
    g_pressureUnit = settings->block.pressureUnit;

    wxProgressDialog progress("Loading...",
                              wxString::Format("Loading %d Files from DLS Memory. Please Wait... ",
                                               static_cast<int>(settings->block.fileCount)),
                              100, nullptr, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    progress.Pulse();
    DownloadResult result = meter.DownloadRecordings(*settings, [&progress] { progress.Pulse(); });
    if (!result.Ok()) {
        progress.Hide();
        ReportUsbFailure();
        return;
    }
    ReplaceRecords(std::move(result.records));
    if (!result.problems.empty()) wxMessageBox(ProblemsText(result.problems), "Message", wxOK);

    if (wxMessageBox("Save files to computer drive?", "Save new data?",
                     wxYES_NO | wxICON_INFORMATION) == wxYES)
        SaveWorkspaceAs(event);
    if (m_workspace.IsSaved()) OfferEraseAfterDownload(*settings);
}

void MainFrame::OfferEraseAfterDownload(const MeterSettings& downloaded) {
    // Erasing is offered only for data that is safely on disk: the file read back must hold
    // exactly the records just downloaded.
    const wxString fileName = FromPath(m_workspace.FileName());
    const WorkspaceReadResult back = ReadWorkspaceFile(m_workspace.FileName());
    if (!back.ok || !HoldsSameSamples(Records(), back.records)) {
        wxMessageBox(wxString::Format("The file \"%s\" does not hold the downloaded data. The "
                                      "meter's memory is not offered for erasing.",
                                      fileName),
                     "Message", wxOK | wxICON_WARNING, this);
        return;
    }
    const wxString before = GetStatusBar() ? GetStatusBar()->GetStatusText(0) : wxString();
    SetStatusText(wxString::Format("The downloaded data is saved in %s", fileName), 0);
    const int answer = wxMessageBox("Select OK to erase ALL data on DLS-2 Device ",
                                    "Warning: Erase Data", wxOK | wxCANCEL, this);
    SetStatusText(before, 0);
    if (answer != wxOK) return;

    MeterWorkflow meter(*m_device);
    switch (meter.CompareMeter(downloaded)) {
    case MeterMatch::Same:
        if (!meter.Erase()) ReportUsbFailure();
        break;
    case MeterMatch::Different:
        wxMessageBox("A different meter is attached now: its memory was not erased.", "Message",
                     wxOK | wxICON_WARNING, this);
        break;
    case MeterMatch::Unreachable:
        ReportUsbFailure();
        break;
    }
}

void MainFrame::ClearDeviceMemory(wxCommandEvent&) {
    if (wxMessageBox("Select OK to erase ALL data on DLS-2 Device ", "Warning: Erase Data",
                     wxOK | wxCANCEL, this) != wxOK)
        return;
    if (!MeterWorkflow(*m_device).Erase()) ReportUsbFailure();
}

void MainFrame::ReportUsbFailure() {
    // The transport's own word first (verbose log), then the fixed text for the user.
    if (!m_device->LastError().empty())
        wxLogVerbose("USB: %s", wxString::FromUTF8(m_device->LastError()));
    wxLogError("%s", wxString::FromUTF8(MeterWorkflow(*m_device).FailureText()));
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
