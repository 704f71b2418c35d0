// InputSpool: one read of a pipe into a temporary file.
#include "platform/InputSpool.h"

#include "platform/Errors.h"
#include "platform/OutputFile.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace perlido {

namespace {

std::map<std::string, std::string>& copies()
{
    static std::map<std::string, std::string> table;
    return table;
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
    auto fail = [&](const std::string& message) {
        ::close(in);
        ::close(out);
        ::unlink(copy.c_str());
        throw PerlidoError(message, path);
    };
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n < 0 && errno == EINTR) {
            if (stopped && stopped()) fail("中断しました");
            continue;
        }
        if (n < 0) fail(kReadPastEnd);
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, block + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) fail(writeErrorMessage(w < 0 ? errno : ENOSPC));
            done += w;
        }
    }
    ::close(in);
    if (::close(out) != 0) fail(writeErrorMessage(errno));
    m_copies[path] = copy;
    copies()[path] = copy;
}

}  // namespace perlido
