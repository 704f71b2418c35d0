// Paths: the two path helpers the program's texts rely on: the name of a file without its
// folder, and a path made absolute as a file dialog returns it.
#pragma once

#include <string>

namespace perlido {

// The part of a path after its last "/".
std::string fileNamePart(const std::string& path);

// A path made absolute and free of "." and ".." steps.
std::string fullPath(const std::string& path);

}  // namespace perlido
