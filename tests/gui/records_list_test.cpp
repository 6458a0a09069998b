/*
 * Drives the main window's record list through the model, the commands and the modal dialogs, then
 * compares rows, buttons, menus and plot with what the model holds. A typical test fills the
 * model, picks a row by way of the list control as a user would, sends a command id and reads
 * everything back. Modal dialogs block the call that opens them, so the answer is handed to
 * wxTEST_DIALOG together with that call. The fixture marks its records as saved, which lets a
 * later IsSaved check show whether the tested command counted as a change.
 */
#include "GuiTest.h"

#include <wx/slider.h>

#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "plot/mpLayers.h"
#include "widgets/kwxLCD.h"
#include "app/FilterDialog.h"
#include "widgets/wxVornButton.h"

// Answers the filter dialog: moves the slider to a half-width the way a drag does (one scroll
// event) and ends with the given id; reports the label it saw first.
template <> class wxExpectModal<FilterDialog> : public wxExpectModalBase<FilterDialog> {
  public:
    // The pointer is kept as it is, so the string it points to has to outlive the modal call. Null
    // means the test does not care about the first label.
    explicit wxExpectModal(int halfWidth, int id = wxID_OK, wxString* firstLabel = nullptr)
        : m_halfWidth(halfWidth), m_id(id), m_firstLabel(firstLabel) {}

  protected:
    // The returned id becomes the result of ShowModal. The method is const, yet it can fill the
    // caller's string, because the constness covers the pointer and not what it points to.
    int OnInvoked(FilterDialog* dlg) const override {
        // Read before the slider is touched, since the scroll event below changes the label.
        if (m_firstLabel) *m_firstLabel = dlg->LabelText();
        wxSlider* slider = dlg->GetSlider();
        EXPECT_EQ(slider->GetMin(), 1);
        EXPECT_EQ(slider->GetMax(), 10);
        // SetValue moves the slider without sending an event, so the dialog would not notice it.
        // The scroll event is therefore built and processed by hand.
        slider->SetValue(m_halfWidth);
        wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), m_halfWidth, wxHORIZONTAL);
        scroll.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(scroll);
        // The label has to follow while the dialog is still open, whatever id ends it; the
        // cancelled call with 7 relies on this check too.
        EXPECT_EQ(dlg->LabelText(), FilterLabelText(m_halfWidth));
        return m_id;
    }

  private:
    int m_halfWidth;
    int m_id;
    wxString* m_firstLabel;
};

