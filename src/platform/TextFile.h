// TextFile: the program's file access. Text files are code page 932 with CR LF on disk and
// UTF-8 lines in memory; files are written under a temporary name in the same folder and
// renamed into place, so a failed write never leaves a half-written file behind. Every
// failure throws PerlidoError with the path as context: a read with the run-time's file
// message, a write with the write message and its reason.
#pragma once

#include "platform/Cp932.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace perlido {

// Reads a text file line by line. A line ends at LF; a CR right before the LF belongs to
// the line end, so CR LF and bare LF both end a line (a lone CR elsewhere stays in the
// text). A last line without a line end counts; an empty file has no lines. The file is
// read in blocks, so a huge file is never held whole and a reader may stop early. A line
// longer than kMaxLineBytes (far beyond any real line) is refused with its file and line.
class TextFileReader {
public:
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    // regularOnly: refuse anything but a regular file (a FIFO, a device) without waiting
    // on it, as a file the program finds by its name (Perlido.INI) may be anything.
    explicit TextFileReader(const std::string& path, bool regularOnly = false);
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // The next line as UTF-8 without its line end; false at the end of the file.
    bool readLine(std::string& line);
    const std::string& path() const { return m_path; }
    // The line (from 1) that readLine() gave last; 0 before the first.
    long long lineNumber() const { return m_line; }

private:
    bool fill();

    Cp932Codec m_codec;  // before the file, so a failed open leaves nothing behind
    std::string m_path;
    int m_fd = -1;
    std::string m_buffer;
    std::size_t m_pos = 0;
    long long m_line = 0;
    bool m_eof = false;
};

std::vector<std::string> readTextLines(const std::string& path);

// The UTF-8 lines in code page 932, each followed by CR LF: a text file's bytes.
std::string textFileBytes(const std::vector<std::string>& lines);
// Writes the UTF-8 lines in code page 932, each followed by CR LF, replacing the file.
void writeTextLines(const std::string& path, const std::vector<std::string>& lines);

// Up to maxBytes bytes from the start of a file (the whole file by default).
std::string readFileBytes(const std::string& path, std::size_t maxBytes = std::string::npos);

// Files replaced together. stage() writes a file's new content in full under a temporary
// name beside it (".NAME.xxxxxxxx.tmp"); commit() renames every staged file into place.
// So a write that fails (a full disk, a refused file) leaves every old file as it was:
// nothing is renamed before everything is written, and temporaries are removed again when
// a stage fails or the replacement is dropped without commit(). A read-only file or a
// folder in a file's place is refused, as the system refuses to overwrite them; an
// existing file keeps its permissions; a symbolic link is followed. Every write also
// removes stale temporaries of ours beside its file, which only a killed write leaves.
// Failures throw the write message (throwWriteError) with the path as context.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void stage(const std::string& path, std::string_view bytes);
    void commit();

private:
    struct Staged {
        std::string path;    // as given, for messages
        std::string target;  // the file replaced (a link's target)
        std::string temp;
    };
    std::vector<Staged> m_staged;
};

// Replaces one file's content by bytes, as a FileReplacement of that file alone.
void writeFileReplacing(const std::string& path, std::string_view bytes);

// True when something other than a folder exists under path.
bool fileExists(const std::string& path);

}  // namespace perlido
