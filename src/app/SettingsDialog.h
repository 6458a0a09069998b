#pragma once

#include <functional>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "device/MeterWorkflow.h"
#include "device/SettingsRules.h"
#include "device/VornUSB.h"

class wxButton;
class wxCheckBox;
class wxDatePickerCtrl;
class wxDateEvent;
class wxSlider;
class wxSpinButton;
class wxSpinEvent;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

// The meter's own settings: clock, sample period, pressure unit, automatic logging, and its
// serial number and calibration. A thin layer over MeterSettingsEdit and CheckAutoLogging;
// it talks to the meter through the main window's link, so the two never hold the meter apart.
class SettingsDialog : public wxDialog {
  public:
    enum Id {
        ID_RATE_SLIDER = 3,
        ID_RATE_SPIN = 4,
        ID_DOWNLOAD = 5,
        ID_PSI = 6,
        ID_BAR = 7,
        ID_MINUTE_SPIN = 8,
        ID_HOUR_SPIN = 9,
        ID_DATE = 10,
        ID_SECOND_SPIN = 11,
        ID_AUTO_LOG = 12,
        ID_THRESHOLD = 13,
        ID_CALIBRATION = 14,
        ID_COMPUTER_TIME = 15,
        ID_RATE_TEXT = 16,
    };

    // downloadRecordings: the main window's download, offered before a change that would make
    // the recordings the meter holds read differently; true when it ran.
    SettingsDialog(wxWindow* parent, VornUSB& link, std::function<bool()> downloadRecordings = {});

    // Reads the meter once, at construction.
    void LoadFromMeter();
    // "Download": writes the period and unit, the clock when changed, the automatic logging
    // group when changed and valid.
    void WriteToMeter();

    // Handlers, public for the tests.
    void OnRateSlider(wxCommandEvent& event);
    void OnRateSpin(wxSpinEvent& event);
    // The period typed in seconds: taken while it is one the meter can hold.
    void OnRateText(wxCommandEvent& event);
    // The shown clock runs on, a second a tick, as the meter's does.
    void OnClockTick(wxTimerEvent& event);
    void OnClockSpin(wxSpinEvent& event);
    void OnDateChanged(wxDateEvent& event);
    void OnUnit(wxCommandEvent& event);
    void OnAutoLog(wxCommandEvent& event);
    void OnThresholdEdited(wxCommandEvent& event);
    void OnDownload(wxCommandEvent& event);
    void OnCalibration(wxCommandEvent& event);
    void OnComputerTime(wxCommandEvent& event);
    // The clock controls from this moment of the computer's clock.
    void SetClockTo(const wxDateTime& now);

    const MeterSettingsEdit& Edit() const { return m_edit; }
    // After a period or unit was changed over recordings still in the meter: how the next
    // download reads them. Empty otherwise.
    const std::string& HeldRecordingsNote() const { return m_heldNote; }
    bool ClockRead() const { return m_clockRead; }

    VornUSB& m_link;
    wxStaticBitmap* m_statusImage = nullptr;
    wxStaticText* m_writeSummary = nullptr; // what the last Download wrote and what not
    wxTextCtrl* m_hourText = nullptr;
    wxTextCtrl* m_minuteText = nullptr;
    wxTextCtrl* m_secondText = nullptr;
    wxSpinButton* m_hourSpin = nullptr;
    wxSpinButton* m_minuteSpin = nullptr;
    wxSpinButton* m_secondSpin = nullptr;
    wxButton* m_computerTimeButton = nullptr;
    wxDatePickerCtrl* m_datePicker = nullptr;
    wxStaticText* m_dateNote = nullptr;
    wxSlider* m_rateSlider = nullptr;
    wxTextCtrl* m_rateText = nullptr;
    wxSpinButton* m_rateSpin = nullptr;
    wxCheckBox* m_psiBox = nullptr;
    wxCheckBox* m_barBox = nullptr;
    wxButton* m_downloadButton = nullptr;
    wxButton* m_calibrationButton = nullptr;
    wxCheckBox* m_autoLogBox = nullptr;
    wxTextCtrl* m_flowOnText = nullptr;
    wxTextCtrl* m_delayOnText = nullptr;
    wxTextCtrl* m_flowOffText = nullptr;
    wxTextCtrl* m_delayOffText = nullptr;
    // The delay the meter will use when it is not the one typed.
    wxStaticText* m_delayOnNote = nullptr;
    wxStaticText* m_delayOffNote = nullptr;
    wxStaticText* m_flowOnUnit = nullptr;
    wxStaticText* m_flowOffUnit = nullptr;
    wxStaticText* m_serialText = nullptr;
    wxStaticText* m_calibrationText = nullptr;

  private:
    void CreateControls();
    void ShowPeriod();
    void ShowDelayNotes();
    void ShowTime();
    void ShowCalibration(const SettingsBlock& block);

    // Asks before a change over held recordings; false when nothing is to be written.
    bool ConfirmHeldRecordings();

    std::function<bool()> m_downloadRecordings;
    MeterSettingsEdit m_edit;
    std::optional<SettingsBlock> m_settings;
    std::string m_heldNote;
    wxTimer m_clockTimer;
    bool m_clockRead = false;
};
