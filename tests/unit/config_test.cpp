#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Config.h"
#include "app/RecentWorkspaces.h"

TEST(Config, ParseAndFormat) {
    struct Case {
        const char* text;
        ConfigValues expected;
        const char* written;
    } cases[] = {
        {"", {1, 'b', 0, true}, "1\n98\n0\n1\n"},
        {"0\n112\n1027\n0\n", {0, 'p', 1027, false}, "0\n112\n1027\n0\n"},
        {"1 98 1027 5", {1, 'b', 1027, true}, "1\n98\n1027\n1\n"},           // 5 counts as true
        {"257\r\n354\r\n-3\r\n1\r\n", {1, 'b', -3, true}, "1\n98\n-3\n1\n"}, // low 8 bits
        {"0\n112\nxyz", {0, 'p', 0, true}, "0\n112\n0\n1\n"},                // unreadable: defaults
    };
    for (const Case& c : cases) {
        const ConfigValues v = ParseConfig(c.text);
        EXPECT_EQ(v, c.expected) << c.text;
        EXPECT_EQ(FormatConfig(v), c.written) << c.text;
    }
}

// A pipe, a device or a huge file at the settings path: start-up neither hangs nor reads it
// all, and the exit replaces the pipe instead of waiting for a reader.
TEST(Config, OnlyARegularFileIsReadAndOnlyItsStart) {
    char pattern[] = "/tmp/dls_cfg_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string link = dir + "/zero.ini", fifo = dir + "/fifo.ini", big = dir + "/big.ini",
                      good = dir + "/good.ini";
    ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream(good) << "0\n112\n1027\n0\n";
        std::ofstream out(big);
        out << "0 112 1027 0 ";
        out << std::string(1 << 20, '7');
    }
    const ConfigValues custom{0, 'p', 1027, false};
    struct Case {
        std::string path;
        bool read;
        ConfigValues loaded;
    } cases[] = {
        {link, false, ConfigValues{}}, {fifo, false, ConfigValues{}},
        {dir, false, ConfigValues{}},  {dir + "/missing.ini", false, ConfigValues{}},
        {big, true, custom},           {good, true, custom},
    };
    for (const Case& c : cases) {
        ApplyConfig(custom);
        const auto text = ReadConfigText(c.path);
        EXPECT_EQ(text.has_value(), c.read) << c.path;
        if (text) {
            EXPECT_LE(text->size(), 4096u) << c.path;
        }
        LoadConfig(wxString::FromUTF8(c.path));
        EXPECT_EQ(CurrentConfig(), c.loaded) << c.path;
    }
    // Saving at exit neither waits on a pipe nor replaces it (or a device node behind a link,
    // for which a pipe stands in here): the settings are not saved.
    ApplyConfig(custom);
    const std::string fifoLink = dir + "/fifolink.ini";
    ASSERT_EQ(symlink(fifo.c_str(), fifoLink.c_str()), 0);
    for (const std::string& path : {fifo, fifoLink}) {
        EXPECT_FALSE(SaveConfig(wxString::FromUTF8(path))) << path;
        struct stat st {};
        EXPECT_TRUE(stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << path;
    }
    ApplyConfig(ConfigValues{});
    std::filesystem::remove_all(dir);
}

// The last eight workspaces, newest first, each once, and the last folder, across a restart.
TEST(Config, RecentWorkspacesAndTheLastFolder) {
    RecentWorkspaces recent;
    for (int i = 1; i <= 10; ++i)
        recent.Used("/jobs/site" + std::to_string(i) + ".kvo");
    recent.Used("/jobs/site5.kvo"); // again: to the front, not twice
    recent.Used("/audit/house.kvo");
    ASSERT_EQ(recent.Files().size(), RecentWorkspaces::kMost);
    EXPECT_EQ(recent.Files()[0], "/audit/house.kvo");
    EXPECT_EQ(recent.Files()[1], "/jobs/site5.kvo");
    EXPECT_EQ(recent.Files()[2], "/jobs/site10.kvo");
    EXPECT_EQ(recent.Files().back(), "/jobs/site4.kvo");
    EXPECT_EQ(recent.Folder(), "/audit");
    recent.UsedFolder("/exports");
    recent.Forget("/jobs/site9.kvo");
    EXPECT_EQ(recent.Files().size(), RecentWorkspaces::kMost - 1);

    const std::string dir = testing::TempDir() + "/recent-test";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/dlsv43.recent";
    ASSERT_TRUE(recent.Save(path));
    const RecentWorkspaces back = RecentWorkspaces::Load(path);
    EXPECT_EQ(back.Files(), recent.Files());
    EXPECT_EQ(back.Folder(), "/exports");
    // Missing, or lines of no meaning: nothing remembered, nothing in the way.
    EXPECT_TRUE(RecentWorkspaces::Load(dir + "/missing.txt").Files().empty());
    const RecentWorkspaces odd = RecentWorkspaces::Parse("junk\nworkspace=\nworkspace=/a.kvo\n");
    EXPECT_EQ(odd.Files(), std::vector<std::string>{"/a.kvo"});
    std::filesystem::remove_all(dir);
}
