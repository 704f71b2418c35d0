// Strings: cutting a text at every occurrence of a separator, as the program's size texts
// ("1.5-2"), aperture parameters ("1X2") and macro lines ("1,1,0.5,0,0") are read.
#pragma once

#include <string>
#include <vector>

namespace perlido {

// The parts between separators, empty ones included; a text without one is one part.
inline std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

}  // namespace perlido
