// TextDevice: plain text lines laid out on printer pages, as a line printer would: a
// fixed-pitch Japanese font, each line from the left edge of the printable area, tab stops
// every eight character widths, a line too wide for the page continued on the next line,
// and a new page when the next line no longer fits. Every page is one print document.
#pragma once

#include "platform/Printer.h"

#include <string>

namespace perlido {

class TextDevice {
public:
    static constexpr const char* kFontName = "IPAGothic";
    static constexpr int kPointSize = 10;
    static constexpr int kTabCells = 8;

    explicit TextDevice(Printer& printer, int pointSize = kPointSize);

    // Opens the first page.
    void begin();
    // Lays out one line (UTF-8, tabs allowed); opens a new page first when it is full.
    void writeLine(const std::string& utf8);
    // Ends the open page; nothing when none is open.
    void end();

    int pagesPrinted() const { return m_pagesPrinted; }
    // The layout, in device pixels and in cells of the average character width (a
    // half-width character takes one cell, a full-width one two).
    int cellWidth() const { return m_cellWidth; }
    int lineHeight() const { return m_lineHeight; }
    int columns() const { return m_columns; }
    int linesPerPage() const { return m_linesPerPage; }

private:
    void nextLine();
    void newPage();

    Printer& m_printer;
    int m_pointSize;
    int m_cellWidth = 1;
    int m_lineHeight = 1;
    int m_columns = kTabCells;
    int m_linesPerPage = 1;
    bool m_open = false;
    int m_line = 0;    // the visual line on the page that is being written
    int m_column = 0;  // the cell the next character goes to
    bool m_lineUsed = false;
    int m_pagesPrinted = 0;
};

}  // namespace perlido
