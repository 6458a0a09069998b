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
#include <sys/resource.h>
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

// Flows count up from first while the pressure stays at 300, so a sample's flow tells its
// position: Samples(3, 16380) has the flows 16380, 16381 and 16382.
std::vector<RawSample> Samples(int n, uint16_t first = 100) {
    std::vector<RawSample> v;
    for (int k = 0; k < n; ++k)
        v.push_back(RawSample{static_cast<uint16_t>(first + k), 300});
    return v;
}

// Reads in binary so that NULs and line ends compare exactly. A missing file gives the same empty
// string as an empty one.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What one entry of Recover() must report. Lists of these are compared by position, so the order
// of the journals counts too.
struct Expected {
    bool readable;
    size_t samples;
    bool damaged;
};

class JournalStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/dls_journal_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Only the name is set here. The folder itself is left for the store or Put() to create.
        folder = dir + "/journals";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes a journal file by hand, as a crash or a fault left it.
    void Put(const std::string& name, const std::string& text) {
        fs::create_directories(folder);
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before anyone reads it.
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }

    std::string dir, folder;
};

// Each case plays three instances on one folder: the first writes and keeps its journals, the
// second looks meanwhile, and the third looks after the first is gone. Destroying the journal
// objects without Remove() stands in for the crash.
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
             // Returned to the caller because a journal stays locked only as long as its object
             // lives. Dropping it here would let the second instance take it.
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
             // Finish() ends the writing but neither deletes the file nor gives up the lock: the
             // second instance still sees nothing, and the third finds the 3 samples.
             held.back()->Finish();
             held.push_back(a.Create(Header("01/01/2020 11:00:00")));
             held.back()->Append(Samples(7));
             return held;
         },
         {},
         {{true, 3, false}, {true, 7, false}}},
        {"restored and unsaved, then a new capture",
         [this, header](JournalStore& a) {
             // Left by an earlier run. The first instance recovers it and so holds it, next to the
             // capture it then starts itself.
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
        {"damaged in the middle (read past), cut at the end, unreadable, a link and a pipe",
         [this, header](JournalStore&) {
             // The line "5 x" is skipped and the one after it still read, which leaves 3 samples
             // and the damaged mark.
             Put("a-damaged.journal", header + "1 2\n3 4\n5 x\n6 7\n");
             // The last line has no line end, as when a write was cut short. It is dropped without
             // counting as damage, leaving 2 samples.
             Put("b-cut.journal", header + "1 2\n3 4\n5");
             Put("c-unreadable.journal", "DLS live journal 1\n1000 1 zz\n");
             fs::create_directories(folder);
             Put("target", "keep me");
             fs::create_symlink(folder + "/target", folder + "/d-link.journal");
             // Opening a pipe for reading blocks until a writer comes, so a store that simply
             // opened every name would hang here.
             EXPECT_EQ(mkfifo((folder + "/e-pipe.journal").c_str(), 0600), 0);
             // Nothing is held, so the second instance already sees all five files, and the third
             // sees them the same way.
             return Held{};
         },
         {{true, 3, true},
          {true, 2, false},
          {false, 0, false},
          {false, 0, false},
          {false, 0, false}},
         {{true, 3, true},
          {true, 2, false},
          {false, 0, false},
          {false, 0, false},
          {false, 0, false}}},
    };
    // The size check is fatal but leaves only this lambda, which is enough to keep the loop from
    // indexing past the end of got.
    auto check = [](std::vector<RecoveredJournal>& got, const std::vector<Expected>& want,
                    const char* when) {
        ASSERT_EQ(got.size(), want.size()) << when;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].readable, want[i].readable) << when << " " << got[i].path;
            EXPECT_EQ(got[i].sampleCount, want[i].samples) << when << " " << got[i].path;
            EXPECT_EQ(got[i].damaged, want[i].damaged) << when << " " << got[i].path;
            // A journal object comes only with a readable file. An unreadable one is listed with
            // its problem and nothing to append to or remove.
            EXPECT_EQ(got[i].journal != nullptr, want[i].readable);
            // A damaged journal is readable and still has a problem text, so the text alone does
            // not mean that the record is unusable.
            EXPECT_EQ(got[i].problem.empty(), want[i].readable && !want[i].damaged);
            if (got[i].readable) {
                EXPECT_EQ(got[i].record.GetSampleCount(), got[i].sampleCount);
            }
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, not per case. TearDown has to come first,
        // because SetUp overwrites dir and the old folder would stay behind.
        TearDown();
        SetUp();
        std::map<std::string, std::string> before;
        {
            JournalStore first(folder);
            Held held = c.before(first);
            // A directory_iterator throws on a missing folder. Inside the loop links are left out
            // by name, because is_regular_file follows them, and the pipe is left out because
            // reading it would block.
            if (fs::exists(folder))
                for (const auto& entry : fs::directory_iterator(folder))
                    if (entry.is_regular_file() && !entry.is_symlink())
                        before[entry.path().string()] = Contents(entry.path().string());
            // Declared after held, so seen and second are destroyed first and whatever they took
            // is free again when the third instance looks.
            JournalStore second(folder);
            std::vector<RecoveredJournal> seen = second.Recover();
            check(seen, c.whileHeld, "while held");
        } // the first instance crashes: its journals stay, their locks go
        // Both this store and found stay alive until the end of the case, so that the fourth
        // instance below meets journals that are held.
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

