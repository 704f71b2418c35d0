// OutputFile: temporary file, checked writes, rename on success.
#include "platform/OutputFile.h"

#include "platform/Errors.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace perlido {

namespace {

// Test hook shared by the whole process; while it is empty, write goes straight to the system
// call.
OutputFile::WriteFunction& writeFunction()
{
    static OutputFile::WriteFunction function;
    return function;
}

// Examples: "a.txt" gives ".", "/a.txt" gives "/", "x/y/a.txt" gives "x/y".
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Our temporaries beside a file NAME are ".NAME.xxxxxxxx.tmp" (eight hex digits).
bool isTemporaryOf(const std::string& entry, const std::string& name)
{
    const std::string prefix = "." + name + ".";
    // Example: for "out.pdf" the prefix ".out.pdf." is 9 characters, so only 21-character entries
    // such as ".out.pdf.0a1b2c3d.tmp" qualify, the form temporaryNameBeside makes.
    if (entry.size() != prefix.size() + 8 + 4 || entry.compare(0, prefix.size(), prefix) != 0) return false;
    if (entry.compare(entry.size() - 4, 4, ".tmp") != 0) return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(entry[i]))) return false;
    return true;
}

}  // namespace

// For a symbolic link the resolved file is returned, so the rename replaces the file it points to
// and the link stays; when resolving fails, path itself is used.
std::string replacedFile(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) return resolved;
    }
    return path;
}

std::string temporaryNameBeside(const std::string& target)
{
    static thread_local std::random_device random;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", unsigned(random()));
    return folderOf(target) + "/." + nameOf(target) + suffix;
}

// Only regular files of the temporary pattern last changed more than kStaleTemporarySeconds ago
// are removed, so a temporary another writer is still filling is left alone; lstat keeps links
// from being followed.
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

// Equal device and inode means the same file, so two spellings or hard links of one file match; an
// empty or missing path never matches.
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string outputOverInputMessage(const std::string& input) { return "出力先が入力ファイルと同じです: " + input; }

std::string writeErrorMessage(int errnoValue)
{
    switch (errnoValue) {
    case ENOSPC:
    case EDQUOT:
        return "ディスクの空き領域が足りないため、ファイルに書き込めません";
    case EACCES:
    case EPERM:
    case EROFS:
        return kAccessDenied;
    case ENOENT:
    case ENOTDIR:
        return "出力先のフォルダがありません";
    case EISDIR:
        return "出力先はフォルダです";
    default:
        return std::string("ファイルに書き込めません: ") + std::strerror(errnoValue);
    }
}

void OutputFile::setWriteFunctionForTesting(WriteFunction function) { writeFunction() = std::move(function); }

OutputFile::OutputFile(std::string target) : m_target(std::move(target))
{
    // An empty target is reported like a missing folder.
    if (m_target.empty()) throw PerlidoError(writeErrorMessage(ENOENT), m_target);
    m_replaced = replacedFile(m_target);
    struct stat st;
    const bool exists = ::stat(m_replaced.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) throw PerlidoError(writeErrorMessage(EISDIR), m_target);
        // A rename would replace a read-only file silently; refuse it as the system refuses
        // to write it (no write permission for anyone is read-only even for root).
        if ((st.st_mode & 0222) == 0 || ::access(m_replaced.c_str(), W_OK) != 0)
            throw PerlidoError(writeErrorMessage(EACCES), m_target);
    }
    removeStaleTemporaries(m_replaced);
    // O_EXCL makes a name clash fail with EEXIST instead of reusing someone's file; a clash draws
    // a new name, up to 100 times, while any other error ends at once.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = temporaryNameBeside(m_replaced);
        m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) throw PerlidoError(writeErrorMessage(errno), m_target);
    }
    if (m_fd < 0) throw PerlidoError(writeErrorMessage(EEXIST), m_target);
    // The new file keeps the old one's permissions.
    if (exists && ::fchmod(m_fd, st.st_mode & 07777) != 0) fail(errno);
}

// An OutputFile dropped without commit, including by an exception, leaves the old file untouched
// and removes its temporary.
OutputFile::~OutputFile()
{
    if (!m_committed) discard();
}

// After any failure the temporary is gone and the descriptor is -1, so a later write or truncate
// fails with EBADF.
void OutputFile::fail(int errnoValue)
{
    discard();
    throw PerlidoError(writeErrorMessage(errnoValue), m_target);
}

void OutputFile::write(const void* data, std::size_t size)
{
    if (m_fd < 0) fail(EBADF);
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        // Loops until every byte is written, since a write may take only part; an interrupted
        // write is retried and a write of zero bytes counts as a full disk.
        const ssize_t n = writeFunction() ? writeFunction()(m_fd, bytes + done, size - done)
                                          : ::write(m_fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (n == 0) fail(ENOSPC);
        done += std::size_t(n);
    }
    m_written += size;
}

void OutputFile::truncate(std::uint64_t size)
{
    if (m_fd < 0) fail(EBADF);
    // Only shrinks: a size at or beyond what was written does nothing.
    if (size >= m_written) return;
    if (::ftruncate(m_fd, off_t(size)) != 0) fail(errno);
    // The offset moves back too, so the next write continues at the new end instead of leaving a
    // gap.
    if (::lseek(m_fd, off_t(size), SEEK_SET) < 0) fail(errno);
    m_written = size;
}

void OutputFile::close()
{
    if (m_fd < 0) {
        // A negative descriptor with a temporary name means close already ran, and a second close
        // passes; with no name the file was discarded, which is an error.
        if (m_temp.empty()) fail(EBADF);
        return;
    }
    // The data must be on disk before a rename makes it the file; a full disk can show
    // itself only here.
    if (::fsync(m_fd) != 0) fail(errno);
    const int fd = m_fd;
    // Cleared before closing, so a failing close does not make discard close the same descriptor
    // again.
    m_fd = -1;
    if (::close(fd) != 0) fail(errno);
}

void OutputFile::commit()
{
    if (m_committed) return;
    close();
    // The temporary sits in the target's folder, so the rename replaces the target in one step;
    // calling commit again does nothing.
    if (::rename(m_temp.c_str(), m_replaced.c_str()) != 0) fail(errno);
    m_committed = true;
}

void OutputFile::discard() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // A committed file is never unlinked; clearing the name makes a later close report EBADF.
    if (!m_temp.empty() && !m_committed) ::unlink(m_temp.c_str());
    m_temp.clear();
}

}  // namespace perlido
