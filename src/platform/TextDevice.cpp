// TextDevice: character cells, tab stops, wrapping and page breaks.
#include "platform/TextDevice.h"

#include "platform/Cp932.h"

#include <algorithm>
#include <cmath>

namespace perlido {

namespace {

// No text box is painted behind the characters.
const Brush kNoTextBox{kWhite, BrushStyle::Clear};

// Length of the UTF-8 sequence that starts with byte b (1 for a stray byte).
std::size_t sequenceLength(unsigned char b)
{
    if (b >= 0xF0 && b < 0xF8) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

}  // namespace

TextDevice::TextDevice(Printer& printer, int pointSize) : m_printer(printer), m_pointSize(std::max(1, pointSize))
{
    const DeviceCaps caps = m_printer.deviceCaps();
    const int dpi = caps.horzSizeMm > 0 ? int(std::lround(caps.horzRes * 25.4 / caps.horzSizeMm)) : 600;
    // The font's height in pixels as the canvas makes it; the font is fixed-pitch with
    // half-width characters half as wide as they are high.
    const int em = std::max(2, int((static_cast<long long>(m_pointSize) * dpi + 36) / 72));
    m_cellWidth = (em + 1) / 2;
    m_lineHeight = em + (em + 4) / 8;
    m_columns = std::max(kTabCells, m_printer.pageWidth() / m_cellWidth);
    m_linesPerPage = std::max(1, m_printer.pageHeight() / m_lineHeight);
}

void TextDevice::begin()
{
    if (m_open) return;
    m_printer.beginDoc();
    m_open = true;
    m_line = 0;
    m_column = 0;
    m_lineUsed = false;
}

void TextDevice::end()
{
    if (!m_open) return;
    m_open = false;
    m_printer.endDoc();
    ++m_pagesPrinted;
}

void TextDevice::newPage()
{
    end();
    begin();
}

void TextDevice::nextLine()
{
    m_column = 0;
    if (!m_lineUsed) {
        m_lineUsed = true;
        return;
    }
    if (++m_line >= m_linesPerPage) {
        newPage();
        m_lineUsed = true;
    }
}

void TextDevice::writeLine(const std::string& utf8)
{
    begin();
    nextLine();
    Cp932Codec codec;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
        const std::string ch = utf8.substr(at, length);
        at += length;
        if (ch == "\t") {
            m_column = (m_column / kTabCells + 1) * kTabCells;
            // A tab past the right edge goes on at the start of the next line.
            if (m_column >= m_columns) nextLine();
            continue;
        }
        const int cells = int(std::min<std::size_t>(2, std::max<std::size_t>(1, codec.byteLength(ch))));
        if (m_column + cells > m_columns) nextLine();
        // The canvas is asked for each time: a wrap may have opened a new page.
        if (ch != " ")
            m_printer.canvas().textOut(Font{kBlack, kFontName, m_pointSize}, kNoTextBox, m_column * m_cellWidth,
                                       m_line * m_lineHeight, ch);
        m_column += cells;
    }
}

}  // namespace perlido
