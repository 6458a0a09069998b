// The workspace model: indices that follow every operation, one notification each, the saved
// state and the undo history.
#include <functional>

#include <gtest/gtest.h>

#include "data/Workspace.h"

namespace {

Storage Titled(const std::string& title) {
    Storage r("1/01/2020 1:00:00", 1000, 1, false);
    r.SetTitle(title);
    for (float v : {0.0f, 0.0f, 9.0f, 0.0f, 0.0f})
        r.AddSample(float(r.GetSampleCount()), v, v, v);
    return r;
}

struct Counter : WorkspaceListener {
    void OnWorkspaceChanged(const WorkspaceChange& c) override {
        ++calls;
        last = c;
    }
    int calls = 0;
    WorkspaceChange last;
};

// A, B, C from a file, then a live capture "L" at the end, B current.
class WorkspaceModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ws.Replace({Titled("A"), Titled("B"), Titled("C")}, true, "w.kvo");
        ws.StartLive(Titled("L"));
        ws.SetCurrent(1);
        ws.AddListener(&seen);
    }
    std::string TitleAt(int index) const {
        return ws.Valid(index) ? ws.Records()[static_cast<size_t>(index)].GetTitle() : "";
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> t;
        for (const Storage& r : ws.Records())
            t.push_back(r.GetTitle());
        return t;
    }

    Workspace ws;
    Counter seen;
};

TEST_F(WorkspaceModelTest, EveryOperationKeepsTheIndicesOnTheirRecords) {
    struct Case {
        const char* name;
        std::function<void(Workspace&)> op;
        std::vector<std::string> titles;
        const char* current; // "" for none
        const char* live;
    } cases[] = {
        {"delete before the current", [](Workspace& w) { w.Delete(0); }, {"B", "C", "L"}, "B", "L"},
        {"delete the current", [](Workspace& w) { w.Delete(1); }, {"A", "C", "L"}, "A", "L"},
        {"delete the first",
         [](Workspace& w) { w.SetCurrent(0), w.Delete(0); },
         {"B", "C", "L"},
         "B",
         "L"},
        {"delete the live record", [](Workspace& w) { w.Delete(3); }, {"A", "B", "C"}, "C", ""},
        {"title", [](Workspace& w) { w.EditTitle(2, ""); }, {"A", "B", "-", "L"}, "-", "L"},
        {"notes", [](Workspace& w) { w.EditInfo(0, "n"); }, {"A", "B", "C", "L"}, "A", "L"},
        {"filter", [](Workspace& w) { w.ToggleFilter(); }, {"A", "B", "C", "L"}, "B", "L"},
        {"filter width", [](Workspace& w) { w.SetFilterWidth(1); }, {"A", "B", "C", "L"}, "B", "L"},
        {"append",
         [](Workspace& w) { w.Append(Titled("R")); },
         {"A", "B", "C", "L", "R"},
         "B",
         "L"},
        {"samples",
         [](Workspace& w) { w.AppendSamples(3, [](Storage&) {}); },
         {"A", "B", "C", "L"},
         "B",
         "L"},
        {"undo a delete",
         [](Workspace& w) { w.Delete(0), w.SetCurrent(2), w.Undo(); },
         {"A", "B", "C", "L"},
         "A",
         "L"},
        {"redo a delete",
         [](Workspace& w) { w.Delete(0), w.Undo(), w.Redo(); },
         {"B", "C", "L"},
         "B",
         "L"},
        {"replace", [](Workspace& w) { w.Replace({Titled("X")}, false); }, {"X"}, "", ""},
        {"no current", [](Workspace& w) { w.SetCurrent(7); }, {"A", "B", "C", "L"}, "", "L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const int before = seen.calls;
        c.op(ws);
        EXPECT_EQ(Titles(), c.titles);
        EXPECT_EQ(TitleAt(ws.Current()), c.current);
        EXPECT_EQ(TitleAt(ws.Live()), c.live);
        EXPECT_GT(seen.calls, before);
        ws.RemoveListener(&seen);
    }
}

TEST_F(WorkspaceModelTest, OneNotificationPerOperation) {
    ws.Delete(1);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.last.rows && seen.last.current && seen.last.history);
    ws.EditInfo(0, "");
    EXPECT_EQ(seen.calls, 1) << "an empty note changes nothing";
    ws.AppendSamples(2, [](Storage& r) { r.AddRawSample(1, 1); });
    EXPECT_EQ(seen.calls, 2);
    EXPECT_FALSE(seen.last.current);
}

