// The meter's settings dialog against the simulated meter.
#include "GuiTest.h"

#include <algorithm>
#include <functional>

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/datectrl.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "SimMeter.h"
#include "app/Config.h"
#include "app/SettingsDialog.h"
#include "device/DownloadFlow.h"
#include "images/Images.h"

// Answers any dialog with an id, leaving its controls as they are.
class ExpectDialog : public wxExpectModalBase<wxDialog, ExpectDialog> {
  public:
    explicit ExpectDialog(int id) : m_id(id) {}

  protected:
    int OnInvoked(wxDialog*) const override { return m_id; }

  private:
    int m_id;
};

namespace {

// The simulated bus is one object shared by all tests, so it is reset before and after each one. A
// test adds a meter, opens the dialog on a new link and then works on the dialog's members
// directly, reading the bus packets to see what was sent.
class SettingsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testlog::Clear();
        sim::Bus::Instance().Reset();
        sim::Bus::Instance().SetTimeSource([] { return 1.7e9; }); // the meter's clock stands
    }
    void TearDown() override {
        // The dialog was built on *link, so it goes here, before the fixture's members are
        // destroyed. A test that deletes it early has to set the pointer to null; deleting null
        // does nothing.
        delete dialog;
        sim::Bus::Instance().Reset();
    }
    // The default version is an extended meter with serial number and calibration; 0x0300 gives
    // the basic one. The reload 0xF000 stands for 1.0 s, since 0x10000 - 0xF000 = 4096 and the
    // counter takes 4096 steps a second.
    sim::Meter& AddMeter(uint16_t version = 0x0403) {
        sim::Meter& m = sim::Bus::Instance().AddMeter(version);
        m.SetReload(0xF000);
        m.SetPressureUnit('b');
        m.SetLitres(true);
        m.SetSerialNumber(1234);
        m.SetClock(2012, 3, 5, 23, 59, 7);
        SetCalibrationDate(m, 0x15, 0x06, 0x25, 12); // 15/06/2025 for 12 months
        return m;
    }
    // Day, month and year are written with their decimal digits as hex digits, so 0x15 is the
    // 15th, while the number of months is a plain number. The bytes go straight into the meter's
    // memory and leave no packet on the bus.
    static void SetCalibrationDate(sim::Meter& m, uint8_t day, uint8_t month, uint8_t year,
                                   uint8_t months) {
        m.Memory()[29] = day;
        m.Memory()[30] = month;
        m.Memory()[31] = year;
        m.Memory()[32] = months;
    }
    // A link as the main window's: a new one each time, as after a restart.
    void Open(wxWindow* parent = nullptr) {
        // The link has to exist before the dialog, which takes it by reference. The constructor
        // can already show the expiry message, so a test with an expired date has to wrap the call
        // in wxTEST_DIALOG.
        link = std::make_unique<VornUSB>();
        dialog = new SettingsDialog(parent, *link);
    }
    // Hands the event to the dialog without touching the spin button, so it also gets through when
    // that button is disabled.
    void Spin(int id, wxEventType type) {
        wxSpinEvent e(type, id);
        dialog->GetEventHandler()->ProcessEvent(e);
    }
    // 0x40 is the USB request type for a vendor request from host to device, so reads are left
    // out. The packets are copied in bus order and stay valid after ClearPackets.
    std::vector<sim::Packet> Writes() const {
        std::vector<sim::Packet> out;
        for (const sim::Packet& p : sim::Bus::Instance().Packets())
            if (p.requestType == 0x40) out.push_back(p);
        return out;
    }

    std::unique_ptr<VornUSB> link;
    SettingsDialog* dialog = nullptr;
};

TEST_F(SettingsDialogTest, ShowsAnExtendedMeter) {
    AddMeter();
    wxString text, caption;
    // 15/06/2025 + 13 months is past: expired.
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK, &text, &caption));
    EXPECT_EQ(text, "Calibration Expired");
    EXPECT_EQ(caption, "Calibration");
    // The slider counts tenths of a second, so 10 and the text "1.0" are the same period.
    EXPECT_EQ(dialog->m_rateSlider->GetValue(), 10);
    EXPECT_EQ(dialog->m_rateText->GetValue(), "1.0");
    EXPECT_TRUE(dialog->m_barBox->GetValue());
    EXPECT_FALSE(dialog->m_psiBox->GetValue());
    EXPECT_EQ(g_pressureUnit, 'b');
    // Hours and seconds are shown without a leading zero; minutes always have two digits, as the
    // "05" of a later test shows.
    EXPECT_EQ(dialog->m_hourText->GetValue(), "23");
    EXPECT_EQ(dialog->m_minuteText->GetValue(), "59");
    EXPECT_EQ(dialog->m_secondText->GetValue(), "7");
    EXPECT_EQ(dialog->m_datePicker->GetValue().FormatISODate(), "2012-03-05");
    EXPECT_TRUE(dialog->m_serialText->GetLabel().Contains("1234"));
    EXPECT_TRUE(dialog->m_calibrationText->GetLabel().Contains("12 Months"));
    EXPECT_EQ(dialog->m_flowOnUnit->GetLabel(), " L/min");
    // Filling the controls from the meter must not count as an edit, or the dialog would think
    // there were settings to send right after opening.
    EXPECT_FALSE(dialog->Edit().settingsChanged);
    EXPECT_EQ(sim::Bus::Instance().meter().ClockConfiguration(), 0xAB00);
}

