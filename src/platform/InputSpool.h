// InputSpool: input files that cannot be read twice (a pipe, "<(cat file)", a terminal) are
// read once into a temporary file, and every later read of that path reads the copy. The
// print jobs read a file more than once (its extents, then its page), so a pipe would
// otherwise be empty the second time.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace perlido {

class InputSpool {
public:
    InputSpool() = default;
    ~InputSpool();  // removes the copies; their paths read the originals again
    InputSpool(const InputSpool&) = delete;
    InputSpool& operator=(const InputSpool&) = delete;

    // Copies path when it is not a regular file and can be opened; a path that cannot be
    // opened is left for the job to report. Throws PerlidoError when the copy fails, or when
    // stopped() says so after a signal broke a wait for the pipe.
    void add(const std::string& path, const std::function<bool()>& stopped = {});

private:
    std::map<std::string, std::string> m_copies;  // path → copy
};

// The file to open for path: its copy when it was spooled, else path itself.
std::string readablePath(const std::string& path);

}  // namespace perlido
