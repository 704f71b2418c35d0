// Errors: errno to the run-time's file messages.
#include "platform/Errors.h"

#include <cerrno>
#include <cstring>

namespace perlido {

std::string describeError(const PerlidoError& error, const std::string& shownPath)
{
    const std::string file = shownPath.empty() ? error.context() : shownPath;
    if (file.empty()) return error.what();
    if (error.line() > 0) return file + ", line " + std::to_string(error.line()) + ": " + error.what();
    return std::string(error.what()) + ": " + file;
}

std::string quoteInput(const std::string& text)
{
    constexpr int kLimit = 40;
    int characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Characters start at every byte that is not a UTF-8 continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == kLimit)
            return text.substr(0, i) + "…";
    }
    return text;
}

void throwFileError(const std::string& path, int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
        throw PerlidoError(kFileNotFound, path);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        throw PerlidoError(kAccessDenied, path);
    default:
        // No message of the run-time fits: name the system's reason.
        throw PerlidoError(std::string("ファイルを開けません: ") + std::strerror(errnoValue), path);
    }
}

}  // namespace perlido
