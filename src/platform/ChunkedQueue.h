// ChunkedQueue: a first-in first-out list of plain records in chunks of thousands, for the
// drawing lists of a page (millions of records). Appending allocates once per chunk, not
// per few records; taking records from the front gives each chunk back once it is used up,
// so a page being painted is not held twice.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace perlido {

template <typename T, std::size_t ChunkSize = 4096>
class ChunkedQueue {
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
        if (m_last / ChunkSize >= m_chunks.size()) m_chunks.emplace_back(new T[ChunkSize]);
        at(m_last) = value;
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
    // Empty, and every chunk given back.
    void clear()
    {
        std::vector<std::unique_ptr<T[]>>().swap(m_chunks);
        m_first = m_last = 0;
    }

    const_iterator begin() const { return const_iterator(this, m_first); }
    const_iterator end() const { return const_iterator(this, m_last); }

private:
    T& at(std::size_t absolute) { return m_chunks[absolute / ChunkSize][absolute % ChunkSize]; }
    const T& at(std::size_t absolute) const { return m_chunks[absolute / ChunkSize][absolute % ChunkSize]; }

    std::vector<std::unique_ptr<T[]>> m_chunks;  // chunk k holds positions k * ChunkSize ...
    std::size_t m_first = 0;                     // position of the front record
    std::size_t m_last = 0;                      // one past the back record
};

}  // namespace perlido
