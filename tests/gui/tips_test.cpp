/*
 * Drives the tips dialog inside a real main frame, both through the menu and by building it
 * directly. Clicks are imitated by sending command events, and the results are read from the
 * dialog, the global startup flag, the settings file and a painted bitmap. Dialogs are children of
 * the frame, so a hidden one can still be found among its children.
 */
#include "GuiTest.h"

#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>

#include "app/Config.h"
#include "app/MainFrame.h"
#include "tips/TipText.h"
#include "tips/TipsDialog.h"

namespace {

// The loop keeps overwriting its result, so the dialog latest in the child list wins; null means
// there is none.
TipsDialog* LastTipsDialog(wxWindow* parent) {
    TipsDialog* found = nullptr;
    for (wxWindow* child : parent->GetChildren())
        if (auto* tips = dynamic_cast<TipsDialog*>(child)) found = tips;
    return found;
}

// SetValue changes the box without sending an event, so the event a user's click would cause is
// sent by hand.
void ClickCheckBox(wxCheckBox* check, bool ticked) {
    check->SetValue(ticked);
    wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
    event.SetInt(ticked);
    event.SetEventObject(check);
    check->GetEventHandler()->ProcessEvent(event);
}

TEST_F(FrameTest, ReturnInTheTipsPressesOk) {
    auto* tips = new TipsDialog(frame, true);
    tips->Show();
    EXPECT_EQ(tips->GetDefaultItem(), tips->FindWindow(wxID_OK));
    tips->Destroy();
}

} // namespace

TEST_F(FrameTest, TipsCheckBoxChangesTheStartupSettingAndTheFile) {
    ASSERT_TRUE(g_showTipsAtStartup);
    SendMenu(frame, ID_SHOW_TIPS);
    TipsDialog* tips = LastTipsDialog(frame);
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->IsShown());
    EXPECT_TRUE(tips->CheckBox()->GetValue());

    ClickCheckBox(tips->CheckBox(), false);
    EXPECT_FALSE(g_showTipsAtStartup);
    ClickCheckBox(tips->CheckBox(), true);
    EXPECT_TRUE(g_showTipsAtStartup);
    // Leaves the setting off, the opposite of the asserted start, so the reopened dialog and the
    // file must both show a change.
    ClickCheckBox(tips->CheckBox(), false);

    // Opened again, the new dialog starts unticked.
    SendMenu(frame, ID_SHOW_TIPS);
    TipsDialog* again = LastTipsDialog(frame);
    ASSERT_NE(again, tips);
    EXPECT_FALSE(again->CheckBox()->GetValue());

    DestroyFrame();
    wxString text;
    ASSERT_TRUE(wxFFile(configPath).ReadAll(&text));
    EXPECT_FALSE(ParseConfig(text.utf8_string()).showTipsAtStartup);
}

TEST_F(FrameTest, TipsNextWrapsAndOkOrCloseOnlyHide) {
    // Tip 6 is the last of seven, so the first Next goes to 0 and the second to 1.
    auto* tips = new TipsDialog(frame, true, 6);
    tips->Show();
    EXPECT_EQ(tips->GetTitle(), "Help Tips");
    EXPECT_EQ(tips->GetBackgroundColour(), wxColour(236, 233, 216));
    ASSERT_EQ(tips->Tips().size(), 7u);
    EXPECT_EQ(tips->Tips()[3].Text(), TipText(3));

    SendCommand(tips, TipsDialog::kNextTipId);
    EXPECT_EQ(tips->CurrentTip(), 0);
    SendCommand(tips, TipsDialog::kNextTipId);
    EXPECT_EQ(tips->CurrentTip(), 1);

    SendCommand(tips, wxID_OK);
    EXPECT_FALSE(tips->IsShown());
    tips->Show();
    tips->Close();
    EXPECT_FALSE(tips->IsShown());
    EXPECT_EQ(LastTipsDialog(frame), tips) << "hidden, not destroyed";
}

TEST_F(FrameTest, TipsDialogPaintsPictureAndWrappedText) {
    auto* tips = new TipsDialog(frame, true, 3);
    const wxSize size = tips->GetClientSize();
    // The rows read below go up to 99.
    EXPECT_GE(size.y, 100);
    wxBitmap bitmap(size, 24);
    {
        // The inner block ends the DC, which releases the bitmap before it is converted.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        tips->DrawTip(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    // Text only right of x = 100 and in three 20 px lines from y = 15.
    auto darkInRows = [&](int y0, int y1, int x0, int x1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100) return true;
        return false;
    };
    EXPECT_TRUE(darkInRows(15, 35, 100, size.x));
    // Third line: 15 + 2 * 20 = 55, ending before row 75.
    EXPECT_TRUE(darkInRows(55, 75, 100, size.x));
    EXPECT_FALSE(darkInRows(80, 100, 100, size.x)) << "only three lines";
    tips->Destroy();
}
