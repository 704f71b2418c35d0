// GerberTab: grid defaults and file placement.
#include "job/GerberTab.h"

namespace perlido {

const std::array<Colour, GerberTab::kFileRows + 1>& GerberTab::defaultRowColours()
{
    // Lime, red, blue, purple, silver, olive, fuchsia, yellow, aqua, white, green, maroon,
    // white, green, maroon, as $00BBGGRR.
    static const std::array<Colour, kFileRows + 1> colours = {
        0, 0x00FF00, 0x0000FF, 0xFF0000, 0x800080, 0xC0C0C0, 0x008080, 0xFF00FF, 0x00FFFF,
        0xFFFF00, 0xFFFFFF, 0x008000, 0x000080, 0xFFFFFF, 0x008000, 0x000080,
    };
    return colours;
}

GerberTab::GerberTab() : rowColours(defaultRowColours())
{
    static const char* const kHeaders[kColumns] = {
        "No.", "             ファイル名", "単独出力", "  ミラー", "ﾈｶﾞﾎﾟｼﾞ", "式", "合成１", "式", "合成２",
        "式", "合成３", "式", "合成４",
    };
    for (int c = 0; c < kColumns; ++c) cell(0, c) = kHeaders[c];
    for (int r = 1; r <= kFileRows; ++r) cell(r, ColNumber) = std::to_string(r);
}

void GerberTab::clearFiles()
{
    for (std::string& p : paths) p.clear();
    for (int r = 1; r <= kFileRows; ++r)
        for (int c = 1; c < kColumns; ++c) cell(r, c).clear();
}

void GerberTab::setFiles(const std::array<std::string, 15>& files, int count)
{
    clearFiles();
    for (int i = 0; i < count && i < kFileRows; ++i) {
        paths[std::size_t(i + 1)] = files[std::size_t(i)];
        cell(i + 1, ColFileName) = fileNameOf(files[std::size_t(i)]);
    }
}

std::string fileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace perlido