TEST_F(SettingsDialogTest, BasicMeterAndAValidCalibration) {
    AddMeter(0x0300);
    Open(); // no calibration for the basic block: no message
    EXPECT_TRUE(dialog->m_serialText->GetLabel().empty());
    EXPECT_FALSE(dialog->m_calibrationButton->IsEnabled());
    // Deleted and cleared by hand, because the second half opens another dialog and TearDown must
    // not delete this one again.
    delete dialog;
    dialog = nullptr;

    // Starts again with an empty bus, so the extended meter below is the only one on it. The time
    // source is set again after the reset, as in SetUp.
    sim::Bus::Instance().Reset();
    sim::Bus::Instance().SetTimeSource([] { return 1.7e9; });
    sim::Meter& fresh = AddMeter();
    SetCalibrationDate(fresh, 0x01, 0x01, 0x99, 12); // due in 2100: valid
    Open();
    EXPECT_FALSE(dialog->m_calibrationText->GetLabel().Contains("not a valid"));
}

TEST_F(SettingsDialogTest, EveryLabelAndGroupShowsItsWholeText) {
    Open();
    for (wxWindow* w : dialog->GetChildren()) {
        auto* box = dynamic_cast<wxStaticBox*>(w);
        auto* text = dynamic_cast<wxStaticText*>(w);
        // Buttons, sliders and text fields are skipped; just the group boxes and the static texts
        // are measured.
        if (!box && !text) continue;
        // Only the first line is measured, because GetTextExtent is made for a single line of
        // text. A label without a line break comes back whole.
        const wxString label = w->GetLabel().BeforeFirst('\n');
        EXPECT_GE(w->GetSize().GetWidth(), w->GetTextExtent(label).GetWidth()) << label;
    }
}

// Goes down through all levels, since a button may sit inside a box or panel and not directly in
// the dialog.
void ForEachButton(wxWindow* w, const std::function<void(wxButton*)>& f) {
    for (wxWindow* child : w->GetChildren()) {
        if (auto* b = dynamic_cast<wxButton*>(child)) f(b);
        ForEachButton(child, f);
    }
}

// The summary as one line, however it was wrapped to the dialog's width.
wxString Flat(wxString text) {
    text.Replace("\n", " ");
    return text;
}

