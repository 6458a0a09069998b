// Faults found by using the window as a new user would.
#include "GuiTest.h"

#include "app/MainFrame.h"
#include "plot/mpWindow.h"
#include "tips/TipsDialog.h"

#include <wx/button.h>

namespace {

TEST_F(FrameTest, APressureWithoutFiniteValuesIsShownWithoutHarm) {
    Storage r("01/02/2024 10:20:30", 1000, 1, false);
    r.SetCalibration(20, 0, 0, 'b'); // a pressure scale of zero: inf and NaN
    for (int k = 0; k < 20; ++k)
        r.AddRawSample(100 + k, k % 2 ? 10 : 400);
    frame->m_records.push_back(r);
    frame->m_plot->SetClientSize(600, 300);
    frame->PlotRecord(0);
    SendCommand(frame, ID_PLOT_PRESSURE); // beside flow: the right scale
    PaintWindow(frame->m_plot);
    frame->m_plot->CaptureBitmap();
    SendCommand(frame, ID_PLOT_FLOW); // pressure alone
    PaintWindow(frame->m_plot);
    frame->m_plot->CaptureBitmap();
    frame->m_plot->ZoomIn();
    frame->m_plot->CaptureBitmap();
    SUCCEED();
}

TEST_F(FrameTest, ReturnInTheTipsPressesOk) {
    auto* tips = new TipsDialog(frame, true);
    tips->Show();
    EXPECT_EQ(tips->GetDefaultItem(), tips->FindWindow(wxID_OK));
    tips->Destroy();
}

TEST_F(FrameTest, RecordListDurationsBeyondADay) {
    Storage r("1/01/2020 1:00:00", 1000, 1, false);
    for (int k = 0; k < 25 * 3600 + 61; ++k)
        r.AddSample(float(k), 0, 0, 0);
    frame->m_records.push_back(r);
    frame->RefreshRecordList();
    EXPECT_EQ(frame->m_list->GetItemText(0, 3), "25:01:01");
}

} // namespace
