#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "data/SampleMemory.h"
#include "data/Storage.h"

namespace {

using samplemem::RegionHeap;
constexpr std::size_t kKiB = 1024, kMiB = 1024 * kKiB;

struct Block {
    void* p;
    std::size_t bytes;
};

bool Holds(const Block& b, unsigned char fill) {
    const auto* bytes = static_cast<const unsigned char*>(b.p);
    return std::all_of(bytes, bytes + b.bytes, [fill](unsigned char c) { return c == fill; });
}

TEST(SampleMemory, BlocksAreDisjointAndComeBackWhole) {
    RegionHeap heap(2 * kMiB, 4 * kMiB);
    const std::size_t sizes[] = {64 * kKiB, 100 * kKiB, 1 * kMiB, 3 * kMiB,
                                 64 * kKiB, 700 * kKiB, 1};
    std::vector<Block> blocks;
    for (std::size_t s : sizes) {
        blocks.push_back({heap.Allocate(s), s});
        std::memset(blocks.back().p, static_cast<int>(blocks.size()), s);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_TRUE(Holds(blocks[i], static_cast<unsigned char>(i + 1))) << i;
    // The 3 MiB block got a region of 4 MiB, beside a region of the usual 2 MiB.
    EXPECT_EQ(heap.GetStats().mappedBytes, 6 * kMiB);

    // Released in a scrambled order, free neighbours merge until each kept region is one free
    // block again; the idle regions beyond 4 MiB were given back.
    for (std::size_t i : {3u, 0u, 5u, 1u, 6u, 4u, 2u})
        heap.Release(blocks[i].p, blocks[i].bytes);
    const samplemem::Stats s = heap.GetStats();
    EXPECT_EQ(s.freeBytes, s.mappedBytes);
    EXPECT_EQ(s.idleBytes, s.mappedBytes);
    EXPECT_EQ(s.freeBlocks, s.regions);
    EXPECT_LE(s.idleBytes, 4 * kMiB);
    EXPECT_GT(s.idleBytes, 0u);
}

TEST(SampleMemory, FreedMemoryIsReusedBeforeMoreIsMapped) {
    RegionHeap heap(2 * kMiB, 8 * kMiB);
    std::vector<void*> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(heap.Allocate(192 * kKiB));
    const std::size_t mapped = heap.GetStats().mappedBytes;
    // The middle block of three freed first: the hole is taken again as it is.
    heap.Release(first[5], 192 * kKiB);
    void* again = heap.Allocate(192 * kKiB);
    EXPECT_EQ(again, first[5]);
    for (void* p : first)
        heap.Release(p, 192 * kKiB);
    // A second "workspace" of the same shape fits in the memory of the first.
    std::vector<void*> second;
    for (int i = 0; i < 20; ++i)
        second.push_back(heap.Allocate(192 * kKiB));
    EXPECT_EQ(heap.GetStats().mappedBytes, mapped);
    for (void* p : second)
        heap.Release(p, 192 * kKiB);
}

TEST(SampleMemory, SeriesOfAnySizeKeepTheirSamples) {
    const samplemem::Stats before = samplemem::GetStats();
    {
        Series big;
        for (int i = 0; i < 300000; ++i)
            big.push_back(static_cast<float>(i));
        Series copy = big;
        copy.resize(10); // small enough for the ordinary heap
        copy.shrink_to_fit();
        big.insert(big.begin(), copy.begin(), copy.end());
        ASSERT_EQ(big.size(), 300010u);
        EXPECT_EQ(big[9], 9.0f);
        EXPECT_EQ(big[10], 0.0f);
        EXPECT_EQ(big.back(), 299999.0f);
    }
    const samplemem::Stats after = samplemem::GetStats();
    EXPECT_EQ(after.mappedBytes - after.freeBytes, before.mappedBytes - before.freeBytes);
}

} // namespace
