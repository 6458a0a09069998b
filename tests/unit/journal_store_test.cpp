// Per-capture journals: what comes back after a crash, what another running instance sees, and
// what a damaged or foreign file in the folder gets (read what can be, never write over it).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "device/JournalStore.h"
#include "device/LiveJournal.h"

namespace fs = std::filesystem;

namespace {

Storage Header(const char* start) {
    Storage s(start, 1000, 1, false);
    s.SetCalibration(102, 12, 50, 'b');
    s.SetSerialNumber(4711);
    s.SetTitle("Live");
    return s;
}

std::vector<RawSample> Samples(int n, uint16_t first = 100) {
    std::vector<RawSample> v;
    for (int k = 0; k < n; ++k)
        v.push_back(RawSample{static_cast<uint16_t>(first + k), 300});
    return v;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Expected {
    bool readable;
    size_t samples;
    bool damaged;
};

class JournalStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/dls_journal_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        folder = dir + "/journals";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes a journal file by hand, as a crash or a fault left it.
    void Put(const std::string& name, const std::string& text) {
        fs::create_directories(folder);
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }

    std::string dir, folder;
};

TEST_F(JournalStoreTest, WhatComesBackAfterACrash) {
    using Held = std::vector<std::unique_ptr<CaptureJournal>>;
    const std::string header = JournalHeader(Header("03/07/2012 13:05:09"), 0);
    struct Case {
        const char* name;
        // Runs the first instance; what it returns is still held when the second one looks.
        std::function<Held(JournalStore&)> before;
        std::vector<Expected> whileHeld; // what a second instance sees meanwhile
        std::vector<Expected> after;     // and once the first one is gone (crashed)
    } cases[] = {
        {"one capture, another instance looking",
         [](JournalStore& a) {
             Held held;
             held.push_back(a.Create(Header("01/01/2020 10:00:00")));
             held.back()->Append(Samples(5));
             return held;
         },
         {},
         {{true, 5, false}}},
        {"two captures in one session: the first stopped, not saved",
         [](JournalStore& a) {
             Held held;
             held.push_back(a.Create(Header("01/01/2020 10:00:00")));
             held.back()->Append(Samples(3));
             held.back()->Finish();
             held.push_back(a.Create(Header("01/01/2020 11:00:00")));
             held.back()->Append(Samples(7));
             return held;
         },
         {},
         {{true, 3, false}, {true, 7, false}}},
        {"restored and unsaved, then a new capture",
         [this, header](JournalStore& a) {
             Put("old.journal", header + "1 2\n3 4\n");
             Held held;
             for (RecoveredJournal& r : a.Recover())
                 held.push_back(std::move(r.journal));
             held.push_back(a.Create(Header("01/01/2020 11:00:00")));
             held.back()->Append(Samples(4));
             return held;
         },
         {},
         {{true, 2, false}, {true, 4, false}}},
        {"saved: removed",
         [](JournalStore& a) {
             Held held;
             held.push_back(a.Create(Header("01/01/2020 10:00:00")));
             held.back()->Append(Samples(5));
             EXPECT_TRUE(held.back()->Remove());
             EXPECT_FALSE(fs::exists(held.back()->Path()));
             return held;
         },
         {},
         {}},
        {"damaged in the middle, cut at the end, unreadable, a link and a pipe",
         [this, header](JournalStore&) {
             Put("a-damaged.journal", header + "1 2\n3 4\n5 x\n6 7\n");
             Put("b-cut.journal", header + "1 2\n3 4\n5");
             Put("c-unreadable.journal", "DLS live journal 1\n1000 1 zz\n");
             fs::create_directories(folder);
             Put("target", "keep me");
             fs::create_symlink(folder + "/target", folder + "/d-link.journal");
             EXPECT_EQ(mkfifo((folder + "/e-pipe.journal").c_str(), 0600), 0);
             return Held{};
         },
         {{true, 2, true},
          {true, 2, false},
          {false, 0, false},
          {false, 0, false},
          {false, 0, false}},
         {{true, 2, true},
          {true, 2, false},
          {false, 0, false},
          {false, 0, false},
          {false, 0, false}}},
    };
    auto check = [](std::vector<RecoveredJournal>& got, const std::vector<Expected>& want,
                    const char* when) {
        ASSERT_EQ(got.size(), want.size()) << when;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].readable, want[i].readable) << when << " " << got[i].path;
            EXPECT_EQ(got[i].sampleCount, want[i].samples) << when << " " << got[i].path;
            EXPECT_EQ(got[i].damaged, want[i].damaged) << when << " " << got[i].path;
            EXPECT_EQ(got[i].journal != nullptr, want[i].readable);
            EXPECT_EQ(got[i].problem.empty(), want[i].readable && !want[i].damaged);
            if (got[i].readable) {
                EXPECT_EQ(got[i].record.GetSampleCount(), got[i].sampleCount);
            }
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::map<std::string, std::string> before;
        {
            JournalStore first(folder);
            Held held = c.before(first);
            if (fs::exists(folder))
                for (const auto& entry : fs::directory_iterator(folder))
                    if (entry.is_regular_file() && !entry.is_symlink())
                        before[entry.path().string()] = Contents(entry.path().string());
            JournalStore second(folder);
            std::vector<RecoveredJournal> seen = second.Recover();
            check(seen, c.whileHeld, "while held");
        } // the first instance crashes: its journals stay, their locks go
        JournalStore third(folder);
        std::vector<RecoveredJournal> found = third.Recover();
        check(found, c.after, "after");
        // Recovering reads: every file is as it was, the link's target too.
        for (const auto& [path, text] : before)
            if (fs::exists(path)) {
                EXPECT_EQ(Contents(path), text) << path;
            }
        if (fs::exists(folder + "/target")) {
            EXPECT_EQ(Contents(folder + "/target"), "keep me");
        }
        // Taken over: a fourth instance sees only what nobody holds.
        EXPECT_EQ(JournalStore(folder).Recover().size(),
                  static_cast<size_t>(std::count_if(found.begin(), found.end(),
                                                    [](auto& r) { return !r.readable; })));
    }
}

