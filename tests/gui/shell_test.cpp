#include "GuiTest.h"

#include "app/Config.h"
#include "app/MainFrame.h"

TEST_F(FrameTest, StartsWithFlowShownAndRecordFunctionsDisabled) {
    EXPECT_TRUE(frame->m_flowShown);
    EXPECT_FALSE(frame->m_volumeShown);
    EXPECT_FALSE(frame->m_pressureShown);
    EXPECT_FALSE(frame->m_deleteButton->IsEnabled());
    EXPECT_FALSE(frame->m_dataMenu->IsEnabled(ID_EXPORT_CSV));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Welcome to DLS-4.5 Quorvel");
}
