// Macro preview: the title, the frame (centre, magnification 7, the screen's pixel size)
// and each primitive as the shared macro flash builds it with the preview's colours, all
// painted at once in definition order.
#include "render/MacroPreview.h"

#include "TestSupport.h"
#include "aperture/TablePrintout.h"
#include "gerber/Rs274xParameters.h"
#include "job/GerberJob.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

using namespace perlido;
using Lines = std::vector<std::string>;

namespace {

// The macro "M" at line 1 of row 6 (D15), its primitives, then "END" unless told not to.
ApertureTable macroTable(const Lines& primitives, bool end = true)
{
    ApertureTable table;
    table.putMacroLine(1, "M");
    int line = 2;
    for (const std::string& p : primitives) table.putMacroLine(line++, p);
    if (end) table.putMacroLine(line, "END");
    table.setShape(6, "Macro 1");
    return table;
}

// A 200 x 100 picture of 0.25 mm pixels: the origin is (100, 50), 1 mm is 28 pixels.
Lines preview(const ApertureTable& table, bool withTitle = false)
{
    RecordingCanvas canvas;
    drawMacroPreview(table, 6, canvas, MacroPreviewFrame{200, 100, 0.25, 0.25});
    Lines ops = canvas.dumpLines();
    if (!withTitle && !ops.empty()) ops.erase(ops.begin());
    Lines drawn;
    for (const std::string& op : ops)
        if (op.rfind("MoveTo", 0) != 0 || withTitle) drawn.push_back(op);
    return drawn;
}

}  // namespace

TEST(MacroPreview, TitleNamesTheCodeAndTheMacroOnWhite)
{
    ApertureTable table = macroTable({});
    table.putMacroLine(12, "THERM1");
    table.setShape(6, "Macro 12");
    EXPECT_EQ(macroPreviewTitle(table, 6), "D15: Macro 12 (THERM1)");
    table.setShape(6, "Macro 1");
    // A definition that ends at once shows only the title.
    EXPECT_EQ(preview(table, true), (Lines{"TextOut 1 1 \"D15: Macro 1 (M)\" font=000000 brush=FFFFFF/solid"}));
}

