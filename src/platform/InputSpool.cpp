// InputSpool: one read of a pipe into a temporary file.
#include "platform/InputSpool.h"

#include "platform/Errors.h"
#include "platform/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace perlido {

namespace {

// One table for the whole process, shared by every InputSpool and by readablePath, so a copy made
// by one spool is what all readers of that path open.
std::map<std::string, std::string>& copies()
{
    static std::map<std::string, std::string> table;
    return table;
}

// Room the copy leaves on the temporary folder's disk for everything else.
constexpr std::uint64_t kFreeMargin = std::uint64_t(64) << 20;

// How much the copy may take: maxBytes, or less when the disk of fd has less room.
std::uint64_t spoolLimit(int fd, std::uint64_t maxBytes)
{
    struct statvfs fs;
    if (::fstatvfs(fd, &fs) != 0) return maxBytes;
    const std::uint64_t free = std::uint64_t(fs.f_bavail) * fs.f_frsize;
    // Example: 1 GiB free leaves 960 MiB for the copy; with 100 MiB free, under twice the margin,
    // it may take half, 50 MiB. When the disk cannot be asked, only maxBytes limits it.
    const std::uint64_t room = free > 2 * kFreeMargin ? free - kFreeMargin : free / 2;
    return std::min(maxBytes, room);
}

std::string tooLargeMessage(std::uint64_t limit)
{
    // The limit is shown rounded up to whole MiB: 50 MiB and one byte shows as 51.
    return "パイプなどからの入力が大きすぎるため、読み込めません（一時ファイルは " +
           std::to_string((limit + (1 << 20) - 1) >> 20) + " MB まで）";
}

}  // namespace

std::string readablePath(const std::string& path)
{
    const auto it = copies().find(path);
    return it == copies().end() ? path : it->second;
}

InputSpool::~InputSpool()
{
    for (const auto& [path, copy] : m_copies) {
        ::unlink(copy.c_str());
        copies().erase(path);
    }
}

void InputSpool::add(const std::string& path, const std::function<bool()>& stopped)
{
    if (m_copies.count(path)) return;
    struct stat st;
    // Regular files and folders can be read again and are not copied; a path whose stat fails is
    // left for the job to report.
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return;
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return;

    const char* tmp = std::getenv("TMPDIR");
    std::string copy = std::string(tmp && *tmp ? tmp : "/tmp") + "/perlido-input-XXXXXX";
    const int out = ::mkstemp(copy.data());
    if (out < 0) {
        const int err = errno;
        ::close(in);
        throw PerlidoError(writeErrorMessage(err), path);
    }
    // Each later failure closes both descriptors and removes the half-written copy before
    // throwing, so nothing is recorded for path.
    auto fail = [&](const std::string& message) {
        ::close(in);
        ::close(out);
        ::unlink(copy.c_str());
        throw PerlidoError(message, path);
    };
    const std::uint64_t limit = spoolLimit(out, m_maxBytes);
    std::uint64_t copied = 0;
    char block[65536];
    for (;;) {
        if (stopped && stopped()) fail("中断しました");
        const ssize_t n = ::read(in, block, sizeof block);
        if (n < 0 && errno == EINTR) {
            if (stopped && stopped()) fail("中断しました");
            continue;
        }
        if (n < 0) fail(kReadPastEnd);
        if (n == 0) break;
        copied += std::uint64_t(n);
        // The count is checked before the block is written, so the copy on disk never exceeds
        // limit.
        if (copied > limit) fail(tooLargeMessage(limit));
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, block + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            // A write that moves zero bytes is taken as a full disk.
            if (w <= 0) fail(writeErrorMessage(w < 0 ? errno : ENOSPC));
            done += w;
        }
    }
    ::close(in);
    if (::close(out) != 0) fail(writeErrorMessage(errno));
    // Recorded only once the whole copy is closed: here for removal by the destructor, in the
    // shared table for readablePath.
    m_copies[path] = copy;
    copies()[path] = copy;
}

}  // namespace perlido