// Compares the pictures pixel by pixel, as a bitmap does not say which picture it was made from.
// The sizes are compared first, which keeps std::equal from reading past the smaller image; each
// pixel is three bytes, red, green and blue.
bool Shows(wxStaticBitmap* image, SettingsArt art) {
    const wxImage a = image->GetBitmap().ConvertToImage();
    const wxImage b = SettingsPicture(art).ConvertToImage();
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

// The first open of a new install: no settings file, the expiry message during construction.
TEST_F(SettingsDialogTest, OpensCentredOnItsParentSizedToItsContent) {
    // CreateTempFileName also creates the file. It is removed again, which leaves a unique path
    // with no settings file behind it.
    const wxString config = wxFileName::CreateTempFileName("dlscfg");
    wxRemoveFile(config);
    OverrideConfigFilePath(config);
    AddMeter();
    auto* parent = new wxFrame(nullptr, wxID_ANY, "Untitled", wxPoint(150, 100), wxSize(900, 700));
    parent->Show();
    wxTEST_DIALOG(Open(parent), ExpectMessage(wxID_OK));
    int buttons = 0;
    ForEachButton(dialog, [&buttons](wxButton* b) {
        ++buttons;
        // The & of a mnemonic is not drawn, so it is taken out before the text is measured.
        const wxString label = wxStripMenuCodes(b->GetLabel());
        // At least 8 pixels beyond the text are asked for, to leave room for the button's border.
        EXPECT_GE(b->GetSize().GetWidth(), b->GetTextExtent(label).GetWidth() + 8) << label;
        EXPECT_GT(b->GetSize().GetHeight(), b->GetTextExtent(label).GetHeight()) << label;
    });
    EXPECT_EQ(buttons, 4); // Set to computer time, Calibration..., Download, Close
    // The smallest size at which the sizer can show all its content. It is compared with the
    // client size, because the window size includes the title bar and frame.
    const wxSize need = dialog->GetSizer()->GetMinSize();
    EXPECT_GE(dialog->GetClientSize().GetWidth(), need.GetWidth());
    EXPECT_GE(dialog->GetClientSize().GetHeight(), need.GetHeight());
    // Both centres are the corner plus half the size. Two pixels of difference are allowed for
    // rounding.
    const wxPoint centre = dialog->GetRect().GetPosition() + dialog->GetSize() / 2;
    const wxPoint parentCentre = parent->GetRect().GetPosition() + parent->GetSize() / 2;
    EXPECT_NEAR(centre.x, parentCentre.x, 2);
    EXPECT_NEAR(centre.y, parentCentre.y, 2);
    // The dialog is a child of the frame, so it goes first: destroying the frame would delete it
    // too and leave the pointer dangling.
    delete dialog;
    dialog = nullptr;
    parent->Destroy();
    // Destroy only puts a frame on the list of windows to delete; the idle processing is what
    // deletes it.
    wxTheApp->ProcessIdle();
    OverrideConfigFilePath("");
}

TEST_F(SettingsDialogTest, ComputerTimeFillsTheClockAndDownloadWritesIt) {
    AddMeter();
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK));
    // A fixed moment instead of the computer's own time, so that the exact digits can be compared.
    dialog->SetClockTo(wxDateTime(24, wxDateTime::Feb, 2026, 8, 5, 9));
    EXPECT_EQ(dialog->m_hourText->GetValue(), "8");
    EXPECT_EQ(dialog->m_minuteText->GetValue(), "05");
    EXPECT_EQ(dialog->m_secondText->GetValue(), "9");
    EXPECT_EQ(dialog->m_datePicker->GetValue().FormatISODate(), "2026-02-24");
    // Opening the dialog already caused traffic. Clearing it leaves just the packets of the write.
    sim::Bus::Instance().ClearPackets();
    dialog->WriteToMeter();
    const auto w = Writes();
    // Period and pressure unit come first, then clock time and date. No thresholds are among them,
    // as nobody edited the logging group.
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[2].request, 27);
    // Minutes in the high byte and seconds in the low one, each with its decimal digits as hex
    // digits: 8:05:09 gives 0x0509.
    EXPECT_EQ(w[2].value, (0x05 << 8) | 0x09);
    EXPECT_EQ(w[3].request, 28);
    // Month in the high byte and day in the low one, so 24 February is 0x0224. The year goes
    // separately in the index, 0x26 for 2026.
    EXPECT_EQ(w[3].value, (0x02 << 8) | 0x24);
    EXPECT_EQ(w[3].index, 0x26);
    EXPECT_TRUE(Shows(dialog->m_statusImage, SettingsArt::SettingsWritten));
    EXPECT_EQ(Flat(dialog->m_writeSummary->GetLabel()),
              "Written: sample period and pressure unit, clock time, clock date");
}