TEST(MacroPreview, EachPrimitiveWithThePreviewColours)
{
    struct Case { const char* name; Lines primitives; Lines ops; } cases[] = {
        {"circle", {"1,1,1.0,0,0"}, {"Ellipse 86 36 114 64 pen=000000/1 brush=000000/solid"}},
        {"circle with empty centre", {"1,1,1.0,,"}, {"Ellipse 86 36 114 64 pen=000000/1 brush=000000/solid"}},
        {"centre line", {"21,1,2.0,1.0,0,0,0"},
         {"Polygon 128,36 128,64 72,64 72,36 pen=000000/0 brush=000000/solid"}},
        {"lower-left line: up and right of the origin", {"22,1,2.0,1.0,0,0,0"},
         {"Polygon 156,22 156,50 100,50 100,22 pen=000000/0 brush=000000/solid"}},
        {"vector line", {"20,1,0.5,0,0,1,1,0"}, {"Polygon 96,46 123,18 132,27 104,54 pen=000000/0 brush=000000/solid"}},
        {"outline at once", {"4,1,3,0,0,1,0,0,1,0,0,0"},
         {"Polygon 100,50 128,50 100,22 100,50 pen=000000/0 brush=000000/solid"}},
        {"exposure off alone takes from nothing", {"4,0,3,0,0,1,0,0,1,0,0,0", "1,0,1.0,0,0"}, {}},
        {"polygon", {"5,1,4,0,0,2.0,0"},
         {"Polygon 128,50 100,22 72,50 100,78 pen=000000/0 brush=000000/solid"}},
        {"moire", {"6,0,0,2.0,0.25,0.25,1,0.1,2.0,0"},
         {"Ellipse 76 26 124 74 pen=000000/7 brush=000000/clear",
          "Polygon 128,49 128,51 72,51 72,49 pen=000000/0 brush=000000/solid",
          "Polygon 101,22 101,78 99,78 99,22 pen=000000/0 brush=000000/solid"}},
        {"thermal and comment", {"7,0,0,2,1,0.2,0", "0 comment"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(preview(macroTable(c.primitives)), c.ops) << c.name;
}

// A primitive of exposure off cuts the shape the ones before it make, as the printed flash
// does: a disc with a hole is one black shape of two polygons, the hole's edge inside.
TEST(MacroPreview, ExposureOffCutsAHoleInTheShape)
{
    const Lines ops = preview(macroTable({"1,1,2.0,0,0", "1,0,1.0,0,0"}));
    ASSERT_EQ(ops.size(), 1u);
    const std::string& op = ops[0];
    ASSERT_EQ(op.rfind("PolyPolygon ", 0), 0u) << op;
    EXPECT_NE(op.find(" pen=000000/0 brush=000000/solid"), std::string::npos) << op;
    // Radii of the polygons' points about the middle of the circles' boxes (99.5, 49.5):
    // 27.5 pixels (a box of 56), then 13.5.
    std::istringstream in(op.substr(std::string("PolyPolygon ").size()));
    std::vector<std::vector<double>> radii(1);
    std::string word;
    while (in >> word && word.rfind("pen=", 0) != 0) {
        if (word == "|") {
            radii.emplace_back();
            continue;
        }
        const int x = std::stoi(word), y = std::stoi(word.substr(word.find(',') + 1));
        radii.back().push_back(std::hypot(x - 99.5, y - 49.5));
    }
    ASSERT_EQ(radii.size(), 2u);
    std::sort(radii.begin(), radii.end(), [](const auto& a, const auto& b) { return a[0] > b[0]; });
    for (double r : radii[0]) EXPECT_NEAR(r, 27.5, 0.75);
    for (double r : radii[1]) EXPECT_NEAR(r, 13.5, 0.75);
}

TEST(MacroPreview, StopsAtTheEndOfTheMacroLinesAndAtAFieldThatIsNoNumber)
{
    Lines many(ApertureTable::kMacroLineCapacity - 1, "1,1,0.1,0,0");
    EXPECT_EQ(preview(macroTable(many, false)).size(), many.size());

    const ApertureTable bad = macroTable({"1,1,1.0,0,0", "1,1,$1,0,0", "1,1,1.0,0,0"});
    RecordingCanvas canvas;
    try {
        drawMacroPreview(bad, 6, canvas, MacroPreviewFrame{200, 100, 0.25, 0.25});
        ADD_FAILURE();
    } catch (const PerlidoError& e) {
        EXPECT_EQ(std::string(e.what()), "'$1' は正しい浮動小数点値ではありません");
    }
    int ellipses = 0;
    for (const std::string& op : canvas.dumpLines()) ellipses += op.rfind("Ellipse", 0) == 0;
    EXPECT_EQ(ellipses, 1);
}

TEST(MacroPreview, MacroOfAPrintedRs274xFile)
{
    // The job writes the file's macros into the table; the rows that name them preview
    // them, and the printout names the unsaved table.
    GerberTab tab;
    tab.paths[1] = test::example("rs274x/mm-top.gbr");
    tab.cell(1, GerberTab::ColFileName) = "mm-top.gbr";
    GerberInFormat format;
    format.format = GerberFormat::RS274X;
    ApertureTable table;
    ScriptedUi ui;
    RecordingPrinter printer;
    Rs274xParameters params(table, format);
    GerberJob(tab, format, table, ui, printer, params).run();
    ASSERT_EQ(printer.printedDocuments().size(), 1u);
    const int row = ApertureTable::rowOfDCode(14);  // RNDRECT with its parameters
    ASSERT_NE(table.shape(row).find("Macro"), std::string::npos);
    EXPECT_EQ(macroPreviewTitle(table, row).rfind("D14: " + table.shape(row) + " (RNDRECT", 0), 0u);
    RecordingCanvas canvas;
    drawMacroPreview(table, row, canvas, MacroPreviewFrame{274, 262, 0.25, 0.25});
    EXPECT_GT(canvas.dumpLines().size(), 2u);
    EXPECT_EQ(tablePrintoutLines(table)[5], "*   アパーチャテーブルファイル: 未保存");
}
