// Strings: cutting a text at every occurrence of a separator, as the program's size texts
// ("1.5-2"), aperture parameters ("1X2") and macro lines ("1,1,0.5,0,0") are read, and
// shortening a text taken from a file before a message quotes it.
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

// A UTF-8 text cut after maxChars characters (never inside a character), with "…" when
// something was cut: a message quotes a text from a file this way, so that a runaway line
// never makes a runaway message.
inline std::string cutForMessage(const std::string& text, std::size_t maxChars = 40)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continuation byte
        if (chars++ == maxChars) return text.substr(0, i) + "…";
    }
    return text;
}

}  // namespace perlido
