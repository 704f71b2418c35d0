// TrueTypeSubset: a TrueType font cut down to the glyphs a document shows, for embedding in
// a PDF file. Glyph numbers stay as they are (the PDF text addresses glyphs by number); the
// outlines of every other glyph are left out, glyphs past the highest one used are dropped,
// and only the tables a PDF reader draws with are kept (outlines, metrics, hinting).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace perlido {

// "glyf" and the like as the 32-bit tag of a font table.
constexpr std::uint32_t fontTag(const char (&t)[5])
{
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
           std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint32_t(std::uint8_t(t[3]));
}

class TrueTypeFont {
public:
    // A font's table by tag; empty when the font has none. The font keeps the view: the
    // table must outlive it.
    using TableSource = std::function<std::string_view(std::uint32_t tag)>;

    // Reads the tables; false when the font has no TrueType outlines or its tables are
    // inconsistent (it cannot be embedded this way then).
    bool load(const TableSource& source);

    int unitsPerEm() const { return m_unitsPerEm; }
    int glyphCount() const { return m_glyphCount; }
    // The font's box, ascent and descent in font units.
    int xMin() const { return m_xMin; }
    int yMin() const { return m_yMin; }
    int xMax() const { return m_xMax; }
    int yMax() const { return m_yMax; }
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    // Advance width of a glyph in font units (0 for a glyph the font does not have).
    int advance(std::uint16_t glyph) const;

    // The font file holding the glyphs given (and the glyphs they are built from), glyph 0
    // always included.
    std::string subset(const std::set<std::uint16_t>& glyphs) const;

private:
    bool glyphRange(std::uint32_t glyph, std::uint32_t& begin, std::uint32_t& end) const;

    std::string_view m_head, m_hhea, m_maxp, m_loca, m_glyf, m_hmtx, m_cvt, m_fpgm, m_prep;
    bool m_longLoca = false;
    int m_unitsPerEm = 1000;
    int m_glyphCount = 0;
    int m_hMetrics = 0;
    int m_xMin = 0, m_yMin = 0, m_xMax = 0, m_yMax = 0;
    int m_ascent = 0, m_descent = 0;
};

}  // namespace perlido