// A meter lost at the first threshold write, and an entry that stops the group: the banner
// and the summary say what did not reach the meter.
TEST_F(SettingsDialogTest, APartWriteIsNotReportedAsWritten) {
    AddMeter();
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK));
    // Fills in the whole logging group, since a single invalid entry would stop the write before
    // it starts. The delays are the same each time and only the two flow levels vary.
    auto enter = [this](const char* on, const char* off) {
        dialog->m_flowOnText->SetValue(on);
        dialog->m_flowOffText->SetValue(off);
        dialog->m_delayOnText->SetValue("5");
        dialog->m_delayOffText->SetValue("5");
    };
    // Where the first threshold write falls on the bus.
    enter("150", "100");
    sim::Bus::Instance().ClearPackets();
    // A trial run with the meter present. It shows how many packets come before the first
    // threshold write, so the number need not be fixed in the test.
    dialog->WriteToMeter();
    const auto& sent = sim::Bus::Instance().Packets();
    const auto first = std::find_if(sent.begin(), sent.end(),
                                    [](const sim::Packet& p) { return p.request == 30; });
    ASSERT_NE(first, sent.end());
    // Worked out before ClearPackets, because sent is a reference to the bus's own packets and
    // first points into them.
    const size_t before = static_cast<size_t>(first - sent.begin());

    // A different level from the trial run, so that there is an edit to send again.
    enter("160", "100");
    sim::Bus::Instance().ClearPackets();
    // The second run sends the same packets as the first up to this point, so the meter disappears
    // exactly at the first threshold write.
    sim::Bus::Instance().UnplugAfterPackets(before);
    dialog->WriteToMeter();
    EXPECT_TRUE(Shows(dialog->m_statusImage, SettingsArt::PartlyWritten));
    EXPECT_EQ(Flat(dialog->m_writeSummary->GetLabel()),
              "Written: sample period and pressure unit Not written: flow-on threshold, "
              "flow-off threshold, automatic logging on/off (the meter did not answer)");
    // One error for each of the three parts listed as not written.
    EXPECT_EQ(testlog::Errors().size(), 3u);
    EXPECT_TRUE(dialog->Edit().settingsChanged); // sent again by the next Download

    sim::Bus::Instance().Plug();
    // The on level is now below the off level, which the dialog refuses.
    enter("100", "150");
    sim::Bus::Instance().ClearPackets();
    wxTEST_DIALOG(dialog->WriteToMeter(), ExpectMessage(wxID_OK));
    // Refused before anything was sent: the entry is named, the cable is not blamed.
    EXPECT_TRUE(Shows(dialog->m_statusImage, SettingsArt::NothingSent));
    EXPECT_EQ(Flat(dialog->m_writeSummary->GetLabel()),
              "Nothing was sent to the meter: correct the flow-off level \"150\" (Auto ON level "
              "must be greater than OFF level!)");
    for (const sim::Packet& p : sim::Bus::Instance().Packets())
        EXPECT_NE(p.requestType, 0x40) << "a write was sent: request " << int(p.request);

    // Valid entries and no meter: that is the cable.
    enter("150", "100");
    // The meter is taken away before the write starts, so valid entries fail at the cable. The
    // picture differs from the one for a refused entry, NotWritten against NothingSent.
    sim::Bus::Instance().Unplug();
    dialog->WriteToMeter();
    EXPECT_TRUE(Shows(dialog->m_statusImage, SettingsArt::NotWritten));
}

// What reaches the bus is decided by the entries: everything for valid ones, nothing at all for
// an entry that stops the write.
TEST_F(SettingsDialogTest, EntriesDecideWhatReachesTheBus) {
    // The numbers are the requests in the order of the summary: 4 and 12 for period and pressure
    // unit, 27 and 28 for clock time and date, 30 and 31 for the two thresholds, 3 for logging on
    // or off.
    struct Case {
        const char *flowOn, *flowOff, *delayOn, *delayOff;
        std::vector<int> requests;
        const char* summary;
    } cases[] = {
        {"150",
         "100",
         "5",
         "6",
         {4, 12, 27, 28, 30, 31, 3},
         "Written: sample period and pressure unit, clock time, clock date, flow-on threshold, "
         "flow-off threshold, automatic logging on/off"},
        {"100",
         "150",
         "5",
         "6",
         {},
         "Nothing was sent to the meter: correct the flow-off level \"150\" (Auto ON level must "
         "be greater than OFF level!)"},
        {"150",
         "100",
         "5",
         "x",
         {},
         "Nothing was sent to the meter: correct the delay-off time \"x\" (Re-Enter value)"},
    };
    AddMeter();
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK));
    for (const Case& c : cases) {
        // Set again for every case, so a clock change is always waiting. An empty list of requests
        // then shows that a bad entry holds back the clock as well, not just the thresholds.
        dialog->SetClockTo(wxDateTime(24, wxDateTime::Feb, 2026, 8, 5, 9));
        dialog->m_flowOnText->SetValue(c.flowOn);
        dialog->m_flowOffText->SetValue(c.flowOff);
        dialog->m_delayOnText->SetValue(c.delayOn);
        dialog->m_delayOffText->SetValue(c.delayOff);
        sim::Bus::Instance().ClearPackets();
        // Only a refused entry opens a message box, so only those cases tell wxTEST_DIALOG to
        // expect one.
        if (c.requests.empty()) {
            wxTEST_DIALOG(dialog->WriteToMeter(), ExpectMessage(wxID_OK));
        } else {
            dialog->WriteToMeter();
        }
        std::vector<int> requests;
        for (const sim::Packet& p : Writes())
            requests.push_back(p.request);
        EXPECT_EQ(requests, c.requests) << c.summary;
        EXPECT_EQ(Flat(dialog->m_writeSummary->GetLabel()), c.summary);
        EXPECT_TRUE(Shows(dialog->m_statusImage, c.requests.empty()
                                                     ? SettingsArt::NothingSent
                                                     : SettingsArt::SettingsWritten));
    }
    // A refused entry is shown to the user but must not be logged as an error.
    EXPECT_TRUE(testlog::Errors().empty());
}

