// TextFile: POSIX file access with the run-time's messages, block-wise line reading and
// replace-by-rename writing.
#include "platform/TextFile.h"

#include "platform/Errors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace perlido {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

int openForReading(const std::string& path)
{
    if (path.empty()) throwFileError(path, ENOENT);
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throwFileError(path, errno);
    struct stat st;
    // A folder opens on Linux but is no file to read.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throwFileError(path, EISDIR);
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

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write really replaces: the target of a symbolic link, else the path itself.
std::string resolveTarget(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) return resolved;
    }
    return path;
}

}  // namespace

TextFileReader::TextFileReader(const std::string& path)
    : m_path(path), m_fd(openForReading(path))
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
    m_buffer.resize(old + kBlockSize);
    const std::size_t got = readSome(m_fd, m_buffer.data() + old, kBlockSize, m_path);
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
    if (end > m_pos && m_buffer[end - 1] == '\r') --end;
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

namespace {

// Our temporaries beside a file NAME are ".NAME.xxxxxxxx.tmp" (eight hex digits).
bool isTemporaryOf(const std::string& entry, const std::string& name)
{
    const std::string prefix = "." + name + ".";
    if (entry.size() != prefix.size() + 8 + 4 || entry.compare(0, prefix.size(), prefix) != 0) return false;
    if (entry.compare(entry.size() - 4, 4, ".tmp") != 0) return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(entry[i]))) return false;
    return true;
}

// Removes temporaries of ours beside target that a killed write left behind. One that
// changed in the last minutes may belong to a write still going on and is left alone.
void removeStaleTemporaries(const std::string& target)
{
    const std::string folder = folderOf(target);
    const std::string name = nameOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, name)) continue;
        const std::string temp = folder + "/" + entry->d_name;
        struct stat st;
        if (::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > kStaleTemporarySeconds)
            ::unlink(temp.c_str());
    }
    ::closedir(dir);
}

// A fresh name for a temporary of ours beside target: ".NAME.XXXXXXXX.tmp".
std::string temporaryNameBeside(const std::string& target)
{
    static thread_local std::random_device random;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", unsigned(random()));
    return folderOf(target) + "/." + nameOf(target) + suffix;
}

}  // namespace

FileReplacement::~FileReplacement()
{
    for (const Staged& s : m_staged) ::unlink(s.temp.c_str());
}

void FileReplacement::stage(const std::string& path, std::string_view bytes)
{
    if (path.empty()) throwWriteError(path, ENOENT);
    const std::string target = resolveTarget(path);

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
