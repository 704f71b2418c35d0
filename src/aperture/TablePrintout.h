// TablePrintout: the aperture table as a printed text list: a banner, the table file's
// name, a heading and one line per defined D code, sent through the text device.
#pragma once

#include "aperture/ApertureTable.h"
#include "platform/Printer.h"
#include "platform/Ui.h"

#include <string>
#include <vector>

namespace perlido {

inline constexpr const char* kTablePrintRefusal = "アパーチャテーブルファイルをロードしないと印刷出来ません！";
inline constexpr const char* kTablePrintRule = "---------------------------------------";  // 39 hyphens

// A row is printed when its shape is neither empty nor a single blank.
bool isPrintedRow(const std::string& shape);

// The line of one row: four blanks and the label padded with blanks to 15 bytes (code
// page 932), the shape, its tabs, the size.
std::string tablePrintoutRowLine(const std::string& label, const std::string& shape, const std::string& size);

// Lines 1 ... 10 of the printout (banner, file name, heading, rule).
std::vector<std::string> tablePrintoutHeadLines(const std::string& fileField);

// Every line of the printout, closing rule included.
std::vector<std::string> tablePrintoutLines(const ApertureTable& table);

enum class TablePrintResult { Refused, Cancelled, Printed };

// The table window's "テーブル印刷": refused while the file field is empty, then the print
// dialog, then the lines on the text device. A failure while sending still sends the closing
// rule and ends the document before it is passed on. The number of pages is stored in
// pagesOut when given.
TablePrintResult printApertureTable(const ApertureTable& table, Ui& ui, Printer& printer, int* pagesOut = nullptr);

}  // namespace perlido
