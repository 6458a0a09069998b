// Live capture: the record grows on every live-timer tick; its journal keeps it safe on disk.
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "app/Config.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "app/WxText.h"
#include "device/LiveJournal.h"
#include "device/MeterWorkflow.h"
#include "widgets/kwxLCD.h"

void MainFrame::StartLiveCapture(wxCommandEvent&) {
    if (IsCapturing()) return;
    m_liveTime = 0.0f;
    MeterWorkflow meter(*m_device);
    int version = 0;
    const std::optional<MeterSettings> settings = meter.ReadSettings(version);
    g_firmwareVersion = version;
    if (!settings) {
        wxLogError("No USB Connection Detected: Re-Insert USB Cable");
        return;
    }
    m_recordButton->Disable();
    m_stopButton->Enable();
    g_flowUnitsMetric = settings->block.Litres() ? 1 : 0;
    g_pressureUnit = settings->block.pressureUnit;
    if (!meter.StartLogging()) {
        wxLogError("USB Communication failed: %d SetLogging Failed: Restart all", 0);
        return;
    }

    m_records.push_back(LiveRecord(settings->block, wxDateTime::Now().GetTicks()));
    m_liveRecord = static_cast<int>(m_records.size()) - 1;
    if (!m_journal) m_journal = std::make_unique<LiveJournal>();
    std::string error;
    const wxString journal = LiveJournalPath();
    // The folder is made only when a capture needs it; looking for a journal never makes it.
    wxFileName::Mkdir(wxFileName(journal).GetPath(), 0700, wxPATH_MKDIR_FULL);
    if (m_journal->Create(ToPath(journal), m_records.back(), &error))
        m_journalPending = true;
    else
        wxLogWarning("The live recording cannot be kept safe in \"%s\": %s", journal,
                     wxString::FromUTF8(error));
    ApplyUnitLabels(m_liveRecord);
    m_liveTimer.Start(LiveTimerMs(settings->block), wxTIMER_CONTINUOUS);
    RefreshRecordList();
}

void MainFrame::LiveCaptureTick(wxTimerEvent&) {
    if (!IsCapturing()) return;
    const auto block = MeterWorkflow(*m_device).ReadLiveBlock();
    if (!block) {
        wxLogError("USB Connection Lost: STOP operation immediately and Restart Flowmeter AND "
                   "software");
        EndLiveCapture(false);
        return;
    }
    // On disk before on the screen: whatever was shown survives a crash.
    if (m_journal && m_journal->IsOpen() && !m_journal->Append(*block)) {
        m_journal->Close();
        wxLogWarning("The live recording can no longer be kept safe on disk; it goes on in "
                     "memory.");
    }
    const int index = m_liveRecord;
    Storage& record = m_records[static_cast<size_t>(index)];
    for (const RawSample& s : *block) {
        record.AddRawSample(s.flow, s.pressure);
        const Sample last = record.GetLastSample();
        m_liveTime = last.time;
        m_clock->SetElapsedTime(m_liveTime);
        m_flowDisplay->SetValue(wxString::Format("%.0f", last.flow));
        m_pressureDisplay->SetValue(wxString::Format("%.1f", last.pressure));
    }
    RefreshRecordList();
    PlotRecord(index);
    m_saved = false;
}

void MainFrame::StopLiveCapture(wxCommandEvent&) {
    EndLiveCapture(true);
}

void MainFrame::EndLiveCapture(bool reportFailure) {
    m_recordButton->Enable();
    m_stopButton->Disable();
    m_liveTimer.Stop();
    m_liveRecord = -1;
    if (m_journal) m_journal->Close();
    if (!MeterWorkflow(*m_device).StopLogging()) {
        if (reportFailure)
            wxLogError("USB error: SetLogging Failed: Shut Down Flowmeter and restart software");
        return;
    }
    RefreshRecordList();
}

void MainFrame::StopCaptureForLostRecord(const wxString& why) {
    if (!IsCapturing()) return;
    EndLiveCapture(true);
    wxMessageBox(why, "Message", wxOK | wxICON_INFORMATION, this);
}

void MainFrame::DropLiveJournal() {
    if (IsCapturing()) return;
    m_journalPending = false;
    if (m_journal) m_journal->Close();
    const wxString path = LiveJournalPath();
    if (wxFileExists(path)) wxRemoveFile(path);
}

void MainFrame::OfferLiveRestore() {
    const wxString path = LiveJournalPath();
    if (!wxFileExists(path)) return;
    std::string error;
    std::optional<Storage> record = ReadLiveJournal(ToPath(path), &error);
    if (!record) {
        wxLogError("The journal of a live recording that was not saved cannot be read (%s). It is "
                   "kept in \"%s\".",
                   wxString::FromUTF8(error), path);
        return;
    }
    const wxString question =
        wxString::Format("Restore the live recording of %s (%zu samples) that was not saved?",
                         ToWx(record->GetStartDateTime()), record->GetSampleCount());
    if (wxMessageBox(question, "Live recording", wxYES_NO | wxICON_QUESTION, this) != wxYES) {
        DropLiveJournal();
        return;
    }
    m_records.push_back(std::move(*record));
    m_journalPending = true;
    m_saved = false;
    RefreshRecordList();
}
