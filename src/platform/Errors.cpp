// Errors: errno to the run-time's file messages.
#include "platform/Errors.h"

#include <cerrno>
#include <cstring>

namespace perlido {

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
