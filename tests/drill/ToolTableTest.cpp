// The tool table page: its op log on a device of 0.1 mm x 0.2 mm pixels, so that every
// millimetre position reads back exactly and a swapped axis shows.
#include "drill/HitMarks.h"
#include "drill/ToolTable.h"
#include "platform/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace perlido;

namespace {

std::string text(int x, int y, const std::string& s)
{
    return "TextOut " + std::to_string(x) + " " + std::to_string(y) + " \"" + s + "\" font=000000 brush=000000/clear";
}
std::string pt(const char* op, int x, int y) { return std::string(op) + " " + std::to_string(x) + " " + std::to_string(y); }

std::vector<std::string> withoutPen(const RecordingCanvas& canvas)
{
    std::vector<std::string> out;
    for (std::string line : canvas.dumpLines()) {
        const std::size_t pen = line.find(" pen=");
        if (pen != std::string::npos) line.erase(pen);
        out.push_back(line);
    }
    return out;
}

}  // namespace

TEST(ToolTable, PageOfATwoToolFile)
{
    DrillToolTables tables;
    tables.toolSizeText[3] = "0.8";
    tables.hitCount[3] = 5;
    tables.hitCount[20] = 1234;          // hits but no size text: an empty size column
    tables.toolSizeText[7] = "1.2";      // a size but no hit: no row
    RecordingCanvas c;
    printToolTable(c, kDrillInk, Font{}, "/data/board.drl", tables, 0.1, 0.2);

    std::vector<std::string> want;
    want.push_back(text(1, 1, "/data/board.drl"));
    want.push_back("Rectangle 100 100 800 670");
    want.push_back("Rectangle 900 100 1600 670");
    for (int y = 26; y <= 128; y += 6) {
        want.push_back(pt("MoveTo", 100, y * 5));
        want.push_back(pt("LineTo", 800, y * 5));
        want.push_back(pt("MoveTo", 900, y * 5));
        want.push_back(pt("LineTo", 1600, y * 5));
    }
    for (int x : {20, 35, 50, 65, 100, 115, 130, 145}) {
        want.push_back(pt("MoveTo", x * 10, 100));
        want.push_back(pt("LineTo", x * 10, 670));
    }
    for (int shift : {0, 800}) {
        want.push_back(text(110 + shift, 110, "マーク"));
        want.push_back(text(220 + shift, 110, "ツール"));
        want.push_back(text(370 + shift, 110, "仕上径"));
        want.push_back(text(520 + shift, 110, "タイプ"));
        want.push_back(text(670 + shift, 110, "数  量"));
    }
    // T03 in row 3 of the left block: a 4 mm square (40 pixels across) centred at (15, 41) mm.
    want.push_back("Rectangle 130 225 170 185");
    want.push_back(text(240, 200, "T03"));
    want.push_back(text(370, 200, "0.8"));
    want.push_back(text(670, 200, "5"));
    // T20 in row 2 of the right block: circle with diagonal cross centred at (95, 35) mm.
    want.push_back("Ellipse 930 195 970 155");
    want.push_back(pt("MoveTo", 930, 195));
    want.push_back(pt("LineTo", 970, 155));
    want.push_back(pt("MoveTo", 970, 195));
    want.push_back(pt("LineTo", 930, 155));
    want.push_back(text(1040, 170, "T20"));
    want.push_back(text(1170, 170, ""));
    want.push_back(text(1470, 170, "1234"));

    const std::vector<std::string> got = withoutPen(c);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const std::string& w = want[i];
        // Shapes were compared without their pen; their brush must stay clear.
        EXPECT_EQ(got[i].substr(0, w.size()), w) << "op " << i;
    }
    for (const std::string& line : c.dumpLines()) {
        if (line.rfind("Rectangle", 0) == 0 || line.rfind("Ellipse", 0) == 0) {
            EXPECT_NE(line.find("brush=000000/clear"), std::string::npos) << line;
        }
    }
}

