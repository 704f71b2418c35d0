// Paths: file names and full paths.
#include "platform/Paths.h"

#include <filesystem>

namespace perlido {

std::string fileNamePart(const std::string& path)
{
    // A path without "/" is returned whole, and a path ending in "/" gives an empty name.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fullPath(const std::string& path)
{
    if (path.empty()) return path;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    // When the path cannot be made absolute, it is still normalised as given.
    if (ec) p = path;
    return p.lexically_normal().string();
}

}  // namespace perlido
