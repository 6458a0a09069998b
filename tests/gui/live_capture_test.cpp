// Live capture through the main window's handlers, on the simulated meter with an injected clock.
#include "GuiTest.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/choicdlg.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>

#include "SimMeter.h"
#include "app/Config.h"
#include "app/EndUseWindow.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "device/LiveJournal.h"
#include "device/MeterLayout.h"
#include "plot/mpLayers.h"
#include "widgets/kwxLCD.h"

namespace {

// Ticks these rows of the multiple-choice dialog and answers it.
class ExpectMultiChoice : public wxExpectModalBase<wxMultiChoiceDialog, ExpectMultiChoice> {
  public:
    explicit ExpectMultiChoice(std::vector<int> rows, int id = wxID_OK)
        : m_rows(std::move(rows)), m_id(id) {}

  protected:
    int OnInvoked(wxMultiChoiceDialog* dlg) const override {
        wxArrayInt rows;
        for (int row : m_rows)
            rows.Add(row);
        dlg->SetSelections(rows);
        dlg->TransferDataFromWindow(); // what OK does
        return m_id;
    }

  private:
    std::vector<int> m_rows;
    int m_id;
};

class LiveTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        sim::Bus::Instance().SetTimeSource([this] { return now; });
        meter = &sim::Bus::Instance().AddMeter(0x0403);
        meter->SetSerialNumber(77);
    }
    void TearDown() override {
        if (frame) frame->m_liveTimer.Stop();
        FrameTest::TearDown();
    }
    void Tick(double seconds) {
        now += seconds;
        wxTimerEvent tick(frame->m_liveTimer);
        frame->GetEventHandler()->ProcessEvent(tick);
    }
    // The journal files of unsaved captures, oldest name first.
    wxArrayString Journals() const {
        wxArrayString files;
        if (wxDirExists(LiveJournalFolder()))
            wxDir::GetAllFiles(LiveJournalFolder(), &files, "*.journal", wxDIR_FILES);
        files.Sort();
        return files;
    }
    // As after a crash: the window goes without a word (its journals stay), a new one starts.
    void Crash() {
        frame->m_liveTimer.Stop();
        frame->Destroy();
        wxTheApp->ProcessIdle();
        frame = new MainFrame("Untitled", wxDefaultPosition, wxSize(440, 440));
    }
    // Every raw sample the meter handed out in live blocks, in order.
    std::vector<RawSample> Handed() const {
        std::vector<RawSample> all;
        for (const sim::Packet& p : sim::Bus::Instance().Packets())
            if (p.request == 21 && p.result > 0) {
                const auto s = DecodeLiveBlock(p.data);
                all.insert(all.end(), s.begin(), s.end());
            }
        return all;
    }
    const Storage& Live() const { return frame->Records().back(); }
    wxString Status() const { return frame->GetStatusBar()->GetStatusText(0); }

    double now = 1.7e9;
    sim::Meter* meter = nullptr;
};

TEST_F(LiveTest, WithoutAMeterNothingStarts) {
    sim::Bus::Instance().Unplug(0);
    SendCommand(frame, ID_RECORD_LIVE);
    ASSERT_EQ(testlog::Errors().size(), 1u);
    EXPECT_EQ(testlog::Errors()[0], "No USB Connection Detected: Re-Insert USB Cable");
    EXPECT_TRUE(frame->Records().empty());
    EXPECT_TRUE(frame->m_recordButton->IsEnabled());
    EXPECT_FALSE(frame->m_stopButton->IsEnabled());
    EXPECT_FALSE(frame->m_liveTimer.IsRunning());
}

