// Live capture: the session grows the live record; the window shows the readouts and buttons.
#include <wx/bmpbuttn.h>
#include <wx/choicdlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "app/Config.h"
#include "app/MainFrame.h"
#include "app/WxText.h"
#include "device/LiveSession.h"
#include "widgets/kwxLCD.h"

bool MainFrame::IsCapturing() const {
    return m_live && m_live->Capturing();
}

void MainFrame::StartLiveCapture(wxCommandEvent&) {
    StartCapture();
}

void MainFrame::StartCapture() {
    if (IsCapturing()) return;
    m_liveTime = 0.0f;
    const LiveSession::StartResult result = m_live->Start(wxDateTime::Now().GetTicks());
    g_firmwareVersion = result.firmwareVersion;
    if (!result.settings) {
        wxLogError("No USB Connection Detected: Re-Insert USB Cable");
        return;
    }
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

void MainFrame::LiveCaptureTick(wxTimerEvent&) {
    if (!IsCapturing()) return;
    const LiveSession::TickResult tick = m_live->Tick();
    if (!tick.warning.empty()) wxLogWarning("%s", ToWx(tick.warning));
    // The readouts belong to the record on show.
    if (tick.lost || !tick.last || m_workspace.Current() != m_live->LiveIndex()) return;
    m_liveTime = tick.last->time;
    m_clock->SetElapsedTime(m_liveTime);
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
    case CaptureEnd::Stopped:
    case CaptureEnd::MeterLost:
        return;
    }
    // Removed by an edit the window did not start (undo, redo): the workspace is still telling
    // its views, so the message waits until they all show the change.
    if (ended.why == CaptureEnd::RecordRemoved) {
        CallAfter([this, why] { wxMessageBox(why, "Message", wxOK | wxICON_INFORMATION, this); });
        return;
    }
    wxMessageBox(why, "Message", wxOK | wxICON_INFORMATION, this);
}

namespace {

wxString Described(const RecoveredJournal& found) {
    return wxString::Format("%s (%zu samples)", ToWx(found.record.GetStartDateTime()),
                            found.sampleCount);
}

wxString DamageText(const RecoveredJournal& found) {
    const wxString skipped = found.skipped == 1
                                 ? wxString("1 sample was skipped")
                                 : wxString::Format("%zu samples were skipped", found.skipped);
    return wxString::Format("Its journal is %s: %s, and the record shows the gap.",
                            ToWx(found.problem), skipped);
}

} // namespace

void MainFrame::OfferLiveRestore() {
    std::vector<RecoveredJournal> readable;
    std::vector<RecoveredJournal> unreadable;
    for (RecoveredJournal& found : m_live->FindUnsaved())
        (found.readable ? readable : unreadable).push_back(std::move(found));
    // Neither read nor written: they stay where they are for a closer look.
    if (unreadable.size() == 1)
        wxLogError("The journal of a live recording that was not saved cannot be read (%s). "
                   "It is kept in \"%s\".",
                   ToWx(unreadable[0].problem), FromPath(unreadable[0].path));
    else if (unreadable.size() > 1)
        wxLogError("%zu journals of live recordings that were not saved cannot be read. They are "
                   "kept in \"%s\".",
                   unreadable.size(), FromPath(m_live->JournalFolder()));
    if (readable.size() == 1) OfferOneRecording(readable[0]);
    if (readable.size() < 2) return;

    // One question however many there are; only an explicit choice discards any.
    wxMessageDialog ask(this,
                        wxString::Format("%zu recordings that were not saved", readable.size()),
                        "Live recordings", wxYES_NO | wxCANCEL | wxICON_QUESTION);
    ask.SetExtendedMessage("Later keeps them for the next start.");
    ask.SetYesNoCancelLabels("Restore all", wxString::FromUTF8("Choose\u2026"), "Later");
    switch (ask.ShowModal()) {
    case wxID_YES:
        for (RecoveredJournal& found : readable)
            m_live->Adopt(std::move(found));
        break;
    case wxID_NO:
        ChooseRecordings(readable);
        break;
    default:
        ReportDone(wxString::Format(
            "%zu recordings that were not saved are kept for the next start", readable.size()));
    }
}

void MainFrame::OfferOneRecording(RecoveredJournal& found) {
    wxString question =
        wxString::Format("Restore the live recording of %s (%zu samples) that was not saved?",
                         ToWx(found.record.GetStartDateTime()), found.sampleCount);
    if (found.damaged) question << "\n\n" << DamageText(found);
    wxMessageDialog ask(this, question, "Live recording", wxYES_NO | wxICON_QUESTION);
    ask.SetYesNoLabels("&Restore", "&Discard for good");
    switch (ask.ShowModal()) {
    case wxID_YES:
        m_live->Adopt(std::move(found));
        break;
    case wxID_NO:
        LiveSession::Decline(found);
        ReportDone("The live recording of " + Described(found) + " is gone for good");
        break;
    default: // Escape or the close box: not an answer
        ReportDone("The live recording of " + Described(found) + " is kept for the next start");
    }
}

void MainFrame::ChooseRecordings(std::vector<RecoveredJournal>& found) {
    wxArrayString choices;
    wxArrayInt all;
    for (const RecoveredJournal& r : found) {
        wxString text = Described(r);
        if (r.damaged) text << wxString::Format(", damaged: %zu samples skipped", r.skipped);
        all.Add(static_cast<int>(choices.size()));
        choices.Add(text);
    }
    wxMultiChoiceDialog dialog(this, "Check the recordings to restore.", "Live recordings",
                               choices);
    dialog.SetSelections(all);
    if (dialog.ShowModal() != wxID_OK) {
        ReportDone(wxString::Format(
            "%zu recordings that were not saved are kept for the next start", found.size()));
        return;
    }
    std::vector<bool> chosen(found.size(), false);
    for (const int i : dialog.GetSelections())
        if (i >= 0 && static_cast<size_t>(i) < found.size()) chosen[static_cast<size_t>(i)] = true;
    size_t left = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        if (chosen[i])
            m_live->Adopt(std::move(found[i]));
        else
            ++left;
    }
    if (left == 0) return;
    wxMessageDialog discard(
        this, wxString::Format("Discard the %zu recordings that were not checked?", left),
        "Live recordings", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    discard.SetExtendedMessage("Discarded recordings are gone for good; kept ones are offered "
                               "again at the next start.");
    discard.SetYesNoLabels("&Discard for good", "&Keep for later");
    if (discard.ShowModal() != wxID_YES) {
        ReportDone(wxString::Format(
            "%zu recordings that were not saved are kept for the next start", left));
        return;
    }
    for (size_t i = 0; i < found.size(); ++i)
        if (!chosen[i]) LiveSession::Decline(found[i]);
    ReportDone(wxString::Format("%zu recordings were discarded for good", left));
}
