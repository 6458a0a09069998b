/*
 * Tests reading and writing workspace files through real files and descriptors: their bytes, the
 * line a damaged file is blamed on, and what a save leaves in its directory. The fixture gives
 * each of its tests a fresh directory, in which the test saves records or plants raw bytes, then
 * inspects the reader's result, the file or the names left behind. FormatWorkspace and
 * ParseWorkspace, which work on strings, are the reference that the file versions must match. One
 * test changes process-wide settings (a size limit and a signal action) and has to put them back
 * before later tests write anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "data/WorkspaceFile.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF as two bytes. A file that cannot be opened gives an empty string, not a
// failure.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any old content. The temporary stream is closed at the end of the statement, so the
// bytes are readable as soon as this returns.
void Spit(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Names that begin with a dot are included, so a leftover temporary shows up when a test compares
// the whole set. Subdirectories are named but not entered.
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// Records large enough that lines cross the reader's buffer many times, one of them with a
// title longer than the buffer.
std::vector<Storage> BigRecords() {
    std::vector<Storage> records;
    for (int r = 0; r < 3; ++r) {
        Storage s("12/05/2009 9:03:41", 250, r % 2, false);
        s.SetCalibration(20, 12, 50, r == 1 ? 'b' : 'p');
        s.SetTitle(r == 1 ? std::string(3 << 20, 't') : "Memory");
        s.SetInfo(r == 2 ? "  info" : "");
        uint32_t seed = static_cast<uint32_t>(r + 1);
        for (int i = 0; i < 20000; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, so every run yields the same data. The shifts
            // below keep the high bits: 32 - 18 leaves 14 bits (0 to 16383) and 32 - 22 leaves 10
            // bits (0 to 1023).
            seed = seed * 1664525u + 1013904223u;
            s.AddRawSample(static_cast<int32_t>(seed >> 18), static_cast<int32_t>(seed >> 22));
        }
        records.push_back(std::move(s));
    }
    return records;
}

class WorkspaceFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/dls_ws_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // A test that stopped early may have left the directory read-only, and then its entries
        // could not be deleted. The error_code overloads keep TearDown from throwing, also when
        // SetUp failed and m_dir is empty.
        fs::permissions(m_dir, fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

TEST_F(WorkspaceFile, StreamedReadEqualsInMemoryRead) {
    const std::vector<Storage> records = BigRecords();
    const std::string text = FormatWorkspace(records);
    const fs::path file = m_dir / "big.kvo";
    std::string error;
    ASSERT_TRUE(WriteWorkspaceFile(file.string(), records, &error)) << error;
    EXPECT_EQ(Slurp(file), text);
    EXPECT_EQ(Listing(m_dir), std::set<std::string>{"big.kvo"});

    const WorkspaceReadResult whole = ReadWorkspaceFile(file.string());
    ASSERT_TRUE(whole.ok) << whole.error;
    // Records are compared by formatting them again, so equal text stands for equal records.
    EXPECT_EQ(FormatWorkspace(whole.records), text);

    // Cut anywhere, with CR LF or LF: the streamed reader fails on the same line as the
    // in-memory one, and returns nothing.
    for (size_t cut : {size_t{10}, text.size() / 3, text.size() / 2 + 7, text.size() - 3}) {
        Spit(file, text.substr(0, cut));
        const WorkspaceReadResult streamed = ReadWorkspaceFile(file.string());
        const WorkspaceReadResult inMemory = ParseWorkspace(text.substr(0, cut));
        EXPECT_FALSE(streamed.ok) << cut;
        EXPECT_TRUE(streamed.records.empty());
        EXPECT_EQ(streamed.line, inMemory.line) << cut;
        EXPECT_EQ(streamed.error, inMemory.error) << cut;
    }
}

TEST_F(WorkspaceFile, SampleLinesOfEveryFormReadLikeStrtof) {
    // Mostly lines as the writer makes them, every few lines another form the reader accepts
    // (blank lines before, other blanks, exponents, signs, inf), across many buffer refills.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-3000.0f, 3000.0f);
    const int count = 40000;
    std::string text = "430000\r\n1\r\nT\r\nS\r\n\r\n0\r\n500\r\n112\r\n1\r\n0\r\n" +
                       std::to_string(count) + "\r\n";
    std::vector<std::string> fields;
    for (int k = 0; k < count; ++k) {
        char line[160];
        const float v[4] = {value(rng), value(rng), value(rng), value(rng)};
        const auto d = [&v](int i) { return static_cast<double>(v[i]); };
        // In each run of nine lines, two differ from the writer's form. Case 3 also starts with a
        // blank line and ends in a bare LF, so line numbers and sample numbers drift apart.
        switch (k % 9) {
        case 3:
            std::snprintf(line, sizeof line, "\r\n  %g\t%.3e  %+.9g %f \n", d(0), d(1), d(2), d(3));
            break;
        case 6:
            std::snprintf(line, sizeof line, "%f %f %f inf\r\n", d(0), d(1), d(2));
            break;
        default:
            std::snprintf(line, sizeof line, "%f %f %f %f\r\n", d(0), d(1), d(2), d(3));
        }
        text += line;
        // Splitting on whitespace drops the blank lines, so sample k always owns fields 4k to 4k +
        // 3.
        std::istringstream words(line);
        for (std::string w; words >> w;)
            fields.push_back(w);
    }
    const fs::path file = m_dir / "mixed.kvo";
    Spit(file, text);
    for (const WorkspaceReadResult& r : {ParseWorkspace(text), ReadWorkspaceFile(file.string())}) {
        ASSERT_TRUE(r.ok) << r.error;
        const Storage& s = r.records.at(0);
        ASSERT_EQ(s.GetSampleCount(), static_cast<size_t>(count));
        int mismatches = 0;
        for (int k = 0; k < count; ++k) {
            const float got[4] = {s.Time()[k], s.Flow()[k], s.Pressure()[k], s.Volume()[k]};
            for (int i = 0; i < 4; ++i) {
                const float want = std::strtof(fields[4 * k + i].c_str(), nullptr);
                // memcmp tells -0 from 0, which == would not. Only the first four mismatches per
                // reader are printed, so a broken parser does not flood the log.
                if (std::memcmp(&got[i], &want, sizeof want) != 0 && ++mismatches < 5)
                    ADD_FAILURE() << "sample " << k << " field " << i << ": " << got[i] << " vs "
                                  << fields[4 * k + i];
            }
        }
    }

    // A damaged line far into the samples is named by its line number.
    const std::size_t at = text.find("\r\n", text.size() * 3 / 4) + 2;
    const std::string damaged = text.substr(0, at) + "1.5 2.5 x 4.5\r\n" + text.substr(at);
    const int line = static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
    Spit(file, damaged);
    for (const WorkspaceReadResult& r :
         {ParseWorkspace(damaged), ReadWorkspaceFile(file.string())}) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, line) << r.error;
        EXPECT_EQ(r.error.rfind("Line " + std::to_string(line) + ":", 0), 0u) << r.error;
    }
}

// A line far longer than the buffer is read into place once, not gathered again on every read:
// the bytes the reader moves stay a small part of it, wherever the line is.
TEST(WorkspaceLongLine, IsReadOnceWhereverItIs) {
    constexpr std::size_t kChunk = 4096;
    const std::string longText(3 << 20, 'L');
    for (int field = 0; field < 3; ++field) {
        std::vector<Storage> records = BigRecords();
        Storage& s = records[1];
        if (field == 0) s.SetTitle(longText);
        // This replaces the whole record, so its samples and the long title from BigRecords are
        // gone. In the other two cases the samples stay, and with a long annotation the record
        // holds two 3 MiB lines.
        if (field == 1) s = Storage(longText, 250, 1, false);
        if (field == 2) s.SetInfo(longText);
        const std::string text = FormatWorkspace(records);
        const int fd = memfd_create("workspace", MFD_CLOEXEC);
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // The write left the offset at the end, where the reader would find nothing.
        lseek(fd, 0, SEEK_SET);
        const WorkspaceReadResult r = ReadWorkspaceFd(fd, text.size(), kChunk);
        close(fd);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(FormatWorkspace(r.records), text) << field;
        // The limit is 3145728 / 8 = 393216 bytes. Gathering the line again for each 4096-byte
        // chunk would go far beyond it.
        EXPECT_LT(r.bytesMoved, longText.size() / 8) << field;
    }
}

TEST_F(WorkspaceFile, UnopenableFiles) {
    for (const fs::path& p : {m_dir / "missing.kvo", m_dir, fs::path()}) {
        const WorkspaceReadResult r = ReadWorkspaceFile(p.string());
        EXPECT_FALSE(r.ok) << p;
        EXPECT_TRUE(r.cannotOpen) << p;
        EXPECT_EQ(r.error, "Cannot open File for Reading");
    }
}

TEST_F(WorkspaceFile, FailedSaveLeavesTheOldFileAndNoTemporary) {
    const fs::path old = m_dir / "old.kvo";
    Spit(old, "430000\r\n0\r\n");
    Spit(m_dir / "plain", "x");
    fs::create_directory(m_dir / "sub");
    const std::vector<Storage> records = BigRecords();
    // In turn: a parent that does not exist, a parent that is a plain file, a target that is a
    // directory, and a path without a file name.
    for (const fs::path& p : {m_dir / "no" / "such" / "dir.kvo", m_dir / "plain" / "x.kvo",
                              m_dir / "sub", m_dir / ""}) {
        std::string error;
        EXPECT_FALSE(WriteWorkspaceFile(p.string(), records, &error)) << p;
        EXPECT_FALSE(error.empty()) << p;
    }
    EXPECT_EQ(Listing(m_dir), (std::set<std::string>{"old.kvo", "plain", "sub"}));

    // A write that fails half way (here: the file size limit; a full disk behaves the same).
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // 65536 bytes, far less than the records need, so the write fails after it has begun. Only the
    // soft limit is lowered, so the process may raise it again without privileges.
    small.rlim_cur = 1 << 16;
    // The default action of SIGXFSZ ends the process. When it is ignored, the write returns an
    // error that the writer can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = WriteWorkspaceFile(old.string(), records, &error);
    // Restored before any check, because the limit and the signal action apply to everything the
    // process writes afterwards.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("old.kvo"), std::string::npos) << error;
    EXPECT_EQ(Slurp(old), "430000\r\n0\r\n");
    EXPECT_EQ(Listing(m_dir), (std::set<std::string>{"old.kvo", "plain", "sub"}));

    if (geteuid() != 0) { // root writes anywhere
        // Without write permission on the directory no new entry can be created in it, although
        // old.kvo itself is still writable.
        fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(WriteWorkspaceFile(old.string(), records, &error));
        EXPECT_EQ(Slurp(old), "430000\r\n0\r\n");
        fs::permissions(m_dir, fs::perms::owner_all);
    }
}

TEST_F(WorkspaceFile, SaveReplacesThroughLinksAndKeepsPermissions) {
    const fs::path target = m_dir / "real.kvo";
    const fs::path link = m_dir / "link.kvo";
    Spit(target, "old");
    chmod(target.c_str(), 0640);
    fs::create_symlink(target, link);
    std::string error;
    ASSERT_TRUE(WriteWorkspaceFile(link.string(), {}, &error)) << error;
    // Renaming a new file onto the link's own path would turn the link into a regular file, so the
    // save has to go to the link's target.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(target), "430000\r\n0\r\n");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits that stat returns along with the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(WorkspacePath, CompletesTheExtension) {
    // The cases expect a case-sensitive match: ".KVO" does not count as the extension, while a
    // name with ".kvo" before another suffix stays as chosen.
    const struct {
        const char* chosen;
        const char* want;
    } cases[] = {{"run1", "run1.kvo"},
                 {"run1.kvo", "run1.kvo"},
                 {"run1.kvo.bak", "run1.kvo.bak"},
                 {"run1.KVO", "run1.KVO.kvo"}};
    for (const auto& c : cases)
        EXPECT_EQ(WorkspaceCompletePath(c.chosen), c.want);
}

} // namespace

namespace {

TEST_F(WorkspaceFile, SpecialFilesAreRefusedWithoutWaiting) {
    const fs::path fifo = m_dir / "pipe.kvo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never ends,
    // so a plain open and read would hang on either.
    for (const fs::path& p : {fifo, fs::path("/dev/zero")}) {
        const WorkspaceReadResult r = ReadWorkspaceFile(p.string()); // returns at once
        EXPECT_FALSE(r.ok) << p;
        EXPECT_NE(r.error.find("not a regular file"), std::string::npos) << r.error;
    }
    // A regular file holding one endless line is refused once the line passes any workspace.
    const fs::path huge = m_dir / "huge.kvo";
    // 20 MiB without a line end, while the 3 MiB title in BigRecords must still be accepted. The
    // reader's limit has to lie between the two.
    Spit(huge, "430000\r\n1\r\n" + std::string(20 << 20, 'x'));
    const WorkspaceReadResult r = ReadWorkspaceFile(huge.string());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("longer than"), std::string::npos) << r.error;
}

TEST_F(WorkspaceFile, AWriteProtectedFileIsNotReplaced) {
    const fs::path old = m_dir / "kept.kvo";
    Spit(old, "430000\r\n0\r\n");
    // The directory stays writable, so a rename over this file would succeed. The refusal has to
    // come from the file's own mode.
    chmod(old.c_str(), 0444);
    std::string error;
    EXPECT_FALSE(WriteWorkspaceFile(old.string(), BigRecords(), &error));
    EXPECT_NE(error.find("kept.kvo"), std::string::npos) << error;
    EXPECT_EQ(Slurp(old), "430000\r\n0\r\n");
    EXPECT_EQ(Listing(m_dir), (std::set<std::string>{"kept.kvo"}));
}

TEST_F(WorkspaceFile, TempFilesOfDeadProcessesAreCleanedUp) {
    // A child that exits at once leaves a pid that no process has.
    const pid_t dead = fork();
    // _exit skips the exit handlers and stream buffers inherited from the test process, which
    // would otherwise run or be flushed twice.
    if (dead == 0) _exit(0);
    // Until it is waited for, the exited child remains a zombie and its pid still exists.
    waitpid(dead, nullptr, 0);
    const std::string stale = ".work.kvo.dls-tmp-" + std::to_string(dead) + "-0";
    // The parent of the test process is still running, so a temporary that carries its pid must be
    // left alone.
    const std::string live = ".work.kvo.dls-tmp-" + std::to_string(getppid()) + "-0";
    Spit(m_dir / stale, "half a workspace");
    Spit(m_dir / live, "another program's save in progress");
    Spit(m_dir / ".notes.tmp123-0", "not ours");
    std::string error;
    ASSERT_TRUE(WriteWorkspaceFile((m_dir / "work.kvo").string(), {}, &error)) << error;
    EXPECT_EQ(Listing(m_dir), (std::set<std::string>{"work.kvo", live, ".notes.tmp123-0"}));
}

} // namespace
