#pragma once

// The settings dialog's rules without the dialog: the sample period's slider and spin, the
// clock's spin steps, and the validation of the automatic logging thresholds.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/MeterLayout.h"

// What the dialog will write, and which groups the user changed since the last write.
struct MeterSettingsEdit {
    uint16_t reload = 0;
    char unit = 'p';
    int rateTenths = 100;
    std::array<uint8_t, 4> timeRegs{}; // BCD: seconds, minutes, hours, register 3
    std::array<uint8_t, 4> dateRegs{}; // BCD: day, month, year, register 7
    uint16_t flowOn = 0, flowOff = 0;
    uint16_t delayOnSamples = 0, delayOffSamples = 0;
    bool timeChanged = false, dateChanged = false, settingsChanged = false;

    // The period update: tenths, the reload computed back from them, settings changed.
    void SetPeriod(int tenths);
    // 0.1 s steps kept within 0.1 s and 15.9 s; false when the step is refused.
    bool SpinPeriod(int delta);

    enum class ClockField { Seconds = 0, Minutes = 1, Hours = 2 };
    // One step of a whole BCD register with wrap-around; out-of-range values stay.
    void StepClock(ClockField field, int delta);
    void SetDate(const CalendarDate& date);
    // One second on, as the meter's clock runs: seconds carry into minutes and hours, the flag
    // bits beside the digits stay, and nothing counts as changed. True when the day turned;
    // a register that holds no clock digits stops it.
    bool TickClock();
    // The whole clock from the computer's: time and date changed. The flag bits the meter keeps
    // beside the digits stay as read; false (nothing changed) for a year the meter cannot hold.
    bool SetClock(const CalendarDate& date, int hour, int minute, int second);
};

// The four threshold texts as the user typed them.
struct AutoLoggingTexts {
    std::string flowOn, flowOff, delayOn, delayOff;
};

// What validating them says, in the order it is said. A message that stops ends the
// validation: nothing of the automatic logging group is written.
struct AutoLoggingCheck {
    struct Message {
        std::string text;
        std::string caption = "Message";
        bool stops = false;
    };
    std::vector<Message> messages;
    // The entry that stopped the validation ("flow-off level", ...) and what it held.
    std::string stoppedBy, stoppedText;
    bool ok = false; // all values below are set
    uint16_t flowOn = 0, flowOff = 0;
    uint16_t delayOnSamples = 0, delayOffSamples = 0;
    int delayOnShown = 0, delayOffShown = 0; // seconds as the meter will use them
};

// A whole decimal integer (optional sign, digits, blanks around); none otherwise.
std::optional<long long> ParseWholeNumber(const std::string& text);
// A text that is no whole number, a level outside 0..65535 or a delay that is negative or longer
// than 65535 sample periods stops with "Re-Enter value", that text as the caption.
AutoLoggingCheck CheckAutoLogging(const AutoLoggingTexts& texts, int rateTenths);
// What the meter will wait for a delay typed as text, when that is not what was typed:
// "the meter uses 2.5 s". Empty when it is exactly the typed delay or the text is no delay.
std::string MeterDelayNote(const std::string& delayText, int rateTenths);

// The question before a new sample period or pressure unit is written over recordings the
// meter holds: they carry neither, so a download reads them with whatever the meter has then.
// Empty when there is nothing held or nothing held would read differently.
std::string HeldRecordingsQuestion(const SettingsBlock& held, const MeterSettingsEdit& edit);
// After such a change was made anyway: what the erase offer says of the records downloaded
// since ("They were read at 2.0 s; the meter logged them at 1.0 s.").
std::string HeldRecordingsNote(const SettingsBlock& held, const MeterSettingsEdit& edit);

class VornUSB;

// What one Download did with each thing it writes.
enum class WriteOutcome { Unchanged, Written, Failed, Refused };

struct SettingsWriteReport {
    WriteOutcome periodAndUnit = WriteOutcome::Unchanged;
    WriteOutcome time = WriteOutcome::Unchanged, date = WriteOutcome::Unchanged;
    WriteOutcome flowOn = WriteOutcome::Unchanged, flowOff = WriteOutcome::Unchanged;
    WriteOutcome autoLogging = WriteOutcome::Unchanged;
    std::optional<AutoLoggingCheck> check; // when the automatic logging group was validated

    bool AnyWritten() const;
    // Something was written and nothing failed or was refused.
    bool AllWritten() const;
    // "Written: ..." and "Not written: ..." lines, naming every part and why it was not written;
    // for an entry that stopped the Download, that entry and that nothing was sent.
    std::string Summary() const;
    // An entry stopped the Download before anything was sent.
    bool Refused() const { return check && !check->ok; }
};

// How a Download speaks to the user: the validation's message boxes in order, and write
// failures for the error log.
struct SettingsWriteIo {
    std::function<void(const AutoLoggingCheck::Message&)> message;
    std::function<void(const std::string&)> error;
};

// The Download: period and unit every time, the clock when changed (and known), the automatic
// logging group when changed and valid. A failed write does not stop the later ones; what failed
// stays changed, so the next Download sends it again.
SettingsWriteReport WriteSettings(VornUSB& link, MeterSettingsEdit& edit, bool clockKnown,
                                  bool autoLog, const AutoLoggingTexts& texts,
                                  const SettingsWriteIo& io);
