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

void throwFileError(const std::string& path, int errnoValue)
{
    // A missing file and a missing folder on the way share the not-found message; a permission
    // refusal, a read-only disk or a folder in the file's place shares the access message.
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

std::string writeFailureMessage(int errnoValue)
{
    const char* reason = nullptr;
    switch (errnoValue) {
    case ENOSPC:
    case EDQUOT: reason = "ディスクの空き容量が足りません"; break;
    case EACCES:
    case EPERM: reason = "書き込む権限がありません"; break;
    case EROFS: reason = "読み取り専用です"; break;
    case ENOENT:
    case ENOTDIR: reason = "保存先のフォルダーが見つかりません"; break;
    case EISDIR: reason = "同じ名前のフォルダーがあります"; break;
    case EFBIG: reason = "ファイルが大きすぎます"; break;
    case EIO: reason = "ディスクの読み書きに失敗しました"; break;
    case ENAMETOOLONG: reason = "ファイル名が長すぎます"; break;
    default: break;
    }
    const std::string text = "ファイルに書き込めません: ";
    // A cause in the table gives the prefix and its reason with no number; only a cause outside it
    // carries the errno, e.g. " (errno 5)" style after the system's text.
    if (reason) return text + reason;
    // An uncommon cause: the system's own words, with the number to look it up by.
    return text + std::strerror(errnoValue) + " (errno " + std::to_string(errnoValue) + ")";
}

void throwWriteError(const std::string& path, int errnoValue)
{
    throw PerlidoError(writeFailureMessage(errnoValue), path);
}

}  // namespace perlido
