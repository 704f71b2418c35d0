// ByteReader: block reads with a small look-ahead.
#include "platform/ByteReader.h"

#include "platform/Errors.h"
#include "platform/InputSpool.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace perlido {

// The thread that reads a file ahead of its reader, into a ring of blocks. Each block keeps
// room in front of its bytes for the few the reader still has to look at from the block
// before, so that moving on to it copies those few bytes and nothing else.
class ByteReader::ReadAhead {
public:
    static constexpr std::size_t kCarry = kMaxPeek;
    static constexpr std::size_t kBlockBytes = 256 * 1024;

    struct Block {
        std::unique_ptr<unsigned char[]> bytes{new unsigned char[kCarry + kBlockBytes]};
        std::size_t size = 0;  // bytes read into it, after the carry room; 0 at the end
        bool failed = false;   // the read failed
        bool full = false;     // read and not yet given back by the reader
    };

    explicit ReadAhead(int fd) : m_fd(fd) { m_thread = std::thread([this] { readAll(); }); }
    ~ReadAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // The next block in the file's order, once read.
    Block& take()
    {
        Block& block = m_blocks[m_taken++ % m_blocks.size()];
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return block.full; });
        return block;
    }
    // Gives a block taken back to be read into again.
    void giveBack(Block& block)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            block.full = false;
        }
        m_changed.notify_all();
    }

private:
    void readAll()
    {
        for (std::size_t i = 0;; ++i) {
            Block& block = m_blocks[i % m_blocks.size()];
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || !block.full; });
                if (m_stop) return;
            }
            std::size_t got = 0;
            bool failed = false;
            while (got < kBlockBytes) {
                const ssize_t n = ::read(m_fd, block.bytes.get() + kCarry + got, kBlockBytes - got);
                if (n < 0 && errno == EINTR) continue;
                // A failed read after some bytes hands those over first; the read after
                // them fails again.
                if (n < 0) failed = got == 0;
                if (n <= 0) break;
                got += std::size_t(n);
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                block.size = got;
                block.failed = failed;
                block.full = true;
            }
            m_changed.notify_all();
            if (got == 0 || failed) return;
        }
    }

    int m_fd;
    std::array<Block, 4> m_blocks;
    std::size_t m_taken = 0;
    Block* m_current = nullptr;  // the block the reader is in
    bool m_failed = false;        // the reader has been given a failed read
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::thread m_thread;

    friend class ByteReader;
};

namespace {

// The read buffer for a source of size bytes: room for all of it and the look-ahead
// carried over, at least a page, at most two blocks.
std::size_t capacityFor(std::uint64_t size)
{
    return std::size_t(std::clamp<std::uint64_t>(size + 2 * ByteReader::kMaxPeek, 4096, 2 * ByteReader::kBlockSize));
}

}  // namespace

ByteReader::ByteReader(const std::string& path, std::uint64_t from) : m_path(readablePath(path))
{
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) throwFileError(path, errno);
    struct stat st;
    const bool regular = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular && S_ISDIR(st.st_mode)) {
        // A folder opens on Linux, and its reads fail as if past the file's end.
        ::close(m_fd);
        m_fd = -1;
        throw PerlidoError(kIsFolder, path);
    }
    if (regular) m_fileSize = std::uint64_t(st.st_size);
    // A file that grows while it is read is still read to its end, in smaller reads.
    if (regular) m_capacity = capacityFor(m_fileSize > from ? m_fileSize - from : 0);
    m_buffer.reset(new unsigned char[m_capacity]);
    m_data = m_buffer.get();
    if (from > 0) {
        if (!regular || ::lseek(m_fd, off_t(from), SEEK_SET) < 0) {
            ::close(m_fd);
            throwFileError(path, regular ? errno : ESPIPE);
        }
        m_base = from;
    }
    if (regular && std::uint64_t(st.st_size) >= from + kReadAheadFrom) {
        try {
            m_ahead = std::make_unique<ReadAhead>(m_fd);
        } catch (...) {
            // No thread or no memory to be had: the file is read block by block on this one.
        }
    }
}

ByteReader::ByteReader(const char* data, std::size_t size)
    : m_fileSize(size), m_memory(reinterpret_cast<const unsigned char*>(data)), m_memorySize(size),
      m_capacity(capacityFor(size)), m_buffer(new unsigned char[m_capacity]), m_data(m_buffer.get())
{
}

void ByteReader::rewind()
{
    m_ahead.reset();  // its thread reads from m_fd
    if (m_memory) {
        m_memoryPos = 0;
    } else if (::lseek(m_fd, 0, SEEK_SET) < 0) {
        throwFileError(m_path, errno);
    }
    m_base = 0;
    m_pos = m_end = 0;
    m_eof = false;
    m_data = m_buffer.get();
    if (!m_memory && m_fileSize >= kReadAheadFrom) {
        try {
            m_ahead = std::make_unique<ReadAhead>(m_fd);
        } catch (...) {
            // No thread or no memory to be had: the file is read block by block on this one.
        }
    }
}

