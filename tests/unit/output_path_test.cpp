/*
 * Checks where output may be written. OutputPathProblem is asked beforehand and gives a message
 * for an input file, a folder or anything else that is no regular file. WriteFileAtomically does
 * the writing and must itself refuse pipes and follow links. Both run on one folder of links,
 * pipes and files that SetUp makes afresh for each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "data/AtomicFile.h"
#include "data/OutputPath.h"

namespace {

class OutputPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/dls_output_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        input = dir + "/in.kvo";
        std::ofstream(input) << "430000\r\n0\r\n";
        std::ofstream(dir + "/other.csv") << "old";
        ASSERT_EQ(symlink(input.c_str(), (dir + "/link.csv").c_str()), 0);
        // A hard link needs the file to exist, so the input is written first.
        ASSERT_EQ(link(input.c_str(), (dir + "/hard.csv").c_str()), 0);
        ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
        ASSERT_EQ(symlink((dir + "/pipe").c_str(), (dir + "/pipelink").c_str()), 0);
        ASSERT_EQ(symlink("/dev/null", (dir + "/devlink").c_str()), 0);
    }
    // rm removes links and not what they point to, so /dev/null stays untouched.
    void TearDown() override { ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0); }

    std::string Content(const std::string& path) const {
        std::ostringstream s;
        s << std::ifstream(path).rdbuf();
        return s.str();
    }
    // stat follows links, so a link to the pipe counts as well. It stops counting once the link is
    // replaced by a regular file.
    bool IsFifo(const std::string& path) const {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

    std::string dir, input;
};

// The same input is reached by another spelling, a symbolic link and a hard link, so comparing
// path texts would miss it.
TEST_F(OutputPathTest, RefusesInputsAndWhatIsNoRegularFile) {
    struct Case {
        std::string output;
        const char* problem; // part of the message, or nullptr when the output may be written
    } cases[] = {
        {dir + "/new.csv", nullptr},
        {dir + "/other.csv", nullptr},
        {input, "input file"},
        {dir + "/../" + dir.substr(dir.rfind('/') + 1) + "/in.kvo", "input file"},
        {dir + "/link.csv", "input file"}, // through a symbolic link
        {dir + "/hard.csv", "input file"}, // the same file under another name
        {dir, "a folder"},
        {dir + "/pipe", "not a regular file"},
        {dir + "/pipelink", "not a regular file"},
        {dir + "/devlink", "not a regular file"},
        {"/dev/full", "not a regular file"},
    };
    for (const Case& c : cases) {
        // The first input does not exist. That must neither count as a problem nor keep the second
        // one from being compared.
        const std::string problem = OutputPathProblem(c.output, {dir + "/none.kvo", input});
        if (!c.problem)
            EXPECT_EQ(problem, "") << c.output;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.output << ": " << problem;
    }
}

TEST_F(OutputPathTest, AtomicWriterReplacesOnlyRegularFiles) {
    const auto write = [](const std::string& path, std::string* error) {
        return WriteFileAtomically(
            path, [](OutBuffer& out) { out.Put("new"); }, error);
    };
    // A pipe stands in for a device: a broken writer would replace it, not a real device node.
    for (const std::string& path : {dir + "/pipe", dir + "/pipelink"}) {
        std::string error;
        // Opening a pipe for writing blocks while nobody reads, so the refusal has to come before
        // such an open.
        EXPECT_FALSE(write(path, &error)) << path;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_TRUE(IsFifo(dir + "/pipe"));
    EXPECT_TRUE(IsFifo(dir + "/pipelink"));

    // A link to a regular file still writes through to it.
    ASSERT_TRUE(write(dir + "/link.csv", nullptr));
    // The text arrived in the link's target. That this target is an input does not stop the
    // writer; only OutputPathProblem knows the inputs.
    EXPECT_EQ(Content(input), "new");
}

} // namespace
