// ByteReader: a Gerber file as one stream of bytes, read from the file in blocks of 64 KiB,
// with a look-ahead of a few bytes across block boundaries. Every byte taken with get()
// passes the cancel poll first; runs of bytes can be looked at and taken at once through
// window() and skip(), and count as that many bytes for the poll.
#pragma once

#include "platform/Errors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace perlido {

class ByteReader {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    static constexpr int kEnd = -1;

    // Opens path for binary reading; throws PerlidoError with the run-time's file message.
    explicit ByteReader(const std::string& path);
    // Reads from memory (tests, fuzzing).
    ByteReader(const char* data, std::size_t size);
    ~ByteReader();
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    // The file's path; empty when reading from memory.
    const std::string& path() const { return m_path; }

    // The byte k places ahead (0 = the next one), or kEnd.
    int peek(std::size_t k = 0)
    {
        if (m_pos + k < m_end) return m_buffer[m_pos + k];
        return slowPeek(k);
    }
    // Takes the next byte; kEnd at the end.
    int get()
    {
        if (m_pos < m_end) return m_buffer[m_pos++];
        const int c = slowPeek(0);
        if (c != kEnd) ++m_pos;
        return c;
    }

    // The bytes already read ahead of the reader, as one run: size is how many (0 only
    // when the buffer is used up; a peek() reads on). Taking them is skip(n), n <= size.
    const unsigned char* window(std::size_t& size) const
    {
        size = m_end - m_pos;
        return m_buffer.get() + m_pos;
    }
    void skip(std::size_t n) { m_pos += n; }

    // Bytes taken so far.
    std::uint64_t offset() const { return m_base + m_pos; }
    // The line (from 1) of the byte taken last; a file is read again from its start to
    // count, so this costs nothing while the file is read.
    long long lineOfLastByte() const;

private:
    // Reading on: once per buffer, kept out of the callers' character loops.
    [[gnu::noinline, gnu::cold]] int slowPeek(std::size_t k);
    bool fill();

    std::string m_path;
    int m_fd = -1;
    std::uint64_t m_base = 0;  // bytes dropped from the front of the buffer
    const unsigned char* m_memory = nullptr;
    std::size_t m_memorySize = 0;
    std::size_t m_memoryPos = 0;
    std::unique_ptr<unsigned char[]> m_buffer{new unsigned char[kBlockSize * 2]};
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
};

// Runs read(), which reads in from path. A failure about the content (one without a file of
// its own, such as a number that does not convert) is thrown again naming path and the line.
template <typename Read>
auto readingFile(const std::string& path, const ByteReader& in, Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (const PerlidoError& e) {
        if (!e.context().empty()) throw;
        throw PerlidoError(e.what(), path, in.lineOfLastByte());
    }
}

}  // namespace perlido
