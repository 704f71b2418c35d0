// Chunk memory of the drawing lists: 2 MiB blocks on 2 MiB boundaries, marked for
// transparent huge pages.
#include "platform/ChunkedQueue.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace perlido {

void* allocateRecordChunk()
{
    // Map twice the size and keep the aligned middle, so the chunk can be one huge page.
    const std::size_t span = 2 * kRecordChunkBytes;
    void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kRecordChunkBytes - 1) & ~std::uintptr_t(kRecordChunkBytes - 1);
    const std::size_t head = aligned - start, tail = span - head - kRecordChunkBytes;
    if (head != 0) ::munmap(mapped, head);
    if (tail != 0) ::munmap(reinterpret_cast<void*>(aligned + kRecordChunkBytes), tail);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), kRecordChunkBytes, MADV_HUGEPAGE);  // a hint only
#endif
    return reinterpret_cast<void*>(aligned);
}

void freeRecordChunk(void* chunk) noexcept
{
    if (chunk != nullptr) ::munmap(chunk, kRecordChunkBytes);
}

}  // namespace perlido
