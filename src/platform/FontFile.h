// FontFile: a TrueType font file (or one face of a collection) mapped into memory, its
// tables read in place. A PDF embeds only the glyphs a page shows, so of a Japanese face
// of several megabytes only the pages holding those glyphs are ever read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace perlido {

class FontFile {
public:
    // The face of the file at path (index: its number in a collection); null when the file
    // cannot be read or its table directory does not hold together.
    static std::unique_ptr<FontFile> open(const std::string& path, int index);
    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    // A table by tag; empty when the face has none.
    std::string_view table(std::uint32_t tag) const;

private:
    FontFile(const char* data, std::size_t size) : m_data(data), m_size(size) {}
    bool readDirectory(int index);

    const char* m_data;
    std::size_t m_size;
    std::map<std::uint32_t, std::string_view> m_tables;
};

// The file (and face index) the system's font configuration holds for a family and style;
// empty when it has none.
std::string systemFontFile(const std::string& family, const std::string& style, int& index);

}  // namespace perlido
