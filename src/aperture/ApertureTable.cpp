// ApertureTable: rows and macro lines.
#include "aperture/ApertureTable.h"

#include "platform/Errors.h"

namespace perlido {

ApertureTable::ApertureTable()
    : m_rows(kRowCount), m_macroLines(kMacroLineCapacity + 1)
{
    resetLabels();
}

int ApertureTable::rowOfDCode(long long dCode)
{
    if (dCode < kFirstDCode || dCode > kLastDCode) return 0;
    // The row is the D-code minus 9: for example, an in-range D-code 12 gives row 3. Out-of-range
    // codes give 0, which no row uses.
    return int(dCode - 9);
}

std::size_t ApertureTable::index(int row)
{
    // Every row access goes through here, so an out-of-range row throws rather than reading or
    // writing outside m_rows.
    if (!validRow(row)) throw PerlidoError("アパーチャテーブルの行番号が範囲外です: " + std::to_string(row));
    return std::size_t(row - 1);
}

void ApertureTable::resetLabels()
{
    for (int r = 1; r <= kRowCount; ++r) m_rows[std::size_t(r - 1)].label = defaultLabel(r);
}

void ApertureTable::setShape(int row, std::string text)
{
    Row& r = m_rows[index(row)];
    r.shape = std::move(text);
    // The definition reads the stored text, because the argument has just been moved from.
    r.definition.readShape(r.shape);
}

void ApertureTable::setSize(int row, std::string text)
{
    Row& r = m_rows[index(row)];
    r.size = std::move(text);
    r.definition.readSize(r.size);
}

void ApertureTable::clearAll()
{
    for (Row& row : m_rows) {
        row.shape.clear();
        row.size.clear();
        // Labels and macro lines are left as they are; only the texts and their readings go.
        row.definition = ApertureDefinition();
    }
}

void ApertureTable::setMacroCount(int count)
{
    // Lines above the new count are not cleared, and macroLine still returns them.
    if (count < 0 || count > kMacroLineCapacity) throw PerlidoError(macroLinesFullMessage());
    m_macroCount = count;
}

const std::string& ApertureTable::macroLine(int index) const
{
    static const std::string empty;
    // Out-of-range indices give a shared empty string instead of throwing, so callers may read
    // past the count.
    if (index < 1 || index > kMacroLineCapacity) return empty;
    return m_macroLines[std::size_t(index)];
}

void ApertureTable::putMacroLine(int index, std::string text)
{
    if (index < 1 || index > kMacroLineCapacity) throw PerlidoError(macroLinesFullMessage());
    m_macroLines[std::size_t(index)] = std::move(text);
}

int ApertureTable::appendMacroLine(std::string text)
{
    // The count is checked before it is raised, so a full store keeps its count at capacity.
    if (m_macroCount >= kMacroLineCapacity) throw PerlidoError(macroLinesFullMessage());
    ++m_macroCount;
    m_macroLines[std::size_t(m_macroCount)] = std::move(text);
    return m_macroCount;
}

std::string ApertureTable::macroLinesFullMessage()
{
    return "アパーチャマクロの定義行が " + std::to_string(kMacroLineCapacity) +
           " 行を超えました。処理を中止します。";
}

}  // namespace perlido
