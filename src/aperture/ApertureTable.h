// ApertureTable: the program's one store of apertures. Row r (1 ... 990) belongs to D code
// r + 9 and holds a shape text and a size text, and their definition read from them
// whenever they change (aperture/ApertureDefinition); beside the rows the store keeps the
// macro definition lines that "Macro n" shapes refer to, the table file field and the
// window caption. Texts are UTF-8 in memory; byte counts of the file fields are those of
// their code page 932 form (see ApertureFiles).
#pragma once

#include "aperture/ApertureDefinition.h"

#include <array>
#include <string>
#include <vector>

namespace perlido {

class ApertureTable {
public:
    static constexpr int kRowCount = 990;
    static constexpr int kFirstDCode = 10;
    static constexpr int kLastDCode = 999;
    static constexpr int kMacroLineCapacity = 999;
    static constexpr const char* kDefaultCaption = "アパーチャテーブル";

    ApertureTable();

    // Row of a D code, 1 ... 990; 0 when the code has no row (below D10 or above D999).
    static int rowOfDCode(long long dCode);
    static bool validRow(int row) { return row >= 1 && row <= kRowCount; }
    static std::string defaultLabel(int row) { return "D" + std::to_string(row + 9); }

    const std::string& shape(int row) const { return m_rows[index(row)].shape; }
    const std::string& size(int row) const { return m_rows[index(row)].size; }
    const std::string& label(int row) const { return m_rows[index(row)].label; }
    // The row's shape and sizes as the texts give them.
    const ApertureDefinition& definition(int row) const { return m_rows[index(row)].definition; }
    void setShape(int row, std::string text);
    void setSize(int row, std::string text);
    void setLabel(int row, std::string text) { m_rows[index(row)].label = std::move(text); }
    // Labels back to "D" + (r + 9), as the window writes them whenever it is shown.
    void resetLabels();

    // Empties the shape and size cells of every row; labels and macro lines stay.
    void clearAll();

    const std::string& fileField() const { return m_fileField; }
    void setFileField(std::string text) { m_fileField = std::move(text); }
    const std::string& caption() const { return m_caption; }
    void setCaption(std::string text) { m_caption = std::move(text); }

    // Macro lines, 1-based. Lines past the count keep their text until overwritten.
    int macroCount() const { return m_macroCount; }
    void setMacroCount(int count);
    void resetMacroCount() { m_macroCount = 0; }
    const std::string& macroLine(int index) const;
    // Puts text at line index (1 ... 999); throws PerlidoError beyond the room.
    void putMacroLine(int index, std::string text);
    // Appends a line after the last one in use and returns its number; throws PerlidoError
    // when all 999 lines are in use.
    int appendMacroLine(std::string text);
    bool libraryLoaded() const { return m_libraryLoaded; }
    void setLibraryLoaded(bool loaded) { m_libraryLoaded = loaded; }

    // The message given when the macro lines are full.
    static std::string macroLinesFullMessage();

private:
    struct Row {
        std::string label;
        std::string shape;
        std::string size;
        ApertureDefinition definition;
    };
    static std::size_t index(int row);

    std::vector<Row> m_rows;
    std::vector<std::string> m_macroLines;  // index 0 unused
    int m_macroCount = 0;
    bool m_libraryLoaded = false;
    std::string m_fileField;
    std::string m_caption = kDefaultCaption;
};

}  // namespace perlido
