// Download, erase and the erase offer through the main window's handlers, on the simulated meter.
#include "GuiTest.h"

#include <wx/filename.h>
#include <wx/progdlg.h>

#include "SimMeter.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "data/WorkspaceFile.h"
#include "device/DownloadFlow.h"
#include "device/MeterWorkflow.h"
#include "device/VornUSB.h"

namespace {

// Answers a message box after checking that no progress window is shown over it.
class Uncovered : public wxExpectModalBase<wxMessageDialog, Uncovered> {
  public:
    // A modal hook is const when it answers, so what a test wants to see of the dialog goes out
    // through these pointers. Either may be null, and the variables behind them must outlive the
    // wxTEST_DIALOG call.
    explicit Uncovered(int id, long* style = nullptr, wxString* message = nullptr)
        : m_id(id), m_style(style), m_message(message) {}

  protected:
    // Runs while the dialog is up. It walks every top-level window, skips the dialog itself and
    // fails on a progress window that is shown; a hidden one passes.
    int OnInvoked(wxMessageDialog* dlg) const override {
        for (wxWindow* w : wxTopLevelWindows)
            EXPECT_FALSE(w != dlg && w->IsShown() && dynamic_cast<wxProgressDialog*>(w) != nullptr)
                << dlg->GetMessage();
        if (m_style) *m_style = dlg->GetMessageDialogStyle();
        if (m_message) *m_message = dlg->GetMessage();
        return m_id;
    }

  private:
    int m_id;
    long* m_style;
    wxString* m_message;
};

// One simulated meter with two recordings of 40 samples each. The tests send the window's
// commands, answer the dialogs in the order listed, then compare the window's records with what
// the bus logged.
class DownloadTest : public FolderFrameTest {
  protected:
    void SetUp() override {
        FolderFrameTest::SetUp();
        meter = &sim::Bus::Instance().AddMeter(0x0403);
        meter->SetSerialNumber(321);
        std::vector<sim::Recording> recordings(2);
        // The recordings vary in different values: the first runs 0 to 390 beside a fixed 300, the
        // second holds 5000 beside 400 to 439. Swapped or mixed records would therefore show up in
        // a comparison of samples.
        for (int k = 0; k < 40; ++k) {
            recordings[0].samples.emplace_back(10 * k, 300);
            recordings[1].samples.emplace_back(5000, 400 + k);
        }
        meter->SetRecordings(recordings);
    }
    // Searches the bus log for request 13. The log reaches back to the last ClearPackets, and a
    // hit only shows that the request was sent, so tests look at FileCount as well.
    bool Erased() const {
        for (const sim::Packet& p : sim::Bus::Instance().Packets())
            if (p.request == 13) return true;
        return false;
    }
    // Appends without marking the workspace saved, so the next download has to ask before it
    // replaces the record.
    void AddUnsavedRecord() {
        Storage s("1/01/2020 1:00:00", 1000, 1, false);
        s.SetTitle("Mine");
        frame->Model().Append(s);
    }

    sim::Meter* meter = nullptr;
    // Starts at 0, so a check for wxCANCEL_DEFAULT fails unless a dialog really filled it in.
    long eraseStyle = 0;
};

TEST_F(DownloadTest, SaveThenEraseOnlyAfterTheFileHoldsTheData) {
    wxString erase;
    // The order is part of the test: save question, file name, and only then the erase question.
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), Uncovered(wxID_YES),
                  ExpectFileDialog(In("job")), Uncovered(wxID_OK, &eraseStyle, &erase));
    EXPECT_EQ(erase, "Select OK to erase ALL data on DLS-2 Device ");
    // With Cancel as the default button, a stray Enter keeps the meter's data.
    EXPECT_TRUE(eraseStyle & wxCANCEL_DEFAULT);
    ASSERT_EQ(frame->Records().size(), 2u);
    EXPECT_EQ(frame->m_list->GetItemCount(), 2);
    EXPECT_TRUE(frame->Model().IsSaved());
    EXPECT_EQ(wxString::FromUTF8(frame->Model().FileName()), In("job.kvo"));
    EXPECT_TRUE(Erased());
    EXPECT_EQ(meter->FileCount(), 0);
    // By now the meter's copy is gone, so the file itself is read back instead of relying on
    // IsSaved.
    const WorkspaceReadResult back = ReadWorkspaceFile(In("job.kvo").ToStdString());
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(HoldsSameSamples(frame->Records(), back.records));
    EXPECT_TRUE(testlog::Errors().empty());
}

