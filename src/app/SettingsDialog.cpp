/*
 * Shows the meter's settings in a dialog, lets the user edit them and writes them back. The
 * constructor builds the controls, binds their events and then reads the meter, which fills the
 * controls and m_edit, the working copy the handlers change. m_settings keeps the block as the
 * meter holds it, so that a write can be checked against recordings still stored there.
 * m_clockRead guards the time handlers: without a clock reply they do nothing. Calibration goes
 * its own way, written and read back at once, apart from m_edit.
 */
#include "app/SettingsDialog.h"

#include <cmath>
#include <ctime>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/Config.h"
#include "app/WxText.h"
#include "images/Images.h"

namespace {

// The style is added to the right alignment: the clock fields pass wxTE_READONLY, since they
// change through their spin buttons only.
wxTextCtrl* NumberText(wxWindow* parent, wxWindowID id, long style = 0) {
    return new wxTextCtrl(parent, id, "", wxDefaultPosition, wxSize(60, -1), wxTE_RIGHT | style);
}

wxSpinButton* StepSpin(wxWindow* parent, wxWindowID id) {
    auto* spin = new wxSpinButton(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The range lies on both sides of zero to leave room for steps either way.
    spin->SetRange(-30000, 30000); // only the direction of each step matters
    return spin;
}

// A group box never narrower than its own heading.
wxStaticBoxSizer* GroupBox(wxWindow* parent, int orient, const wxString& label) {
    auto* box = new wxStaticBoxSizer(orient, parent, label);
    // The 24 pixels are room beside the heading for the frame: a heading 200 pixels wide gives a
    // minimum of 224. The height of -1 sets no minimum.
    box->SetMinSize(wxSize(box->GetStaticBox()->GetTextExtent(label).GetWidth() + 24, -1));
    return box;
}

// wxDateTime counts months from zero and CalendarDate from one, so month 3 becomes 2, which is
// wxDateTime::Mar. The handlers add the one again on the way back.
wxDateTime ToWxDate(const CalendarDate& d) {
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d.day),
                      static_cast<wxDateTime::Month>(d.month - 1), d.year);
}

// The calibration date and duration a service technician sets.
class CalibrationDialog : public wxDialog {
  public:
    // Only collects the two values: nothing is sent from here. OnCalibration reads m_date and
    // m_months after ShowModal returns, while the dialog object still exists.
    explicit CalibrationDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Calibration") {
        auto* grid = new wxFlexGridSizer(2, 5, 10);
        grid->Add(new wxStaticText(this, wxID_ANY, "Calibration date"), 0, wxALIGN_CENTER_VERTICAL);
        m_date = new wxDatePickerCtrl(this, wxID_ANY, wxDateTime::Today());
        m_date->SetRange(wxDateTime(1, wxDateTime::Jan, 2000),
                         wxDateTime(31, wxDateTime::Dec, 2099));
        grid->Add(m_date);
        grid->Add(new wxStaticText(this, wxID_ANY, "Valid for (months)"), 0,
                  wxALIGN_CENTER_VERTICAL);
        // The limits 1 to 255 keep the value within one byte, so the cast to uint8_t in
        // OnCalibration loses nothing.
        m_months = new wxSpinCtrl(this, wxID_ANY, "12", wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, 1, 255, 12);
        grid->Add(m_months);
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(grid, 0, wxALL, 10);
        top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
        SetSizerAndFit(top);
    }
    wxDatePickerCtrl* m_date;
    wxSpinCtrl* m_months;
};

} // namespace

