// ByteReader: a Gerber file as one stream of bytes, read from the file in blocks of 4097
// bytes, with a look-ahead of a few bytes across block boundaries. Every byte taken with
// get() passes the cancel poll first.
#pragma once

#include <cstddef>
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

private:
    int slowPeek(std::size_t k);
    bool fill();

    int m_fd = -1;
    const unsigned char* m_memory = nullptr;
    std::size_t m_memorySize = 0;
    std::size_t m_memoryPos = 0;
    unsigned char m_buffer[kBlockSize * 2];
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
};

}  // namespace perlido
