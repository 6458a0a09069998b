// Reading on two threads must give exactly what reading on one gives, whatever the file holds.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "data/WorkspaceFile.h"

namespace {

struct Read {
    WorkspaceReadResult result;
    bool joined = false;
};

// Reads text from a file both ways: sequentially and split near byte `near`.
std::pair<WorkspaceReadResult, Read> ReadBothWays(const std::string& text, uint64_t near,
                                                  std::size_t chunk = 4096) {
    const int fd = memfd_create("workspace", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    lseek(fd, 0, SEEK_SET);
    WorkspaceReadResult sequential = ReadWorkspaceFd(fd, text.size(), chunk);
    lseek(fd, 0, SEEK_SET);
    Read split;
    split.result = ReadWorkspaceFdSplit(fd, text.size(), chunk, near, &split.joined);
    close(fd);
    return {std::move(sequential), std::move(split)};
}

void ExpectSame(const WorkspaceReadResult& a, const WorkspaceReadResult& b,
                const std::string& context) {
    EXPECT_EQ(a.ok, b.ok) << context;
    EXPECT_EQ(a.error, b.error) << context;
    EXPECT_EQ(a.line, b.line) << context;
    ASSERT_EQ(a.records.size(), b.records.size()) << context;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        EXPECT_EQ(a.records[i].GetTitle(), b.records[i].GetTitle()) << context;
        EXPECT_EQ(a.records[i].GetSampleCount(), b.records[i].GetSampleCount()) << context;
    }
    EXPECT_EQ(FormatWorkspace(a.records), FormatWorkspace(b.records)) << context;
}

// Records of different lengths, texts that look like numbers, an empty record in the middle.
std::vector<Storage> Records() {
    std::vector<Storage> records;
    for (int r = 0; r < 9; ++r) {
        Storage s("12/05/2009 9:03:41", 250, r % 2, r == 4);
        s.SetPressureUnit(r % 3 ? 'p' : 'b');
        s.SetTitle(r == 5 ? "1.5 2.5 3.5 4.5" : "Memory " + std::to_string(r));
        s.SetInfo(r == 6 ? "42" : "");
        s.SetSerialNumber(r * 11);
        const int samples = r == 3 ? 0 : 200 + 150 * r;
        for (int k = 0; k < samples; ++k)
            s.AddRawSample(4000 + (k * 37 + r) % 900, 300 + (k * 13) % 200);
        records.push_back(std::move(s));
    }
    return records;
}

// The offset of every line start after which record `r` (0-based) begins.
std::vector<uint64_t> RecordStarts(const std::string& text, const std::vector<Storage>& records) {
    std::vector<uint64_t> starts;
    std::size_t at = 0;
    auto skipLines = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            at = text.find('\n', at) + 1;
    };
    skipLines(2);
    for (const Storage& s : records) {
        starts.push_back(at);
        skipLines(9 + s.GetSampleCount());
    }
    return starts;
}

TEST(WorkspaceSplit, EveryBoundaryGivesTheSequentialResult) {
    const std::vector<Storage> records = Records();
    const std::string text = FormatWorkspace(records);
    const std::vector<uint64_t> starts = RecordStarts(text, records);
    // Sought from before each boundary, so that every one (after the first) is found once.
    int joins = 0;
    for (std::size_t r = 1; r < starts.size(); ++r) {
        for (std::size_t chunk : {std::size_t{64}, std::size_t{1} << 16}) {
            const auto [sequential, split] = ReadBothWays(text, starts[r] - 30, chunk);
            const std::string context = "record " + std::to_string(r);
            ASSERT_TRUE(split.result.ok) << context << ": " << split.result.error;
            EXPECT_EQ(FormatWorkspace(split.result.records), text) << context;
            ExpectSame(sequential, split.result, context);
            joins += split.joined;
        }
    }
    // Every search ends in a boundary the second thread reads from (the next one after the
    // record without samples, which has no sample line before its end).
    EXPECT_EQ(joins, 2 * static_cast<int>(starts.size() - 1));

    // The older layouts split alike.
    std::string v410 = "410000\r\n";
    std::string oldest;
    {
        std::vector<Storage> two(records.begin() + 1, records.begin() + 3);
        const std::string current = FormatWorkspace(two);
        // Drop the serial number lines (the fourth of each record) for 410000, and the
        // annotations too for the oldest layout, whose first number is the record count.
        std::size_t at = current.find('\n') + 1;
        const std::string body = current.substr(at);
        std::vector<std::string> lines;
        for (std::size_t p = 0; p < body.size();) {
            const std::size_t e = body.find('\n', p) + 1;
            lines.push_back(body.substr(p, e - p));
            p = e;
        }
        oldest = lines[0];
        v410 += lines[0];
        for (std::size_t i = 1; i < lines.size();) {
            const std::size_t samples = std::stoul(lines[i + 8]);
            for (std::size_t j = 0; j < 9 + samples; ++j) {
                if (j != 3) v410 += lines[i + j];
                if (j != 3 && j != 2) oldest += lines[i + j];
            }
            i += 9 + samples;
        }
    }
    for (const std::string& older : {v410, oldest}) {
        const auto [sequential, split] = ReadBothWays(older, older.size() / 3);
        ASSERT_TRUE(sequential.ok) << sequential.error;
        EXPECT_TRUE(split.joined);
        ExpectSame(sequential, split.result, older.substr(0, 6));
    }
}

