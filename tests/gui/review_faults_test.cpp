// Faults found by using the window as a new user would.
#include "GuiTest.h"

#include "app/MainFrame.h"
#include "plot/mpWindow.h"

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

} // namespace