// SetLogging refused twice (the transaction and its retry): nothing runs, and the buttons say so.
TEST_F(LiveTest, AFailedStartLeavesTheButtonsAsTheyWere) {
    sim::Bus::Instance().FailRequest(5, 2);
    SendCommand(frame, ID_RECORD_LIVE);
    ASSERT_EQ(testlog::Errors().size(), 1u);
    EXPECT_EQ(testlog::Errors()[0], "USB Communication failed: 0 SetLogging Failed: Restart all");
    EXPECT_FALSE(frame->IsCapturing());
    EXPECT_TRUE(frame->m_recordButton->IsEnabled());
    EXPECT_FALSE(frame->m_stopButton->IsEnabled());
    EXPECT_FALSE(frame->m_liveTimer.IsRunning());
    EXPECT_TRUE(frame->Records().empty());

    SendCommand(frame, ID_RECORD_LIVE); // the meter answers now
    EXPECT_TRUE(frame->IsCapturing());
    EXPECT_FALSE(frame->m_recordButton->IsEnabled());
    EXPECT_TRUE(frame->m_stopButton->IsEnabled());
}

// The samples the meter measured between the last tick and the stop are part of the capture.
TEST_F(LiveTest, StopKeepsTheSamplesSinceTheLastTick) {
    meter->SetReload(0xFBFF); // 251 ms
    SendCommand(frame, ID_RECORD_LIVE);
    Tick(1.0);
    Tick(1.0);
    const size_t ticked = Live().GetSampleCount();
    now += 0.9;
    SendCommand(frame, ID_STOP_LIVE);
    EXPECT_FALSE(meter->LiveLogging());
    EXPECT_GE(Live().GetSampleCount(), ticked + 3);
    EXPECT_EQ(Live().GetSampleCount(), Handed().size());
    EXPECT_TRUE(testlog::Errors().empty());
}

// A capture whose record leaves the workspace through an edit the window did not start ends
// with its buttons, its timer and the meter's logging, and says so once the views caught up.
TEST_F(LiveTest, ACaptureEndedElsewhereLeavesTheButtonsIdle) {
    SendCommand(frame, ID_RECORD_LIVE);
    Tick(1.0);
    frame->Model().Delete(frame->Model().Live());
    EXPECT_FALSE(frame->IsCapturing());
    EXPECT_TRUE(frame->m_recordButton->IsEnabled());
    EXPECT_FALSE(frame->m_stopButton->IsEnabled());
    EXPECT_FALSE(frame->m_liveTimer.IsRunning());
    EXPECT_FALSE(meter->LiveLogging());
    wxString told;
    wxTEST_DIALOG(wxTheApp->ProcessPendingEvents(), ExpectMessage(wxID_OK, &told));
    EXPECT_TRUE(told.Contains("stopped")) << told;
}

TEST_F(LiveTest, TheTimerFollowsThePeriodButNeverBelowASecond) {
    for (const auto& [reload, interval] : {std::pair{0xFBFF, 1000}, {0xDFFF, 2001}}) {
        meter->SetReload(static_cast<uint16_t>(reload));
        SendCommand(frame, ID_RECORD_LIVE);
        EXPECT_EQ(frame->m_liveTimer.GetInterval(), interval);
        EXPECT_TRUE(meter->LiveLogging());
        SendCommand(frame, ID_STOP_LIVE);
        EXPECT_FALSE(meter->LiveLogging());
    }
}