// Follows one journal through its whole life: created, appended to, finished, released, recovered
// by another store and removed.
TEST_F(JournalStoreTest, SamplesAndHeaderComeBackAsWritten) {
    JournalStore store(folder);
    std::string error;
    std::unique_ptr<CaptureJournal> journal = store.Create(Header("03/07/2012 13:05:09"), &error);
    ASSERT_TRUE(journal) << error;
    struct stat st {};
    ASSERT_EQ(stat(journal->Path().c_str(), &st), 0);
    // File and folder are open to their owner only, 0600 and 0700, whatever the folder above them
    // allows.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(journal->Append(Samples(3, 16380)));
    // An empty batch counts as success and adds no sample, as the count of 3 below shows.
    EXPECT_TRUE(journal->Append({}));
    journal->Finish();
    EXPECT_FALSE(journal->Append(Samples(1))); // finished: no more samples
    // Finish() keeps the lock, so the object has to go before another store can recover the file.
    journal.reset();

    // The store is a temporary and gone after this line. What it found must work without it, as
    // the Remove() below does.
    std::vector<RecoveredJournal> found = JournalStore(folder).Recover();
    ASSERT_EQ(found.size(), 1u);
    // Built through AddRawSample from the same raw numbers, so the comparison holds whatever the
    // calibration makes of them.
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
    // Not only the journal is gone: no lock or temporary file is left beside it either.
    EXPECT_TRUE(fs::is_empty(folder));
}

// A regular file stands where the path needs a folder, so creating "sub" below it fails. Create()
// then returns null and fills in the error.
TEST_F(JournalStoreTest, AFolderThatCannotBeMadeIsSaid) {
    Put("file", "x");
    std::string error;
    EXPECT_FALSE(JournalStore(folder + "/file/sub").Create(Header("x"), &error));
    EXPECT_FALSE(error.empty());
}

