// InputSpool: input files that cannot be read twice (a pipe, "<(cat file)", a terminal) are
// read once into a temporary file, and every later read of that path reads the copy. The
// print jobs read a file more than once (its extents, then its page), so a pipe would
// otherwise be empty the second time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace perlido {

class InputSpool {
public:
    // The most a copy may take: 2 GiB, far beyond any board's file.
    static constexpr std::uint64_t kMaxBytes = std::uint64_t(2) << 30;

    // maxBytes: the most one copy may take (0: kMaxBytes). A copy also stops short of
    // filling the temporary folder's disk.
    explicit InputSpool(std::uint64_t maxBytes = 0) : m_maxBytes(maxBytes ? maxBytes : kMaxBytes) {}
    ~InputSpool();  // removes the copies; their paths read the originals again
    InputSpool(const InputSpool&) = delete;
    InputSpool& operator=(const InputSpool&) = delete;

    // Copies path when it is not a regular file and can be opened; a path that cannot be
    // opened is left for the job to report. Throws PerlidoError when the copy fails, when it
    // would grow beyond its limit (an endless source such as /dev/zero), or when stopped()
    // says so (it is asked between blocks and after a signal broke a wait for the pipe); the
    // copy is removed then.
    void add(const std::string& path, const std::function<bool()>& stopped = {});

private:
    std::uint64_t m_maxBytes;
    std::map<std::string, std::string> m_copies;  // path → copy
};

// The file to open for path: its copy when it was spooled, else path itself.
std::string readablePath(const std::string& path);

}  // namespace perlido