TEST_F(LiveTest, EverySampleInOrderWithTheReadoutsOnTheNewest) {
    meter->SetReload(0xFBFF); // 251 ms: about four samples a tick
    SendCommand(frame, ID_RECORD_LIVE);
    ASSERT_EQ(frame->Records().size(), 1u);
    EXPECT_EQ(Live().GetTitle(), "Live");
    EXPECT_EQ(Live().GetSerialNumber(), 77);
    EXPECT_EQ(Live().GetSampleInterval(), 251);
    EXPECT_FALSE(frame->m_recordButton->IsEnabled());
    EXPECT_TRUE(frame->m_stopButton->IsEnabled());

    frame->Model().MarkSaved("");
    Tick(0); // an empty block still refreshes and marks the workspace unsaved
    EXPECT_EQ(Live().GetSampleCount(), 0u);
    EXPECT_FALSE(frame->Model().IsSaved());
    for (int k = 0; k < 5; ++k)
        Tick(1.0);
    const std::vector<RawSample> handed = Handed();
    ASSERT_GE(handed.size(), 18u);
    ASSERT_EQ(Live().GetSampleCount(), handed.size());
    Storage replay("", 251, Live().GetFlowUnit(), false);
    replay.SetCalibration(Live().GetPressureOffset(), Live().GetPressureGainWhole(),
                          Live().GetPressureGainHundredths(), Live().GetPressureUnit());
    for (const RawSample& s : handed)
        replay.AddRawSample(s.flow, s.pressure);
    EXPECT_EQ(Live().Flow(), replay.Flow());
    EXPECT_EQ(Live().Pressure(), replay.Pressure());
    const Sample last = Live().GetLastSample();
    EXPECT_EQ(frame->m_flowDisplay->GetValue(), wxString::Format("%.0f", last.flow));
    EXPECT_EQ(frame->m_pressureDisplay->GetValue(), wxString::Format("%.1f", last.pressure));
    EXPECT_FLOAT_EQ(frame->m_liveTime, last.time);
    EXPECT_EQ(frame->PlottedRecord(), 0);

    // A full block: at 1 ms a sample, a tick brings the newest 74.
    SendCommand(frame, ID_STOP_LIVE);
    meter->SetReload(0xFFFF);
    SendCommand(frame, ID_RECORD_LIVE);
    Tick(1.0);
    EXPECT_EQ(Live().GetSampleCount(), 74u);
}

// With the end-use window open on a large workspace, a capture at the shortest period keeps
// every sample: the ticks never wait on the analysis, which follows a moment later, once.
TEST_F(LiveTest, TheEndUseWindowNeverHoldsUpACapture) {
    Storage big("12/05/2009 7:00:00", 1000, 1, false);
    for (int i = 0; i < 400000; ++i)
        big.AddSample(float(i + 1), (i / 50) % 7 == 0 ? 6.0f : 0.0f, 3.0f, 0);
    frame->Model().Append(std::move(big));
    SendMenu(frame, ID_END_USES);
    auto* window =
        dynamic_cast<EndUseWindow*>(wxWindow::FindWindowByName(EndUseWindow::kName, frame));
    ASSERT_TRUE(window);
    window->ShowAllRecords(true);
    ASSERT_GT(window->Events().size(), 1000u);

    meter->SetReload(0xFFFF); // 1 ms a sample: a full block every tick
    SendCommand(frame, ID_RECORD_LIVE);
    const std::size_t computed = frame->Document().Computations();
    for (int k = 0; k < 10; ++k)
        Tick(1.0);
    EXPECT_EQ(Live().GetSampleCount(), Handed().size());
    EXPECT_EQ(frame->Document().Computations(), computed) << "no analysis on the capture's path";
    EXPECT_TRUE(window->ReloadPending());

    ASSERT_TRUE(YieldUntil([window] { return !window->ReloadPending(); }, 5000));
    EXPECT_EQ(frame->Document().Computations(), computed + 1) << "only the live record again";
    SendCommand(frame, ID_STOP_LIVE);
}

TEST_F(LiveTest, AnUnplugIsReportedOnceAndLeavesTheButtonsIdle) {
    SendCommand(frame, ID_RECORD_LIVE);
    Tick(1.0);
    sim::Bus::Instance().Unplug(0);
    Tick(1.0);
    Tick(1.0); // a tick that still arrives does nothing
    ASSERT_EQ(testlog::Errors().size(), 1u);
    EXPECT_EQ(testlog::Errors()[0],
              "USB Connection Lost: STOP operation immediately and Restart Flowmeter AND software");
    EXPECT_TRUE(frame->m_recordButton->IsEnabled());
    EXPECT_FALSE(frame->m_stopButton->IsEnabled());
    EXPECT_FALSE(frame->m_liveTimer.IsRunning());
    EXPECT_EQ(frame->Records().size(), 1u);
}

