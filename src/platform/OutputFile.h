// OutputFile: an output of a print job (a PDF file, a PNG page) written so that it is
// complete or absent. The bytes go to a temporary file beside the target; every write, the
// flush to disk and the close are checked; commit() renames the file into place. A failure
// or a file never committed leaves the target as it was and removes the temporary file.
// As every file the program replaces, it respects the file it replaces: a read-only file
// is refused, the new file keeps the old one's mode, and a symbolic link is written
// through (the temporary file lies beside the link's target, which the rename replaces).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <sys/types.h>

namespace perlido {

class OutputFile {
public:
    // Makes the temporary file in the target's folder, removing stale temporaries of ours
    // for the same file first. Throws PerlidoError (with the target as context) when the
    // folder cannot take it or the target is a folder or a read-only file.
    explicit OutputFile(std::string target);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends bytes; throws PerlidoError when the system refuses them (no space, I/O error).
    void write(const void* data, std::size_t size);
    // Cuts the file back to its first size bytes (a part given up); the next write follows
    // them. Throws PerlidoError on failure (the temporary file is removed).
    void truncate(std::uint64_t size);
    // Flushes the data to disk and closes the temporary file; it stays under its temporary
    // name until commit(). Throws PerlidoError on failure (the temporary file is removed).
    void close();
    // Closes when still open, then gives the file the target's name.
    void commit();
    // Removes the temporary file; the target stays as it was.
    void discard() noexcept;

    const std::string& target() const { return m_target; }
    const std::string& tempPath() const { return m_temp; }
    std::uint64_t bytesWritten() const { return m_written; }
    bool committed() const { return m_committed; }

    // Test seam: every write goes through this function (the system's write() when unset),
    // so that tests can make a disk run full at a chosen byte.
    using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
    static void setWriteFunctionForTesting(WriteFunction function);

private:
    [[noreturn]] void fail(int errnoValue);

    std::string m_target;
    std::string m_replaced;  // the file the rename replaces: the target, or its link's target
    std::string m_temp;
    int m_fd = -1;
    std::uint64_t m_written = 0;
    bool m_committed = false;
};

// A temporary that has not changed for this long is taken as left by a killed write.
inline constexpr long kStaleTemporarySeconds = 600;

// The file a write to path really replaces: the target of a symbolic link, else path.
std::string replacedFile(const std::string& path);
// A fresh name for a temporary of ours beside target: ".NAME.xxxxxxxx.tmp".
std::string temporaryNameBeside(const std::string& target);
// Removes temporaries of ours beside target that a killed write left behind; one that
// changed in the last kStaleTemporarySeconds may belong to a write still going on.
void removeStaleTemporaries(const std::string& target);

// True when both paths name one existing file (the same file, not just the same name).
bool sameFile(const std::string& a, const std::string& b);

// The message when an output would replace one of the job's inputs.
std::string outputOverInputMessage(const std::string& input);

// The message of a write that the system refused, from errno.
std::string writeErrorMessage(int errnoValue);

}  // namespace perlido
