// TrueTypeSubset: reading the tables of a TrueType font and writing a font of fewer glyphs.
#include "platform/TrueTypeSubset.h"

#include <algorithm>
#include <map>
#include <vector>

namespace perlido {

namespace {

// Reads a big-endian 16-bit value. A read past the end gives 0 instead of running over, so a short
// table yields zeros. Bytes 01 02 give 258.
std::uint32_t u16(std::string_view s, std::size_t at)
{
    if (at + 2 > s.size()) return 0;
    return std::uint32_t(std::uint8_t(s[at])) << 8 | std::uint8_t(s[at + 1]);
}

// Reinterprets the 16 bits as signed: FF FF gives -1, as numberOfContours and the box fields need.
int s16(std::string_view s, std::size_t at) { return int(std::int16_t(std::uint16_t(u16(s, at)))); }

// Two 16-bit halves; a half that lies past the end reads as 0.
std::uint32_t u32(std::string_view s, std::size_t at) { return u16(s, at) << 16 | u16(s, at + 2); }

// Writes big-endian without a bounds check: the caller must have at + 2 bytes.
void put16(std::string& s, std::size_t at, std::uint32_t v)
{
    s[at] = char(v >> 8);
    s[at + 1] = char(v);
}

void append16(std::string& s, std::uint32_t v)
{
    s += char(v >> 8);
    s += char(v);
}

void append32(std::string& s, std::uint32_t v)
{
    append16(s, v >> 16);
    append16(s, v & 0xFFFF);
}

// The TrueType table checksum: big-endian 32-bit words summed with wrap-around, the last word
// padded with zero bytes. The five bytes 00 00 00 01 02 sum to 1 + 0x02000000.
std::uint32_t checksum(std::string_view table)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < table.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < table.size() ? std::uint8_t(table[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// Composite glyph flags.
constexpr std::uint32_t kArgsAreWords = 0x0001;
// After a component's arguments comes at most one transform: 2, 4 or 8 bytes, in this order of
// precedence.
constexpr std::uint32_t kHaveScale = 0x0008;
constexpr std::uint32_t kMoreComponents = 0x0020;
constexpr std::uint32_t kHaveXYScale = 0x0040;
constexpr std::uint32_t kHaveTwoByTwo = 0x0080;

}  // namespace

// The sizes checked cover the furthest offsets read below: head 50, hhea 34 and maxp 4, each plus
// two bytes.
bool TrueTypeFont::load(const TableSource& source)
{
    m_head = source(fontTag("head"));
    m_hhea = source(fontTag("hhea"));
    m_maxp = source(fontTag("maxp"));
    m_loca = source(fontTag("loca"));
    m_glyf = source(fontTag("glyf"));
    m_hmtx = source(fontTag("hmtx"));
    m_cvt = source(fontTag("cvt "));
    m_fpgm = source(fontTag("fpgm"));
    m_prep = source(fontTag("prep"));
    if (m_head.size() < 54 || m_hhea.size() < 36 || m_maxp.size() < 6 || m_glyf.empty() || m_loca.empty())
        return false;
    m_unitsPerEm = int(u16(m_head, 18));
    if (m_unitsPerEm < 16) return false;
    m_xMin = s16(m_head, 36);
    m_yMin = s16(m_head, 38);
    m_xMax = s16(m_head, 40);
    m_yMax = s16(m_head, 42);
    m_longLoca = s16(m_head, 50) == 1;
    m_ascent = s16(m_hhea, 4);
    m_descent = s16(m_hhea, 6);
    m_hMetrics = int(u16(m_hhea, 34));
    m_glyphCount = int(u16(m_maxp, 4));
    const std::size_t locaEntry = m_longLoca ? 4 : 2;
    // Glyph g spans entries g and g + 1, so there are glyphCount + 1 entries. With 100 glyphs,
    // short offsets need 202 bytes.
    if (m_loca.size() < (std::size_t(m_glyphCount) + 1) * locaEntry) return false;
    if (m_hMetrics < 1 || m_hmtx.size() < std::size_t(m_hMetrics) * 4) return false;
    return true;
}

int TrueTypeFont::advance(std::uint16_t glyph) const
{
    if (glyph >= m_glyphCount) return 0;
    // hmtx holds only m_hMetrics advances; every later glyph shares the last one. With 3 metrics,
    // glyph 7 reads metric 2 at byte 8.
    const int metric = std::min(int(glyph), m_hMetrics - 1);
    return int(u16(m_hmtx, std::size_t(metric) * 4));
}

bool TrueTypeFont::glyphRange(std::uint32_t glyph, std::uint32_t& begin, std::uint32_t& end) const
{
    if (glyph >= std::uint32_t(m_glyphCount)) return false;
    if (m_longLoca) {
        begin = u32(m_loca, glyph * 4);
        end = u32(m_loca, glyph * 4 + 4);
    } else {
        // Short loca entries store half the offset.
        begin = u16(m_loca, glyph * 2) * 2;
        end = u16(m_loca, glyph * 2 + 2) * 2;
    }
    // An inverted range or one past the end of glyf counts as no glyph.
    return begin <= end && end <= m_glyf.size();
}

std::string TrueTypeFont::subset(const std::set<std::uint16_t>& glyphs) const
{
    // The glyphs asked for and, for composite glyphs, their parts (and theirs).
    std::set<std::uint16_t> keep = glyphs;
    keep.insert(0);
    std::vector<std::uint16_t> work(keep.begin(), keep.end());
    // A worklist over the kept glyphs. A negative contour count marks a composite glyph, whose
    // components follow the 10-byte header. Each component has flags and a glyph number, then 2 or
    // 4 bytes of arguments.
    while (!work.empty()) {
        const std::uint16_t glyph = work.back();
        work.pop_back();
        std::uint32_t begin = 0, end = 0;
        if (!glyphRange(glyph, begin, end) || end - begin < 10 || s16(m_glyf, begin) >= 0) continue;
        std::size_t at = begin + 10;
        for (;;) {
            if (at + 4 > end) break;
            const std::uint32_t flags = u16(m_glyf, at);
            const std::uint32_t part = u16(m_glyf, at + 2);
            at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
            if (flags & kHaveScale) at += 2;
            else if (flags & kHaveXYScale) at += 4;
            else if (flags & kHaveTwoByTwo) at += 8;
            // insert() reports only glyphs that are new, so each glyph is scanned once and a loop
            // between composites ends.
            if (part < std::uint32_t(m_glyphCount) && keep.insert(std::uint16_t(part)).second)
                work.push_back(std::uint16_t(part));
            if (!(flags & kMoreComponents)) break;
        }
    }
    // keep always holds glyph 0, so rbegin() is valid. Keeping {0, 5, 9} gives 10 glyphs.
    const int count = std::min(m_glyphCount, int(*keep.rbegin()) + 1);

    std::string glyf, loca;
    // Each glyph below count gets a loca entry. A glyph that is not kept gets an empty range, so
    // glyph numbers stay as they were. Padding to 4 bytes keeps every offset aligned.
    for (int g = 0; g < count; ++g) {
        append32(loca, std::uint32_t(glyf.size()));
        std::uint32_t begin = 0, end = 0;
        if (keep.count(std::uint16_t(g)) && glyphRange(std::uint32_t(g), begin, end)) {
            glyf.append(m_glyf, begin, end - begin);
            while (glyf.size() % 4) glyf += '\0';
        }
    }
    append32(loca, std::uint32_t(glyf.size()));

    std::string head(m_head), hhea(m_hhea), maxp(m_maxp);
    // loca is always built with 32-bit offsets above.
    put16(head, 50, 1);                        // long offsets in loca
    // Must be zero while the whole-font checksum is taken at the end.
    head[8] = head[9] = head[10] = head[11] = 0;  // checksum adjustment, set below
    put16(maxp, 4, std::uint32_t(count));
    const int hMetrics = std::min(m_hMetrics, count);
    put16(hhea, 34, std::uint32_t(hMetrics));
    std::string hmtx(m_hmtx.substr(0, std::size_t(hMetrics) * 4));
    for (int g = hMetrics; g < count; ++g) {
        // The left side bearings of glyphs past the long metrics follow them, 2 bytes per glyph. A
        // bearing missing from the table becomes 0.
        const std::size_t at = std::size_t(m_hMetrics) * 4 + std::size_t(g - m_hMetrics) * 2;
        append16(hmtx, at + 2 <= m_hmtx.size() ? u16(m_hmtx, at) : 0);
    }

    // std::map sorts the tags as numbers, which is the ascending order the directory needs.
    std::map<std::uint32_t, std::string_view> tables;  // in tag order, as the directory wants
    tables[fontTag("head")] = head;
    tables[fontTag("hhea")] = hhea;
    tables[fontTag("maxp")] = maxp;
    tables[fontTag("loca")] = loca;
    tables[fontTag("glyf")] = glyf;
    tables[fontTag("hmtx")] = hmtx;
    if (!m_cvt.empty()) tables[fontTag("cvt ")] = m_cvt;
    if (!m_fpgm.empty()) tables[fontTag("fpgm")] = m_fpgm;
    if (!m_prep.empty()) tables[fontTag("prep")] = m_prep;

    const std::uint32_t n = std::uint32_t(tables.size());
    // power is the largest power of two not above n. With 9 tables, searchRange is 128,
    // entrySelector 3 and rangeShift 16.
    std::uint32_t power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    std::string font;
    append32(font, 0x00010000);
    append16(font, n);
    append16(font, power * 16);
    append16(font, log2);
    append16(font, n * 16 - power * 16);
    // Table data starts after the 12-byte header and one 16-byte entry per table.
    std::uint32_t offset = 12 + 16 * n;
    std::size_t headOffset = 0;
    for (const auto& [tag, data] : tables) {
        append32(font, tag);
        append32(font, checksum(data));
        append32(font, offset);
        append32(font, std::uint32_t(data.size()));
        if (tag == fontTag("head")) headOffset = offset;
        // Rounded up to 4 to match the padding appended below.
        offset += (std::uint32_t(data.size()) + 3) & ~3u;
    }
    for (const auto& entry : tables) {
        font += entry.second;
        while (font.size() % 4) font += '\0';
    }
    // Chosen so that the checksum of the whole font, adjustment included, equals the fixed
    // TrueType constant.
    const std::uint32_t adjustment = 0xB1B0AFBAu - checksum(font);
    put16(font, headOffset + 8, adjustment >> 16);
    put16(font, headOffset + 10, adjustment & 0xFFFF);
    return font;
}

}  // namespace perlido
