#include "data/SampleMemory.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define DLS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DLS_ASAN 1
#endif
#endif

namespace samplemem {
namespace {

constexpr std::size_t kGrain = std::size_t{64} << 10;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

char* MapRegion(std::size_t size) {
    // One huge page more, so the region can start on a 2 MiB boundary.
    const std::size_t span = size + kHugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto rawAddr = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (rawAddr + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
    if (aligned > rawAddr) munmap(raw, aligned - rawAddr);
    const uintptr_t tail = aligned + size;
    if (rawAddr + span > tail) munmap(reinterpret_cast<void*>(tail), rawAddr + span - tail);
    char* base = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(base, size, MADV_HUGEPAGE);
#endif
    return base;
}

} // namespace

RegionHeap::RegionHeap(std::size_t regionBytes, std::size_t idleBytes)
    : m_regionBytes(RoundUp(std::max(regionBytes, kGrain), kGrain)), m_idleLimit(idleBytes) {}

RegionHeap::~RegionHeap() {
    for (const auto& [base, size] : m_regions)
        munmap(base, size);
}

void* RegionHeap::Allocate(std::size_t bytes) {
    if (bytes > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
    const std::size_t size = RoundUp(bytes == 0 ? 1 : bytes, kGrain);
    char* block = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto fit = m_bySize.lower_bound(size);
        if (fit == m_bySize.end()) {
            const std::size_t regionSize = std::max(m_regionBytes, RoundUp(size, kHugePage));
            char* base = MapRegion(regionSize);
            if (!base) throw std::bad_alloc();
            m_regions.emplace(base, regionSize);
            m_mappedBytes += regionSize;
            m_idleBytes += regionSize;
            AddFree(base, regionSize);
            fit = m_bySize.lower_bound(size);
        }
        block = fit->second;
        const std::size_t blockSize = fit->first;
        if (auto whole = m_regions.find(block);
            whole != m_regions.end() && whole->second == blockSize)
            m_idleBytes -= blockSize;
        m_bySize.erase(fit);
        m_free.erase(block);
        m_freeBytes -= blockSize;
        if (blockSize > size) AddFree(block + size, blockSize - size);
    }
    // One call faults the whole block in (as 2 MiB pages where the kernel allows) instead of
    // a fault per 4 KiB page as it is first written. Pages already there are left as they are.
#ifdef MADV_POPULATE_WRITE
    madvise(block, size, MADV_POPULATE_WRITE);
#endif
    return block;
}

void RegionHeap::Release(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    char* start = static_cast<char*>(p);
    std::size_t size = RoundUp(bytes == 0 ? 1 : bytes, kGrain);
    std::lock_guard lock(m_mutex);
    auto region = m_regions.upper_bound(start);
    if (region == m_regions.begin()) return; // not ours: leave it rather than corrupt the lists
    --region;
    char* const regionBase = region->first;
    char* const regionEnd = regionBase + region->second;
    if (start + size > regionEnd) return;

    // Merge with the free neighbours in the same region (another region may start right
    // where this one ends).
    if (start + size < regionEnd) {
        if (auto next = m_free.find(start + size); next != m_free.end()) {
            size += next->second;
            RemoveFree(next);
        }
    }
    if (auto after = m_free.lower_bound(start); after != m_free.begin()) {
        auto prev = std::prev(after);
        if (prev->first >= regionBase && prev->first + prev->second == start) {
            start = prev->first;
            size += prev->second;
            RemoveFree(prev);
        }
    }
    if (start == regionBase && size == region->second) {
        if (m_idleBytes + size > m_idleLimit) {
            munmap(regionBase, size);
            m_mappedBytes -= size;
            m_regions.erase(region);
            return;
        }
        m_idleBytes += size;
    }
    AddFree(start, size);
}

Stats RegionHeap::GetStats() {
    std::lock_guard lock(m_mutex);
    return Stats{m_regions.size(), m_mappedBytes, m_freeBytes, m_free.size(), m_idleBytes};
}

void RegionHeap::AddFree(char* block, std::size_t size) {
    m_free.emplace(block, size);
    m_bySize.emplace(size, block);
    m_freeBytes += size;
}

void RegionHeap::RemoveFree(Blocks::iterator it) {
    auto [first, last] = m_bySize.equal_range(it->second);
    for (; first != last; ++first) {
        if (first->second == it->first) {
            m_bySize.erase(first);
            break;
        }
    }
    m_freeBytes -= it->second;
    m_free.erase(it);
}

namespace {

// Never destroyed: series in static storage may be released after exit handlers ran.
RegionHeap& ProgramHeap() {
    static auto* heap = new RegionHeap(std::size_t{32} << 20, std::size_t{128} << 20);
    return *heap;
}

} // namespace

// The address sanitizer sees overruns only in memory from the ordinary heap, so its builds keep
// every series there.
void* Allocate(std::size_t bytes) {
#ifndef DLS_ASAN
    if (bytes >= kLargeBytes) return ProgramHeap().Allocate(bytes);
#endif
    return ::operator new(bytes);
}

void Release(void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#ifndef DLS_ASAN
    if (bytes >= kLargeBytes) return ProgramHeap().Release(p, bytes);
#endif
    ::operator delete(p);
}

Stats GetStats() {
    return ProgramHeap().GetStats();
}

} // namespace samplemem
