// Chunk memory of the drawing lists: 2 MiB blocks on 2 MiB boundaries, marked for
// transparent huge pages, and the reserve that has them faulted in on another core.
#include "platform/ChunkedQueue.h"

#include "platform/LargeMemory.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace perlido {

namespace {

// A chunk is one huge page of the memory LargeMemory maps.
static_assert(kRecordChunkBytes == kHugePageBytes);

void* mapChunk()
{
    return mapHugeAligned(kRecordChunkBytes);
}

// Writes to every page of a fresh chunk, so that the system supplies (and clears) its
// memory now rather than when the first records are stored.
void faultIn(void* chunk)
{
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096);
    auto* bytes = static_cast<volatile unsigned char*>(chunk);
    for (std::size_t at = 0; at < kRecordChunkBytes; at += page) bytes[at] = 0;
}

// The reserve in force: chunks already faulted in, handed out first come first served.
struct Reserve {
    std::mutex lock;
    std::condition_variable wanted;
    std::deque<void*> ready;
    std::size_t ahead = 0;
    bool stopping = false;
    std::thread filler;
};

std::mutex g_reserveOwner;       // one reserve at a time
Reserve* g_reserve = nullptr;    // guarded by g_reserveOwner for its life, by its lock for its chunks
std::atomic<bool> g_reserveOpen{false};

void fill(Reserve& r)
{
    // The reserve works ahead of need: on a busy core it gives way to the job's threads.
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 19);
    std::unique_lock<std::mutex> hold(r.lock);
    for (;;) {
        r.wanted.wait(hold, [&] { return r.stopping || r.ready.size() < r.ahead; });
        if (r.stopping) return;
        hold.unlock();
        void* chunk = mapChunk();
        if (chunk != nullptr) faultIn(chunk);
        hold.lock();
        if (chunk == nullptr) return;  // no memory to spare: the lists map their own
        r.ready.push_back(chunk);
    }
}

void* takeReserved()
{
    if (!g_reserveOpen.load(std::memory_order_acquire)) return nullptr;
    std::lock_guard<std::mutex> owner(g_reserveOwner);
    if (g_reserve == nullptr) return nullptr;
    std::lock_guard<std::mutex> hold(g_reserve->lock);
    if (g_reserve->ready.empty()) return nullptr;
    void* chunk = g_reserve->ready.front();
    g_reserve->ready.pop_front();
    g_reserve->wanted.notify_one();
    return chunk;
}

// Chunks given back, already faulted in, the most recently used last. While a pool is in
// force they are all kept; otherwise up to kKeptChunks of them.
struct FreeChunks {
    std::mutex lock;
    std::vector<void*> chunks;
    int pools = 0;
};
constexpr std::size_t kKeptChunks = 2;

FreeChunks& freeChunks()
{
    static FreeChunks* const chunks = new FreeChunks;  // never destroyed: lists may outlive main
    return *chunks;
}

void* takeFree()
{
    FreeChunks& f = freeChunks();
    std::lock_guard<std::mutex> hold(f.lock);
    if (f.chunks.empty()) return nullptr;
    void* chunk = f.chunks.back();
    f.chunks.pop_back();
    return chunk;
}

}  // namespace

void* allocateRecordChunk()
{
    if (void* chunk = takeFree()) return chunk;
    if (void* chunk = takeReserved()) return chunk;
    void* chunk = mapChunk();
    if (chunk == nullptr) throw std::bad_alloc();
    return chunk;
}

void freeRecordChunk(void* chunk) noexcept
{
    if (chunk == nullptr) return;
    FreeChunks& f = freeChunks();
    {
        std::lock_guard<std::mutex> hold(f.lock);
        if (f.pools > 0 || f.chunks.size() < kKeptChunks) {
            try {
                f.chunks.push_back(chunk);
                return;
            } catch (...) {
                // no room in the list: the chunk goes back to the system
            }
        }
    }
    unmapHugeAligned(chunk, kRecordChunkBytes);
}

RecordChunkPool::RecordChunkPool()
{
    FreeChunks& f = freeChunks();
    std::lock_guard<std::mutex> hold(f.lock);
    ++f.pools;
}

RecordChunkPool::~RecordChunkPool()
{
    std::vector<void*> spare;
    {
        FreeChunks& f = freeChunks();
        std::lock_guard<std::mutex> hold(f.lock);
        if (--f.pools > 0 || f.chunks.size() <= kKeptChunks) return;
        spare.assign(f.chunks.begin(), f.chunks.end() - std::ptrdiff_t(kKeptChunks));
        f.chunks.erase(f.chunks.begin(), f.chunks.end() - std::ptrdiff_t(kKeptChunks));
    }
    for (void* chunk : spare) unmapHugeAligned(chunk, kRecordChunkBytes);
}

RecordChunkReserve::RecordChunkReserve(std::size_t chunksAhead)
{
    if (chunksAhead == 0) return;
    std::lock_guard<std::mutex> owner(g_reserveOwner);
    if (g_reserve != nullptr) return;  // a reserve is already in force; this one adds nothing
    auto* r = new Reserve;
    r->ahead = chunksAhead;
    try {
        r->filler = std::thread([r] { fill(*r); });
    } catch (...) {
        delete r;  // no thread to spare: the lists map their own chunks
        return;
    }
    g_reserve = r;
    m_owner = true;
    g_reserveOpen.store(true, std::memory_order_release);
}

RecordChunkReserve::~RecordChunkReserve()
{
    if (!m_owner) return;
    Reserve* r;
    {
        std::lock_guard<std::mutex> owner(g_reserveOwner);
        g_reserveOpen.store(false, std::memory_order_release);
        r = g_reserve;
        g_reserve = nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(r->lock);
        r->stopping = true;
    }
    r->wanted.notify_one();
    r->filler.join();
    for (void* chunk : r->ready) unmapHugeAligned(chunk, kRecordChunkBytes);
    delete r;
}

}  // namespace perlido