TEST(ToolTable, TheLastRowOfEachBlockAndTheMarkSizeAtAnotherResolution)
{
    DrillToolTables tables;
    tables.hitCount[18] = 1;
    tables.hitCount[36] = 2;
    RecordingCanvas c;
    const double mmPerPixel = 25.4 / 600;
    printToolTable(c, Paint{}, Font{}, "a.drl", tables, mmPerPixel, mmPerPixel);
    auto px = [&](double mm) { return int(std::nearbyint(mm / mmPerPixel)); };
    const std::vector<std::string> lines = c.dumpLines();
    // 4 mm at 600 dpi is 94.49 pixels: a mark 94 wide, h = 47.
    const int h = 47;
    auto has = [&](const std::string& prefix) {
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    };
    const int y18 = px(23 + 6 * 18);
    const int textY = px(22 + 6 * 18);
    EXPECT_TRUE(has("Ellipse " + std::to_string(px(15) - h) + " " + std::to_string(y18 + h) + " " +
                    std::to_string(px(15) + h) + " " + std::to_string(y18 - h) + " "));
    EXPECT_TRUE(has(pt("TextOut", px(24), textY) + " \"T18\""));
    EXPECT_TRUE(has("Rectangle " + std::to_string(px(95) - h) + " " + std::to_string(y18 + h) + " " +
                    std::to_string(px(95) + h) + " " + std::to_string(y18 - h) + " "));
    EXPECT_TRUE(has(pt("TextOut", px(104), textY) + " \"T36\""));
    EXPECT_TRUE(has(pt("TextOut", px(147), textY) + " \"2\""));
}