TEST(WorkspaceSplit, DamageInEitherHalfGivesTheSequentialMessage) {
    const std::vector<Storage> records = Records();
    const std::string text = FormatWorkspace(records);
    const std::vector<uint64_t> starts = RecordStarts(text, records);
    const uint64_t near = starts[5] - 30; // the second half starts with record 6
    const auto lineAfter = [&](uint64_t at, int lines) {
        for (int i = 0; i < lines; ++i)
            at = text.find('\n', at) + 1;
        return at;
    };
    const auto damaged = [&](uint64_t at, const std::string& with) {
        std::string t = text;
        t.insert(at, with);
        return t;
    };
    // Record r's sample count line (its ninth) holding n instead.
    const auto withCount = [&](std::size_t r, std::size_t n) {
        std::string t = text;
        const uint64_t at = lineAfter(starts[r], 8);
        return t.replace(at, text.find('\r', at) - at, std::to_string(n));
    };
    std::string firstHalf = damaged(lineAfter(starts[2], 20), "x");
    const uint64_t firstDamage = lineAfter(starts[2], 20);
    std::string both = firstHalf;
    both.insert(lineAfter(starts[7], 20) + 1, "x");
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"sample in the first half", firstHalf},
        {"sample in the second half", damaged(lineAfter(starts[7], 20), "x")},
        {"number in the second half", damaged(lineAfter(starts[8], 5), "ms")},
        {"cut in the second half", text.substr(0, lineAfter(starts[7], 40) + 12)},
        {"a count short by one before the boundary", withCount(4, records[4].GetSampleCount() - 1)},
        {"a count long by one in the second half", withCount(6, records[6].GetSampleCount() + 1)},
        {"trailing lines after the last record", text + "\r\nmore\r\n"},
        {"one record fewer than claimed", std::string(text).replace(8, 1, "8")},
        {"one record more than claimed", std::string(text).replace(8, 1, "10")},
        {"both halves", both},
    };
    for (const auto& c : cases) {
        const auto [sequential, split] = ReadBothWays(c.text, near);
        ExpectSame(sequential, split.result, c.what);
    }
    // With damage in both halves the first half's is the one reported.
    const auto [sequential, split] = ReadBothWays(both, near);
    ASSERT_FALSE(split.result.ok);
    EXPECT_EQ(split.result.line, 1 + std::count(both.begin(), both.begin() + firstDamage, '\n'));
}

// Records far longer than the reach of the record-start search: the second thread starts inside
// a sample block, and the result is still the sequential one, whatever the file holds.
TEST(WorkspaceSplit, InsideASampleBlockGivesTheSequentialResult) {
    std::vector<Storage> records;
    for (int r = 0; r < 3; ++r) {
        Storage s("12/05/2009 9:03:41", 250, 1, false);
        // A title the second thread takes for one more sample: it cannot join there.
        s.SetTitle(r == 2 ? "1.500000 2.500000 3.500000 4.500000" : "Memory");
        for (int k = 0; k < 6000; ++k)
            s.AddRawSample(4000 + (k * 37 + r) % 900, 300 + (k * 13) % 200);
        records.push_back(std::move(s));
    }
    const std::string text = FormatWorkspace(records);
    const std::vector<uint64_t> starts = RecordStarts(text, records);
    const auto inside = [&](std::size_t r, double part) {
        const uint64_t end = r + 1 < starts.size() ? starts[r + 1] : text.size();
        return starts[r] + static_cast<uint64_t>(static_cast<double>(end - starts[r]) * part);
    };
    const struct {
        uint64_t near;
        bool joins;
    } splits[] = {{inside(0, 0.3), true}, {inside(1, 0.5), false}, {inside(2, 0.7), true}};
    for (const auto& split : splits) {
        for (std::size_t chunk : {std::size_t{64}, std::size_t{1} << 16}) {
            const std::string context = "at " + std::to_string(split.near);
            const auto [sequential, two] = ReadBothWays(text, split.near, chunk);
            ASSERT_TRUE(two.result.ok) << context << ": " << two.result.error;
            EXPECT_EQ(FormatWorkspace(two.result.records), text) << context;
            ExpectSame(sequential, two.result, context);
            EXPECT_EQ(two.joined, split.joins) << context;
        }
    }

    const uint64_t near = inside(0, 0.5);
    const auto damaged = [&](uint64_t at, const std::string& with) {
        std::string t = text;
        t.insert(text.find('\n', at) + 1, with);
        return t;
    };
    uint64_t countLine = starts[1]; // record 1's ninth line: its sample count
    for (int i = 0; i < 8; ++i)
        countLine = text.find('\n', countLine) + 1;
    const std::string cases[] = {
        damaged(inside(0, 0.7), "x"),                    // a sample after the split
        damaged(inside(0, 0.7), "\r\n"),                 // a blank line among them
        damaged(inside(1, 0.5), "x"),                    // in the next record
        text.substr(0, inside(0, 0.8)),                  // cut after the split
        std::string(text).replace(countLine, 4, "5999"), // one sample too few counted
        std::string(text).replace(countLine, 4, "6001"), // one too many
    };
    for (const std::string& c : cases) {
        const auto [sequential, two] = ReadBothWays(c, near);
        ExpectSame(sequential, two.result, "damaged at " + std::to_string(c.size()));
    }
}

} // namespace
