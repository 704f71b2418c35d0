// LargeMemory: buffers of megabytes (the page's pixel bands, the points of a recorded page)
// in memory on 2 MiB boundaries, marked for transparent huge pages where the system has
// them. The system then supplies such a buffer with a few page faults instead of one for
// every 4 KiB, which on a page of hundreds of megabytes written is a large part of the time.
#pragma once

#include <cstddef>
#include <new>

namespace perlido {

inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// Maps bytes (a multiple of kHugePageBytes) on a kHugePageBytes boundary, marked for huge
// pages; nullptr when the system has no memory to give.
void* mapHugeAligned(std::size_t bytes) noexcept;
void unmapHugeAligned(void* memory, std::size_t bytes) noexcept;

// Allocations of a megabyte or more are mapped by mapHugeAligned (rounded up to whole
// huge pages); smaller ones come from the heap as usual.
void* allocateLarge(std::size_t bytes);
void freeLarge(void* memory, std::size_t bytes) noexcept;

template <typename T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const LargeAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const LargeAllocator<U>&) const noexcept
    {
        return false;
    }
};

}  // namespace perlido