// A clock write the meter refused is sent again by the next Download.
TEST_F(SettingsDialogTest, AFailedClockWriteStaysPending) {
    AddMeter();
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK));
    dialog->SetClockTo(wxDateTime(24, wxDateTime::Feb, 2026, 8, 5, 9));
    // Makes the clock time write fail once; the next attempt gets through.
    sim::Bus::Instance().FailRequest(27, 1);
    dialog->WriteToMeter();
    EXPECT_TRUE(Shows(dialog->m_statusImage, SettingsArt::PartlyWritten));
    EXPECT_TRUE(Flat(dialog->m_writeSummary->GetLabel()).Contains("Not written: clock time"));
    sim::Bus::Instance().ClearPackets();
    dialog->WriteToMeter();
    std::vector<int> requests;
    for (const sim::Packet& p : Writes())
        requests.push_back(p.request);
    // The date, request 28, is missing because it got through the first time. Just the failed time
    // is repeated, after the period and unit that every write sends.
    EXPECT_EQ(requests, (std::vector<int>{4, 12, 27}));
    EXPECT_TRUE(Shows(dialog->m_statusImage, SettingsArt::SettingsWritten));
    EXPECT_EQ(Flat(dialog->m_writeSummary->GetLabel()),
              "Written: sample period and pressure unit, clock time");
}

// A delay is written to the nearest sample period, never as 0, and the dialog says what the
// meter will wait for, also when only the period changed.
TEST_F(SettingsDialogTest, DelaysSayWhatTheMeterWillUse) {
    AddMeter(); // 1.0 s
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK));
    dialog->m_flowOnText->SetValue("150");
    dialog->m_flowOffText->SetValue("100");
    dialog->m_delayOnText->SetValue("3");
    dialog->m_delayOffText->SetValue("5");
    // At 1.0 s the delays of 3 and 5 s are whole numbers of samples, so there is nothing to point
    // out.
    EXPECT_EQ(dialog->m_delayOnNote->GetLabel(), "");
    // At 1.2 s, 3 s is 2.5 periods and becomes 3 samples or 3.6 s, while 5 s is about 4.2 periods
    // and becomes 4 samples or 4.8 s.
    struct Case {
        int tenths;
        const char *onNote, *offNote;
        uint16_t onSamples, offSamples;
    } cases[] = {
        {12, "(the meter uses 3.6 s)", "(the meter uses 4.8 s)", 3, 4},
        {25, "(the meter uses 2.5 s)", "(the meter uses 5.0 s)", 1, 2},
    };
    for (const Case& c : cases) {
        dialog->m_rateSlider->SetValue(c.tenths);
        // Setting the slider's value sends no event, so the handler is called directly, as a drag
        // would cause it to be.
        wxCommandEvent moved(wxEVT_SLIDER, SettingsDialog::ID_RATE_SLIDER);
        dialog->OnRateSlider(moved);
        // 2 s is 0.8 of a 2.5 s period. It becomes one sample, 2.5 s, and not zero.
        if (c.tenths == 25) dialog->m_delayOnText->SetValue("2");
        EXPECT_EQ(dialog->m_delayOnNote->GetLabel(), c.onNote);
        EXPECT_EQ(dialog->m_delayOffNote->GetLabel(), c.offNote);
        // Shown whole: the dialog lays itself out again around the longer line.
        for (wxStaticText* note : {dialog->m_delayOnNote, dialog->m_delayOffNote}) {
            EXPECT_GE(note->GetSize().x, note->GetTextExtent(note->GetLabel()).x);
            EXPECT_LE(note->GetRect().GetRight(), note->GetParent()->GetClientSize().x)
                << note->GetLabel();
        }
        sim::Bus::Instance().ClearPackets();
        dialog->WriteToMeter();
        std::vector<uint16_t> delays;
        // Requests 30 and 31 carry the flow level in the value and the delay, counted in samples,
        // in the index.
        for (const sim::Packet& p : Writes())
            if (p.request == 30 || p.request == 31) delays.push_back(p.index);
        EXPECT_EQ(delays, (std::vector<uint16_t>{c.onSamples, c.offSamples})) << c.tenths;
        EXPECT_EQ(dialog->m_delayOnNote->GetLabel(), c.onNote) << "after the write";
    }
}