// Skipped lines still count as time. With 5 of 600 lines lost the record has 595 samples, yet the
// last one stays at 600 s. Loss at the very end has no later sample to place, so there the last
// one sits at 590 s.
TEST(JournalParserTest, DamageIsSkippedAndTheSamplesAfterItKeepTheirTime) {
    const std::string header = JournalHeader(Header("03/07/2012 13:05:09"), 0);
    const std::string lines = JournalSampleLines(Samples(600)); // flows 100 to 699
    // The offsets in the cases are multiples of this length. It holds only while
    // JournalSampleLines pads its lines to one width.
    const size_t line = lines.size() / 600;                     // every line written has one length
    // Bytes from..to of the sample lines turned into NUL, as a crash's hole in the file leaves.
    auto hole = [&](size_t from, size_t to) {
        std::string text = lines;
        std::fill(text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(to),
                  '\0');
        return header + text;
    };
    auto crlf = [](std::string text) {
        // The step of 2 passes the inserted CR and the LF behind it. A smaller one would find the
        // same LF again and never end.
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
            text.insert(at, 1, '\r');
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        size_t samples, skipped;
        float lastFlow, lastTime; // the last sample read, and where it sits (1 s a sample)
    } cases[] = {
        {"whole lines", hole(20 * line, 25 * line), 595, 5, 699, 600},
        {"a hole cutting through lines", hole(20 * line + 3, 24 * line + 5), 595, 5, 699, 600},
        {"a hole longer than any line", hole(40 * line, 440 * line), 200, 400, 699, 600},
        {"NULs at the end", hole(590 * line, 600 * line).substr(0, header.size() + 595 * line), 590,
         5, 689, 590},
        {"CR LF line ends", crlf(header + lines), 600, 0, 699, 600},
        {"an older journal's short lines", header + "1 2\n3 4\n5 x\n6 7\n", 3, 1, 6, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournalParser parser;
        // 97 bytes fit neither the header nor the lines, so both get split between calls and the
        // parser has to keep the unfinished part.
        for (size_t at = 0; at < c.text.size(); at += 97) // in pieces, as reads bring them
            parser.Feed(std::string_view(c.text).substr(at, 97));
        // Tells the parser that no more text comes, so it can settle what is left of the last
        // line.
        parser.Finish();
        // Null when there is no usable header, so this has to be fatal before the record is
        // dereferenced below.
        ASSERT_TRUE(parser.Record());
        EXPECT_EQ(parser.Damaged(), c.skipped > 0);
        EXPECT_EQ(parser.Skipped(), c.skipped);
        const Storage& r = *parser.Record();
        ASSERT_EQ(r.GetSampleCount(), c.samples);
        EXPECT_EQ(r.GetLastSample().flow, c.lastFlow);
        EXPECT_FLOAT_EQ(r.GetLastSample().time, c.lastTime);
    }
}

// Holds 300 journals with room for about 16 more descriptors, so neither recovering a journal nor
// keeping it locked may cost an open file each.
TEST_F(JournalStoreTest, ManyJournalsNeedNoFileOpenEach) {
    const std::string header = JournalHeader(Header("03/07/2012 13:05:09"), 0);
    for (int k = 0; k < 300; ++k)
        Put("capture-" + std::to_string(1000 + k) + ".journal", header + "1 2\n3 4\n");
    // A descriptor limit well below the number of journals.
    size_t open = 0;
    // Counts what the process has open now, the iterator's own descriptor included, so the limit
    // below is relative to the test runner.
    for ([[maybe_unused]] const auto& fd : fs::directory_iterator("/proc/self/fd"))
        ++open;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit is lowered. The hard one stays, which lets the process raise the soft
    // limit again afterwards.
    low.rlim_cur = open + 16;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<RecoveredJournal> found = JournalStore(folder).Recover();
    JournalStore store(folder);
    std::string error;
    // With all 300 still held, a new capture must find a descriptor too.
    std::unique_ptr<CaptureJournal> more = store.Create(Header("01/01/2020 10:00:00"), &error);
    // Put back before the first check on the results, since a fatal failure would otherwise leave
    // the low limit to every later test.
    setrlimit(RLIMIT_NOFILE, &saved);

    ASSERT_EQ(found.size(), 300u);
    for (const RecoveredJournal& r : found) {
        EXPECT_TRUE(r.readable) << r.problem;
        EXPECT_EQ(r.sampleCount, 2u);
    }
    EXPECT_TRUE(more) << error;
    // Held all the while: another instance finds none of them.
    EXPECT_TRUE(JournalStore(folder).Recover().empty());
    for (RecoveredJournal& r : found)
        EXPECT_TRUE(r.journal->Remove());
    more->Remove();
    EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace
