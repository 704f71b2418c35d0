// ByteReader: a Gerber file as one stream of bytes, read from the file in blocks of 4097
// bytes, with a look-ahead of a few bytes across block boundaries. Every byte taken with
// get() passes the cancel poll first.
#pragma once

#include "platform/Errors.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace perlido {

class ByteReader {
public:
    static constexpr std::size_t kBlockSize = 4097;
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

    // Bytes taken so far.
    std::uint64_t offset() const { return m_base + m_pos; }
    // The line (from 1) of the byte taken last; a file is read again from its start to
    // count, so this costs nothing while the file is read.
    long long lineOfLastByte() const;

private:
    int slowPeek(std::size_t k);
    bool fill();

    std::string m_path;
    int m_fd = -1;
    std::uint64_t m_base = 0;  // bytes dropped from the front of the buffer
    const unsigned char* m_memory = nullptr;
    std::size_t m_memorySize = 0;
    std::size_t m_memoryPos = 0;
    unsigned char m_buffer[kBlockSize * 2];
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