// Views reset what belongs to the record on show (readouts, markers) only when another one
// comes: editing the current record keeps them.
TEST_F(WorkspaceModelTest, TheNoticeSaysCurrentOnlyWhenAnotherRecordBecomesCurrent) {
    const struct {
        const char* name;
        std::function<void(Workspace&)> op;
        bool current;
    } cases[] = {
        {"title of the current", [](Workspace& w) { w.EditTitle(1, "b"); }, false},
        {"notes of the current", [](Workspace& w) { w.EditInfo(1, "n"); }, false},
        {"filter", [](Workspace& w) { w.ToggleFilter(); }, false},
        {"filter width", [](Workspace& w) { w.SetFilterWidth(3); }, false},
        {"the current again", [](Workspace& w) { w.SetCurrent(1); }, false},
        {"undo a title", [](Workspace& w) { w.EditTitle(1, "b"), w.Undo(); }, false},
        {"title of another", [](Workspace& w) { w.EditTitle(0, "a"); }, true},
        {"another row", [](Workspace& w) { w.SetCurrent(2); }, true},
        {"delete the current", [](Workspace& w) { w.Delete(1); }, true},
        {"undo on another record",
         [](Workspace& w) { w.EditTitle(0, "a"), w.SetCurrent(1), w.Undo(); }, true},
        {"replace", [](Workspace& w) { w.Replace({Titled("X")}, false); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.op(ws);
        EXPECT_EQ(seen.last.current, c.current);
        ws.RemoveListener(&seen);
    }
}

TEST_F(WorkspaceModelTest, IdsFollowTheirRecordsThroughDeleteAndUndo) {
    const RecordId b = ws.IdAt(1);
    const RecordId live = ws.IdAt(ws.Live());
    ws.Delete(0);
    EXPECT_EQ(ws.IndexOf(b), 0);
    ws.Delete(0);
    EXPECT_EQ(ws.IndexOf(b), -1);
    ws.Undo();
    EXPECT_EQ(ws.IndexOf(b), 0);
    ws.Undo();
    EXPECT_EQ(ws.IndexOf(b), 1);
    EXPECT_EQ(ws.IndexOf(live), ws.Live());
    EXPECT_NE(ws.IdAt(0), ws.IdAt(1));
}

TEST_F(WorkspaceModelTest, UndoReturnsToTheSavedPointAndNamesWhatItUndoes) {
    ws.MarkSaved("");
    EXPECT_TRUE(ws.IsSaved());
    EXPECT_FALSE(ws.CanUndo());
    EXPECT_EQ(ws.UndoName(), "");

    ws.EditTitle(0, "Kitchen tap");
    ws.Delete(0);
    EXPECT_FALSE(ws.IsSaved());
    EXPECT_EQ(ws.UndoName(), "Delete \"Kitchen tap\"");
    ws.Undo();
    EXPECT_EQ(ws.Current(), 0);
    EXPECT_EQ(TitleAt(0), "Kitchen tap");
    EXPECT_EQ(ws.UndoName(), "Title \"A\"");
    EXPECT_EQ(ws.RedoName(), "Delete \"Kitchen tap\"");
    ws.Undo();
    EXPECT_EQ(TitleAt(0), "A");
    EXPECT_TRUE(ws.IsSaved());
    ws.Redo();
    EXPECT_FALSE(ws.IsSaved());

    // A new edit drops the redo steps, and with them the saved point they led back to.
    ws.Undo();
    ws.MarkSaved("");
    ws.Redo();
    ws.Undo();
    EXPECT_TRUE(ws.IsSaved());
    ws.EditInfo(1, "n");
    EXPECT_FALSE(ws.CanRedo());
    ws.Undo();
    EXPECT_TRUE(ws.IsSaved());
}

TEST_F(WorkspaceModelTest, ChangesOutsideTheHistoryMakeTheSavedPointUnreachable) {
    const std::vector<std::pair<const char*, std::function<void(Workspace&)>>> changes = {
        {"live samples", [](Workspace& w) { w.AppendSamples(3, [](Storage&) {}); }},
        {"a record added", [](Workspace& w) { w.Append(Titled("R")); }},
        {"a download", [](Workspace& w) { w.Replace({Titled("X")}, false); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        SetUp();
        ws.MarkSaved("");
        ws.EditTitle(0, "T");
        change(ws);
        while (ws.Undo()) {
        }
        EXPECT_FALSE(ws.IsSaved());
    }
    // Opening a file is saved, with no history.
    ws.Replace({Titled("X")}, true, "x.kvo");
    EXPECT_TRUE(ws.IsSaved());
    EXPECT_EQ(ws.FileName(), "x.kvo");
    EXPECT_FALSE(ws.CanUndo());
}

TEST_F(WorkspaceModelTest, FilterEditsAreUndoneOnTheirRecord) {
    const Series raw = ws.Records()[1].Flow();
    ASSERT_TRUE(ws.ToggleFilter());
    EXPECT_TRUE(ws.Filter().on);
    EXPECT_TRUE(ws.Records()[1].IsFiltered());
    ws.SetFilterWidth(1);
    EXPECT_EQ(ws.Records()[1].Flow(), (Series{0, 3, 4, 4.0f / 3, 0}));
    ws.SetCurrent(0); // choosing another record leaves this one filtered
    ws.Undo();        // the width
    EXPECT_EQ(ws.Current(), 1);
    EXPECT_EQ(ws.Filter().halfWidth, 2);
    EXPECT_FLOAT_EQ(ws.Records()[1].Flow()[2], 1.8f);
    ws.Undo(); // the filter itself
    EXPECT_FALSE(ws.Filter().on);
    EXPECT_EQ(ws.Records()[1].Flow(), raw);
    EXPECT_EQ(ws.UndoName(), "");

    // Choosing a filtered record shows it unfiltered, the button off.
    ws.Redo();
    ws.SetCurrent(0);
    ws.SetCurrent(1);
    EXPECT_FALSE(ws.Filter().on);
    EXPECT_EQ(ws.Records()[1].Flow(), raw);
    ws.SetCurrent(-1);
    EXPECT_FALSE(ws.ToggleFilter()) << "no current record";
}

TEST_F(WorkspaceModelTest, TheFilterLeavesTheFileAsItIs) {
    // Files keep the measured samples: filtering changes what is shown, not what is saved.
    ws.MarkSaved("w.kvo");
    ASSERT_TRUE(ws.ToggleFilter());
    EXPECT_TRUE(ws.IsSaved());
    ws.SetCurrent(0); // unfilters nothing on the file either
    EXPECT_TRUE(ws.IsSaved());
    ws.EditTitle(0, "Renamed");
    EXPECT_FALSE(ws.IsSaved());
    ws.Undo();
    EXPECT_TRUE(ws.IsSaved());
    // Undone past the filter step, then a new edit: the file still matches the state before.
    ws.Undo();
    ws.SetCurrent(1);
    ASSERT_TRUE(ws.ToggleFilter());
    EXPECT_TRUE(ws.IsSaved());
}

TEST_F(WorkspaceModelTest, TheHistoryIsBounded) {
    for (size_t i = 0; i < Workspace::kHistoryLimit + 5; ++i)
        ws.EditInfo(0, "n" + std::to_string(i));
    size_t steps = 0;
    while (ws.Undo())
        ++steps;
    EXPECT_EQ(steps, Workspace::kHistoryLimit);
    EXPECT_FALSE(ws.IsSaved()) << "the saved point fell off the history";
}

TEST_F(WorkspaceModelTest, ADeletedRecordCanComeBackUntilNoStepHoldsIt) {
    const RecordId b = ws.IdAt(1);
    ASSERT_TRUE(ws.Delete(1));
    EXPECT_EQ(ws.IndexOf(b), -1);
    EXPECT_TRUE(ws.CanComeBack(b));
    ws.Undo();
    ws.Redo();
    EXPECT_TRUE(ws.CanComeBack(b));
    // Its step leaves the history: the listeners hear that records may be gone for good.
    bool forgotten = false;
    for (size_t k = 0; k <= Workspace::kHistoryLimit && !forgotten; ++k) {
        ws.EditTitle(0, "T" + std::to_string(k));
        forgotten = seen.last.forgotten;
    }
    EXPECT_TRUE(forgotten);
    EXPECT_FALSE(ws.CanComeBack(b));

    // Records from no file (a download) leave the workspace untitled: nothing of the old one
    // comes back, and no save goes to the old file.
    const RecordId a = ws.IdAt(0);
    ws.Replace({Titled("X")}, false);
    EXPECT_FALSE(ws.CanComeBack(a));
    EXPECT_EQ(ws.FileName(), "");
}

} // namespace

namespace {

// Deleted records are held by the history once, not copied, and beyond its memory bound the
// oldest deletes are dropped; the newest stays whatever it holds.
TEST(WorkspaceHistory, IsBoundedByMemory) {
    auto big = [](const std::string& title) {
        Storage r("1/01/2020 1:00:00", 1000, 1, false);
        r.SetTitle(title);
        for (int k = 0; k < 1000; ++k)
            r.AddSample(float(k), 1.0f, 2.0f, float(k));
        return r;
    };
    Workspace ws;
    ws.Replace({big("A"), big("B"), big("C"), big("D")}, true, "w.kvo");
    // Room for about two deleted records: each holds 16 KB of samples.
    ws.SetHistoryBytes(40000);
    const float* samplesOfB = ws.Records()[1].Time().data();
    ws.Delete(3);
    ws.Delete(2);
    ws.Delete(1);
    int undone = 0;
    while (ws.Undo())
        ++undone;
    EXPECT_EQ(undone, 2);
    ASSERT_EQ(ws.Count(), 3u);
    EXPECT_EQ(ws.Records()[2].GetTitle(), "C");
    ws.Redo();
    ws.Redo();
    ws.Undo();
    ws.Undo();
    ws.Redo();
    ws.Undo();
    EXPECT_EQ(ws.Records()[1].GetSampleCount(), 1000u);
    EXPECT_EQ(ws.Records()[1].GetTitle(), "B");
    EXPECT_EQ(ws.Records()[1].Time().data(), samplesOfB) << "copied, not moved";

    // One step beyond the bound on its own is still kept.
    ws.SetHistoryBytes(100);
    ws.Delete(0);
    EXPECT_TRUE(ws.Undo());
    EXPECT_EQ(ws.Records()[0].GetTitle(), "A");
}

} // namespace