TEST_F(LiveTest, TheCaptureWritesOnlyIntoItsOwnRecord) {
    frame->Model().Append(Storage("1/01/2020 1:00:00", 1000, 1, false));
    SendCommand(frame, ID_RECORD_LIVE);
    Tick(2.0);
    // The live record is the highlighted and the plotted one.
    EXPECT_EQ(frame->m_list->GetFirstSelected(), 1);
    EXPECT_EQ(frame->PlottedRecord(), 1);
    EXPECT_EQ(frame->Plot().m_flowSeries->GetCount(), Live().GetSampleCount());
    // An earlier record goes: the capture follows its own record.
    frame->m_list->Select(1, false);
    frame->m_list->Focus(0);
    frame->m_list->Select(0);
    SendCommand(frame, ID_DELETE);
    ASSERT_EQ(frame->Records().size(), 1u);
    const size_t before = Live().GetSampleCount();
    Tick(2.0);
    EXPECT_GT(Live().GetSampleCount(), before);
    EXPECT_TRUE(frame->IsCapturing());

    // Its own record goes: the capture stops and says so, logging off at the meter.
    frame->m_list->Focus(0);
    frame->m_list->Select(0);
    wxString told;
    wxTEST_DIALOG(SendCommand(frame, ID_DELETE), ExpectMessage(wxID_OK, &told));
    EXPECT_TRUE(told.Contains("stopped"));
    EXPECT_FALSE(frame->IsCapturing());
    EXPECT_FALSE(meter->LiveLogging());
    EXPECT_TRUE(frame->Records().empty());
}

TEST_F(LiveTest, AFilteredLiveRecordKeepsEverySample) {
    SendCommand(frame, ID_RECORD_LIVE);
    Tick(5.0);
    SendCommand(frame, ID_FILTER); // the live record is the one on show
    ASSERT_TRUE(Live().IsFiltered());
    Tick(5.0);
    const Storage& r = Live();
    EXPECT_EQ(r.MeasuredFlow().size(), r.Flow().size());
    SendCommand(frame, ID_FILTER);
    EXPECT_EQ(r.Flow().size(), r.GetSampleCount());
    EXPECT_EQ(r.GetSampleCount(), Handed().size());
}

TEST_F(LiveTest, EveryUnsavedCaptureComesBackFromItsOwnJournal) {
    meter->SetReload(0xFBFF);
    // Two captures, neither saved: each keeps its own journal.
    std::vector<Storage> shown;
    for (int capture = 0; capture < 2; ++capture) {
        SendCommand(frame, ID_RECORD_LIVE);
        for (int k = 0; k < 2 + capture; ++k)
            Tick(1.0);
        SendCommand(frame, ID_STOP_LIVE);
        shown.push_back(Live());
    }
    ASSERT_EQ(Journals().size(), 2u);

    Crash();
    wxString question;
    wxTEST_DIALOG(frame->OfferLiveRestore(), ExpectMessage(wxID_YES, &question)); // Restore all
    EXPECT_EQ(question, "2 recordings that were not saved");
    ASSERT_EQ(frame->Records().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(frame->Records()[i].Flow(), shown[i].Flow());
        EXPECT_EQ(frame->Records()[i].Volume(), shown[i].Volume());
    }
    EXPECT_EQ(Journals().size(), 2u); // until the workspace is saved

    // A new capture keeps the restored ones safe; the restored ones are held by this window, so
    // another start does not offer them again.
    SendCommand(frame, ID_RECORD_LIVE);
    Tick(1.0);
    SendCommand(frame, ID_STOP_LIVE);
    EXPECT_EQ(Journals().size(), 3u);

    // Declined after another crash (none chosen, the rest discarded): those journals go.
    Crash();
    wxTEST_DIALOG(frame->OfferLiveRestore(), ExpectMessage(wxID_NO), ExpectMultiChoice({}),
                  ExpectMessage(wxID_YES));
    EXPECT_TRUE(Journals().empty());
    EXPECT_TRUE(frame->Records().empty());
}

