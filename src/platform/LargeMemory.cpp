/*
 * Hands out buffers of a megabyte or more as anonymous mappings aligned to kHugePageBytes and
 * marked for huge pages, and smaller ones from the ordinary heap. freeLarge must get the same byte
 * count that allocateLarge got, because it decides from that count alone whether to delete or to
 * unmap, and recomputes the rounded size to unmap.
 */
#include "platform/LargeMemory.h"

#include <cstdint>
#include <sys/mman.h>

namespace perlido {

namespace {

constexpr std::size_t kLargeFrom = std::size_t(1) << 20;

std::size_t wholeHugePages(std::size_t bytes)
{
    // Example: 3 MiB rounds up to 4 MiB; exactly 2 MiB stays 2 MiB.
    return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

}  // namespace

void* mapHugeAligned(std::size_t bytes) noexcept
{
    // Map a huge page more and keep the aligned part, so that every huge page of it can be one.
    const std::size_t span = bytes + kHugePageBytes;
    void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~std::uintptr_t(kHugePageBytes - 1);
    // head is the gap up to the boundary and tail the rest past the buffer, so the two always add
    // up to kHugePageBytes; unmapping both leaves exactly bytes mapped.
    const std::size_t head = aligned - start, tail = span - head - bytes;
    if (head != 0) ::munmap(mapped, head);
    if (tail != 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);  // a hint only
#endif
    return reinterpret_cast<void*>(aligned);
}

void unmapHugeAligned(void* memory, std::size_t bytes) noexcept
{
    if (memory) ::munmap(memory, bytes);
}

void* allocateLarge(std::size_t bytes)
{
    if (bytes < kLargeFrom) return ::operator new(bytes);
    void* memory = mapHugeAligned(wholeHugePages(bytes));
    if (!memory) throw std::bad_alloc();
    return memory;
}

void freeLarge(void* memory, std::size_t bytes) noexcept
{
    if (!memory) return;
    if (bytes < kLargeFrom) {
        ::operator delete(memory);
        return;
    }
    unmapHugeAligned(memory, wholeHugePages(bytes));
}

}  // namespace perlido