namespace {

class RecordListTest : public FrameTest {
  protected:
    // Records titled A, B, C... with a bump in the middle that the filter visibly smooths.
    void AddRecords(int count) {
        // The index becomes the last digit of the seconds, 9:03:40, 9:03:41 and so on, so more
        // than ten records would give a malformed time.
        for (int i = 0; i < count; ++i) {
            Storage s("12/05/2009 9:03:4" + std::to_string(i), 1000, 1, false);
            s.SetTitle(std::string(1, char('A' + i)));
            s.SetInfo("info " + std::to_string(i));
            // The count before each call serves as the sample time, which gives 0 to 4. All three
            // channels get the same value, with the 9 at index 2.
            for (float v : {0.0f, 0.0f, 9.0f, 0.0f, 0.0f})
                s.AddSample(float(s.GetSampleCount()), v, v, v);
            frame->Model().Append(s);
        }
        // Has to come after the last Append, so that an unsaved state found later can be put down
        // to the command under test.
        frame->Model().MarkSaved("");
    }
    // What a click does: focus and select one row only.
    void Click(long row) {
        // The list allows several selected rows, so selecting a row adds to the selection. The
        // others are cleared first to end with one.
        for (long i = 0; i < frame->m_list->GetItemCount(); ++i)
            if (i != row) frame->m_list->Select(i, false);
        // Focus and selection are separate states of a list row: Focus does not highlight the row,
        // and Select does not move the focus.
        frame->m_list->Focus(row);
        frame->m_list->Select(row);
    }
    // GetNextSelected returns -1 after the last hit, which ends the loop. The rows come out in
    // ascending order, ready to compare with a literal vector.
    std::vector<long> Selected() const {
        std::vector<long> rows;
        for (long i = frame->m_list->GetFirstSelected(); i >= 0;
             i = frame->m_list->GetNextSelected(i))
            rows.push_back(i);
        return rows;
    }
    // Reads column 0 of the control and not the model, so a list that was not refreshed shows up
    // as a mismatch.
    std::vector<wxString> Titles() const {
        std::vector<wxString> titles;
        for (long i = 0; i < frame->m_list->GetItemCount(); ++i)
            titles.push_back(frame->m_list->GetItemText(i, 0));
        return titles;
    }
    // Takes the delete button as the reference and expects the title button, the info button and
    // the CSV export item to agree with it. A disagreement fails the calling test whichever result
    // that test asked for.
    bool CommandsEnabled() const {
        const bool on = frame->m_deleteButton->IsEnabled();
        EXPECT_EQ(frame->m_titleButton->IsEnabled(), on);
        EXPECT_EQ(frame->m_infoButton->IsEnabled(), on);
        EXPECT_EQ(frame->m_dataMenu->IsEnabled(ID_EXPORT_CSV), on);
        return on;
    }
};

// The duration is the number of samples times the interval: 59 samples of 1000 ms give 00:59, and
// 1800 of 2000 ms give 3600 s, shown as 01:00:00. A time text without a space goes into the date
// column whole and leaves the time column empty.
TEST_F(RecordListTest, RowsShowTheRecordTexts) {
    Storage a("12/05/2009 9:03:41", 1000, 1, false);
    a.SetTitle("Live");
    // Only the last of the 59 samples has a volume. The row shows 12 for 12.7, so the fraction is
    // cut off and not rounded to 13.
    for (int i = 0; i < 59; ++i)
        a.AddSample(float(i), 0, 0, i == 58 ? 12.7f : 0);
    Storage b("nodate", 2000, 0, false);
    b.SetTitle("Memory");
    for (int i = 0; i < 1800; ++i)
        b.AddSample(float(i), 0, 0, 3.0f);
    frame->Model().Replace({a, b}, false);

    const char* expected[2][5] = {{"Live", "12/05/2009", "9:03:41", "00:59", "12"},
                                  {"Memory", "nodate", "", "01:00:00", "3"}};
    // An assertion and not an expectation, because the loops below would otherwise read rows that
    // do not exist.
    ASSERT_EQ(frame->m_list->GetItemCount(), 2);
    for (long row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(frame->m_list->GetItemText(row, col), expected[row][col])
                << "row " << row << " column " << col;

    // The record is deleted in the model alone. The list has to follow without a refresh call from
    // here.
    frame->Model().Delete(1);
    EXPECT_EQ(frame->m_list->GetItemCount(), 1);
}

TEST_F(RecordListTest, SelectionPlotsUnfilteredAndFollowsEnableRules) {
    AddRecords(3);
    EXPECT_FALSE(CommandsEnabled());
    // Record 1 left filtered, the button on, no row highlighted.
    frame->Model().SetCurrent(1);
    // The toggle works on the current record, so record 1 is made current before it and the
    // current row is cleared only after it.
    frame->Model().ToggleFilter();
    frame->Model().SetCurrent(-1);
    ASSERT_TRUE(frame->m_filterButton->IsLatched());
    frame->Model().MarkSaved("");

    // Selecting the row has to drop the filter left over from before: the setting, the latched
    // button and the record's own filtered state all go together.
    Click(1);
    EXPECT_EQ(frame->CurrentRow(), 1);
    EXPECT_EQ(frame->PlottedRecord(), 1);
    EXPECT_FALSE(frame->Model().Filter().on);
    EXPECT_FALSE(frame->m_filterButton->IsLatched());
    EXPECT_FALSE(frame->Records()[1].IsFiltered());
    EXPECT_TRUE(CommandsEnabled());

    // A second selected row: no command acts (no dialog may open), nothing is replotted.
    frame->m_list->Select(2);
    EXPECT_EQ(frame->PlottedRecord(), 1);
    // Compared again after the three commands: an unchanged name shows that none of them recorded
    // an edit.
    const std::string lastEdit = frame->Model().UndoName();
    for (int id : {ID_DELETE, ID_EDIT_TITLE, ID_ADDITIONAL_INFO})
        SendCommand(frame, id);
    EXPECT_EQ(frame->Records().size(), 3u);
    EXPECT_EQ(frame->Model().UndoName(), lastEdit);

    // Deselecting one of the two disables the commands although row 1 is still selected.
    frame->m_list->Select(2, false);
    EXPECT_EQ(Selected(), (std::vector<long>{1}));
    EXPECT_FALSE(CommandsEnabled());
}

TEST_F(RecordListTest, EditingTitleAndInfo) {
    // The first four members say what is done and seen in the dialog, the rest what record 1 must
    // hold afterwards. An empty entry differs by command: as a title it is stored as "-", as
    // additional info it leaves the old text and the saved state alone.
    struct Case {
        int command;
        const char* entered;
        int answer;
        const char* caption;
        const char* title;
        const char* info;
        bool saved;
    } cases[] = {
        {ID_EDIT_TITLE, "Pump test", wxID_OK, "Change Title name", "Pump test", "info 1", false},
        {ID_EDIT_TITLE, "", wxID_OK, "Change Title name", "-", "info 1", false},
        {ID_EDIT_TITLE, "ignored", wxID_CANCEL, "Change Title name", "B", "info 1", true},
        {ID_ADDITIONAL_INFO, "new note", wxID_OK, "Additional Info..", "B", "new note", false},
        {ID_ADDITIONAL_INFO, "", wxID_OK, "Additional Info..", "B", "info 1", true}, // no change
        {ID_ADDITIONAL_INFO, "ignored", wxID_CANCEL, "Additional Info..", "B", "info 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " \"" + c.entered + "\"");
        // Emptying and refilling gives each case the same start, title B with "info 1" and a saved
        // model, whatever the case before it changed.
        frame->Model().Replace({}, true);
        AddRecords(3);
        Click(1);
        wxString caption, initial;
        ExpectTextEntry entry(c.entered, c.answer); // named: Capture() returns a reference
        wxTEST_DIALOG(SendCommand(frame, c.command), entry.Capture(&caption, &initial));
        EXPECT_EQ(caption, c.caption);
        // The dialog has to open with the record's present text, not with an empty field.
        EXPECT_EQ(initial, c.command == ID_EDIT_TITLE ? "B" : "info 1");
        EXPECT_EQ(frame->Records()[1].GetTitle(), c.title);
        EXPECT_EQ(frame->Records()[1].GetInfo(), c.info);
        EXPECT_EQ(frame->m_list->GetItemText(1, 0), c.title);
        EXPECT_EQ(frame->Model().IsSaved(), c.saved);
        // An edit rewrites the row's text but must leave it highlighted and current, so that the
        // next command acts on the same record.
        EXPECT_EQ(Selected(), (std::vector<long>{1}));
        EXPECT_EQ(frame->CurrentRow(), 1);
    }
}

TEST_F(RecordListTest, ActivatingARowEditsItsTitle) {
    AddRecords(2);
    Click(0);
    // wxWidgets sends this event for a double click or Enter. It is built without an item index
    // here, so the handler can find record 0 only through the row that Click made current.
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, ID_RECORD_LIST);
    activated.SetEventObject(frame->m_list);
    wxTEST_DIALOG(frame->m_list->GetEventHandler()->ProcessEvent(activated),
                  ExpectTextEntry("Renamed"));
    EXPECT_EQ(frame->Records()[0].GetTitle(), "Renamed");
}

TEST_F(RecordListTest, AfterADeleteOneRowIsHighlightedShownAndActedOn) {
    // With three records, the row to expect is the one before the deleted row, but not below 0: 0
    // gives 0, 1 gives 0 and 2 gives 1.
    struct Case {
        long row;
        std::vector<wxString> titles;
        long after; // highlighted, focused and plotted
    } cases[] = {
        {0, {"B", "C"}, 0}, // the first row goes: the new first row is current
        {1, {"A", "C"}, 0}, // the row before the deleted one is current
        {2, {"A", "B"}, 1}, // the last row goes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("delete row " + std::to_string(c.row));
        frame->Model().Replace({}, true);
        AddRecords(3);
        Click(c.row);
        // Any value other than "0" would do. Without it, the check for "0" after the delete would
        // also pass if the display were not reset.
        frame->m_flowDisplay->SetValue("42"); // a measured value of the deleted record
        SendCommand(frame, ID_DELETE);
        EXPECT_EQ(Titles(), c.titles);
        EXPECT_EQ(Selected(), (std::vector<long>{c.after}));
        EXPECT_EQ(frame->CurrentRow(), c.after);
        EXPECT_EQ(frame->PlottedRecord(), c.after);
        // The series name starts with the record title and goes on after a space. Cutting at the
        // first space works because these titles are single letters.
        EXPECT_EQ(frame->Plot().m_flowSeries->GetName().BeforeFirst(' '),
                  c.titles[size_t(c.after)]);
        EXPECT_EQ(frame->m_flowDisplay->GetValue(), "0");
        EXPECT_TRUE(CommandsEnabled());
        EXPECT_FALSE(frame->Model().IsSaved());

        // Undo puts it back at its row, highlighted and plotted, and the workspace is saved.
        const wxString title(1, char('A' + c.row));
        EXPECT_EQ(frame->m_dataMenu->GetLabel(ID_UNDO), "Undo Delete \"" + title + "\"");
        SendMenu(frame, ID_UNDO);
        EXPECT_EQ(Titles(), (std::vector<wxString>{"A", "B", "C"}));
        EXPECT_EQ(Selected(), (std::vector<long>{c.row}));
        EXPECT_EQ(frame->PlottedRecord(), c.row);
        EXPECT_TRUE(frame->Model().IsSaved());
        // One undo uses up the history although three records were added before the delete, so
        // adding them left no step to undo.
        EXPECT_FALSE(frame->m_dataMenu->IsEnabled(ID_UNDO));
        EXPECT_EQ(frame->m_dataMenu->GetLabel(ID_REDO), "Redo Delete \"" + title + "\"");
    }
    // The last record goes: nothing is shown, nothing can be acted on.
    frame->Model().Replace({}, true);
    AddRecords(1);
    Click(0);
    SendCommand(frame, ID_DELETE);
    EXPECT_EQ(frame->PlottedRecord(), -1);
    EXPECT_FALSE(frame->m_deleteButton->IsEnabled());
    // An empty series name means that the plot has let go of the deleted record as well, not just
    // the list.
    EXPECT_TRUE(frame->Plot().m_flowSeries->GetName().empty());
}

TEST_F(RecordListTest, FilterButtonActsOnTheCurrentRowOnly) {
    AddRecords(2);
    SendCommand(frame, ID_FILTER); // no current row: nothing changes
    EXPECT_FALSE(frame->Model().Filter().on);
    EXPECT_FALSE(frame->m_filterButton->IsLatched());
    EXPECT_FALSE(frame->Records()[0].IsFiltered());

    Click(0);
    SendCommand(frame, ID_FILTER);
    EXPECT_TRUE(frame->Model().Filter().on);
    EXPECT_TRUE(frame->m_filterButton->IsLatched());
    EXPECT_FLOAT_EQ(frame->Records()[0].Flow()[2], 1.8f); // 9 spread over 5 points
    EXPECT_FALSE(frame->Records()[1].IsFiltered());

    // The second press brings back exactly the measured samples, so filtering must not lose them.
    // The comparison is exact, with no tolerance for rounding.
    SendCommand(frame, ID_FILTER);
    EXPECT_FALSE(frame->Model().Filter().on);
    EXPECT_FALSE(frame->m_filterButton->IsLatched());
    EXPECT_EQ(frame->Records()[0].Flow(), (Series{0, 0, 9, 0, 0}));
}

TEST_F(RecordListTest, FilterSettingsRefiltersWithTheNewWidth) {
    AddRecords(1);
    Click(0);
    SendCommand(frame, ID_FILTER); // on, 5 points

    wxString label;
    wxTEST_DIALOG(SendMenu(frame, ID_FILTER_SETTINGS),
                  wxExpectModal<FilterDialog>(1, wxID_OK, &label));
    // The label gives the number of points, twice the half-width plus one: a half-width of 2 reads
    // as 5 points.
    EXPECT_EQ(label, "5 point Moving average Filter");
    EXPECT_EQ(frame->Model().Filter().halfWidth, 1);
    EXPECT_TRUE(frame->Model().Filter().on);
    // Values already smoothed feed into the next ones. Index 1 is (0+0+9)/3 = 3, index 2 is
    // (3+9+0)/3 = 4 and index 3 is (4+0+0)/3 = 4/3. They start from the measured 9 and not from
    // the 1.8 of the five-point filter, so a new width must refilter the original samples.
    EXPECT_EQ(frame->Records()[0].Flow(), (Series{0, 3, 4, 4.0f / 3, 0})); // over 3 points

    // Dragging to 7 updates the dialog's label, but Cancel must leave both the stored width and
    // the filtered samples as they were.
    wxTEST_DIALOG(SendMenu(frame, ID_FILTER_SETTINGS), wxExpectModal<FilterDialog>(7, wxID_CANCEL));
    EXPECT_EQ(frame->Model().Filter().halfWidth, 1);
    EXPECT_FLOAT_EQ(frame->Records()[0].Flow()[2], 4.0f);

    SendCommand(frame, ID_FILTER); // off, then a new width keeps it off
    wxTEST_DIALOG(SendMenu(frame, ID_FILTER_SETTINGS), wxExpectModal<FilterDialog>(4));
    EXPECT_EQ(frame->Model().Filter().halfWidth, 4);
    EXPECT_FALSE(frame->Model().Filter().on);
    EXPECT_FALSE(frame->Records()[0].IsFiltered());
}

TEST_F(FrameTest, RecordListDurationsBeyondADay) {
    Storage r("1/01/2020 1:00:00", 1000, 1, false);
    // 25 × 3600 + 61 = 90061 samples of one second each. The hours run on past 24 and do not start
    // again at 0.
    for (int k = 0; k < 25 * 3600 + 61; ++k)
        r.AddSample(float(k), 0, 0, 0);
    frame->Model().Append(r);
    EXPECT_EQ(frame->m_list->GetItemText(0, 3), "25:01:01");
}

TEST_F(FrameTest, TheVolumeHeaderNamesTheUnitOfTheRecordsShown) {
    // GetColumn fills in just the fields named in the mask, so the mask has to be set before the
    // call or the text would stay empty.
    const auto header = [this] {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        frame->m_list->GetColumn(4, column);
        return column.GetText();
    };
    // The third constructor argument sets the volume unit: 1 for litres, 0 for gallons.
    const Storage litres("1/01/2020 1:00:00", 1000, 1, false);
    const Storage gallons("1/01/2020 1:00:00", 1000, 0, false);
    // The header names a unit if all the records share it. A mixed list shows the bare word, as no
    // single unit would be right for every row.
    const struct {
        std::vector<Storage> records;
        const char* title;
    } cases[] = {{{gallons}, "Volume (G)"},
                 {{litres, litres}, "Volume (L)"},
                 {{gallons, litres}, "Volume"},
                 {{gallons, gallons}, "Volume (G)"}};
    // The same window goes through the cases in turn, so the last one also checks that the unit
    // returns after a mixed list.
    for (const auto& c : cases) {
        frame->Model().Replace(c.records, true);
        EXPECT_EQ(header(), c.title);
    }
}

TEST_F(FrameTest, TheRecordListShowsAHundredThousandRecordsAsTheyAre) {
    std::vector<Storage> records;
    for (int i = 0; i < 100000; ++i) {
        records.emplace_back("1/01/2020 1:00:00", 1000, 1, false);
        std::string title = "R"; // ("R" + to_string trips a false GCC 12 overflow warning)
        title += std::to_string(i);
        records.back().SetTitle(title);
    }
    // The records go in with one call and are moved, so the local vector must not be used after
    // this.
    frame->Model().Replace(std::move(records), true);
    EXPECT_EQ(frame->m_list->GetItemCount(), 100000);
    EXPECT_EQ(frame->m_list->GetItemText(99999, 0), "R99999");
    // A row far from both ends, to show that focus, selection and button state work by row number
    // in a list of this size.
    frame->m_list->Focus(77777);
    frame->m_list->Select(77777);
    EXPECT_EQ(frame->CurrentRow(), 77777);
    EXPECT_TRUE(frame->m_deleteButton->IsEnabled());
}

} // namespace