ByteReader::~ByteReader()
{
    m_ahead.reset();  // its thread reads from m_fd
    if (m_fd >= 0) ::close(m_fd);
}

// Moves what is left to the front and reads the next block behind it.
bool ByteReader::fill()
{
    if (m_eof) return false;
    if (m_ahead) return fillAhead();
    const std::size_t left = m_end - m_pos;
    m_base += m_pos;
    std::memmove(m_buffer.get(), m_buffer.get() + m_pos, left);
    m_pos = 0;
    m_end = left;
    std::size_t got = 0;
    if (m_memory) {
        got = std::min({kBlockSize, m_memorySize - m_memoryPos, m_capacity - m_end});
        std::memcpy(m_buffer.get() + m_end, m_memory + m_memoryPos, got);
        m_memoryPos += got;
    } else {
        for (;;) {
            const ssize_t n = ::read(m_fd, m_buffer.get() + m_end, std::min(kBlockSize, m_capacity - m_end));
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

// Moves on to the next block read ahead, with what is left of the current one carried in
// front of it.
bool ByteReader::fillAhead()
{
    // After a failed read the thread has stopped: the failure is given again.
    if (m_ahead->m_failed) throw PerlidoError(kReadPastEnd);
    ReadAhead::Block& next = m_ahead->take();
    if (next.failed) {
        m_ahead->m_failed = true;
        throw PerlidoError(kReadPastEnd);
    }
    if (next.size == 0) {
        m_eof = true;
        return false;
    }
    const std::size_t left = m_end - m_pos;
    if (left > ReadAhead::kCarry) throw PerlidoError(kReadPastEnd);  // a look-ahead beyond kMaxPeek
    unsigned char* front = next.bytes.get() + ReadAhead::kCarry - left;
    std::memcpy(front, m_data + m_pos, left);
    m_base += m_pos - (ReadAhead::kCarry - left);  // modulo 2^64: the offset of next.bytes[0]
    if (m_ahead->m_current) m_ahead->giveBack(*m_ahead->m_current);
    m_ahead->m_current = &next;
    m_data = next.bytes.get();
    m_pos = ReadAhead::kCarry - left;
    m_end = ReadAhead::kCarry + next.size;
    return true;
}

std::size_t ByteReader::readAt(std::uint64_t offset, char* buffer, std::size_t size) const
{
    if (m_memory) {
        if (offset >= m_memorySize) return 0;
        const std::size_t n = std::size_t(std::min<std::uint64_t>(size, m_memorySize - offset));
        std::memcpy(buffer, m_memory + offset, n);
        return n;
    }
    for (;;) {
        const ssize_t n = ::pread(m_fd, buffer, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? 0 : std::size_t(n);
    }
}

namespace {

// Counts line ends as the readers take them: LF, CR LF (one end) and a CR alone.
class LineCounter {
public:
    void add(const unsigned char* bytes, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = bytes[i];
            if (m_cr && c != '\n') ++m_line;
            m_cr = c == '\r';
            if (c == '\n') ++m_line;
        }
    }
    // The line of the byte that follows those added; next is that byte (-1 when unknown),
    // which tells whether a CR before it ended a line.
    long long lineBefore(int next) const { return m_line + (m_cr && next != '\n' ? 1 : 0); }

private:
    long long m_line = 1;
    bool m_cr = false;
};

}  // namespace

long long ByteReader::lineOfLastByte() const { return lineAt(offset() > 0 ? offset() - 1 : 0); }

long long ByteReader::lineAt(std::uint64_t offset) const
{
    LineCounter counter;
    if (m_memory) {
        const std::size_t before = std::size_t(std::min<std::uint64_t>(offset, m_memorySize));
        counter.add(m_memory, before);
        return counter.lineBefore(before < m_memorySize ? m_memory[before] : -1);
    }
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    unsigned char block[65536];
    std::uint64_t seen = 0;
    int next = -1;
    // One byte beyond offset is read, to see whether a CR just before it ends a line.
    while (seen <= offset) {
        const ssize_t n = ::read(fd, block, std::size_t(std::min<std::uint64_t>(sizeof block, offset + 1 - seen)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const std::size_t inside = std::size_t(std::min<std::uint64_t>(std::uint64_t(n), offset - seen));
        counter.add(block, inside);
        if (inside < std::size_t(n)) next = block[inside];
        seen += std::uint64_t(n);
    }
    ::close(fd);
    return counter.lineBefore(next);
}

int ByteReader::slowPeek(std::size_t k)
{
    while (m_pos + k >= m_end) {
        if (!fill()) return kEnd;
    }
    return m_data[m_pos + k];
}

}  // namespace perlido
