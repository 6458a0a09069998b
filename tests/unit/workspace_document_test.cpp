// The workspace as one document: hand-set categories in the one history, the saved flag, the
// file beside the workspace and the user's water-use files, attacked as a hostile user would.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "data/WorkspaceFile.h"
#include "document/WorkspaceDocument.h"

namespace {

namespace fs = std::filesystem;

// Three draws of one sample, 20 s of nothing between them: events starting at 0 s, 21 s and
// 42 s with the default gap of 10 s, one event with a gap of 30 s.
Storage Draws(const std::string& title) {
    Storage r("01/03/2026 08:00:00", 1000, 1, false);
    r.SetTitle(title);
    r.SetPressureUnit('b');
    float volume = 0;
    for (int i = 0; i < 50; ++i) {
        const float q = (i == 0 || i == 21 || i == 42) ? 6.0f : 0.0f;
        volume += q / 60;
        r.AddSample(static_cast<float>(i + 1), q, 4.0f, volume);
    }
    return r;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spit(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class Folder {
  public:
    Folder() {
        char pattern[] = "/tmp/dls-document-XXXXXX";
        m_path = mkdtemp(pattern) ? pattern : "";
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
};

// The category the document gives the event of a record starting at start, "" when none.
std::string CategoryAt(WorkspaceDocument& doc, int record, double start) {
    for (const FlowEvent& e : doc.EndUses(record))
        if (e.start == start)
            return std::string(EndUseName(e.category)) + (e.handSet ? " by hand" : "");
    return "";
}

FlowEvent EventAt(WorkspaceDocument& doc, int record, double start) {
    for (const FlowEvent& e : doc.EndUses(record))
        if (e.start == start) return e;
    ADD_FAILURE() << "no event at " << start;
    return {};
}

int RecordTitled(const WorkspaceDocument& doc, const std::string& title) {
    for (std::size_t i = 0; i < doc.Records().size(); ++i)
        if (doc.Records()[i].GetTitle() == title) return static_cast<int>(i);
    return -1;
}

// One history: each step acts, then the category of B's second event, the saved flag and what
// Undo offers are as the row says.
TEST(WorkspaceDocument, HandSetCategoriesAreStepsOfTheOneHistory) {
    Folder folder;
    const std::string path = folder / "job.kvo";
    ASSERT_TRUE(WriteWorkspaceFile(path, {Draws("A"), Draws("B")}, nullptr));
    WorkspaceDocument doc;
    ASSERT_TRUE(doc.Open(path).ok);

    const auto b = [&doc] { return RecordTitled(doc, "B"); };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* category; // of B's event at 21 s; "" when B is gone, "rules" by the rules
        bool saved;
        const char* undo;
    };
    const Step steps[] = {
        {"opened", [] {}, "rules", true, ""},
        {"set by hand",
         [&] { EXPECT_TRUE(doc.SetCategory(EventAt(doc, b(), 21), EndUse::Shower)); },
         "shower by hand", false, "End use \"B\""},
        {"the same again is no step",
         [&] { EXPECT_FALSE(doc.SetCategory(EventAt(doc, b(), 21), EndUse::Shower)); },
         "shower by hand", false, "End use \"B\""},
        {"title after it", [&] { doc.Model().EditTitle(0, "A2"); }, "shower by hand", false,
         "Title \"A\""},
        {"undo: the title first", [&] { doc.Model().Undo(); }, "shower by hand", false,
         "End use \"B\""},
        {"undo: then the category", [&] { doc.Model().Undo(); }, "rules", true, ""},
        {"redo", [&] { doc.Model().Redo(); }, "shower by hand", false, "End use \"B\""},
        {"delete B", [&] { doc.Model().Delete(b()); }, "", false, "Delete \"B\""},
        {"undo the delete: the category comes back with B", [&] { doc.Model().Undo(); },
         "shower by hand", false, "End use \"B\""},
        {"filter on B", [&] { doc.Model().SetCurrent(b()), doc.Model().ToggleFilter(); },
         "shower by hand", false, "Filter \"B\""},
        {"saved", [&] { EXPECT_TRUE(doc.Save(path).complete); }, "shower by hand", true,
         "Filter \"B\""},
        {"reopened", [&] { ASSERT_TRUE(doc.Open(path).ok); }, "shower by hand", true, ""},
        {"downloaded records replace them", [&] { doc.Replace({Draws("B")}, false); }, "rules",
         false, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const std::string category = b() >= 0 ? CategoryAt(doc, b(), 21) : "";
        if (std::string(step.category) == "rules")
            EXPECT_EQ(category.find("by hand"), std::string::npos) << category;
        else
            EXPECT_EQ(category, step.category);
        EXPECT_EQ(doc.IsSaved(), step.saved);
        EXPECT_EQ(doc.Model().UndoName(), step.undo);
    }
    EXPECT_EQ(doc.AnnotationCount(), 0u);
}

TEST(WorkspaceDocument, SidecarLayouts) {
    struct Case {
        const char* text;
        std::size_t entries;
        bool incomplete;
        const char* says;
    };
    const Case cases[] = {
        {"enduses 1\r\n1 2 21.000 bath\r\n2 1 1.000 leak\r\n", 2, false, ""},
        {"enduses 1\n\n1 2 22 bath\n", 1, false, ""},
        {"", 0, true, "not an end-use file"},
        {"enduses 2\r\n1 2 22.000 bath\r\n", 0, true, "newer version"},
        // A category a newer version added: the rest is kept, the line named.
        {"enduses 1\r\n1 1 1.000 future-use\r\n1 2 22.000 bath\r\n", 1, true, "line 2"},
        {"enduses 1\r\n1 2 bath\r\n2 1 1 leak\r\n", 1, true, "expected record"},
        {"enduses 1\r\n0 2 21 bath\r\n", 0, true, "no such event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const EndUseFileRead read = ParseEndUseFile(c.text, "x.enduses");
        EXPECT_EQ(read.entries.size(), c.entries);
        EXPECT_EQ(read.incomplete, c.incomplete);
        EXPECT_NE(read.problem.find(c.says), std::string::npos) << read.problem;
    }
    EXPECT_EQ(FormatEndUseFile({{0, 2, 22, EndUse::Bath}, {1, 1, 1.5, EndUse::Leak}}),
              "enduses 1\r\n1 2 22.000 bath\r\n2 1 1.500 leak\r\n");
}

// Another gap joins the three draws into one event starting at 0 s: the category on the first
// stays, the one on the second names no event any more and is dropped, and says so.
TEST(WorkspaceDocument, AnotherGapKeepsCategoriesOnTheirEventOrSaysTheyWentAndCachesEndUses) {
    WorkspaceDocument doc;
    doc.Replace({Draws("A")}, true, "");
    ASSERT_TRUE(doc.SetCategory(EventAt(doc, 0, 0), EndUse::Tap));
    ASSERT_TRUE(doc.SetCategory(EventAt(doc, 0, 21), EndUse::Bath));
    const std::size_t computed = doc.Computations();
    doc.EndUses(0);
    doc.AllEndUses();
    EXPECT_EQ(doc.Computations(), computed) << "shown again, not computed again";

    WaterUseSettings wide = doc.Settings();
    wide.events.gapSeconds = 30;
    std::string error, dropped;
    EXPECT_TRUE(doc.SetSettings(wide, &error, &dropped)) << error;
    EXPECT_NE(dropped.find("0:00:21"), std::string::npos) << dropped;
    ASSERT_EQ(doc.EndUses(0).size(), 1u);
    EXPECT_EQ(CategoryAt(doc, 0, 0), "tap by hand");
    EXPECT_EQ(doc.AnnotationCount(), 1u);
    EXPECT_EQ(doc.Computations(), computed + 1);

    // New samples: computed again, once.
    doc.Model().AppendSamples(0, [](Storage& r) { r.AddSample(51, 0, 4, 0.3f); });
    doc.EndUses(0);
    doc.EndUses(0);
    EXPECT_EQ(doc.Computations(), computed + 2);
}

// What can be at NAME.kvo.enduses: whatever it is, the workspace opens without waiting, the
// user is told, nothing is written through a link, and the thing itself is still there after
// a Save (moved aside when it was in the way).
TEST(WorkspaceDocument, HostileFilesBesideTheWorkspace) {
    struct Case {
        const char* what;
        std::function<void(const std::string& sidecar, const Folder& f)> make;
        bool aside; // moved aside at the Save
    };
    const Case cases[] = {
        {"a link to another file",
         [](const std::string& s, const Folder& f) {
             Spit(f / "precious.txt", "precious");
             ASSERT_EQ(symlink((f / "precious.txt").c_str(), s.c_str()), 0);
         },
         true},
        {"a pipe",
         [](const std::string& s, const Folder&) { ASSERT_EQ(mkfifo(s.c_str(), 0600), 0); }, true},
        {"a link to a device that never ends",
         [](const std::string& s, const Folder&) { ASSERT_EQ(symlink("/dev/zero", s.c_str()), 0); },
         true},
        {"a huge file",
         [](const std::string& s, const Folder&) {
             Spit(s, "enduses 1\r\n");
             ASSERT_EQ(truncate(s.c_str(), static_cast<off_t>(kMaxEndUseFileBytes) + 1), 0);
         },
         true},
        {"a damaged file", [](const std::string& s, const Folder&) { Spit(s, "garbage\n"); }, true},
        {"a link that cannot be read (a loop)",
         [](const std::string& s, const Folder&) { ASSERT_EQ(symlink(s.c_str(), s.c_str()), 0); },
         true},
        {"a folder",
         [](const std::string& s, const Folder&) { ASSERT_EQ(mkdir(s.c_str(), 0700), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const std::string path = folder / "job.kvo";
        const std::string sidecar = path + ".enduses";
        ASSERT_TRUE(WriteWorkspaceFile(path, {Draws("A")}, nullptr));
        c.make(sidecar, folder);
        struct stat before {};
        ASSERT_EQ(lstat(sidecar.c_str(), &before), 0);

        WorkspaceDocument doc;
        const DocumentOpen open = doc.Open(path);
        ASSERT_TRUE(open.ok);
        EXPECT_NE(open.notice.find(sidecar), std::string::npos) << open.notice;
        EXPECT_TRUE(doc.IsSaved());
        ASSERT_TRUE(doc.SetCategory(EventAt(doc, 0, 21), EndUse::Bath));

        const DocumentSave save = doc.Save(path);
        EXPECT_TRUE(save.complete) << save.error;
        EXPECT_TRUE(doc.IsSaved());
        struct stat aside {};
        EXPECT_EQ(lstat((sidecar + ".damaged").c_str(), &aside) == 0, c.aside);
        EXPECT_EQ(aside.st_ino, before.st_ino) << "the very same thing, kept";
        EXPECT_NE(save.notice.find(".damaged"), std::string::npos) << save.notice;
        if (fs::exists(folder / "precious.txt")) {
            EXPECT_EQ(Slurp(folder / "precious.txt"), "precious");
        }
        EXPECT_EQ(Slurp(sidecar), "enduses 1\r\n1 2 21.000 bath\r\n");
    }
}

TEST(WorkspaceDocument, UnreadableSidecarIsKeptWhenNotRoot) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file: the link loop above stands for it";
    Folder folder;
    const std::string path = folder / "job.kvo";
    ASSERT_TRUE(WriteWorkspaceFile(path, {Draws("A")}, nullptr));
    Spit(path + ".enduses", "enduses 1\r\n1 2 21.000 bath\r\n");
    chmod((path + ".enduses").c_str(), 0);
    WorkspaceDocument doc;
    EXPECT_NE(doc.Open(path).notice, "");
    EXPECT_TRUE(doc.Save(path).complete);
    EXPECT_TRUE(fs::exists(path + ".enduses.damaged"));
}

// Save over another workspace: its file beside goes with it, never taken over.
TEST(WorkspaceDocument, SaveOverAnotherNameTakesNoCategoriesOfTheOldFile) {
    Folder folder;
    const std::string other = folder / "other.kvo";
    ASSERT_TRUE(WriteWorkspaceFile(other, {Draws("X")}, nullptr));
    Spit(other + ".enduses", "enduses 1\r\n1 1 1.000 toilet\r\n");

    WorkspaceDocument doc;
    doc.Replace({Draws("A")}, false);
    ASSERT_TRUE(doc.Save(other).complete);
    EXPECT_FALSE(fs::exists(other + ".enduses"));
    WorkspaceDocument reopened;
    ASSERT_TRUE(reopened.Open(other).ok);
    EXPECT_EQ(CategoryAt(reopened, 0, 0).find("by hand"), std::string::npos);

    ASSERT_TRUE(doc.SetCategory(EventAt(doc, 0, 42), EndUse::Tap));
    ASSERT_TRUE(doc.Save(other).complete);
    EXPECT_EQ(Slurp(other + ".enduses"), "enduses 1\r\n1 3 42.000 tap\r\n");
}

// The second write fails: the records are on disk, the document says it is not saved.
TEST(WorkspaceDocument, FailedSidecarWriteLeavesTheDocumentUnsaved) {
    Folder folder;
    const std::string path = folder / "job.kvo";
    WorkspaceDocument doc;
    doc.Replace({Draws("A")}, false);
    ASSERT_TRUE(doc.SetCategory(EventAt(doc, 0, 21), EndUse::Bath));
    // A pipe that cannot be moved aside: its name is taken for every copy.
    ASSERT_EQ(mkfifo((path + ".enduses").c_str(), 0600), 0);
    for (int n = 1; n < 100; ++n)
        Spit(path + ".enduses.damaged" + (n > 1 ? "." + std::to_string(n) : ""), "");
    const DocumentSave save = doc.Save(path);
    EXPECT_TRUE(save.records);
    EXPECT_FALSE(save.complete);
    EXPECT_NE(save.error.find("not"), std::string::npos);
    EXPECT_FALSE(doc.IsSaved());
    EXPECT_EQ(doc.Model().FileName(), path);
    struct stat st {};
    ASSERT_EQ(lstat((path + ".enduses").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The user's rules and settings: whatever is at their names, the document opens without
// waiting and says why it uses the defaults; a write never goes through a link, and a failed
// rules write keeps the gap.
TEST(WorkspaceDocument, HostileUserWaterUseFiles) {
    struct Case {
        const char* what;
        std::function<void(const std::string& at)> make;
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        {"a device", [](const std::string& at) { ASSERT_EQ(symlink("/dev/zero", at.c_str()), 0); }},
        {"huge",
         [](const std::string& at) {
             Spit(at, "");
             ASSERT_EQ(truncate(at.c_str(), off_t{64} << 20), 0);
         }},
        {"unreadable",
         [](const std::string& at) { ASSERT_EQ(symlink(at.c_str(), at.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        for (const char* name : {kEndUseRulesFileName, kWaterUseSettingsFileName}) {
            SCOPED_TRACE(std::string(c.what) + " at " + name);
            Folder folder;
            c.make(folder / name);
            WorkspaceDocument doc;
            const std::string problems = doc.LoadUserSettings(folder.Path());
            EXPECT_NE(problems.find(folder / name), std::string::npos) << problems;
            EXPECT_EQ(doc.Settings(), WaterUseSettings());
        }
    }
    Folder folder;
    Spit(folder / "elsewhere.ini", "mine");
    ASSERT_EQ(symlink((folder / "elsewhere.ini").c_str(), (folder / kEndUseRulesFileName).c_str()),
              0);
    Spit(folder / kWaterUseSettingsFileName, "gap_seconds=12\nleak_minutes=0\n");
    WorkspaceDocument doc;
    doc.LoadUserSettings(folder.Path());
    EXPECT_EQ(doc.Settings().events.gapSeconds, 12);
    EXPECT_EQ(doc.Settings().events.leakMinutes, 0) << "no leak search is a setting of its own";
    WaterUseSettings settings = doc.Settings();
    settings.events.gapSeconds = 0.0004; // accepted by the dialog: above 0
    settings.events.leakMinutes = 90.125;
    std::string error;
    EXPECT_FALSE(doc.SetRulesAndSettings(doc.Rules(), settings, &error));
    EXPECT_NE(error.find("end-use rules were not saved"), std::string::npos) << error;
    EXPECT_EQ(Slurp(folder / "elsewhere.ini"), "mine");
    WorkspaceDocument restarted;
    restarted.LoadUserSettings(folder.Path());
    EXPECT_EQ(restarted.Settings().events.gapSeconds, 0.0004);
    EXPECT_EQ(restarted.Settings().events.leakMinutes, 90.125);
}

} // namespace
