// Download, erase and the erase offer through the main window's handlers, on the simulated meter.
#include "GuiTest.h"

#include <wx/filename.h>

#include "SimMeter.h"
#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "data/WorkspaceFile.h"
#include "device/MeterWorkflow.h"
#include "device/VornUSB.h"

namespace {

class DownloadTest : public FolderFrameTest {
  protected:
    void SetUp() override {
        FolderFrameTest::SetUp();
        meter = &sim::Bus::Instance().AddMeter(0x0403);
        meter->SetSerialNumber(321);
        std::vector<sim::Recording> recordings(2);
        for (int k = 0; k < 40; ++k) {
            recordings[0].samples.emplace_back(10 * k, 300);
            recordings[1].samples.emplace_back(5000, 400 + k);
        }
        meter->SetRecordings(recordings);
    }
    bool Erased() const {
        for (const sim::Packet& p : sim::Bus::Instance().Packets())
            if (p.request == 13) return true;
        return false;
    }
    void AddUnsavedRecord() {
        Storage s("1/01/2020 1:00:00", 1000, 1, false);
        s.SetTitle("Mine");
        frame->Model().Append(s);
    }

    sim::Meter* meter = nullptr;
};

TEST_F(DownloadTest, SaveThenEraseOnlyAfterTheFileHoldsTheData) {
    wxString erase;
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_YES),
                  ExpectFileDialog(In("job")), ExpectMessage(wxID_OK, &erase));
    EXPECT_EQ(erase, "Select OK to erase ALL data on DLS-2 Device ");
    ASSERT_EQ(frame->Records().size(), 2u);
    EXPECT_EQ(frame->m_list->GetItemCount(), 2);
    EXPECT_TRUE(frame->Model().IsSaved());
    EXPECT_EQ(wxString::FromUTF8(frame->Model().FileName()), In("job.kvo"));
    EXPECT_TRUE(Erased());
    EXPECT_EQ(meter->FileCount(), 0);
    const WorkspaceReadResult back = ReadWorkspaceFile(In("job.kvo").ToStdString());
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(HoldsSameSamples(frame->Records(), back.records));
    EXPECT_TRUE(testlog::Errors().empty());
}

TEST_F(DownloadTest, NoOrACancelledSaveNeverOffersTheErase) {
    wxString question, caption;
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_NO, &question, &caption));
    EXPECT_EQ(question, "Save files to computer drive?");
    EXPECT_EQ(caption, "Save new data?");
    EXPECT_EQ(frame->Records().size(), 2u);
    EXPECT_FALSE(frame->Model().IsSaved());

    frame->Model().MarkSaved(""); // the unsaved-records question is not part of this case
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_YES), ExpectFileDialog(""));
    EXPECT_FALSE(frame->Model().IsSaved());
    EXPECT_FALSE(Erased());
    EXPECT_EQ(meter->FileCount(), 2);
}

TEST_F(DownloadTest, AnEmptyMeterEmptiesTheListAndStillAsks) {
    meter->SetRecordings({});
    frame->Model().Append(Storage("1/01/2020 1:00:00", 1000, 1, false));
    frame->Model().MarkSaved("");
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_NO));
    EXPECT_TRUE(frame->Records().empty());
    EXPECT_EQ(frame->m_list->GetItemCount(), 0);
}

TEST_F(DownloadTest, AnUnplugAtAnyRequestLeavesTheRecordsAlone) {
    // A full download's packets, then the same download cut short after each of them.
    frame->Model().MarkSaved("");
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_NO));
    const size_t total = sim::Bus::Instance().Packets().size();
    ASSERT_GT(total, 4u);
    for (size_t cut = 0; cut < total; ++cut) {
        sim::Bus& bus = sim::Bus::Instance();
        bus.Plug(0);
        bus.ClearPackets();
        std::vector<Storage> before(1, Storage("1/01/2020 1:00:00", 1000, 1, false));
        frame->Model().Replace(before, true);
        testlog::Clear();
        bus.UnplugAfterPackets(cut);
        SendCommand(frame, ID_UPLOAD_ALL);
        EXPECT_EQ(frame->Records().size(), 1u) << cut;
        ASSERT_EQ(testlog::Errors().size(), 1u) << cut;
        EXPECT_EQ(testlog::Errors()[0], "USB Connection Failed") << cut;
    }
}