TEST_F(DownloadTest, NoOrACancelledSaveNeverOffersTheErase) {
    wxString question, caption;
    // Only one dialog is listed. An erase question after the No would be an unexpected dialog,
    // which wxTEST_DIALOG reports as a failure.
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_NO, &question, &caption));
    EXPECT_EQ(question, "Save files to computer drive?");
    EXPECT_EQ(caption, "Save new data?");
    EXPECT_EQ(frame->Records().size(), 2u);
    EXPECT_FALSE(frame->Model().IsSaved());

    frame->Model().MarkSaved(""); // the unsaved-records question is not part of this case
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_YES), ExpectFileDialog(""));
    EXPECT_FALSE(frame->Model().IsSaved());
    // The log was not cleared in between, so this covers both downloads.
    EXPECT_FALSE(Erased());
    EXPECT_EQ(meter->FileCount(), 2);
}

TEST_F(DownloadTest, AnEmptyMeterEmptiesTheListAndStillAsks) {
    meter->SetRecordings({});
    // A record is put in first; an empty list afterwards then proves that the download replaced
    // it.
    frame->Model().Append(Storage("1/01/2020 1:00:00", 1000, 1, false));
    frame->Model().MarkSaved("");
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_NO));
    EXPECT_TRUE(frame->Records().empty());
    EXPECT_EQ(frame->m_list->GetItemCount(), 0);
}

TEST_F(DownloadTest, AnUnplugAtAnyRequestLeavesTheRecordsAlone) {
    // A full download's packets, then the same download cut short after each of them.
    frame->Model().MarkSaved("");
    // The uncut run sets the number of cuts. Answering No keeps erase traffic out of the count.
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_NO));
    const size_t total = sim::Bus::Instance().Packets().size();
    ASSERT_GT(total, 4u);
    // Runs from 0 to total - 1. A cut at total would let the whole download through, and no error
    // would be due.
    for (size_t cut = 0; cut < total; ++cut) {
        sim::Bus& bus = sim::Bus::Instance();
        // The previous pass, or none yet, may have left the meter unplugged, so each pass plugs it
        // in again.
        bus.Plug(0);
        bus.ClearPackets();
        std::vector<Storage> before(1, Storage("1/01/2020 1:00:00", 1000, 1, false));
        // SendCommand below has no dialog listed, so this record must not raise the
        // unsaved-records question.
        frame->Model().Replace(before, true);
        testlog::Clear();
        bus.UnplugAfterPackets(cut);
        SendCommand(frame, ID_UPLOAD_ALL);
        EXPECT_EQ(frame->Records().size(), 1u) << cut;
        ASSERT_EQ(testlog::Errors().size(), 1u) << cut;
        EXPECT_EQ(testlog::Errors()[0], kUsbFailedText) << cut;
    }
}

TEST_F(DownloadTest, UnsavedRecordsAreNotReplacedWithoutAsking) {
    AddUnsavedRecord();
    // Drops earlier traffic, so the empty log below shows that Cancel stopped the command before
    // it sent the meter anything.
    sim::Bus::Instance().ClearPackets();
    wxString question;
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_CANCEL, &question));
    EXPECT_TRUE(question.Contains("unsaved"));
    EXPECT_TRUE(sim::Bus::Instance().Packets().empty());
    ASSERT_EQ(frame->Records().size(), 1u);

    // Discard: the download goes ahead.
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_NO),
                  ExpectMessage(wxID_NO));
    // The first No gave up the old record and the second declined to save the new ones. Two
    // records, not three, means replaced and not appended.
    EXPECT_EQ(frame->Records().size(), 2u);
}

