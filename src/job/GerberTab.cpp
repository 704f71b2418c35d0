// GerberTab: grid defaults and file placement.
#include "job/GerberTab.h"

namespace perlido {

GerberTab::GerberTab()
{
    // rowColours is indexed by row number (1 ... 15) and its slot 0 stays unset, while
    // kDefaultRowColours is indexed from 0, hence r - 1.
    for (int r = 1; r <= kFileRows; ++r) rowColours[std::size_t(r)] = kDefaultRowColours[std::size_t(r - 1)];
    static const char* const kHeaders[kColumns] = {
        "行", "             ファイル名", "単独出力", "  ミラー", "ﾈｶﾞﾎﾟｼﾞ", "式", "合成１", "式", "合成２",
        "式", "合成３", "式", "合成４",
    };
    // Row 0 gets the column headings. Column 0 of each file row gets its number, which clearFiles
    // keeps because it empties only columns 1 ... 12.
    for (int c = 0; c < kColumns; ++c) cell(0, c) = kHeaders[c];
    for (int r = 1; r <= kFileRows; ++r) cell(r, ColNumber) = std::to_string(r);
}

void GerberTab::clearFiles()
{
    for (std::string& p : paths) p.clear();
    for (std::string& n : pageNames) n.clear();
    for (std::string& n : pageLabels) n.clear();
    jobName.clear();
    for (int r = 1; r <= kFileRows; ++r)
        for (int c = 1; c < kColumns; ++c) cell(r, c).clear();
}

void GerberTab::setFiles(const std::array<std::string, 15>& files, int count)
{
    // Clearing first leaves the rows past count empty. The loop also stops at row 15, so a count
    // of 20 fills rows 1 ... 15 only.
    clearFiles();
    for (int i = 0; i < count && i < kFileRows; ++i) {
        paths[std::size_t(i + 1)] = files[std::size_t(i)];
        cell(i + 1, ColFileName) = fileNamePart(files[std::size_t(i)]);
    }
}

}  // namespace perlido