SettingsDialog::SettingsDialog(wxWindow* parent, VornUSB& link,
                               std::function<bool()> downloadRecordings)
    : wxDialog(parent, wxID_ANY, "Device Settings", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_link(link), m_downloadRecordings(std::move(downloadRecordings)) {
    // The controls come first: the focus handler below is bound through m_rateText, and
    // LoadFromMeter fills the controls. Most handlers are bound on the dialog itself, as command
    // events travel up from the child windows.
    CreateControls();
    Bind(wxEVT_SLIDER, &SettingsDialog::OnRateSlider, this, ID_RATE_SLIDER);
    Bind(wxEVT_SPIN_UP, &SettingsDialog::OnRateSpin, this, ID_RATE_SPIN);
    Bind(wxEVT_SPIN_DOWN, &SettingsDialog::OnRateSpin, this, ID_RATE_SPIN);
    Bind(wxEVT_TEXT, &SettingsDialog::OnRateText, this, ID_RATE_TEXT);
    // Focus events do not travel up to the parent, so this one is bound on the field itself. Skip
    // lets the text control do its own work on losing the focus.
    m_rateText->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        ShowPeriod(); // what was taken, however it was typed
        event.Skip();
    });
    // Only the owner is set here; LoadFromMeter starts the timer once the clock has answered.
    m_clockTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &SettingsDialog::OnClockTick, this);
    for (int id : {ID_HOUR_SPIN, ID_MINUTE_SPIN, ID_SECOND_SPIN}) {
        Bind(wxEVT_SPIN_UP, &SettingsDialog::OnClockSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &SettingsDialog::OnClockSpin, this, id);
    }
    Bind(wxEVT_DATE_CHANGED, &SettingsDialog::OnDateChanged, this, ID_DATE);
    Bind(wxEVT_CHECKBOX, &SettingsDialog::OnUnit, this, ID_PSI);
    Bind(wxEVT_CHECKBOX, &SettingsDialog::OnUnit, this, ID_BAR);
    Bind(wxEVT_CHECKBOX, &SettingsDialog::OnAutoLog, this, ID_AUTO_LOG);
    Bind(wxEVT_TEXT, &SettingsDialog::OnThresholdEdited, this, ID_THRESHOLD);
    Bind(wxEVT_BUTTON, &SettingsDialog::OnDownload, this, ID_DOWNLOAD);
    Bind(wxEVT_BUTTON, &SettingsDialog::OnCalibration, this, ID_CALIBRATION);
    Bind(wxEVT_BUTTON, &SettingsDialog::OnComputerTime, this, ID_COMPUTER_TIME);
    LoadFromMeter();
    // Sized once everything the meter said is shown, then over the main window.
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
}