// Recordings carry no period of their own: a new period over held ones is asked about first.
// "Download first" reads them at the old period before the new one is written.
TEST_F(SettingsDialogTest, ANewPeriodOverHeldRecordingsOffersTheDownloadFirst) {
    // The answer decides two things: whether the recordings are fetched, and which reload value
    // the meter ends with. 0xF000 is the old 1.0 s and 0xE000 the new 2.0 s.
    const struct {
        int answer;
        bool downloads;
        uint16_t reloadAfter;
    } cases[] = {
        {wxID_CANCEL, false, 0xF000}, // nothing written
        {wxID_NO, false, 0xE000},     // "Change anyway"
        {wxID_YES, true, 0xE000},     // "Download first"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case needs a meter that still runs at the old period, so the bus and the meter are
        // built anew.
        sim::Bus::Instance().Reset();
        sim::Bus::Instance().SetTimeSource([] { return 1.7e9; });
        sim::Meter& meter = AddMeter(); // 1.0 s
        sim::Recording tap;
        tap.samples.assign(120, {100, 300});
        meter.SetRecordings({tap, tap, tap});
        std::vector<Storage> downloaded;
        link = std::make_unique<VornUSB>();
        // Given to the dialog as the action behind "Download first". It runs the real download
        // over the same link and keeps the records, so the test can see whether and at which
        // period they were read.
        auto download = [&] {
            DownloadCallbacks cb;
            cb.takeRecords = [&downloaded](std::vector<Storage> r) { downloaded = std::move(r); };
            RunDownload(*link, cb);
            return true;
        };
        // Ends the dialog of the previous case; in the first round the pointer is null.
        delete dialog;
        wxTEST_DIALOG(dialog = new SettingsDialog(nullptr, *link, download),
                      ExpectMessage(wxID_OK));
        dialog->m_rateSlider->SetValue(20);
        wxCommandEvent moved(wxEVT_SLIDER, SettingsDialog::ID_RATE_SLIDER);
        dialog->OnRateSlider(moved);
        wxString question;
        wxTEST_DIALOG(dialog->WriteToMeter(), ExpectMessage(c.answer, &question));
        EXPECT_EQ(question, "The meter holds 3 recordings logged at 1.0 s. Changing the period "
                            "now makes them read at 2.0 s. Download them first?");
        EXPECT_EQ(meter.Reload(), c.reloadAfter);
        // Three records if the download ran and none otherwise. It is an assertion, as an empty
        // vector would let the loop below pass unnoticed.
        ASSERT_EQ(downloaded.size(), c.downloads ? 3u : 0u);
        for (const Storage& r : downloaded)
            EXPECT_EQ(r.GetSampleInterval(), 1000) << "read at the period they were logged at";
        // Still in the meter after the change: the next erase offer says how they were read.
        EXPECT_EQ(dialog->HeldRecordingsNote().empty(), c.answer == wxID_CANCEL);
    }
}

TEST_F(SettingsDialogTest, WithoutAMeterOnlyCloseAndTheClockSpins) {
    Open();
    // With no meter to read a period from, the dialog shows 10.0 s.
    EXPECT_EQ(dialog->m_rateText->GetValue(), "10.0");
    // The element type is spelled out because the controls have different pointer types, from
    // which the compiler could not deduce a common one.
    for (wxWindow* w : std::initializer_list<wxWindow*>{
             dialog->m_downloadButton, dialog->m_psiBox, dialog->m_barBox, dialog->m_rateSlider,
             dialog->m_rateSpin, dialog->m_datePicker, dialog->m_autoLogBox, dialog->m_flowOnText})
        EXPECT_FALSE(w->IsEnabled());
    EXPECT_TRUE(dialog->m_hourSpin->IsEnabled());
    // The button that closes the dialog has the id wxID_CANCEL, and it must work without a meter
    // too.
    EXPECT_TRUE(dialog->FindWindow(wxID_CANCEL)->IsEnabled());
}

