#include "data/SeriesMemory.h"

#include <cstdint>
#include <mutex>

#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a series stays on the heap: a shared 2 MiB page would be mostly empty.
constexpr std::size_t kShared = std::size_t{64} << 10;
// From here on a series has a mapping of its own, given back whole when it goes.
constexpr std::size_t kOwn = std::size_t{1} << 20;
// Series between the two share blocks of this size, aligned to it so that a series finds its
// block from its own address. A block goes back to the system when its last series goes: no
// memory is kept for a workspace that may never come.
constexpr std::size_t kBlock = std::size_t{32} << 20;

std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

// `bytes` (a multiple of `align`) at an address aligned to `align`, advised for huge pages
// before the first touch (later the kernel would keep the 4 KiB pages it already gave).
void* MapAligned(std::size_t bytes, std::size_t align) {
    void* raw =
        mmap(nullptr, bytes + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::size_t head = RoundUp(start, align) - start;
    // Offsets from the mapping's own pointer, so the result keeps its provenance.
    char* p = static_cast<char*>(raw) + head;
    if (head > 0) munmap(raw, head);
    const std::size_t tail = align - head;
    if (tail > 0) munmap(p + bytes, tail);
#if defined(MADV_HUGEPAGE)
    // Refused where the kernel has no huge pages: the mapping still works with small ones.
    madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

struct Block {
    std::size_t used = 0; // bytes handed out from the block's start, this header included
    std::size_t live = 0; // series still in it
};

std::mutex& BlockMutex() {
    static std::mutex m;
    return m;
}
Block* g_current = nullptr; // where the next shared series goes

Block* BlockOf(void* p) {
    const std::size_t into = reinterpret_cast<std::uintptr_t>(p) & (kBlock - 1);
    return reinterpret_cast<Block*>(static_cast<char*>(p) - into);
}

void* AllocateShared(std::size_t bytes) {
    constexpr std::size_t kAlign = 64;
    bytes = RoundUp(bytes, kAlign);
    const std::lock_guard<std::mutex> lock(BlockMutex());
    if (!g_current || g_current->used + bytes > kBlock) {
        // A full block goes when its last series does.
        g_current = new (MapAligned(kBlock, kBlock)) Block{RoundUp(sizeof(Block), kAlign), 0};
    }
    void* p = reinterpret_cast<char*>(g_current) + g_current->used;
    g_current->used += bytes;
    ++g_current->live;
    return p;
}

void ReleaseShared(void* p) {
    Block* block = BlockOf(p);
    const std::lock_guard<std::mutex> lock(BlockMutex());
    if (--block->live > 0) return;
    if (block == g_current)
        g_current = nullptr; // an emptied block is not kept for what may come next
    munmap(block, kBlock);
}

} // namespace

void* AllocateSeriesMemory(std::size_t bytes) {
    if (bytes < kShared) return ::operator new(bytes);
    if (bytes < kOwn) return AllocateShared(bytes);
    return MapAligned(RoundUp(bytes, kHugePage), kHugePage);
}

void ReleaseSeriesMemory(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kShared)
        ::operator delete(p);
    else if (bytes < kOwn)
        ReleaseShared(p);
    else
        munmap(p, RoundUp(bytes, kHugePage));
}