// Builds the controls without any meter values; LoadFromMeter fills them in. Controls within a
// group have the group's static box as their parent, not the dialog, while the nested sizers place
// them.
void SettingsDialog::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_statusImage = new wxStaticBitmap(this, wxID_ANY, SettingsPicture(SettingsArt::MeterRead),
                                       wxDefaultPosition, wxSize(280, 70));
    top->Add(m_statusImage, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_writeSummary = new wxStaticText(this, wxID_ANY, "");
    top->Add(m_writeSummary, 0, wxLEFT | wxRIGHT, 10);

    // Clock.
    auto* clock = GroupBox(this, wxVERTICAL, "Embedded Real Time Clock");
    wxWindow* clockBox = clock->GetStaticBox();
    auto* time = new wxBoxSizer(wxHORIZONTAL);
    m_hourText = NumberText(clockBox, wxID_ANY, wxTE_READONLY);
    m_hourSpin = StepSpin(clockBox, ID_HOUR_SPIN);
    m_minuteText = NumberText(clockBox, wxID_ANY, wxTE_READONLY);
    m_minuteSpin = StepSpin(clockBox, ID_MINUTE_SPIN);
    m_secondText = NumberText(clockBox, wxID_ANY, wxTE_READONLY);
    m_secondSpin = StepSpin(clockBox, ID_SECOND_SPIN);
    time->Add(new wxStaticText(clockBox, wxID_ANY, "Hour"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
              5);
    time->Add(m_hourText, 0, wxALIGN_CENTER_VERTICAL);
    time->Add(m_hourSpin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    time->Add(new wxStaticText(clockBox, wxID_ANY, "Mins"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
              5);
    time->Add(m_minuteText, 0, wxALIGN_CENTER_VERTICAL);
    time->Add(m_minuteSpin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    time->Add(new wxStaticText(clockBox, wxID_ANY, "Secs"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
              5);
    time->Add(m_secondText, 0, wxALIGN_CENTER_VERTICAL);
    time->Add(m_secondSpin, 0, wxALIGN_CENTER_VERTICAL);
    clock->Add(time, 0, wxALL, 5);
    auto* date = new wxBoxSizer(wxHORIZONTAL);
    m_datePicker = new wxDatePickerCtrl(clockBox, ID_DATE, wxDateTime::Today(), wxDefaultPosition,
                                        wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    m_datePicker->SetRange(wxDateTime(1, wxDateTime::Jan, 2000),
                           wxDateTime(31, wxDateTime::Dec, 2099));
    // Stays empty unless LoadFromMeter finds the clock silent or its date unreadable.
    m_dateNote = new wxStaticText(clockBox, wxID_ANY, "");
    date->Add(new wxStaticText(clockBox, wxID_ANY, "Date"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
              5);
    date->Add(m_datePicker, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    date->Add(m_dateNote, 0, wxALIGN_CENTER_VERTICAL);
    clock->Add(date, 0, wxALL, 5);
    m_computerTimeButton = new wxButton(clockBox, ID_COMPUTER_TIME, "Set to computer time");
    m_computerTimeButton->SetToolTip("Fill the time and date from this computer's clock");
    clock->Add(m_computerTimeButton, 0, wxALL, 5);
    top->Add(clock, 0, wxEXPAND | wxALL, 5);

    // Sample period and pressure unit.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* rate = GroupBox(this, wxHORIZONTAL, "Device Sampling Rate (Seconds)");
    wxWindow* rateBox = rate->GetStaticBox();
    // The slider counts tenths of a second, so its position is m_edit.rateTenths without
    // conversion: 1 is 0.1 s and 159 is 15.9 s. The 100 is 10.0 s, shown until the meter's period
    // is set.
    m_rateSlider = new wxSlider(rateBox, ID_RATE_SLIDER, 100, 1, 159, wxDefaultPosition,
                                wxSize(180, -1), wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    m_rateSlider->SetTickFreq(10);
    m_rateText = NumberText(rateBox, ID_RATE_TEXT);
    m_rateText->SetToolTip("The sample period in seconds, 0.1 to 15.9");
    m_rateSpin = StepSpin(rateBox, ID_RATE_SPIN);
    rate->Add(m_rateSlider, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rate->Add(m_rateText, 0, wxALIGN_CENTER_VERTICAL);
    rate->Add(m_rateSpin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    auto* units = GroupBox(this, wxVERTICAL, "Pressure Units");
    m_psiBox = new wxCheckBox(units->GetStaticBox(), ID_PSI, "PSI");
    m_barBox = new wxCheckBox(units->GetStaticBox(), ID_BAR, "Bar");
    units->Add(m_psiBox, 0, wxALL, 3);
    units->Add(m_barBox, 0, wxALL, 3);
    row->Add(rate, 1, wxEXPAND | wxRIGHT, 5);
    row->Add(units, 0, wxEXPAND);
    top->Add(row, 0, wxEXPAND | wxALL, 5);

    // Automatic logging.
    m_autoLogBox = new wxCheckBox(this, ID_AUTO_LOG, "Enable Automatic Data Logging Function");
    top->Add(m_autoLogBox, 0, wxALL, 5);
    auto* logging = GroupBox(this, wxVERTICAL, "Automatic Data Logging Controls");
    wxWindow* logBox = logging->GetStaticBox();
    // Builds one condition line and hands its controls back through the pointer references, so the
    // same code fills the members for switching on and for switching off. The level and the delay
    // share ID_THRESHOLD, so an edit in any of the four fields reaches OnThresholdEdited.
    auto thresholdRow = [&](const char* heading, const char* condition, wxTextCtrl*& level,
                            wxStaticText*& unit, wxTextCtrl*& delay, wxStaticText*& note) {
        logging->Add(new wxStaticText(logBox, wxID_ANY, heading), 0, wxLEFT | wxTOP, 5);
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        level = NumberText(logBox, ID_THRESHOLD);
        delay = NumberText(logBox, ID_THRESHOLD);
        unit = new wxStaticText(logBox, wxID_ANY, " L/min");
        line->Add(new wxStaticText(logBox, wxID_ANY, condition), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        line->Add(level, 0, wxALIGN_CENTER_VERTICAL);
        line->Add(unit, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
        line->Add(new wxStaticText(logBox, wxID_ANY, "for more than"), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        line->Add(delay, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        line->Add(new wxStaticText(logBox, wxID_ANY, "seconds"), 0, wxALIGN_CENTER_VERTICAL);
        note = new wxStaticText(logBox, wxID_ANY, "");
        line->Add(note, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
        logging->Add(line, 0, wxALL, 5);
    };
    thresholdRow("Turn ON Data Logger when:", "Flow rate is greater than:", m_flowOnText,
                 m_flowOnUnit, m_delayOnText, m_delayOnNote);
    thresholdRow("Turn OFF Data Logger when:", "Flow rate is less than:", m_flowOffText,
                 m_flowOffUnit, m_delayOffText, m_delayOffNote);
    top->Add(logging, 0, wxEXPAND | wxALL, 5);

    // Both lines stay empty for a meter whose block is not extended, as ShowCalibration is not
    // called then.
    m_serialText = new wxStaticText(this, wxID_ANY, "");
    m_calibrationText = new wxStaticText(this, wxID_ANY, "");
    top->Add(m_serialText, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    top->Add(m_calibrationText, 0, wxLEFT | wxRIGHT | wxTOP, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_calibrationButton = new wxButton(this, ID_CALIBRATION, "Calibration...");
    m_calibrationButton->SetToolTip("Set the meter's calibration date and duration (service)");
    m_downloadButton = new wxButton(this, ID_DOWNLOAD, "Download");
    buttons->Add(m_calibrationButton, 0, wxRIGHT, 20);
    buttons->AddStretchSpacer();
    buttons->Add(m_downloadButton, 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Close"));
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    // Sized to its contents: every label whole at the desktop's font.
    SetSizerAndFit(top);
}

// Brings the slider, the text and the delay notes in line with m_edit.rateTenths: 37 puts the
// slider at 37 and "3.7" in the field. ChangeValue sends no text event, so OnRateText is not
// called back from here.
void SettingsDialog::ShowPeriod() {
    m_rateSlider->SetValue(m_edit.rateTenths);
    m_rateText->ChangeValue(wxString::Format("%.1f", m_edit.rateTenths / 10.0));
    ShowDelayNotes();
}

void SettingsDialog::ShowDelayNotes() {
    // A new period or a new delay changes what the meter waits for: said as it happens.
    auto show = [this](wxStaticText* note, wxTextCtrl* delay) {
        // The note depends on the typed delay and on the period, so this has to run after a change
        // of either. An empty text clears the label instead of leaving a pair of brackets.
        const std::string text = MeterDelayNote(ToPath(delay->GetValue()), m_edit.rateTenths);
        note->SetLabel(text.empty() ? wxString() : "(" + wxString::FromUTF8(text) + ")");
    };
    show(m_delayOnNote, m_delayOnText);
    show(m_delayOffNote, m_delayOffText);
    // A note that appears makes its line longer: the dialog grows to show it whole.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    else
        Layout();
}

// The first four clock registers hold the time, and the clock texts are made from them alone; the
// date has its own control. Without a clock reply the fields stay empty rather than show registers
// that were never read.
void SettingsDialog::ShowTime() {
    if (!m_clockRead) return;
    ClockRegisters c;
    for (size_t i = 0; i < 4; ++i)
        c.bytes[i] = m_edit.timeRegs[i];
    m_hourText->ChangeValue(ClockHourText(c));
    m_minuteText->ChangeValue(ClockMinuteText(c));
    m_secondText->ChangeValue(ClockSecondText(c));
}

void SettingsDialog::ShowCalibration(const SettingsBlock& block) {
    m_serialText->SetLabel(ToWx(SerialText(block)));
    wxString calibration = ToWx(CalibrationText(block));
    // The text is still shown when no due date can be worked out; the added line tells why it may
    // look odd.
    if (!CalibrationDue(block)) calibration << "\n(the calibration date is not a valid date)";
    m_calibrationText->SetLabel(calibration);
    Fit();
}

// Fills the controls and m_edit from one read of the settings block and one of the clock. The
// period goes first, because the delays are kept as sample counts and need it to be shown in
// seconds. If the settings cannot be read, the method returns early with m_settings untouched and
// the clock not asked for.
void SettingsDialog::LoadFromMeter() {
    MeterWorkflow meter(m_link);
    int version = 0;
    std::optional<MeterSettings> settings = meter.ReadSettings(version);
    g_firmwareVersion = version;
    m_clockRead = false;
    if (!settings) {
        m_statusImage->SetBitmap(SettingsPicture(SettingsArt::MeterNotReadable));
        for (wxWindow* w : std::initializer_list<wxWindow*>{
                 m_downloadButton, m_calibrationButton, m_psiBox, m_barBox, m_rateSlider,
                 m_rateSpin, m_rateText, m_hourText, m_minuteText, m_secondText, m_datePicker,
                 m_computerTimeButton, m_autoLogBox, m_flowOnText, m_delayOnText, m_flowOffText,
                 m_delayOffText})
            w->Disable();
        // 100 tenths, or 10.0 s, gives the slider and the text a value within their range.
        m_edit.SetPeriod(100);
        ShowPeriod();
        m_edit.timeChanged = m_edit.dateChanged = m_edit.settingsChanged = false;
        return;
    }
    m_settings = settings->block;
    const SettingsBlock& block = settings->block;
    m_statusImage->SetBitmap(SettingsPicture(SettingsArt::MeterRead));
    m_edit.reload = block.reload;
    m_edit.SetPeriod(block.PeriodTenths());
    ShowPeriod();

    m_edit.unit = block.pressureUnit;
    // A unit that is neither 'p' nor 'b' leaves both boxes unticked until the user picks one.
    m_psiBox->SetValue(block.pressureUnit == 'p');
    m_barBox->SetValue(block.pressureUnit == 'b');
    g_pressureUnit = block.pressureUnit;
    // The flow unit is shared with the rest of the program: the record list's volume title is made
    // from it, for one.
    g_flowUnitsMetric = block.Litres() ? 1 : 0;
    m_autoLogBox->SetValue(block.AutoLogging());

    // The clock: shown only from a reply that came; never written back from a missing one.
    const std::optional<ClockRegisters> clock = m_link.ReadClock();
    if (clock) {
        m_clockRead = true;
        // The reply holds eight registers: 0 to 3 are the time and 4 to 7 the date, kept apart in
        // m_edit so that each can change without the other.
        for (size_t i = 0; i < 4; ++i) {
            m_edit.timeRegs[i] = clock->bytes[i];
            m_edit.dateRegs[i] = clock->bytes[i + 4];
        }
        ShowTime();
        // One tick every 1000 ms, each moving the time in m_edit on by a second in OnClockTick.
        m_clockTimer.Start(1000);
        if (const std::optional<CalendarDate> d = ClockDate(*clock)) {
            m_datePicker->SetValue(ToWxDate(*d));
        } else {
            // The picker still shows the computer's date from its creation, so the note has to say
            // that it is not the meter's. Picking a date clears the note.
            m_dateNote->SetLabel("(the meter's date was not readable)");
        }
    } else {
        for (wxWindow* w : std::initializer_list<wxWindow*>{m_hourText, m_minuteText, m_secondText,
                                                            m_hourSpin, m_minuteSpin, m_secondSpin,
                                                            m_datePicker, m_computerTimeButton})
            w->Disable();
        m_dateNote->SetLabel("(the meter's clock did not answer)");
    }
    m_link.ConfigureClock(0x00, 0xAB);

    m_edit.flowOn = block.flowOn;
    m_edit.delayOnSamples = block.delayOn;
    m_edit.flowOff = block.flowOff;
    m_edit.delayOffSamples = block.delayOff;
    // ChangeValue again, so that filling the fields does not pass for an edit by the user.
    m_flowOnText->ChangeValue(wxString::Format("%d", block.flowOn));
    m_flowOffText->ChangeValue(wxString::Format("%d", block.flowOff));
    m_delayOnText->ChangeValue(
        wxString::Format("%d", DelaySeconds(m_edit.rateTenths, block.delayOn)));
    m_delayOffText->ChangeValue(
        wxString::Format("%d", DelaySeconds(m_edit.rateTenths, block.delayOff)));
    ShowDelayNotes();
    const wxString unit = block.Litres() ? wxGetTranslation(" L/min") : wxGetTranslation("G/min");
    m_flowOnUnit->SetLabel(unit);
    m_flowOffUnit->SetLabel(unit);
    // Setting the box from code sends no event, so the handler is called by hand to enable or
    // disable the four fields to match. It does not read the event, but it sets settingsChanged,
    // which is cleared at the end.
    wxCommandEvent autoLog(wxEVT_CHECKBOX, ID_AUTO_LOG);
    OnAutoLog(autoLog);

    // Serial number and calibration are shown, and the calibration can be set, for an extended
    // block only.
    m_calibrationButton->Enable(block.extended);
    if (block.extended) {
        ShowCalibration(block);
        if (CalibrationExpired(block, std::time(nullptr)))
            wxMessageBox("Calibration Expired", "Calibration", wxOK | wxICON_INFORMATION, nullptr);
    }
    // Must stay last: OnAutoLog above has set settingsChanged, and without this the values just
    // read would count as the user's changes.
    m_edit.timeChanged = m_edit.dateChanged = m_edit.settingsChanged = false;
}

void SettingsDialog::OnRateSlider(wxCommandEvent&) {
    m_edit.SetPeriod(m_rateSlider->GetValue());
    ShowPeriod();
}

// The direction comes from the event type, not from the button's position. The display is renewed
// only when SpinPeriod reports a change.
void SettingsDialog::OnRateSpin(wxSpinEvent& event) {
    if (m_edit.SpinPeriod(event.GetEventType() == wxEVT_SPIN_UP ? +1 : -1)) ShowPeriod();
}

// Runs at each keystroke and leaves the field as typed, so the cursor does not jump. Typing "15.9"
// passes through 10 and 150 tenths before it reaches 159. Text that is no number, or a period out
// of range such as 16, is ignored and the last good period stays; ShowPeriod puts that one back
// when the field loses the focus.
void SettingsDialog::OnRateText(wxCommandEvent&) {
    double seconds = 0;
    wxString text = m_rateText->GetValue().Strip(wxString::both);
    // A decimal comma is taken too. ToCDouble expects a point whatever the locale, so "2,54" is
    // read as 2.54.
    text.Replace(",", ".");
    if (!text.ToCDouble(&seconds)) return;
    // Rounded to the nearest tenth: 2.54 s gives 25, shown as "2.5" once the field is left.
    const long tenths = std::lround(seconds * 10);
    if (tenths < 1 || tenths > 159 || tenths == m_edit.rateTenths) return;
    m_edit.SetPeriod(static_cast<int>(tenths));
    m_rateSlider->SetValue(m_edit.rateTenths);
    ShowDelayNotes();
}

void SettingsDialog::OnClockTick(wxTimerEvent&) {
    if (!m_clockRead) return;
    if (m_edit.TickClock() && m_datePicker->GetValue().IsValid()) {
        // Past midnight: the next day, as the meter counts it, changed by the user or not.
        const wxDateTime next = m_datePicker->GetValue() + wxDateSpan::Day();
        // SetDate serves the user's edits as well, so the flag is kept and put back: midnight
        // alone must not make the date count as edited, and an earlier edit must not be lost.
        const bool changed = m_edit.dateChanged;
        // The day span carries over month and year: after 31 December 2030 this passes 2031, 1, 1.
        m_edit.SetDate({next.GetYear(), next.GetMonth() + 1, next.GetDay()});
        m_edit.dateChanged = changed;
        m_datePicker->SetValue(next);
    }
    ShowTime();
}

void SettingsDialog::OnClockSpin(wxSpinEvent& event) {
    if (!m_clockRead) return;
    using F = MeterSettingsEdit::ClockField;
    // Three spin buttons share this handler; an id that is neither hour nor minute means seconds.
    const F field = event.GetId() == ID_HOUR_SPIN     ? F::Hours
                    : event.GetId() == ID_MINUTE_SPIN ? F::Minutes
                                                      : F::Seconds;
    m_edit.StepClock(field, event.GetEventType() == wxEVT_SPIN_UP ? +1 : -1);
    ShowTime();
}

void SettingsDialog::OnDateChanged(wxDateEvent&) {
    const wxDateTime d = m_datePicker->GetValue();
    // Calling SetValue on the picker sends no date event, so the date is marked here for the
    // user's own choices and not when the meter's date is loaded.
    m_edit.SetDate({d.GetYear(), d.GetMonth() + 1, d.GetDay()});
    m_dateNote->SetLabel("");
}

void SettingsDialog::OnUnit(wxCommandEvent& event) {
    // The two check boxes act as a pair of radio buttons. A click on a ticked box unticks it
    // before this runs, so the chosen one is always ticked again: a second click on Bar leaves Bar
    // ticked and the unit at 'b'.
    const bool bar = event.GetId() == ID_BAR;
    (bar ? m_psiBox : m_barBox)->SetValue(false);
    (bar ? m_barBox : m_psiBox)->SetValue(true);
    m_edit.unit = bar ? 'b' : 'p';
    g_pressureUnit = m_edit.unit;
}

void SettingsDialog::OnAutoLog(wxCommandEvent&) {
    const bool on = m_autoLogBox->GetValue();
    for (wxTextCtrl* t : {m_flowOnText, m_delayOnText, m_flowOffText, m_delayOffText})
        t->Enable(on);
    // The box itself belongs to the automatic logging group, so switching it counts as a change
    // even with the four fields untouched.
    m_edit.settingsChanged = true;
}

void SettingsDialog::OnThresholdEdited(wxCommandEvent&) {
    m_edit.settingsChanged = true;
    ShowDelayNotes();
}

void SettingsDialog::OnDownload(wxCommandEvent&) {
    WriteToMeter();
}

// Returns true at once when no settings were read or the rules have no question to ask. Otherwise
// "Change anyway" goes on with the write, and "Download first" does so only if the download ran.
// Cancel, which is the default button, stops everything before the meter is touched.
bool SettingsDialog::ConfirmHeldRecordings() {
    if (!m_settings) return true;
    const std::string question = HeldRecordingsQuestion(*m_settings, m_edit);
    if (question.empty()) return true;
    wxMessageDialog ask(this, wxString::FromUTF8(question), "Recordings in the meter",
                        wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION);
    ask.SetYesNoCancelLabels("Download first", "Change anyway", "Cancel");
    const int answer = ask.ShowModal();
    if (answer == wxID_NO) return true;
    // A missing download callback counts like a download that did not run: nothing is written.
    if (answer != wxID_YES || !m_downloadRecordings || !m_downloadRecordings()) return false;
    // What the meter holds now: after an erase nothing is left to read differently.
    int version = 0;
    // Only the file count is taken over. The period and unit in m_settings must stay as they are,
    // since the edits are compared with them. If this read fails, the old count stays.
    if (const std::optional<MeterSettings> now = MeterWorkflow(m_link).ReadSettings(version))
        m_settings->fileCount = now->block.fileCount;
    return true;
}

void SettingsDialog::WriteToMeter() {
    if (!ConfirmHeldRecordings()) return;
    // Taken before the write, because m_settings gets the new period and unit afterwards and the
    // difference would be gone. It also has to follow the question above, which may renew the file
    // count. The leading colons pick the free function, not the member of the same name.
    const std::string note = m_settings ? ::HeldRecordingsNote(*m_settings, m_edit) : "";
    SettingsWriteIo io;
    io.message = [this](const AutoLoggingCheck::Message& m) {
        wxMessageBox(wxString::FromUTF8(m.text), wxString::FromUTF8(m.caption), wxOK | wxCENTRE,
                     this);
    };
    io.error = [](const std::string& text) { wxLogError("%s", wxString::FromUTF8(text)); };
    // The thresholds go in as typed; the report's check tells whether they were accepted.
    // m_clockRead goes along so that a clock that never answered can be told from one that did.
    const SettingsWriteReport report =
        WriteSettings(m_link, m_edit, m_clockRead, m_autoLogBox->GetValue(),
                      {ToPath(m_flowOnText->GetValue()), ToPath(m_flowOffText->GetValue()),
                       ToPath(m_delayOnText->GetValue()), ToPath(m_delayOffText->GetValue())},
                      io);
    // The meter reads what it holds with what was just written.
    if (report.periodAndUnit == WriteOutcome::Written && m_settings) {
        // An empty note does not wipe an earlier one.
        if (!note.empty()) m_heldNote = note;
        // The next Download is compared with these, so they follow the meter only once the write
        // of period and unit has succeeded.
        m_settings->reload = m_edit.reload;
        m_settings->pressureUnit = m_edit.unit;
    }
    // The delays as the meter counts them.
    if (report.check && report.check->ok) {
        // The fields may now differ from what was typed. ChangeValue keeps this from marking the
        // settings as edited once more.
        m_delayOnText->ChangeValue(wxString::Format("%d", report.check->delayOnShown));
        m_delayOffText->ChangeValue(wxString::Format("%d", report.check->delayOffShown));
        ShowDelayNotes();
    }
    // An entry that stopped the write is no cable's fault.
    const SettingsArt art = report.Refused()      ? SettingsArt::NothingSent
                            : report.AllWritten() ? SettingsArt::SettingsWritten
                            : report.AnyWritten() ? SettingsArt::PartlyWritten
                                                  : SettingsArt::NotWritten;
    m_statusImage->SetBitmap(SettingsPicture(art));
    m_writeSummary->SetLabel(wxString::FromUTF8(report.Summary()));
    // The 20 pixels are the margins of 10 on either side of the summary: a client width of 400
    // wraps it at 380. The wrapped text may need more lines, so the dialog is sized afterwards.
    m_writeSummary->Wrap(GetClientSize().GetWidth() - 20);
    GetSizer()->SetSizeHints(this);
}

void SettingsDialog::OnComputerTime(wxCommandEvent&) {
    SetClockTo(wxDateTime::Now());
}

// Takes the moment as a parameter, so the date and the time come from the same instant even around
// midnight. The controls are renewed only after m_edit has accepted the values; if it refuses,
// they keep what they showed.
void SettingsDialog::SetClockTo(const wxDateTime& now) {
    if (!m_clockRead) return;
    const CalendarDate date{now.GetYear(), now.GetMonth() + 1, now.GetDay()};
    if (!m_edit.SetClock(date, now.GetHour(), now.GetMinute(), now.GetSecond())) {
        wxMessageBox("The computer's date lies outside the years the meter's clock can hold.",
                     "Message", wxOK | wxCENTRE, this);
        return;
    }
    ShowTime();
    m_datePicker->SetValue(ToWxDate(date));
    m_dateNote->SetLabel("");
}

// Writes the calibration, then reads the settings back and compares the raw bytes, so success is
// shown only when the meter really holds the new values. The shown calibration stays as it was
// after a failure.
void SettingsDialog::OnCalibration(wxCommandEvent&) {
    CalibrationDialog dialog(this);
    if (dialog.ShowModal() != wxID_OK) return;
    const wxDateTime d = dialog.m_date->GetValue();
    const CalendarDate date{d.GetYear(), d.GetMonth() + 1, d.GetDay()};
    const auto months = static_cast<uint8_t>(dialog.m_months->GetValue());
    // One byte each for day, month and year, two decimal digits to a byte: 14 March 2031 gives
    // 0x14, 0x03 and 0x31.
    const std::array<uint8_t, 3> bcd = DateToBcd(date);
    if (!m_link.SetCalibrationDate(months, bcd[0], bcd[1], bcd[2])) {
        wxLogError("The calibration could not be written to the meter.");
        return;
    }
    int version = 0;
    const std::optional<MeterSettings> back = MeterWorkflow(m_link).ReadSettings(version);
    if (!back || back->block.calibrationDay != bcd[0] || back->block.calibrationMonth != bcd[1] ||
        back->block.calibrationYear != bcd[2] || back->block.calibrationMonths != months) {
        wxLogError("The meter did not take the calibration: it reads back differently.");
        return;
    }
    // The whole block is renewed from the meter, while m_edit is left alone, so edits not yet
    // downloaded survive a calibration.
    m_settings = back->block;
    ShowCalibration(back->block);
}
