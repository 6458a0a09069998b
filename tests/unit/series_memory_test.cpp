#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/Storage.h"

namespace {

Series Ramp(std::size_t n, float from) {
    Series s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = from + static_cast<float>(i);
    return s;
}

bool IsRamp(const Series& s, std::size_t n, float from) {
    if (s.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (s[i] != from + static_cast<float>(i)) return false;
    return true;
}

// Kilobytes of 2 MiB pages in the mapping that holds p, from /proc/self/smaps; -1 when not found.
long AnonHugeKiB(const void* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream header(line);
        if (header >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
        } else if (inside && line.rfind("AnonHugePages:", 0) == 0) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return -1;
}

std::string ThpMode() {
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(f, line);
    return line;
}

// Heap, shared-block and own-mapping sizes alike: values survive growth, copies are independent.
TEST(SeriesMemory, EverySizeKeepsItsValuesThroughGrowthAndCopies) {
    for (std::size_t n : {std::size_t{3}, std::size_t{20000}, std::size_t{43690},
                          std::size_t{300000}, std::size_t{1} << 20}) {
        Series s = Ramp(n, 1.0f);
        Series copy = s;
        for (std::size_t i = 0; i < n; ++i)
            s.push_back(1.0f + static_cast<float>(n + i));
        EXPECT_TRUE(IsRamp(s, 2 * n, 1.0f)) << n;
        EXPECT_TRUE(IsRamp(copy, n, 1.0f)) << n;
        s.clear();
        s.shrink_to_fit();
        EXPECT_TRUE(IsRamp(copy, n, 1.0f)) << n;
    }
}

// Series of a read workspace fill several shared blocks; records closed here and there free
// parts of them, and what is left, and what comes next, stays intact.
TEST(SeriesMemory, SharedBlocksOutliveTheirFirstSeries) {
    constexpr std::size_t kSamples = 43690; // a downloaded recording: 175 KB a series
    std::vector<Series> all;
    for (int i = 0; i < 400; ++i) // 70 MB: three blocks
        all.push_back(Ramp(kSamples, static_cast<float>(i)));
    for (std::size_t i = 0; i < all.size(); i += 2)
        Series().swap(all[i]);
    for (int i = 0; i < 100; ++i)
        all.push_back(Ramp(kSamples, static_cast<float>(1000 + i)));
    for (std::size_t i = 1; i < 400; i += 2)
        EXPECT_TRUE(IsRamp(all[i], kSamples, static_cast<float>(i))) << i;
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(
            IsRamp(all[400 + static_cast<std::size_t>(i)], kSamples, static_cast<float>(1000 + i)))
            << i;
}

TEST(SeriesMemory, LongSeriesLiveOnHugePages) {
    const std::string mode = ThpMode();
    if (mode.empty() || mode.find("[never]") != std::string::npos)
        GTEST_SKIP() << "transparent huge pages are off here (" << mode << ")";
    const Series s = Ramp((std::size_t{64} << 20) / sizeof(float), 0.0f);
    const long kib = AnonHugeKiB(s.data());
    ASSERT_GE(kib, 0) << "no mapping holds the series";
    // All of it unless the kernel ran short of free 2 MiB pages; some of it in any case.
    EXPECT_GT(kib, 0) << "a 64 MB series got no huge pages (THP " << mode << ")";
}

} // namespace