TEST_F(SettingsDialogTest, PeriodAndClockSteps) {
    AddMeter();
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK));
    Spin(SettingsDialog::ID_RATE_SPIN, wxEVT_SPIN_DOWN);
    EXPECT_EQ(dialog->m_rateSlider->GetValue(), 9);
    EXPECT_EQ(dialog->m_rateText->GetValue(), "0.9");
    // 0.9 s is 0.9 × 4096 = 3686.4 steps, and 65536 - 3686.4 rounds to 61850, which is 0xF19A.
    EXPECT_EQ(dialog->Edit().reload, 0xF19A);

    // The minute goes from 59 to 00 without carrying into the hour. The hour is still 23
    // afterwards, which is why its own step up gives 0 and not 1.
    Spin(SettingsDialog::ID_MINUTE_SPIN, wxEVT_SPIN_UP);
    EXPECT_EQ(dialog->m_minuteText->GetValue(), "00");
    Spin(SettingsDialog::ID_HOUR_SPIN, wxEVT_SPIN_UP);
    EXPECT_EQ(dialog->m_hourText->GetValue(), "0");
    Spin(SettingsDialog::ID_SECOND_SPIN, wxEVT_SPIN_DOWN);
    EXPECT_EQ(dialog->m_secondText->GetValue(), "6");
    EXPECT_TRUE(dialog->Edit().timeChanged);
}

// 1 s to 2 s is one entry, not ten clicks; what the meter cannot hold is not taken.
TEST_F(SettingsDialogTest, ThePeriodCanBeTyped) {
    AddMeter();
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK));
    // The order matters, because a refused text leaves the last valid period in place: "abc", "16"
    // and "0" all keep the 5 tenths from " 0,5 ". A comma and surrounding blanks are accepted.
    const struct {
        const char* typed;
        int tenths;
    } cases[] = {{"2", 20}, {"2.5", 25}, {" 0,5 ", 5}, {"abc", 5},
                 {"16", 5}, {"0", 5},    {"15.9", 159}};
    for (const auto& c : cases) {
        // Unlike a slider, a text control sends its change event from SetValue, so this works like
        // typing and needs no handler call.
        dialog->m_rateText->SetValue(c.typed);
        EXPECT_EQ(dialog->Edit().rateTenths, c.tenths) << c.typed;
        EXPECT_EQ(dialog->m_rateSlider->GetValue(), c.tenths) << c.typed;
    }
    dialog->m_rateText->SetValue("2");
    // 2 s is 8192 steps, and 0x10000 - 0x2000 = 0xE000. At 16 s the 65536 steps would no longer
    // fit in 16 bits, while 15.9 s still does.
    EXPECT_EQ(dialog->Edit().reload, 0xE000);
    EXPECT_TRUE(dialog->Edit().settingsChanged);
}

// The meter's clock runs while the dialog is open, and so does the time it shows.
TEST_F(SettingsDialogTest, TheClockTicks) {
    AddMeter(); // 23:59:07 on 05/03/2012
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK));
    // The timer is never started. The event needs one to be built from, and calling the handler
    // directly spares the test a real wait.
    wxTimer timer;
    wxTimerEvent tick(timer);
    dialog->OnClockTick(tick);
    EXPECT_EQ(dialog->m_secondText->GetValue(), "8");
    EXPECT_FALSE(dialog->Edit().timeChanged) << "a running clock is no change to write";
    // One second before the new year. Unlike a step of the spin buttons, a tick has to carry
    // through minute, hour, day, month and year.
    dialog->SetClockTo(wxDateTime(31, wxDateTime::Dec, 2025, 23, 59, 59));
    dialog->OnClockTick(tick);
    EXPECT_EQ(dialog->m_hourText->GetValue(), "0");
    EXPECT_EQ(dialog->m_minuteText->GetValue(), "00");
    EXPECT_EQ(dialog->m_secondText->GetValue(), "0");
    EXPECT_EQ(dialog->m_datePicker->GetValue().FormatISODate(), "2026-01-01");
}

TEST_F(SettingsDialogTest, DownloadWritesInOrder) {
    AddMeter();
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK));
    sim::Bus::Instance().ClearPackets();
    // Changes the time from 59 to 58 minutes and leaves the date alone, so request 27 is expected
    // below without a 28.
    Spin(SettingsDialog::ID_MINUTE_SPIN, wxEVT_SPIN_DOWN);
    dialog->m_flowOnText->SetValue("150"); // an edit: the logging group goes too
    dialog->m_flowOffText->SetValue("100");
    dialog->m_delayOnText->SetValue("5");
    dialog->m_delayOffText->SetValue("6");
    dialog->m_autoLogBox->SetValue(true);
    dialog->WriteToMeter();
    std::vector<int> requests;
    for (const sim::Packet& p : Writes())
        requests.push_back(p.request);
    // The thresholds and their delays reach the meter before request 3, the logging switch that
    // makes use of them.
    EXPECT_EQ(requests, (std::vector<int>{4, 12, 27, 30, 31, 3}));
    const auto w = Writes();
    EXPECT_EQ(w[0].value, 0xF000);
    EXPECT_EQ(w[1].value, 'b');
    EXPECT_EQ(w[2].value, (0x58 << 8) | 0x07); // minutes 58, seconds 7
    EXPECT_EQ(w[3].value, 150);
    // The delay in samples: 5 s at a period of 1.0 s.
    EXPECT_EQ(w[3].index, 5);
    EXPECT_EQ(w[5].value, 2);
    // A write that got through completely clears the mark, so these edits no longer count as
    // waiting.
    EXPECT_FALSE(dialog->Edit().settingsChanged);
    EXPECT_TRUE(testlog::Errors().empty());
}