TEST_F(DownloadTest, UnsavedRecordsAreNotReplacedWithoutAsking) {
    AddUnsavedRecord();
    sim::Bus::Instance().ClearPackets();
    wxString question;
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_CANCEL, &question));
    EXPECT_TRUE(question.Contains("unsaved"));
    EXPECT_TRUE(sim::Bus::Instance().Packets().empty());
    ASSERT_EQ(frame->Records().size(), 1u);

    // Discard: the download goes ahead.
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_NO),
                  ExpectMessage(wxID_NO));
    EXPECT_EQ(frame->Records().size(), 2u);
}

TEST_F(DownloadTest, NoEraseWhenTheFileDiffersOrAnotherMeterIsAttached) {
    wxTEST_DIALOG(SendCommand(frame, ID_UPLOAD_ALL), ExpectMessage(wxID_NO));
    int version = 0;
    VornUSB link;
    const auto settings = MeterWorkflow(link).ReadSettings(version);
    ASSERT_TRUE(settings);

    // A file that holds something else: refused before the erase question.
    frame->Model().MarkSaved(In("other.kvo").utf8_string());
    std::vector<Storage> other(frame->Records());
    other.pop_back();
    ASSERT_TRUE(WriteWorkspaceFile(In("other.kvo").ToStdString(), other, nullptr));
    wxString refusal;
    wxTEST_DIALOG(frame->OfferEraseAfterDownload(*settings), ExpectMessage(wxID_OK, &refusal));
    EXPECT_TRUE(refusal.Contains("does not hold the downloaded data"));

    // The right file, but the meter was swapped.
    ASSERT_TRUE(WriteWorkspaceFile(In("other.kvo").ToStdString(), frame->Records(), nullptr));
    sim::Bus::Instance().Unplug(0);
    sim::Bus::Instance().AddMeter(0x0403).SetSerialNumber(999);
    sim::Bus::Instance().ClearPackets();
    wxString different;
    wxTEST_DIALOG(frame->OfferEraseAfterDownload(*settings), ExpectMessage(wxID_OK),
                  ExpectMessage(wxID_OK, &different));
    EXPECT_TRUE(different.Contains("different meter"));
    EXPECT_FALSE(Erased());
}

TEST_F(DownloadTest, ClearMemoryAsksAndReportsAnUnpluggedMeter) {
    wxTEST_DIALOG(SendCommand(frame, ID_CLEAR_MEMORY), ExpectMessage(wxID_CANCEL));
    EXPECT_FALSE(Erased());
    sim::Bus::Instance().Unplug(0);
    wxTEST_DIALOG(SendCommand(frame, ID_CLEAR_MEMORY), ExpectMessage(wxID_OK));
    ASSERT_EQ(testlog::Errors().size(), 1u);
    EXPECT_EQ(testlog::Errors()[0], "USB Connection Failed");
}

TEST_F(DownloadTest, TheStatusLineFollowsEachPoll) {
    auto poll = [this] {
        wxTimerEvent tick(frame->m_statusTimer);
        frame->GetEventHandler()->ProcessEvent(tick);
        return frame->GetStatusBar()->GetStatusText(1);
    };
    EXPECT_EQ(poll(), "Meter connected");
    sim::Bus::Instance().FailRequest(34, -1);
    EXPECT_EQ(poll(), "Meter not answering");
    sim::Bus::Instance().Unplug(0);
    EXPECT_EQ(poll(), "No meter found");
}

} // namespace
