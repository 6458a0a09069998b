/*
 * Checks the rules for editing the settings of a meter before anything is sent to it.
 * MeterSettingsEdit holds the values as registers, with the clock and date in BCD, and notes what
 * was changed; the tests drive it step by step and look at both. The entries for automatic logging
 * arrive as texts and pass through CheckAutoLogging, which collects warnings and at most one stop
 * in the cases here, and SettingsWriteReport turns a stop into a message. Entries that do not fit
 * a register have to be refused, not cut down to fit.
 */
#include <gtest/gtest.h>

#include "device/SettingsRules.h"

namespace {

TEST(SettingsRules, PeriodSpinStaysWithinItsRange) {
    MeterSettingsEdit e;
    e.SetPeriod(PeriodTenths(0xF000));
    EXPECT_EQ(e.rateTenths, 10);
    // Cleared so that the check further down shows that the spin itself marks the settings as
    // changed.
    e.settingsChanged = false;
    EXPECT_TRUE(e.SpinPeriod(-1));
    EXPECT_EQ(e.rateTenths, 9);
    // The reload value counts up to 0x10000: 0xF000 leaves 4096 for 1.0 s, and 0xF19A leaves 3686,
    // which is 0.9 * 4096 = 3686.4 without its fraction.
    EXPECT_EQ(e.reload, 0xF19A);
    EXPECT_TRUE(e.settingsChanged);

    e.SetPeriod(1);
    // The period runs from 1 to 159 tenths. A step past either end returns false and leaves the
    // value where it was.
    EXPECT_FALSE(e.SpinPeriod(-1));
    EXPECT_EQ(e.rateTenths, 1);
    e.SetPeriod(159);
    EXPECT_FALSE(e.SpinPeriod(+1));
    EXPECT_TRUE(e.SpinPeriod(-1));
    EXPECT_EQ(e.rateTenths, 158);
}

// Recordings carry neither the period nor the pressure unit: a change over held ones is asked
// about first, and the erase offer later says how they were read.
TEST(SettingsRules, AChangeOverHeldRecordingsIsAskedAbout) {
    struct Case {
        uint16_t files;
        int tenths;
        char unit;
        const char *question, *note;
    } cases[] = {
        {3, 20, 'p',
         "The meter holds 3 recordings logged at 1.0 s. Changing the period now makes them read "
         "at 2.0 s. Download them first?",
         "They were read at 2.0 s; the meter logged them at 1.0 s."},
        {1, 10, 'b',
         "The meter holds 1 recording logged in PSI. Changing the pressure unit now makes it read "
         "in Bar. Download it first?",
         "They were read in Bar; the meter logged them in PSI."},
        {2, 5, 'b',
         "The meter holds 2 recordings logged at 1.0 s in PSI. Changing the period and the "
         "pressure unit now makes them read at 0.5 s in Bar. Download them first?",
         "They were read at 0.5 s in Bar; the meter logged them at 1.0 s in PSI."},
        {0, 20, 'b', "", ""}, // nothing held
        {3, 10, 'p', "", ""}, // nothing changed
    };
    for (const Case& c : cases) {
        SettingsBlock held;
        held.reload = 0xF000; // 1.0 s
        held.pressureUnit = 'p';
        held.fileCount = c.files;
        MeterSettingsEdit edit;
        edit.SetPeriod(c.tenths);
        edit.unit = c.unit;
        EXPECT_EQ(HeldRecordingsQuestion(held, edit), c.question);
        EXPECT_EQ(HeldRecordingsNote(held, edit), c.note);
    }
}

TEST(SettingsRules, ClockStepsWrapOnWholeBcdBytes) {
    using F = MeterSettingsEdit::ClockField;
    struct Case {
        F field;
        uint8_t before;
        int delta;
        uint8_t after;
    } cases[] = {
        {F::Minutes, 0x59, +1, 0x00}, {F::Seconds, 0x00, -1, 0x59}, {F::Hours, 0x23, +1, 0x00},
        {F::Hours, 0x00, -1, 0x23},   {F::Minutes, 0x09, +1, 0x10}, {F::Seconds, 0x75, +1, 0x75},
    };
    for (const Case& c : cases) {
        MeterSettingsEdit e;
        // The field's enum value is also its index in timeRegs, so the order of the enumerators
        // must follow the registers.
        e.timeRegs[static_cast<size_t>(c.field)] = c.before;
        e.StepClock(c.field, c.delta);
        EXPECT_EQ(e.timeRegs[static_cast<size_t>(c.field)], c.after) << int(c.before);
        // Holds for the 0x75 row as well: a step marks the time as changed even when the byte
        // stays the same.
        EXPECT_TRUE(e.timeChanged);
    }
    MeterSettingsEdit e;
    e.SetDate({2024, 2, 29});
    // The date registers are day, month and the last two digits of the year.
    EXPECT_EQ(e.dateRegs[0], 0x29);
    EXPECT_EQ(e.dateRegs[1], 0x02);
    EXPECT_EQ(e.dateRegs[2], 0x24);
    EXPECT_TRUE(e.dateChanged);
}

TEST(SettingsRules, AutoLoggingValidation) {
    struct Case {
        const char* name;
        AutoLoggingTexts texts;
        int tenths;
        std::vector<std::string> messages;
        bool ok;
    } cases[] = {
        {"on below off",
         {"100", "150", "10", "10"},
         10,
         {"Auto ON level must be greater than OFF level!"},
         false},
        {"equal levels pass", {"150", "150", "10", "10"}, 10, {}, true},
        {"delay shorter than a sample",
         {"150", "100", "1", "5"},
         25,
         {"Sample rate needs to be decreased to acheive this delay setting"},
         false},
        {"two seconds pass at 2.5 s", {"150", "100", "2", "2"}, 25, {}, true},
        {"letters", {"abc", "100", "2", "2"}, 10, {"Re-Enter value"}, false},
        {"large flow warns, still ok",
         {"2500", "100", "5", "5"},
         10,
         {"Warning very large values for thresholds"},
         true},
        {"large delays warn twice",
         {"150", "100", "500", "500"},
         1,
         {"Warning very large values for delay thresholds",
          "Warning very large values for delay thresholds"},
         true},
    };
    for (const Case& c : cases) {
        const AutoLoggingCheck check = CheckAutoLogging(c.texts, c.tenths);
        std::vector<std::string> texts;
        for (const auto& m : check.messages)
            texts.push_back(m.text);
        EXPECT_EQ(texts, c.messages) << c.name;
        EXPECT_EQ(check.ok, c.ok) << c.name;
    }
    const AutoLoggingCheck letters = CheckAutoLogging({"150", "x1", "2", "2"}, 10);
    ASSERT_EQ(letters.messages.size(), 1u);
    // The caption shows the entry as typed, so the user can see which of the four is meant.
    EXPECT_EQ(letters.messages[0].caption, "x1");
    EXPECT_TRUE(letters.messages[0].stops);

    // A delay above 0 is never written as 0 samples: 2 s at 2.5 s waits one sample.
    const AutoLoggingCheck two = CheckAutoLogging({"150", "100", "2", "2"}, 25);
    // The single sample lasts 2.5 s, so the meter waits longer than the 2 s that stay on display.
    // The note tells the user about that difference; it is empty when the delay is a whole number
    // of samples, as with 3 s at 1.0 s, or when the text is no number.
    EXPECT_EQ(two.delayOnSamples, 1);
    EXPECT_EQ(two.delayOnShown, 2);
    EXPECT_EQ(MeterDelayNote("2", 25), "the meter uses 2.5 s");
    EXPECT_EQ(MeterDelayNote("3", 10), "");
    EXPECT_EQ(MeterDelayNote("x", 10), "");
}

// The entry that stops a Download is named with what it held, and nothing is said to be written.
TEST(SettingsRules, AStopNamesItsEntry) {
    struct Case {
        AutoLoggingTexts texts;
        const char *entry, *text;
    } cases[] = {
        {{"abc", "100", "5", "5"}, "flow-on level", "abc"},
        {{"100", "150", "5", "5"}, "flow-off level", "150"},
        {{"150", "100", "1", "5"}, "delay-on time", "1"},
        {{"150", "100", "5", "1"}, "delay-off time", "1"},
        {{"150", "100", "5", "-2"}, "delay-off time", "-2"},
    };
    for (const Case& c : cases) {
        SettingsWriteReport report;
        report.check = CheckAutoLogging(c.texts, 25);
        EXPECT_TRUE(report.Refused()) << c.entry;
        EXPECT_EQ(report.check->stoppedBy, c.entry);
        EXPECT_EQ(report.check->stoppedText, c.text);
        // A search with rfind from position 0 only tests the beginning, so the reason in the
        // brackets is left open here.
        EXPECT_EQ(report.Summary().rfind("Nothing was sent to the meter: correct the " +
                                             std::string(c.entry) + " \"" + c.text + "\" (",
                                         0),
                  0u)
            << report.Summary();
    }
}

TEST(SettingsRules, EntriesTheMeterCannotHoldAreRefusedNotWrapped) {
    struct Case {
        AutoLoggingTexts texts;
        int tenths;
        const char* refused; // the caption of "Re-Enter value"; nullptr: accepted
    } cases[] = {
        {{"65636", "100", "10", "10"}, 10, "65636"}, // would wrap to 100
        {{"150", "-1", "10", "10"}, 10, "-1"},       // would wrap to 65535
        {{"65535", "0", "10", "10"}, 10, nullptr},   // the whole range
        {{"150", "100", "6600", "10"}, 1, "6600"},   // 66000 samples
        {{"150", "100", "10", "6553"}, 1, nullptr},  // 65530 samples
        {{"150", "100", "-5", "10"}, 10, "-5"},
        {{"150", "100", "10", "99999999999999999999"}, 10, "99999999999999999999"},
        {{"150", "100", "100000", "100000"}, 159, nullptr}, // long, but few samples
        {{"150", "100", "9223372036854775807", "10"}, 159, "9223372036854775807"},
    };
    for (const Case& c : cases) {
        const AutoLoggingCheck check = CheckAutoLogging(c.texts, c.tenths);
        // An accepted entry may still carry warnings, so only ok is checked for it.
        if (!c.refused) {
            EXPECT_TRUE(check.ok) << c.texts.flowOn << " " << c.texts.delayOn;
            continue;
        }
        EXPECT_FALSE(check.ok) << c.refused;
        ASSERT_FALSE(check.messages.empty()) << c.refused;
        EXPECT_EQ(check.messages[0].text, "Re-Enter value");
        EXPECT_EQ(check.messages[0].caption, c.refused);
        EXPECT_EQ(check.messages.size(), 1u) << "no warning before the stop";
    }
    // 1000000 tenths / 159 = 6289.3, and the fraction is dropped.
    EXPECT_EQ(CheckAutoLogging({"150", "100", "100000", "100"}, 159).delayOnSamples, 6289);
}

TEST(SettingsRules, TheClockTicksWithCarries) {
    struct Case {
        std::array<uint8_t, 3> before, after; // seconds, minutes, hours (BCD)
        bool newDay;
    } cases[] = {
        {{0x07, 0x59, 0x23}, {0x08, 0x59, 0x23}, false},
        {{0x59, 0x09, 0x10}, {0x00, 0x10, 0x10}, false},
        {{0x59, 0x59, 0x09}, {0x00, 0x00, 0x10}, false},
        {{0x59, 0x59, 0x23}, {0x00, 0x00, 0x00}, true},
        {{0xD9, 0xD9, 0x63}, {0x80, 0x80, 0x40}, true},  // flag bits stay
        {{0x61, 0x10, 0x10}, {0x61, 0x10, 0x10}, false}, // no clock time: stands
    };
    for (const Case& c : cases) {
        MeterSettingsEdit e;
        e.timeRegs = {c.before[0], c.before[1], c.before[2], 0x00};
        EXPECT_EQ(e.TickClock(), c.newDay) << int(c.before[0]);
        EXPECT_EQ(e.timeRegs[0], c.after[0]) << int(c.before[0]);
        EXPECT_EQ(e.timeRegs[1], c.after[1]) << int(c.before[0]);
        EXPECT_EQ(e.timeRegs[2], c.after[2]) << int(c.before[0]);
        // Ticking is the passing of time and not an edit, so it must not mark the clock as
        // something to be written.
        EXPECT_FALSE(e.timeChanged);
    }
}

TEST(SettingsRules, ComputerTimeFillsTheClockKeepingItsFlagBits) {
    MeterSettingsEdit e;
    e.timeRegs = {0x80 | 0x12, 0x34, 0x40 | 0x05, 0x03};
    // The arguments are date, hours, minutes and seconds. A leap second of 60 is held at 59, since
    // the register knows no 60, and the fourth register keeps its 0x03.
    ASSERT_TRUE(e.SetClock({2026, 12, 15}, 9, 7, 60));
    EXPECT_EQ(e.timeRegs, (std::array<uint8_t, 4>{0x80 | 0x59, 0x07, 0x40 | 0x09, 0x03}));
    EXPECT_EQ(e.dateRegs[0], 0x15);
    EXPECT_EQ(e.dateRegs[1], 0x12);
    EXPECT_EQ(e.dateRegs[2], 0x26);
    EXPECT_TRUE(e.timeChanged && e.dateChanged);

    MeterSettingsEdit late;
    // The year register has only two digits, so 2100 would look the same as 2000. The refusal
    // leaves both flags unset, so no half of the new time is marked for writing.
    EXPECT_FALSE(late.SetClock({2100, 1, 1}, 0, 0, 0));
    EXPECT_FALSE(late.timeChanged || late.dateChanged);
}

TEST(SettingsRules, WholeNumbers) {
    // Blanks around the number are ignored, but the rest must be a number to its end: 4.5 is not
    // cut to 4, nor 12abc to 12. The result is then empty, which keeps a bad entry apart from a
    // real 0.
    EXPECT_EQ(ParseWholeNumber(" 42 "), 42);
    EXPECT_EQ(ParseWholeNumber("-3"), -3);
    EXPECT_FALSE(ParseWholeNumber("4.5"));
    EXPECT_FALSE(ParseWholeNumber(""));
    EXPECT_FALSE(ParseWholeNumber("12abc"));
}

} // namespace
