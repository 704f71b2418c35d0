// TablePrintout: the lines of the table list and the print command.
#include "aperture/TablePrintout.h"

#include "platform/BusyCursor.h"
#include "platform/Cp932.h"
#include "platform/TextDevice.h"

namespace perlido {

namespace {

// The label and the blanks that pad it end where the shape column begins.
constexpr std::size_t kShapeColumn = 15;

int tabsAfter(const std::string& shape, Cp932Codec& codec)
{
    // Two tabs take every common shape (at most 6 bytes after the 15-byte label column)
    // to the same tab stop, so that the size column lines up.
    static const char* const kTwoTabs[] = {"丸", "正方形", "トンボ", "ザグリ", "キリ穴", "長方形", "楕円形"};
    for (const char* s : kTwoTabs)
        if (shape == s) return 2;
    // "Macro 12" is 8 bytes and keeps the size column of the common shapes; "Macro 123" is
    // one tab stop further on its own.
    if (shape.find("Macro") != std::string::npos) return codec.byteLength(shape) < 9 ? 2 : 1;
    return 1;
}

}  // namespace

bool isPrintedRow(const std::string& shape) { return !shape.empty() && shape != " "; }

std::string tablePrintoutRowLine(const std::string& label, const std::string& shape, const std::string& size)
{
    Cp932Codec codec;
    std::string line = "    " + label;
    const std::size_t length = codec.byteLength(line);
    // A label written by a GAP import may be longer than the column; one blank still
    // parts it from the shape.
    line.append(length < kShapeColumn ? kShapeColumn - length : 1, ' ');
    line += shape;
    line.append(std::size_t(tabsAfter(shape, codec)), '\t');
    line += size;
    return line;
}

std::vector<std::string> tablePrintoutHeadLines(const std::string& fileField)
{
    return {"*",
            "*   Perlido Ver2",
            "*",
            "*   アパーチャテーブルの印刷",
            "*",
            "*   アパーチャテーブルファイル: " + fileField,
            "*",
            "",
            " Dｺｰﾄﾞ番号\t形    状\t\tサイズ",
            kTablePrintRule};
}

std::vector<std::string> tablePrintoutLines(const ApertureTable& table)
{
    std::vector<std::string> lines = tablePrintoutHeadLines(table.fileField());
    for (int row = 1; row <= ApertureTable::kRowCount; ++row)
        if (isPrintedRow(table.shape(row)))
            lines.push_back(tablePrintoutRowLine(table.label(row), table.shape(row), table.size(row)));
    lines.push_back(kTablePrintRule);
    return lines;
}

TablePrintResult printApertureTable(const ApertureTable& table, Ui& ui, Printer& printer, int* pagesOut)
{
    if (table.fileField().empty()) {
        ui.messageDlg(kTablePrintRefusal, MsgType::Warning, MsgButtons::Ok);
        return TablePrintResult::Refused;
    }
    if (!ui.printDialog(printer)) return TablePrintResult::Cancelled;

    BusyCursor busy(ui);
    TextDevice device(printer);
    const std::vector<std::string> lines = tablePrintoutLines(table);
    try {
        device.begin();
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) device.writeLine(lines[i]);
    } catch (...) {
        // The document is always closed: the closing rule is tried, then the document ends.
        try {
            device.writeLine(kTablePrintRule);
        } catch (...) {
        }
        device.end();
        throw;
    }
    device.writeLine(kTablePrintRule);
    device.end();
    if (pagesOut) *pagesOut = device.pagesPrinted();
    return TablePrintResult::Printed;
}

}  // namespace perlido
