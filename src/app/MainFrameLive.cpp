// Live capture: the session grows the live record; the window shows the readouts and buttons.
#include <wx/bmpbuttn.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "app/Config.h"
#include "app/LiveRestore.h"
#include "app/MainFrame.h"
#include "app/WxText.h"
#include "device/LiveSession.h"
#include "widgets/kwxLCD.h"

// Accepts a missing session, so handlers that test this first may use m_live without a null check
// of their own.
bool MainFrame::IsCapturing() const {
    return m_live && m_live->Capturing();
}

void MainFrame::StartLiveCapture(wxCommandEvent&) {
    StartCapture();
}

// Starting while a capture runs does nothing. The timer starts only after the meter has given its
// settings and the session reports Started, so neither early return leaves ticks running.
void MainFrame::StartCapture() {
    if (IsCapturing()) return;
    m_liveTime = 0.0f;
    const LiveSession::StartResult result = m_live->Start(wxDateTime::Now().GetTicks());
    g_firmwareVersion = result.firmwareVersion;
    if (!result.settings) {
        wxLogError("No USB Connection Detected: Re-Insert USB Cable");
        return;
    }
    // The units are taken over before the outcome is tested: a meter that gave its settings but
    // did not start logging still changes the program's units.
    g_flowUnitsMetric = result.settings->Litres() ? 1 : 0;
    g_pressureUnit = result.settings->pressureUnit;
    if (result.outcome != LiveSession::StartResult::Outcome::Started) {
        // Nothing runs: the buttons stay as they were.
        wxLogError("USB Communication failed: %d SetLogging Failed: Restart all", 0);
        return;
    }
    if (!result.warning.empty()) wxLogWarning("%s", ToWx(result.warning));
    m_liveTimer.Start(result.timerMs, wxTIMER_CONTINUOUS);
}

// A tick that arrives after the capture has ended is dropped. Tick runs even when another record
// is on show, so only the readouts depend on the selection, not the capture itself.
void MainFrame::LiveCaptureTick(wxTimerEvent&) {
    if (!IsCapturing()) return;
    const LiveSession::TickResult tick = m_live->Tick();
    if (!tick.warning.empty()) wxLogWarning("%s", ToWx(tick.warning));
    // The readouts belong to the record on show.
    if (tick.lost || !tick.last || m_workspace.Current() != m_live->LiveIndex()) return;
    m_liveTime = tick.last->time;
    m_clock->SetElapsedTime(m_liveTime);
    // Whole numbers for flow and one decimal for pressure: 12.6 shows as 13, and 3.14 as 3.1.
    m_flowDisplay->SetValue(wxString::Format("%.0f", tick.last->flow));
    m_pressureDisplay->SetValue(wxString::Format("%.1f", tick.last->pressure));
}

void MainFrame::StopLiveCapture(wxCommandEvent&) {
    if (IsCapturing()) m_live->Stop(CaptureEnd::Stopped);
}

void MainFrame::OnCaptureStarted() {
    m_recordButton->Disable();
    m_stopButton->Enable();
}

// The buttons and the timer are put right before any message, because a message box runs its own
// event loop in which ticks would still arrive.
void MainFrame::OnCaptureEnded(const CaptureEnded& ended) {
    m_recordButton->Enable();
    m_stopButton->Disable();
    m_liveTimer.Stop();
    if (!ended.warning.empty()) wxLogWarning("%s", ToWx(ended.warning));
    if (ended.why == CaptureEnd::MeterLost) {
        wxLogError("USB Connection Lost: STOP operation immediately and Restart Flowmeter AND "
                   "software");
        return;
    }
    // A failure to switch logging off is reported on its own, and the reason for the end is still
    // handled below.
    if (!ended.loggingOff)
        wxLogError("USB error: SetLogging Failed: Shut Down Flowmeter and restart software");
    wxString why;
    switch (ended.why) {
    case CaptureEnd::RecordDeleted:
        why = "The live capture was stopped: its record was deleted.";
        break;
    case CaptureEnd::RecordsReplaced:
        why = "The live capture was stopped: the workspace's records were replaced.";
        break;
    case CaptureEnd::RecordRemoved:
        why = "The live capture was stopped: its record was removed.";
        break;
    // A stop the user asked for needs no message; a lost meter has already been reported above.
    case CaptureEnd::Stopped:
    case CaptureEnd::MeterLost:
        return;
    }
    // Removed by an edit the window did not start (undo, redo): the workspace is still telling
    // its views, so the message waits until they all show the change.
    if (ended.why == CaptureEnd::RecordRemoved) {
        // The text is captured by value, since this method has returned by the time the box opens.
        CallAfter([this, why] { wxMessageBox(why, "Message", wxOK | wxICON_INFORMATION, this); });
        return;
    }
    wxMessageBox(why, "Message", wxOK | wxICON_INFORMATION, this);
}

// The leading :: selects the free function; without it the name would find this method.
void MainFrame::OfferLiveRestore() {
    ::OfferLiveRestore(this, *m_live, [this](const wxString& what) { m_files.ReportDone(what); });
}