TEST_F(JournalStoreTest, SamplesAndHeaderComeBackAsWritten) {
    JournalStore store(folder);
    std::string error;
    std::unique_ptr<CaptureJournal> journal = store.Create(Header("03/07/2012 13:05:09"), &error);
    ASSERT_TRUE(journal) << error;
    struct stat st {};
    ASSERT_EQ(stat(journal->Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(journal->Append(Samples(3, 16380)));
    EXPECT_TRUE(journal->Append({}));
    journal->Finish();
    EXPECT_FALSE(journal->Append(Samples(1))); // finished: no more samples
    journal.reset();

    std::vector<RecoveredJournal> found = JournalStore(folder).Recover();
    ASSERT_EQ(found.size(), 1u);
    Storage expected = Header("03/07/2012 13:05:09");
    for (const RawSample& s : Samples(3, 16380))
        expected.AddRawSample(s.flow, s.pressure);
    const Storage& got = found[0].record;
    EXPECT_EQ(found[0].startText, "03/07/2012 13:05:09");
    EXPECT_EQ(got.GetTitle(), "Live");
    EXPECT_EQ(got.GetSerialNumber(), 4711);
    EXPECT_EQ(got.GetPressureUnit(), 'b');
    ASSERT_EQ(got.GetSampleCount(), 3u);
    EXPECT_EQ(got.GetLastSample().flow, expected.GetLastSample().flow);
    EXPECT_EQ(got.GetLastSample().pressure, expected.GetLastSample().pressure);
    EXPECT_GT(found[0].createdMicros, 0);

    // Declined: gone for good.
    EXPECT_TRUE(found[0].journal->Remove());
    EXPECT_TRUE(JournalStore(folder).Recover().empty());
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(JournalStoreTest, AFolderThatCannotBeMadeIsSaid) {
    Put("file", "x");
    std::string error;
    EXPECT_FALSE(JournalStore(folder + "/file/sub").Create(Header("x"), &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