TEST_F(DownloadTest, DownloadedRecordsAreUntitledSoNoSaveWritesOverTheWorkspaceThatWasOpen) {
    Storage mine("1/01/2020 1:00:00", 1000, 1, false);
    mine.SetTitle("Mine");
    ASSERT_TRUE(WriteWorkspaceFile(std::string(In("A.kvo").fn_str()), {mine}, nullptr));
    const std::string before = ReadFile(In("A.kvo"));
    ASSERT_TRUE(frame->ReadWorkspace(In("A.kvo")));
    // Set by hand, so that "Untitled" below can only come from the download.
    frame->SetTitle("A.kvo");

    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_NO));
    ASSERT_EQ(frame->Records().size(), 2u);
    EXPECT_EQ(frame->GetTitle(), "Untitled");
    EXPECT_TRUE(frame->Model().FileName().empty());
    // Save asks for a name (cancelled here), and so does "Save them first?" at the next download.
    wxTEST_DIALOG(SendCommand(frame, ID_SAVE_WORKSPACE), ExpectFileDialog(""));
    // Cancelling the file dialog also stops this download: had it gone on, its own save question
    // would have been an unlisted dialog.
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_YES), ExpectFileDialog(""));
    EXPECT_EQ(ReadFile(In("A.kvo")), before);
    EXPECT_FALSE(frame->Model().IsSaved());
}

// A download that ends a live capture: the capture's message, like every question, comes after
// the progress window has gone.
TEST_F(DownloadTest, NoProgressWindowCoversTheEndOfALiveCapture) {
    SendCommand(frame, ID_RECORD_LIVE);
    ASSERT_TRUE(frame->IsCapturing());
    wxString stopped;
    // In order: give up the unsaved capture, acknowledge that it stopped, decline to save the
    // downloaded records.
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), Uncovered(wxID_NO),
                  Uncovered(wxID_OK, nullptr, &stopped), Uncovered(wxID_NO));
    EXPECT_TRUE(stopped.Contains("stopped")) << stopped;
    EXPECT_FALSE(frame->IsCapturing());
    EXPECT_TRUE(frame->m_recordButton->IsEnabled());
    EXPECT_EQ(frame->Records().size(), 2u);
}

TEST_F(DownloadTest, ARecordingLoggedAfterTheDownloadIsNeverErased) {
    // The meter logs a third recording while the user answers the questions.
    sim::Bus::Instance().AfterDirectoryReads(1, [this](sim::Bus&, size_t) {
        sim::Recording late;
        late.day = 7;
        late.samples.assign(12, {800, 300});
        meter->AppendRecording(late);
    });
    wxString said;
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), Uncovered(wxID_YES),
                  ExpectFileDialog(In("job")), Uncovered(wxID_OK, &eraseStyle),
                  Uncovered(wxID_OK, nullptr, &said));
    EXPECT_EQ(frame->Records().size(), 2u);
    EXPECT_TRUE(frame->Model().IsSaved());
    EXPECT_EQ(said, kNewDataText);
    // The user did press OK on the erase. The meter now holds three recordings and the file only
    // two, so the erase must be dropped at that late point.
    EXPECT_FALSE(Erased());
    EXPECT_EQ(meter->FileCount(), 3);
    EXPECT_TRUE(eraseStyle & wxCANCEL_DEFAULT);
}

TEST_F(DownloadTest, ClearMemoryAsksAndReportsAnUnpluggedMeter) {
    wxTEST_DIALOG(SendCommand(frame, ID_CLEAR_MEMORY), Uncovered(wxID_CANCEL, &eraseStyle));
    EXPECT_FALSE(Erased());
    EXPECT_TRUE(eraseStyle & wxCANCEL_DEFAULT);
    sim::Bus::Instance().Unplug(0);
    // The question still comes with no meter plugged in; the failure appears in the error log
    // after OK.
    wxTEST_DIALOG(SendCommand(frame, ID_CLEAR_MEMORY), ExpectMessage(wxID_OK));
    ASSERT_EQ(testlog::Errors().size(), 1u);
    EXPECT_EQ(testlog::Errors()[0], kUsbFailedText);
}

TEST_F(DownloadTest, TheStatusLineFollowsEachPoll) {
    // Hands the timer event straight to the frame. ProcessEvent returns after the handler has run,
    // so the text can be read at once, without waiting for the timer.
    auto poll = [this] {
        wxTimerEvent tick(frame->m_statusTimer);
        frame->GetEventHandler()->ProcessEvent(tick);
        return frame->GetStatusBar()->GetStatusText(1);
    };
    EXPECT_EQ(poll(), "Meter connected");
    // The meter stays plugged in while request 34 fails, which must read differently from the
    // missing meter below.
    sim::Bus::Instance().FailRequest(34, -1);
    EXPECT_EQ(poll(), "Meter not answering");
    sim::Bus::Instance().Unplug(0);
    EXPECT_EQ(poll(), "No meter found");
}

} // namespace
