// TextFile: POSIX file access with the run-time's messages, block-wise line reading and
// replace-by-rename writing.
#include "platform/TextFile.h"

#include "platform/Errors.h"
#include "platform/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace perlido {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

int openForReading(const std::string& path, bool regularOnly = false)
{
    if (path.empty()) throwFileError(path, ENOENT);
    int fd;
    // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come.
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throwFileError(path, errno);
    struct stat st;
    // A folder opens on Linux but is no file to read.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw PerlidoError(kIsFolder, path);
    }
    if (regularOnly) {
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            throw PerlidoError(kNotRegularFile, path);
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

// Reads up to n bytes; returns the count (0 at the end) or throws.
std::size_t readSome(int fd, char* data, std::size_t n, const std::string& path)
{
    while (true) {
        const ssize_t got = ::read(fd, data, n);
        if (got >= 0) return std::size_t(got);
        if (errno != EINTR) throwFileError(path, errno);
    }
}

class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser() { if (m_fd >= 0) ::close(m_fd); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int m_fd;
};

}  // namespace

TextFileReader::TextFileReader(const std::string& path, bool regularOnly)
    : m_path(path), m_fd(openForReading(path, regularOnly))
{
}

TextFileReader::~TextFileReader()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool TextFileReader::fill()
{
    if (m_eof) return false;
    m_buffer.erase(0, m_pos);
    m_pos = 0;
    const std::size_t old = m_buffer.size();
    // A regular file is read in reads of what is left of it (one more byte, so that a
    // file that grew goes on), so that a short file never makes a whole block.
    std::size_t want = kBlockSize;
    struct stat st;
    if (::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const off_t at = ::lseek(m_fd, 0, SEEK_CUR);
        if (at >= 0) want = std::size_t(std::clamp<off_t>(st.st_size - at + 1, 1, off_t(kBlockSize)));
    }
    m_buffer.resize(old + want);
    const std::size_t got = readSome(m_fd, m_buffer.data() + old, want, m_path);
    m_buffer.resize(old + got);
    if (got == 0) m_eof = true;
    return got > 0;
}

bool TextFileReader::readLine(std::string& line)
{
    std::size_t searchFrom = m_pos;
    std::size_t lf;
    while ((lf = m_buffer.find('\n', searchFrom)) == std::string::npos) {
        const std::size_t scanned = m_buffer.size() - m_pos;
        // A line this long is no text (a file of NUL bytes, a binary): it is not held.
        if (scanned > kMaxLineBytes) throw PerlidoError(kLineTooLong, m_path, m_line + 1);
        if (!fill()) break;
        searchFrom = scanned;  // m_pos is 0 after fill()
    }
    std::size_t end;
    std::size_t next;
    if (lf == std::string::npos) {
        if (m_pos >= m_buffer.size()) return false;  // nothing after the last line end
        end = next = m_buffer.size();
    } else {
        end = lf;
        next = lf + 1;
    }
    if (end - m_pos > kMaxLineBytes + 1) throw PerlidoError(kLineTooLong, m_path, m_line + 1);
    if (end > m_pos && m_buffer[end - 1] == '\r') --end;
    ++m_line;
    line = m_codec.toUtf8(std::string_view(m_buffer).substr(m_pos, end - m_pos));
    m_pos = next;
    return true;
}

std::vector<std::string> readTextLines(const std::string& path)
{
    TextFileReader reader(path);
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line)) lines.push_back(line);
    return lines;
}

std::string textFileBytes(const std::vector<std::string>& lines)
{
    Cp932Codec codec;
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += codec.fromUtf8(line);
        bytes += "\r\n";
    }
    return bytes;
}

void writeTextLines(const std::string& path, const std::vector<std::string>& lines)
{
    writeFileReplacing(path, textFileBytes(lines));
}

std::string readFileBytes(const std::string& path, std::size_t maxBytes)
{
    const int fd = openForReading(path);
    FdCloser closer(fd);
    std::string bytes;
    while (bytes.size() < maxBytes) {
        const std::size_t want = std::min(kBlockSize, maxBytes - bytes.size());
        const std::size_t old = bytes.size();
        bytes.resize(old + want);
        const std::size_t got = readSome(fd, bytes.data() + old, want, path);
        bytes.resize(old + got);
        if (got == 0) break;
    }
    return bytes;
}

FileReplacement::~FileReplacement()
{
    for (const Staged& s : m_staged) ::unlink(s.temp.c_str());
}

void FileReplacement::stage(const std::string& path, std::string_view bytes)
{
    if (path.empty()) throwWriteError(path, ENOENT);
    const std::string target = replacedFile(path);

    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) throwWriteError(path, EISDIR);
        // A rename would replace a read-only file silently; refuse it as the system does
        // (a file with no write permission for anyone counts as read-only even for root).
        if ((st.st_mode & 0222) == 0) throwWriteError(path, EROFS);
        if (::access(target.c_str(), W_OK) != 0) throwWriteError(path, errno);
    }
    removeStaleTemporaries(target);

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporaryNameBeside(target);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) throwWriteError(path, errno);
    }
    if (fd < 0) throwWriteError(path, EEXIST);

    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        throwWriteError(path, err);
    };
    if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) fail(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += std::size_t(n);
    }
    // The data must be on disk before the rename makes it the file.
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throwWriteError(path, err);
    }
    m_staged.push_back({path, target, temp});
}

// The files are renamed into place one after another. Before a file that others follow is
// replaced, its old content gets a second name (a hard link named like our temporaries, so
// a killed commit leaves nothing a later write does not clear away); when a later file
// cannot be put in place, the files already replaced get their old content back (or are
// removed again where there was none), so the pair on disk stays the old pair. On a file
// system without hard links the files are replaced without that way back.
void FileReplacement::commit()
{
    std::vector<Staged> staged;
    staged.swap(m_staged);
    struct Backup {
        std::string oldContent;  // the old file's second name; empty when there was none
        bool restorable;
    };
    std::vector<Backup> backups;  // one per file renamed so far
    auto undo = [&](std::size_t failed, const std::string& path, int err) {
        for (std::size_t k = failed; k < staged.size(); ++k) ::unlink(staged[k].temp.c_str());
        for (std::size_t k = backups.size(); k-- > 0;) {
            if (!backups[k].restorable) continue;
            if (backups[k].oldContent.empty()) ::unlink(staged[k].target.c_str());
            else ::rename(backups[k].oldContent.c_str(), staged[k].target.c_str());
        }
        throwWriteError(path, err);
    };
    for (std::size_t i = 0; i < staged.size(); ++i) {
        std::string backup;
        struct stat st;
        bool restorable = true;
        if (i + 1 < staged.size() && ::lstat(staged[i].target.c_str(), &st) == 0) {
            int err = EEXIST;
            for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
                backup = temporaryNameBeside(staged[i].target);
                err = ::link(staged[i].target.c_str(), backup.c_str()) == 0 ? 0 : errno;
            }
            if (err != 0) {
                backup.clear();
                restorable = false;
            }
        }
        if (::rename(staged[i].temp.c_str(), staged[i].target.c_str()) != 0) {
            const int err = errno;
            if (!backup.empty()) ::unlink(backup.c_str());
            undo(i, staged[i].path, err);
        }
        backups.push_back({backup, restorable});
    }
    for (const Backup& backup : backups)
        if (!backup.oldContent.empty()) ::unlink(backup.oldContent.c_str());
}

void writeFileReplacing(const std::string& path, std::string_view bytes)
{
    FileReplacement replacement;
    replacement.stage(path, bytes);
    replacement.commit();
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace perlido