namespace {

// A text at a place, whatever its font and brush.
std::string textAt(int x, int y, const std::string& s)
{
    return "TextOut " + std::to_string(x) + " " + std::to_string(y) + " \"" + s + "\"";
}

bool hasLine(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(ToolTable, SlotsAndRoutesFillTheTypeColumn)
{
    DrillToolTables tables;
    tables.hitCount[2] = 3;
    tables.slotCount[2] = 4;
    tables.routeCount[5] = 1;  // routed only: a row with no holes
    tables.slotCount[19] = 2;
    tables.routeCount[19] = 1;
    EXPECT_EQ(toolTypeTexts(tables, 2), std::vector<std::string>({"スロット 4"}));
    EXPECT_EQ(toolTypeTexts(tables, 1), std::vector<std::string>());
    EXPECT_EQ(toolTablePageCount(tables), 1);

    RecordingCanvas c;
    Font nine;
    nine.pointSize = 9;
    printToolTable(c, kDrillInk, nine, "a.drl", tables, 0.1, 0.2);
    const std::vector<std::string> lines = c.dumpLines();
    // Row 2: type at x 52 mm, text top 22 + 12 mm; the count column shows the holes.
    EXPECT_TRUE(hasLine(lines, textAt(520, 170, "スロット 4")));
    EXPECT_TRUE(hasLine(lines, textAt(670, 170, "3")));
    EXPECT_TRUE(hasLine(lines, textAt(240, 260, "T05")));
    EXPECT_TRUE(hasLine(lines, textAt(520, 260, "ルート 1")));
    EXPECT_TRUE(hasLine(lines, textAt(670, 260, "0")));
    // Both kinds: two lines in the row of T19 (right block, row 1).
    EXPECT_TRUE(hasLine(lines, textAt(1320, 133, "スロット 2")));
    EXPECT_TRUE(hasLine(lines, textAt(1320, 146, "ルート 1")));
}

namespace {

// Keeps the point size of every text.
struct TextSizes : NullCanvas {
    std::map<std::string, int> points;
    void doTextOut(int, int, const std::string& s) override { points[s] = font.pointSize; }
};

}  // namespace

TEST(ToolTable, TypeTextsEndBeforeTheCountColumn)
{
    DrillToolTables tables;
    tables.slotCount[1] = 4;
    tables.slotCount[2] = 1234;
    tables.routeCount[3] = 2000000000;
    tables.slotCount[4] = 12;
    tables.routeCount[4] = 3;
    TextSizes c;
    Font nine;
    nine.pointSize = 9;
    printToolTable(c, kDrillInk, nine, "a.drl", tables, 0.1, 0.1);
    // The fixed-pitch font: "スロット 4" is 4 whole ems and 2 half ones.
    auto widthMm = [](double halfEms, int points) { return halfEms / 2 * points * 25.4 / 72; };
    EXPECT_EQ(c.points["スロット 4"], 7);
    EXPECT_LE(widthMm(13, c.points["スロット 1234"]), 12.5);
    EXPECT_EQ(c.points["ルート 2000000000"], 4);  // the smallest size, however long the count
    EXPECT_EQ(c.points["スロット 12"], 6);
    EXPECT_EQ(c.points["ルート 3"], 6);
    EXPECT_EQ(c.points["0"], 9);
    // The headings end before the next rule: "マーク" (3 ems from 11 mm, the rule at 20 mm)
    // is set smaller; the others keep the table's size.
    EXPECT_LT(widthMm(6, c.points["マーク"]), 20 - 11);
    EXPECT_EQ(c.points["マーク"], 8);
    EXPECT_EQ(c.points["ツール"], 9);
    EXPECT_EQ(c.points["数  量"], 9);
}

TEST(ToolTable, ToolsAbove36FollowOnFurtherPages)
{
    DrillToolTables tables;
    tables.hitCount[1] = 48;
    tables.hitCount[37] = 1;
    tables.routeCount[41] = 2;
    tables.hitCount[100] = 434;
    tables.toolSizeText[100] = "0.0394";
    for (int t = 200; t < 236; ++t) tables.hitCount[t] = 1;  // 39 tools above 36 in all
    tables.toolSizeText[300] = "9.9";                       // defined, never used: no row
    ASSERT_EQ(toolTablePageCount(tables), 3);

    // The first page is the usual one: T01 only.
    RecordingCanvas first;
    printToolTable(first, Paint{}, Font{}, "a.drl", tables, 0.1, 0.2, 0);
    const std::vector<std::string> page0 = first.dumpLines();
    EXPECT_TRUE(hasLine(page0, textAt(240, 140, "T01")));
    for (const std::string& l : page0) EXPECT_EQ(l.find("T37"), std::string::npos) << l;

    // The second: 37, 41, 100, 200 ... in rows 1, 2, 3, 4 ... of the same grid, each with
    // the mark of ((n - 1) mod 36) + 1 and its name in as many digits as it has.
    RecordingCanvas second;
    printToolTable(second, Paint{}, Font{}, "a.drl", tables, 0.1, 0.2, 1);
    const std::vector<std::string> page1 = second.dumpLines();
    EXPECT_TRUE(hasLine(page1, textAt(1, 1, "a.drl")));
    EXPECT_TRUE(hasLine(page1, "Rectangle 100 100 800 670"));
    EXPECT_TRUE(hasLine(page1, textAt(240, 140, "T37")));
    EXPECT_TRUE(hasLine(page1, textAt(670, 140, "1")));
    EXPECT_TRUE(hasLine(page1, textAt(240, 170, "T41")));
    EXPECT_TRUE(hasLine(page1, textAt(520, 170, "ルート 2")));
    EXPECT_TRUE(hasLine(page1, textAt(240, 200, "T100")));
    EXPECT_TRUE(hasLine(page1, textAt(370, 200, "0.0394")));
    EXPECT_TRUE(hasLine(page1, textAt(670, 200, "434")));
    // T37 has the mark of T01 (a diagonal cross from (L, B)), T100 that of T28 (a square).
    EXPECT_TRUE(hasLine(page1, pt("MoveTo", 130, 165)));
    EXPECT_TRUE(hasLine(page1, "Rectangle 130 225 170 185"));
    // Row 18 of the left block is T214, row 1 of the right block T215; T233 and after go to page 3.
    EXPECT_TRUE(hasLine(page1, textAt(240, (22 + 6 * 18) * 5, "T214")));
    EXPECT_TRUE(hasLine(page1, textAt(1040, 140, "T215")));
    bool noted = false;
    for (const std::string& l : page1) {
        EXPECT_EQ(l.find("\"T235\""), std::string::npos);
        noted |= l.rfind("TextOut 100 700 \"T37 以降のマーク", 0) == 0;
    }
    EXPECT_TRUE(noted);

    RecordingCanvas third;
    printToolTable(third, Paint{}, Font{}, "a.drl", tables, 0.1, 0.2, 2);
    EXPECT_TRUE(hasLine(third.dumpLines(), textAt(240, 140, "T233")));
    EXPECT_TRUE(hasLine(third.dumpLines(), textAt(240, 200, "T235")));
}