TEST_F(LiveTest, OnlyAnExplicitNoDiscardsARecordingThatWasNotSaved) {
    SendCommand(frame, ID_RECORD_LIVE);
    Tick(1.0);
    SendCommand(frame, ID_STOP_LIVE);
    Crash();
    // Escape or the close box is no answer: the journal stays for the next start.
    wxTEST_DIALOG(frame->OfferLiveRestore(), ExpectMessage(wxID_CANCEL));
    EXPECT_TRUE(frame->Records().empty());
    EXPECT_EQ(Journals().size(), 1u);
    Crash();
    wxTEST_DIALOG(frame->OfferLiveRestore(), ExpectMessage(wxID_NO));
    EXPECT_TRUE(Journals().empty());
    EXPECT_TRUE(Status().Contains("gone for good")) << Status();
    Crash();
    frame->OfferLiveRestore(); // nothing is left to ask about
    EXPECT_TRUE(frame->Records().empty());
}

TEST_F(LiveTest, ManyRecordingsThatWereNotSavedAreOfferedWithOneQuestion) {
    std::vector<Storage> shown;
    for (int capture = 0; capture < 3; ++capture) {
        SendCommand(frame, ID_RECORD_LIVE);
        for (int k = 0; k <= capture; ++k)
            Tick(1.0);
        SendCommand(frame, ID_STOP_LIVE);
        shown.push_back(Live());
    }
    Crash();
    // Later: nothing restored, nothing lost.
    wxString question;
    wxTEST_DIALOG(frame->OfferLiveRestore(), ExpectMessage(wxID_CANCEL, &question));
    EXPECT_EQ(question, "3 recordings that were not saved");
    EXPECT_TRUE(frame->Records().empty());
    EXPECT_EQ(Journals().size(), 3u);

    // Choose…: the first and the last; the middle one is discarded when the user says so.
    Crash();
    wxTEST_DIALOG(frame->OfferLiveRestore(), ExpectMessage(wxID_NO), ExpectMultiChoice({0, 2}),
                  ExpectMessage(wxID_YES));
    ASSERT_EQ(frame->Records().size(), 2u);
    EXPECT_EQ(frame->Records()[0].Flow(), shown[0].Flow());
    EXPECT_EQ(frame->Records()[1].Flow(), shown[2].Flow());
    EXPECT_EQ(Journals().size(), 2u);

    // Restore all.
    Crash();
    wxTEST_DIALOG(frame->OfferLiveRestore(), ExpectMessage(wxID_YES));
    ASSERT_EQ(frame->Records().size(), 2u);
    EXPECT_EQ(frame->Records()[1].Volume(), shown[2].Volume());
}

TEST_F(LiveTest, ADeletedCaptureKeepsItsJournalWhileUndoCanBringItBack) {
    SendCommand(frame, ID_RECORD_LIVE);
    Tick(2.0);
    SendCommand(frame, ID_STOP_LIVE);
    const Storage shown = Live();
    SendCommand(frame, ID_DELETE);
    ASSERT_TRUE(frame->Records().empty());
    EXPECT_EQ(Journals().size(), 1u);
    SendMenu(frame, ID_UNDO);
    ASSERT_EQ(frame->Records().size(), 1u);
    // Deleted again and the workspace saved without it: Undo could still bring it back.
    SendCommand(frame, ID_DELETE);
    frame->Model().MarkSaved("");
    EXPECT_EQ(Journals().size(), 1u);

    Crash();
    wxTEST_DIALOG(frame->OfferLiveRestore(), ExpectMessage(wxID_YES));
    ASSERT_EQ(frame->Records().size(), 1u);
    EXPECT_EQ(frame->Records()[0].Flow(), shown.Flow());
    // Deleted, then nothing can bring it back (other records replace these): the journal goes.
    frame->m_list->Focus(0);
    frame->m_list->Select(0);
    SendCommand(frame, ID_DELETE);
    EXPECT_EQ(Journals().size(), 1u);
    frame->Model().Replace({}, true);
    EXPECT_TRUE(Journals().empty());
}