TEST_F(SettingsDialogTest, AStoppingValidationWritesNoThresholds) {
    AddMeter();
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK));
    dialog->m_autoLogBox->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, SettingsDialog::ID_AUTO_LOG);
    // Ticking the box from code sends no event, so the handler is called to make the dialog notice
    // the change.
    dialog->OnAutoLog(tick);
    dialog->m_flowOnText->SetValue("100");
    dialog->m_flowOffText->SetValue("150");
    sim::Bus::Instance().ClearPackets();
    wxString text;
    wxTEST_DIALOG(dialog->WriteToMeter(), ExpectMessage(wxID_OK, &text));
    EXPECT_EQ(text, "Auto ON level must be greater than OFF level!");
    // No threshold, logging or clock request may appear. The period and pressure unit are
    // tolerated, and the loop also passes if nothing was written at all.
    for (const sim::Packet& p : Writes())
        EXPECT_TRUE(p.request == 4 || p.request == 12) << int(p.request);
    // The refused edit stays marked, so it is not lost when the user corrects the entry and
    // downloads again.
    EXPECT_TRUE(dialog->Edit().settingsChanged);
}

TEST_F(SettingsDialogTest, AClockThatDoesNotAnswerIsNeverWritten) {
    AddMeter();
    // Request 26 reads the clock. It has to fail before the dialog opens, as that is when the
    // clock is read.
    sim::Bus::Instance().FailRequest(26, -1);
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK));
    EXPECT_FALSE(dialog->ClockRead());
    // The field stays empty instead of showing a made-up time that could be taken for the meter's.
    EXPECT_TRUE(dialog->m_hourText->GetValue().empty());
    EXPECT_FALSE(dialog->m_hourSpin->IsEnabled());
    EXPECT_FALSE(dialog->m_datePicker->IsEnabled());
    // The event goes past the disabled button on purpose: even then, no clock value may come about
    // that the next write would send.
    Spin(SettingsDialog::ID_HOUR_SPIN, wxEVT_SPIN_UP);
    sim::Bus::Instance().ClearPackets();
    dialog->WriteToMeter();
    for (const sim::Packet& p : Writes())
        EXPECT_TRUE(p.request != 27 && p.request != 28) << int(p.request);
}

TEST_F(SettingsDialogTest, ANonsenseCalibrationDateIsHarmless) {
    sim::Meter& m = AddMeter();
    // Day 0, month 13 and a year byte that is not made of decimal digits, so none of the three can
    // be part of a real date.
    SetCalibrationDate(m, 0x00, 0x13, 0xFF, 12);
    Open(); // an invalid calibration date: no expiry message
    EXPECT_TRUE(dialog->m_calibrationText->GetLabel().Contains("not a valid date"));
    EXPECT_TRUE(testlog::Errors().empty());
}

TEST_F(SettingsDialogTest, TheCalibrationIsWrittenAndReadBack) {
    AddMeter();
    wxTEST_DIALOG(Open(), ExpectMessage(wxID_OK));
    sim::Bus::Instance().ClearPackets();
    wxCommandEvent click(wxEVT_BUTTON, SettingsDialog::ID_CALIBRATION);
    // The handler opens a second dialog, which is closed with OK and its controls untouched. The
    // date written is therefore the one that dialog starts with.
    wxTEST_DIALOG(dialog->OnCalibration(click), ExpectDialog(wxID_OK));
    // Collects over all writes, because request 43 may come anywhere among them and more than
    // once.
    bool written = false;
    for (const sim::Packet& p : Writes())
        written |= p.request == 43;
    EXPECT_TRUE(written);
    const wxDateTime today = wxDateTime::Today();
    // The label has the form day:month:year, with the month as a plain number. wxDateTime counts
    // months from 0, hence the + 1.
    EXPECT_TRUE(dialog->m_calibrationText->GetLabel().Contains(wxString::Format(
        "%d:%d:20%02d", today.GetDay(), today.GetMonth() + 1, today.GetYear() % 100)));
    EXPECT_TRUE(testlog::Errors().empty());
}

} // namespace
