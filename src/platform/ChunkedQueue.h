// ChunkedQueue: a first-in first-out list of plain records in chunks of 2 MiB, for the
// drawing lists of a page (millions of records). Appending allocates once per chunk, not
// per few records; taking records from the front gives each chunk back once it is used up,
// so a page being painted is not held twice.
#pragma once

#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace perlido {

// Chunks are asked for as transparent huge pages where the system has them: a page of
// millions of records then costs a few dozen page faults instead of tens of thousands.
// A chunk given back goes to a free list and is handed out again before any new memory is
// asked for: a file painted in its order empties its lists after every block, and mapping,
// clearing and unmapping 2 MiB each time cost more than the drawing.
inline constexpr std::size_t kRecordChunkBytes = std::size_t(2) << 20;
void* allocateRecordChunk();
void freeRecordChunk(void* chunk) noexcept;

// While one or more of these are alive (a print job), every chunk given back is kept for
// reuse, however many; when the last one ends, the free list is cut back to the few chunks
// kept at all times, and the rest goes back to the system.
class RecordChunkPool {
public:
    RecordChunkPool();
    ~RecordChunkPool();
    RecordChunkPool(const RecordChunkPool&) = delete;
    RecordChunkPool& operator=(const RecordChunkPool&) = delete;
};

// While one is in force, a thread of its own keeps up to chunksAhead chunks faulted in, and
// the lists take those first: the system's clearing of fresh memory, a large part of the
// time of a big page, is then done on another core while the file is read. Only one
// reserve is in force at a time (a second one made meanwhile does nothing); ending it
// gives back the chunks not taken.
class RecordChunkReserve {
public:
    explicit RecordChunkReserve(std::size_t chunksAhead);
    ~RecordChunkReserve();
    RecordChunkReserve(const RecordChunkReserve&) = delete;
    RecordChunkReserve& operator=(const RecordChunkReserve&) = delete;

private:
    bool m_owner = false;
};

struct RecordChunkDeleter {
    void operator()(void* chunk) const noexcept { freeRecordChunk(chunk); }
};

template <typename T>
class ChunkedQueue {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "records are copied into raw chunk memory");
    static constexpr std::size_t ChunkSize = kRecordChunkBytes / sizeof(T);

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator(const ChunkedQueue* q, std::size_t at) : m_q(q), m_at(at) {}
        const T& operator*() const { return m_q->at(m_at); }
        const T* operator->() const { return &m_q->at(m_at); }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_at == o.m_at; }
        bool operator!=(const const_iterator& o) const { return m_at != o.m_at; }

    private:
        const ChunkedQueue* m_q;
        std::size_t m_at;  // absolute position
    };

    ChunkedQueue() = default;
    ChunkedQueue(ChunkedQueue&& other) noexcept { swap(other); }
    ChunkedQueue& operator=(ChunkedQueue&& other) noexcept
    {
        ChunkedQueue taken;
        taken.swap(other);
        swap(taken);
        return *this;
    }
    void swap(ChunkedQueue& other) noexcept
    {
        m_chunks.swap(other.m_chunks);
        std::swap(m_first, other.m_first);
        std::swap(m_last, other.m_last);
    }
    ChunkedQueue(const ChunkedQueue& other)
    {
        for (const T& value : other) push_back(value);
    }
    ChunkedQueue& operator=(const ChunkedQueue& other)
    {
        if (this != &other) {
            ChunkedQueue copy(other);
            *this = std::move(copy);
        }
        return *this;
    }

    std::size_t size() const { return m_last - m_first; }
    bool empty() const { return m_last == m_first; }

    void push_back(const T& value)
    {
        if (m_last / ChunkSize >= m_chunks.size()) m_chunks.emplace_back(allocateRecordChunk());
        std::memcpy(static_cast<void*>(&at(m_last)), &value, sizeof(T));
        ++m_last;
    }
    T& front() { return at(m_first); }
    const T& front() const { return at(m_first); }
    T& back() { return at(m_last - 1); }
    const T& back() const { return at(m_last - 1); }
    T& operator[](std::size_t i) { return at(m_first + i); }
    const T& operator[](std::size_t i) const { return at(m_first + i); }

    void pop_front()
    {
        ++m_first;
        if (m_first == m_last) {
            clear();
        } else if (m_first % ChunkSize == 0) {
            m_chunks[m_first / ChunkSize - 1].reset();
        }
    }
    void pop_back()
    {
        --m_last;
        if (m_first == m_last) clear();
    }
    // Keeps the first n records (n at most size()).
    void resize(std::size_t n)
    {
        if (n >= size()) return;
        m_last = m_first + n;
        if (n == 0) {
            clear();
            return;
        }
        m_chunks.resize((m_last + ChunkSize - 1) / ChunkSize);
    }
    // Empty, and every chunk given back (the list of chunks keeps its room).
    void clear()
    {
        m_chunks.clear();
        m_first = m_last = 0;
    }

    const_iterator begin() const { return const_iterator(this, m_first); }
    const_iterator end() const { return const_iterator(this, m_last); }

private:
    using Chunk = std::unique_ptr<void, RecordChunkDeleter>;
    T& at(std::size_t absolute) { return static_cast<T*>(m_chunks[absolute / ChunkSize].get())[absolute % ChunkSize]; }
    const T& at(std::size_t absolute) const
    {
        return static_cast<const T*>(m_chunks[absolute / ChunkSize].get())[absolute % ChunkSize];
    }

    std::vector<Chunk> m_chunks;  // chunk k holds positions k * ChunkSize ...
    std::size_t m_first = 0;                     // position of the front record
    std::size_t m_last = 0;                      // one past the back record
};

}  // namespace perlido