TEST_F(LiveTest, NoWhenClosingGivesUpTheWindowsCapturesAndStopsTheMeter) {
    // One left for later from an earlier run, one stopped, one running.
    SendCommand(frame, ID_RECORD_LIVE);
    Tick(1.0);
    SendCommand(frame, ID_STOP_LIVE);
    Crash();
    wxTEST_DIALOG(frame->OfferLiveRestore(), ExpectMessage(wxID_CANCEL));
    SendCommand(frame, ID_RECORD_LIVE);
    Tick(1.0);
    SendCommand(frame, ID_STOP_LIVE);
    SendCommand(frame, ID_RECORD_LIVE);
    Tick(1.0);
    ASSERT_EQ(Journals().size(), 3u);

    wxTEST_DIALOG(frame->Close(), ExpectMessage(wxID_YES)); // stays, all kept
    EXPECT_TRUE(frame->IsCapturing());
    EXPECT_EQ(Journals().size(), 3u);
    wxTEST_DIALOG(frame->Close(), ExpectMessage(wxID_NO));
    frame = nullptr;
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(meter->LiveLogging());
    // The next start offers the one left for later, and only that one.
    frame = new MainFrame("Untitled", wxDefaultPosition, wxSize(440, 440));
    wxTEST_DIALOG(frame->OfferLiveRestore(), ExpectMessage(wxID_YES));
    EXPECT_EQ(frame->Records().size(), 1u);
}

TEST_F(LiveTest, ADamagedJournalGivesBackWhatCameBeforeTheDamage) {
    wxFileName::Mkdir(LiveJournalFolder(), 0700, wxPATH_MKDIR_FULL);
    const wxString damaged = LiveJournalFolder() + "/capture-1-a.journal";
    const std::string text =
        "DLS live journal 1\n1000 1 20 12 50 112 0\n1/01/2020 1:00:00\nLive\n5 300\n6 301\n5 x\n";
    WriteFile(damaged, text);
    const wxString unreadable = LiveJournalFolder() + "/capture-2-b.journal";
    WriteFile(unreadable, "not a journal\n");

    wxString question;
    wxTEST_DIALOG(frame->OfferLiveRestore(), ExpectMessage(wxID_YES, &question));
    EXPECT_TRUE(question.Contains("(2 samples)")) << question;
    EXPECT_TRUE(question.Contains("damaged")) << question;
    EXPECT_TRUE(question.Contains("1 sample was skipped")) << question;
    ASSERT_EQ(frame->Records().size(), 1u);
    EXPECT_EQ(frame->Records()[0].GetSampleCount(), 2u);
    // The unreadable one is reported and kept; neither file is written over (the restored one
    // is this window's now, under its name).
    ASSERT_EQ(testlog::Errors().size(), 1u);
    EXPECT_TRUE(wxFileExists(unreadable));
    const wxArrayString journals = Journals();
    EXPECT_EQ(std::count_if(journals.begin(), journals.end(),
                            [&](const wxString& path) { return ReadFile(path) == text; }),
              1);
}

TEST_F(LiveTest, ACutLastLineIsWhatACrashLeaves) {
    const wxString journal = configPath + ".cut";
    WriteFile(journal, "DLS live journal 1\n1000 1 20 12 50 112 0\n1/01/2020 1:00:00\nLive\n"
                       "5 300\n6 301\n7 3");
    std::string error;
    const auto record = ReadLiveJournal(journal.ToStdString(), &error);
    wxRemoveFile(journal);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->GetSampleCount(), 2u);
    EXPECT_EQ(record->Flow()[1], 6.0f);
}

} // namespace
