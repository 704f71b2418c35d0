// ByteReader: a Gerber file as one stream of bytes, read from the file in blocks of 64 KiB,
// with a look-ahead of a few bytes across block boundaries. Every byte taken with get()
// passes the cancel poll first; runs of bytes can be looked at and taken at once through
// window() and skip(), and count as that many bytes for the poll.
// A big regular file is read ahead on a thread of its own, in blocks of 256 KiB, so that
// the reader's own thread only looks at bytes already in memory.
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
    // Regular files of this size or more are read ahead on a thread.
    static constexpr std::uint64_t kReadAheadFrom = 1024 * 1024;

    // Opens path for binary reading, from byte from on (a regular file's); throws
    // PerlidoError with the run-time's file message.
    explicit ByteReader(const std::string& path, std::uint64_t from = 0);
    // Reads from memory (tests, fuzzing).
    ByteReader(const char* data, std::size_t size);
    ~ByteReader();
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    // Reads again from the first byte (a reader of a regular file opened from its start, or
    // of memory): the passes over one file share one opening of it. Throws PerlidoError
    // with the run-time's file message when the file cannot be read from its start.
    void rewind();

    // The file's path; empty when reading from memory.
    const std::string& path() const { return m_path; }
    // A regular file's size when it was opened (the size of the memory read); 0 otherwise.
    std::uint64_t fileSize() const { return m_fileSize; }
    // Up to size bytes from byte offset on, wherever the reader stands, without moving it;
    // how many were read.
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) const;

    // The byte k places ahead (0 = the next one, k < kMaxPeek), or kEnd.
    static constexpr std::size_t kMaxPeek = 64;
    int peek(std::size_t k = 0)
    {
        if (m_pos + k < m_end) return m_data[m_pos + k];
        return slowPeek(k);
    }
    // Takes the next byte; kEnd at the end.
    int get()
    {
        if (m_pos < m_end) return m_data[m_pos++];
        const int c = slowPeek(0);
        if (c != kEnd) ++m_pos;
        return c;
    }

    // The bytes already read ahead of the reader, as one run: size is how many (0 only
    // when the buffer is used up; a peek() reads on). Taking them is skip(n), n <= size.
    const unsigned char* window(std::size_t& size) const
    {
        size = m_end - m_pos;
        return m_data + m_pos;
    }
    void skip(std::size_t n) { m_pos += n; }

    // Bytes taken so far.
    std::uint64_t offset() const { return m_base + m_pos; }
    // The line (from 1) of the byte taken last; a file is read again from its start to
    // count, so this costs nothing while the file is read.
    long long lineOfLastByte() const;
    // The line (from 1) of the byte at offset; LF, CR LF and a CR alone end a line.
    long long lineAt(std::uint64_t offset) const;

private:
    // Reading on: once per buffer, kept out of the callers' character loops.
    [[gnu::noinline, gnu::cold]] int slowPeek(std::size_t k);
    bool fill();
    bool fillAhead();

    class ReadAhead;

    std::string m_path;
    int m_fd = -1;
    std::uint64_t m_fileSize = 0;
    // The file offset of m_data[0], modulo 2^64 (a block read ahead keeps the bytes carried
    // over in front of its own, so it can lie a few bytes before the file's start).
    std::uint64_t m_base = 0;
    const unsigned char* m_memory = nullptr;
    std::size_t m_memorySize = 0;
    std::size_t m_memoryPos = 0;
    // Sized to the bytes there are to read (a small file or memory needs no 128 KiB, and
    // the buffer of every reader of a short input is then cheap to make and to touch).
    std::size_t m_capacity = kBlockSize * 2;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::unique_ptr<ReadAhead> m_ahead;        // big regular files only
    const unsigned char* m_data = nullptr;  // the bytes being read: m_buffer's or a block read ahead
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
