/*
 * Checks how the main window's status poll shows the meter's battery and free memory. Each test
 * changes the simulated meter on the shared bus, sends one timer event through Poll and then reads
 * the widgets, which are up to date because ProcessEvent runs the handler before it returns.
 */
#include "GuiTest.h"

#include "widgets/LevelBar.h"

#include "SimMeter.h"
#include "app/MainFrame.h"
#include "device/MeterLayout.h"

namespace {

void Poll(MainFrame* frame) {
    wxTimerEvent tick(frame->m_statusTimer);
    frame->GetEventHandler()->ProcessEvent(tick);
}

TEST_F(FrameTest, StatusPollShowsBatteryAndMemory) {
    sim::Meter& meter = sim::Bus::Instance().AddMeter();
    struct Case {
        uint16_t battery;
        int gauge;
        wxColour bar;
    } cases[] = {
        {117, 351, wxColour(0, 255, 0)},
        {116, 348, wxColour(240, 160, 0)},
        {58, 174, wxColour(255, 0, 0)},
        {1000, 700, wxColour(0, 255, 0)}, // more than the gauge shows: full, not rejected
    };
    // The gauge shows three times the battery value: 58 gives 174, while 1000 would give 3000 and
    // is held at 700. The neighbours 117 and 116 pin the change from green to amber.
    for (const Case& c : cases) {
        meter.SetBattery(c.battery);
        Poll(frame);
        EXPECT_EQ(frame->m_batteryGauge->GetValue(), c.gauge);
        EXPECT_EQ(frame->m_batteryGauge->GetForegroundColour(), c.bar) << c.battery;
        EXPECT_EQ(frame->m_batteryGauge->GetBackgroundColour(), wxColour(236, 233, 216));
    }
    EXPECT_EQ(frame->m_memoryText->GetLabel(),
              RemainingLoggingText(meter.FreeMemory(), meter.Reload()));
    EXPECT_EQ(frame->m_memoryGauge->GetValue(), MemoryGauge(meter.FreeMemory()));
}

TEST_F(FrameTest, StatusPollWithoutMeterClearsTheLevels) {
    sim::Meter& meter = sim::Bus::Instance().AddMeter();
    meter.SetBattery(200);
    Poll(frame);
    // Without a level above 0 here, the zeros below would prove nothing.
    ASSERT_GT(frame->m_batteryGauge->GetValue(), 0);

    sim::Bus::Instance().Unplug();
    Poll(frame);
    EXPECT_EQ(frame->m_batteryGauge->GetValue(), 0);
    EXPECT_EQ(frame->m_memoryGauge->GetValue(), 0);
    EXPECT_EQ(frame->m_memoryText->GetLabel(), " ");
    EXPECT_TRUE(testlog::Errors().empty()); // polling reports nothing
}

} // namespace
