// Table printout: the lines byte for byte, tab counts by code page 932 length, the
// refusal, the print dialog, and the text device's cells, tab stops, wrapping and pages.
#include "aperture/TablePrintout.h"

#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"
#include "platform/TextDevice.h"

#include <gtest/gtest.h>

using namespace perlido;
using Lines = std::vector<std::string>;

TEST(TablePrintoutLines, OneRoundRowGivesHeadRowAndClosingRule)
{
    ApertureTable table;
    table.setFileField("/pcb/board.apt");
    table.setShape(1, "丸");
    table.setSize(1, "0.5");
    const Lines expected = {
        "*",
        "*   Perlido Ver2",
        "*",
        "*   アパーチャテーブルの印刷",
        "*",
        "*   アパーチャテーブルファイル: /pcb/board.apt",
        "*",
        "",
        " Dｺｰﾄﾞ番号\t形    状\t\tサイズ",
        "---------------------------------------",
        "    D10        丸\t\t0.5",
        "---------------------------------------",
    };
    EXPECT_EQ(tablePrintoutLines(table), expected);
}

TEST(TablePrintoutLines, TabsAfterEachShapeAndPaddingInCodePage932Bytes)
{
    struct Case { const char* label; const char* shape; const char* size; const char* line; } cases[] = {
        {"D10", "丸", "0.5", "    D10        丸\t\t0.5"},
        {"D11", "正方形", "1", "    D11        正方形\t\t1"},
        {"D12", "長方形", "1-2", "    D12        長方形\t\t1-2"},
        {"D13", "楕円形", "1-2", "    D13        楕円形\t\t1-2"},
        {"D14", "キリ穴", "1-2", "    D14        キリ穴\t\t1-2"},
        {"D15", "トンボ", "**********", "    D15        トンボ\t\t**********"},
        {"D16", "ザグリ", "**********", "    D16        ザグリ\t\t**********"},
        {"D17", "Macro 12", "**********", "    D17        Macro 12\t\t**********"},
        {"D18", "Macro 123", "**********", "    D18        Macro 123\t**********"},
        {"D19", "サーマル×", "2-1-0.5", "    D19        サーマル×\t2-1-0.5"},
        {"D20", "楕円ドーナツ", "3-2-1-1", "    D20        楕円ドーナツ\t3-2-1-1"},
        {"D21", "？？？？？", "0.5", "    D21        ？？？？？\t0.5"},
        {"D22", "丸", "", "    D22        丸\t\t"},                    // no size: nothing after the tabs
        {"D100", "丸", "1", "    D100       丸\t\t1"},
        {"Dｺｰﾄﾞ", "丸", "1", "    Dｺｰﾄﾞ      丸\t\t1"},           // half-width kana: one byte each
        {"D1234567890", "丸", "1", "    D1234567890 丸\t\t1"},         // 15 bytes: one blank still parts it
    };
    for (const auto& c : cases) EXPECT_EQ(tablePrintoutRowLine(c.label, c.shape, c.size), c.line) << c.shape;
}

TEST(TablePrintoutLines, BlankAndEmptyShapesAreNotPrintedAndGapLabelsAreUsed)
{
    ApertureTable table;
    table.setFileField("未保存");
    table.setShape(1, " ");
    table.setSize(1, "9");
    table.setSize(2, "9");
    table.setShape(990, "丸");
    table.setSize(990, "1");
    table.setLabel(990, "X999");
    const Lines lines = tablePrintoutLines(table);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[5], "*   アパーチャテーブルファイル: 未保存");
    EXPECT_EQ(lines[10], "    X999       丸\t\t1");
}

namespace {

// A tiny page at 72 dpi: the font is 10 pixels high, cells are 5 wide, lines 11 high.
PageGeometry tinyPage()
{
    PageGeometry g;
    g.paper = PaperSize{"tiny", 50.8, 8.5};  // 144 x 24 pixels: 28 cells, 2 lines
    g.dpi = 72;
    return g;
}

Lines textOps(const RecordedDocument& doc)
{
    Lines ops;
    for (const std::string& line : doc.canvas.dumpLines()) {
        const auto cut = line.find(" font=");
        ops.push_back(line.substr(0, cut));
    }
    return ops;
}

}  // namespace

TEST(TextDevice, CellsTabStopsWrappingAndPageBreaks)
{
    RecordingPrinter printer(tinyPage());
    TextDevice device(printer);
    ASSERT_EQ(device.cellWidth(), 5);
    ASSERT_EQ(device.lineHeight(), 11);
    ASSERT_EQ(device.columns(), 28);
    ASSERT_EQ(device.linesPerPage(), 2);

    device.begin();
    device.writeLine("a\tb丸c");                      // b at cell 8, 丸 takes cells 9-10, c at 11
    device.writeLine(std::string(27, ' ') + "丸d");   // 丸 does not fit in cell 27: next line, new page
    device.writeLine("\t\t\t\tz");                     // the fourth tab passes the edge: z on the next line
    device.end();

    const auto docs = printer.printedDocuments();
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(device.pagesPrinted(), 3);
    EXPECT_EQ(textOps(*docs[0]), (Lines{"TextOut 0 0 \"a\"", "TextOut 40 0 \"b\"", "TextOut 45 0 \"丸\"",
                                        "TextOut 55 0 \"c\""}));
    EXPECT_EQ(textOps(*docs[1]), (Lines{"TextOut 0 0 \"丸\"", "TextOut 10 0 \"d\""}));
    EXPECT_EQ(textOps(*docs[2]), (Lines{"TextOut 0 0 \"z\""}));
    EXPECT_EQ(docs[0]->canvas.dumpLines()[0], "TextOut 0 0 \"a\" font=000000 brush=FFFFFF/clear");
}

TEST(TablePrintout, RefusedWithoutFileFieldCancelledByDialogElsePrinted)
{
    ApertureTable table;
    table.setShape(1, "丸");
    ScriptedUi ui;
    RecordingPrinter printer;
    EXPECT_EQ(printApertureTable(table, ui, printer), TablePrintResult::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kTablePrintRefusal);
    EXPECT_EQ(ui.messages[0].type, MsgType::Warning);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);

    table.setFileField("/t/a.apt");
    ui.acceptPrintDialog = false;
    EXPECT_EQ(printApertureTable(table, ui, printer), TablePrintResult::Cancelled);
    EXPECT_TRUE(printer.documents().empty());

    ui.acceptPrintDialog = true;
    int pages = 0;
    EXPECT_EQ(printApertureTable(table, ui, printer, &pages), TablePrintResult::Printed);
    EXPECT_EQ(pages, 1);
    ASSERT_EQ(printer.printedDocuments().size(), 1u);
    EXPECT_FALSE(ui.busy());
    // Line 11 (row D10) on an A4 page at 600 dpi: cells of 42 pixels, lines 93 high.
    bool found = false;
    for (const std::string& op : printer.printedDocuments()[0]->canvas.dumpLines())
        if (op.rfind("TextOut 630 930 \"丸\"", 0) == 0) found = true;
    EXPECT_TRUE(found);
}
