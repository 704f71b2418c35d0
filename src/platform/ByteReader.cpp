// ByteReader: block reads with a small look-ahead.
#include "platform/ByteReader.h"

#include "platform/Errors.h"
#include "platform/InputSpool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace perlido {

ByteReader::ByteReader(const std::string& path) : m_path(readablePath(path))
{
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) throwFileError(path, errno);
}

ByteReader::ByteReader(const char* data, std::size_t size)
    : m_memory(reinterpret_cast<const unsigned char*>(data)), m_memorySize(size)
{
}

ByteReader::~ByteReader()
{
    if (m_fd >= 0) ::close(m_fd);
}

// Moves what is left to the front and reads the next block behind it.
bool ByteReader::fill()
{
    if (m_eof) return false;
    const std::size_t left = m_end - m_pos;
    m_base += m_pos;
    std::memmove(m_buffer.get(), m_buffer.get() + m_pos, left);
    m_pos = 0;
    m_end = left;
    std::size_t got = 0;
    if (m_memory) {
        got = std::min(kBlockSize, m_memorySize - m_memoryPos);
        std::memcpy(m_buffer.get() + m_end, m_memory + m_memoryPos, got);
        m_memoryPos += got;
    } else {
        for (;;) {
            const ssize_t n = ::read(m_fd, m_buffer.get() + m_end, kBlockSize);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw PerlidoError(kReadPastEnd);
            got = std::size_t(n);
            break;
        }
    }
    if (got == 0) {
        m_eof = true;
        return false;
    }
    m_end += got;
    return true;
}

long long ByteReader::lineOfLastByte() const
{
    const std::uint64_t before = offset() > 0 ? offset() - 1 : 0;  // bytes ahead of the last one
    long long line = 1;
    if (m_memory) {
        for (std::uint64_t i = 0; i < before && i < m_memorySize; ++i)
            if (m_memory[i] == '\n') ++line;
        return line;
    }
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char block[65536];
    std::uint64_t seen = 0;
    while (seen < before) {
        const ssize_t n = ::read(fd, block, std::size_t(std::min<std::uint64_t>(sizeof block, before - seen)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i)
            if (block[i] == '\n') ++line;
        seen += std::uint64_t(n);
    }
    ::close(fd);
    return line;
}

int ByteReader::slowPeek(std::size_t k)
{
    while (m_pos + k >= m_end) {
        if (!fill()) return kEnd;
    }
    return m_buffer[m_pos + k];
}

}  // namespace perlido
