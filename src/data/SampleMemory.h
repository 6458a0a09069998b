#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <mutex>
#include <new>

// Memory for sample series. A workspace holds tens of megabytes of samples, and memory the
// process never touched before costs more to fault in, page by page, than parsing the file
// (far more under some virtual machines). Large series are therefore carved out of big regions
// that the kernel may back with 2 MiB pages, faulted in with one call per block, and regions
// freed by one workspace are kept for the next.
namespace samplemem {

// Requests smaller than this go to the ordinary heap.
inline constexpr std::size_t kLargeBytes = std::size_t{64} << 10;

struct Stats {
    std::size_t regions = 0;     // mappings held
    std::size_t mappedBytes = 0; // their total size
    std::size_t freeBytes = 0;   // of which not handed out
    std::size_t freeBlocks = 0;  // in that many pieces
    std::size_t idleBytes = 0;   // in regions wholly free, kept for reuse
};

// Blocks in multiples of 64 KiB from regions of at least regionBytes (more for a larger block).
// Free blocks are kept coalesced within their region and found best-fit. A region that becomes
// wholly free is kept while the idle regions stay within idleBytes, and unmapped otherwise.
// Thread-safe.
class RegionHeap {
  public:
    RegionHeap(std::size_t regionBytes, std::size_t idleBytes);
    ~RegionHeap();
    RegionHeap(const RegionHeap&) = delete;
    RegionHeap& operator=(const RegionHeap&) = delete;

    // Throws std::bad_alloc when no memory can be had.
    void* Allocate(std::size_t bytes);
    // p and bytes as given to and returned by Allocate.
    void Release(void* p, std::size_t bytes) noexcept;
    Stats GetStats();

  private:
    using Blocks = std::map<char*, std::size_t>;
    void AddFree(char* block, std::size_t size);
    void RemoveFree(Blocks::iterator it);

    const std::size_t m_regionBytes;
    const std::size_t m_idleLimit;
    std::mutex m_mutex;
    Blocks m_regions;
    Blocks m_free;
    std::multimap<std::size_t, char*> m_bySize;
    std::size_t m_mappedBytes = 0;
    std::size_t m_freeBytes = 0;
    std::size_t m_idleBytes = 0;
};

// The program's series memory: large blocks from one RegionHeap (32 MiB regions, 128 MiB kept
// idle), the rest from operator new.
void* Allocate(std::size_t bytes);
void Release(void* p, std::size_t bytes) noexcept;
Stats GetStats();

} // namespace samplemem

template <class T> struct SampleAllocator {
    using value_type = T;

    SampleAllocator() noexcept = default;
    template <class U> SampleAllocator(const SampleAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(samplemem::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { samplemem::Release(p, n * sizeof(T)); }

    template <class U> bool operator==(const SampleAllocator<U>&) const noexcept { return true; }
};
