#pragma once

// Where sample series live. A workspace of long recordings holds hundreds of megabytes of
// samples, and touching fresh memory 4 KiB at a time costs about as much as parsing the file:
// series of 64 KiB or more are placed in anonymous mappings the kernel may back with 2 MiB pages,
// advised before anything touches them. Smaller series, and everything else, use the heap.

#include <cstddef>
#include <new>

// Memory for a series of `bytes`; returned with the same size. Thread-safe (the reader fills
// records on two threads).
void* AllocateSeriesMemory(std::size_t bytes);
void ReleaseSeriesMemory(void* p, std::size_t bytes) noexcept;

template <typename T> struct SeriesAllocator {
    using value_type = T;
    SeriesAllocator() = default;
    template <typename U> SeriesAllocator(const SeriesAllocator<U>& /*other*/) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateSeriesMemory(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { ReleaseSeriesMemory(p, n * sizeof(T)); }
    friend bool operator==(SeriesAllocator /*a*/, SeriesAllocator /*b*/) { return true; }
};
