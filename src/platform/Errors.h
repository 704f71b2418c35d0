// Errors: a failure that ends a command carries the message the user sees. The desktop
// program shows it in an error box; perlido-print prints it (with the file it concerns,
// when known) and exits non-zero.
#pragma once

#include <stdexcept>
#include <string>

namespace perlido {

class PerlidoError : public std::runtime_error {
public:
    explicit PerlidoError(const std::string& message, std::string context = {}, long long line = 0)
        : std::runtime_error(message), m_context(std::move(context)), m_line(line) {}
    // The file or setting the message is about; may be empty.
    const std::string& context() const { return m_context; }
    // The line of the file the message is about (from 1); 0 when it is not about a line.
    long long line() const { return m_line; }

private:
    std::string m_context;
    long long m_line = 0;
};

// The message with the file it concerns, as the user reads it: "FILE, line N: message" for
// the content of a file, "message: FILE" for a file as a whole, the message alone without a
// file. shownPath is the file as the user named it (the context when empty).
std::string describeError(const PerlidoError& error, const std::string& shownPath = {});

// The run-time's file messages.
inline constexpr const char* kFileNotFound = "ファイルが見つかりません";
inline constexpr const char* kAccessDenied = "ファイルへのアクセスが拒否されました";
inline constexpr const char* kReadPastEnd = "ファイルの末尾以降を読み込みました";
// A path named as a file to read is a folder.
inline constexpr const char* kIsFolder = "ファイルではなくフォルダです";
// A settings file that is not a regular file (a FIFO, a device).
inline constexpr const char* kNotRegularFile = "通常のファイルではありません";
// A line of a text file beyond the longest the program takes.
inline constexpr const char* kLineTooLong = "行が長すぎます（64 KB を超えています）";
// Memory ran out during a job.
inline constexpr const char* kOutOfMemory = "メモリが不足しています";

// The message for a failed file operation on path, from errno.
[[noreturn]] void throwFileError(const std::string& path, int errnoValue);

// A write that failed: "ファイルに書き込めません: " and the reason in Japanese for the
// common causes (no space, no permission, read-only, no such folder, a folder in the
// file's place), with the path as context.
std::string writeFailureMessage(int errnoValue);
[[noreturn]] void throwWriteError(const std::string& path, int errnoValue);

}  // namespace perlido
