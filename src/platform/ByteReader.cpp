// ByteReader: block reads with a small look-ahead.
#include "platform/ByteReader.h"

#include "platform/Errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace perlido {

ByteReader::ByteReader(const std::string& path)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    std::memmove(m_buffer, m_buffer + m_pos, left);
    m_pos = 0;
    m_end = left;
    std::size_t got = 0;
    if (m_memory) {
        got = std::min(kBlockSize, m_memorySize - m_memoryPos);
        std::memcpy(m_buffer + m_end, m_memory + m_memoryPos, got);
        m_memoryPos += got;
    } else {
        for (;;) {
            const ssize_t n = ::read(m_fd, m_buffer + m_end, kBlockSize);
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

int ByteReader::slowPeek(std::size_t k)
{
    while (m_pos + k >= m_end) {
        if (!fill()) return kEnd;
    }
    return m_buffer[m_pos + k];
}

}  // namespace perlido
