// FuzzSupport: what the fuzz targets share: a private folder for the files an input is cut
// into (the readers under test open files by path), the aperture table with every standard
// shape that the Gerber targets draw with, and the input format chosen by a mode byte.
#pragma once

#include "aperture/ApertureTable.h"
#include "gerber/GerberInFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace perlido::fuzz {

// A folder of this process's own, made once and reused for every input.
inline const std::string& scratchFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/perlido-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) std::abort();
        return std::string(made);
    }();
    return folder;
}

// Writes bytes to name in the scratch folder and returns its path.
inline std::string scratchFile(const std::string& name, std::string_view bytes)
{
    const std::string path = scratchFolder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// The parts of an input separated by NUL bytes (a part may be empty); at most maxParts,
// the last taking the rest.
inline std::vector<std::string_view> splitInput(const std::uint8_t* data, std::size_t size, std::size_t maxParts)
{
    std::vector<std::string_view> parts;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = all.find('\0', start);
        if (at == std::string_view::npos) break;
        parts.push_back(all.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(all.substr(start));
    return parts;
}

// The Gerber input format from the low five bits of a mode byte.
inline GerberInFormat gerberFormatOf(std::uint8_t mode)
{
    GerberInFormat format;
    format.format = (mode & 1) ? GerberFormat::RS274X : GerberFormat::RS274D;
    format.arc = (mode & 2) ? ArcMode::QuarterCircle : ArcMode::FullCircle;
    format.suppress = (mode & 4) ? ZeroSuppress::TZ : ZeroSuppress::LZ;
    format.type = (mode & 8) ? CoordType::Incremental : CoordType::Absolute;
    format.unit = (mode & 16) ? Unit::Inch : Unit::Mm;
    return format;
}

// D10 ... D24 hold every standard shape (and a size text of each odd form).
inline void fillStandardShapes(ApertureTable& table)
{
    static const char* const kShapes[][2] = {
        {"丸", "0.5"}, {"正方形", "0.8"}, {"長方形", "1-0.5"}, {"楕円形", "1.2-0.6"},
        {"キリ穴", "1-0.6"}, {"トンボ", "**********"}, {"ザグリ", "**********"},
        {"サーマル×", "2-1.5-0.3"}, {"サーマル＋", "2-1.5"}, {"Macro 1", "**********"},
        {"丸ドーナツ", "2-0.8-0.6"}, {"角ドーナツ", "2-1-0.5"}, {"楕円ドーナツ", "2-1-0.5-0.3"},
        {"長方形", "1.5"}, {"丸", "1-2"},
    };
    for (int i = 0; i < 15; ++i) {
        table.setShape(i + 1, kShapes[i][0]);
        table.setSize(i + 1, kShapes[i][1]);
    }
}

}  // namespace perlido::fuzz
