// Macro flashes against the recording canvas: each primitive's geometry, rotation and
// exposure colours on positive and negative pages, all in the one frame of the macro.
#include "GerberHarness.h"
#include "RenderHarness.h"

#include "platform/Errors.h"
#include "platform/RasterCanvas.h"
#include "render/FlashShape.h"
#include "render/MacroFlash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

using namespace perlido;
using perlido::test::GerberHarness;
using Lines = std::vector<std::string>;

namespace {

// Flashes a macro of the given primitive lines at (1000, 1000) (one pixel per micrometre,
// Y down as the harness maps it) on a positive or negative page with row colour red.
struct MacroCase {
    const char* name;
    Lines primitives;
    bool negative;
    Lines canvasOps;  // immediate drawing, without the flash's own MoveTo lines
    Lines records;    // the drawing list
};

// Macro "M" of the given primitive lines, as after loading a macro library, on the table
// row of a D code (row 5: D14).
void defineMacro(ApertureTable& table, const Lines& primitives, int row = 5)
{
    table.putMacroLine(1, "M");
    int line = 2;
    for (const std::string& p : primitives) table.putMacroLine(line++, p);
    table.putMacroLine(line, "END");
    table.setMacroCount(line);
    table.setLibraryLoaded(true);
    table.setShape(row, "Macro 1");
    table.setSize(row, "**********");
}

std::pair<Lines, Lines> flash(const Lines& primitives, bool negative)
{
    GerberHarness h;
    defineMacro(h.table, primitives);
    h.ctx.colours.rowColour = 0x0000FF;
    h.ctx.colours.rowBrushColour = 0x0000FF;
    h.renderer().setPassPaint(Paint{Pen{0x0000FF}, Brush{0x0000FF}});
    if (negative) {
        h.ctx.colours.negativeImage = true;
        h.renderer().setPassPaint(Paint{Pen{kWhite}, Brush{kWhite}});
    }
    // The file resets the macro count; the lines stay readable by number.
    h.run("D14*X1000Y1000D03*");
    Lines ops;
    for (const std::string& op : h.canvasOps())
        if (op.rfind("MoveTo", 0) != 0) ops.push_back(op);
    return {ops, h.records()};
}

}  // namespace

TEST(MacroFlash, EveryPrimitive)
{
    const MacroCase cases[] = {
        {"circle, exposure on, positive: the macro's start colours", {"1,1,0.2,0.1,-0.1"}, false,
         {"Ellipse 1000 800 1200 1000 pen=0000FF/1 brush=0000FF/solid"}, {"Move 1000 1000"}},
        // Exposure off takes from the flash alone, and alone it takes from nothing.
        {"circle, exposure off, positive: nothing", {"1,0,0.2,,"}, false, {}, {"Move 1000 1000"}},
        {"circle, exposure off, negative: nothing", {"1,0,0.2,0,0"}, true, {}, {"Move 1000 1000"}},
        // One frame for every primitive: millimetres, Y up, rotations counterclockwise about
        // the macro origin; this row is mirrored, so the page shows Y downward.
        {"centre line turned 90 degrees: upright", {"21,1,0.4,0.2,0,0,90"}, false,
         {"Polygon 900,1200 1100,1200 1100,800 900,800 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        {"centre line off the origin turns about the origin", {"21,1,0.2,0.2,0.5,0,90"}, false,
         {"Polygon 900,1600 1100,1600 1100,1400 900,1400 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        {"lower-left line", {"22,1,0.4,0.2,0,0,0"}, false,
         {"Polygon 1400,1200 1400,1000 1000,1000 1000,1200 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        {"vector line along X: as long as its ends are apart", {"20,1,0.1,0.1,0,0.5,0,0"}, false,
         {"Polygon 1100,1050 1500,1050 1500,950 1100,950 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        {"vector line from the origin along X", {"20,1,0.1,0,0,0.4,0,0"}, false,
         {"Polygon 1000,1050 1400,1050 1400,950 1000,950 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        {"slanted vector line: a band with square ends", {"20,1,0.05,0.1,0.1,0.3,0.2,0"}, false,
         {"Polygon 1088,1122 1288,1222 1311,1177 1111,1077 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        {"vector line at 15 degrees is not mirrored", {"20,1,0.1,0,0,1,0,15"}, false,
         {"Polygon 988,1048 1952,1307 1978,1210 1012,952 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        // The pairs repeat the first point and the first point is stored once more.
        {"outline: recorded, the whole rotation field", {"4,1,3,0,0,0.2,0,0,0.2,0,0,112.5"}, false,
         {},
         {"PolygonPoint 1000 1000", "PolygonPoint 924 1184", "PolygonPoint 816 924", "PolygonPoint 1000 1000", "PolygonPoint 1000 1000", "PolygonPaint c=0000FF w=0",
          "Move 1000 1000"}},
        {"outline exposure on, negative page: white", {"4,1,3,0,0,0.2,0,0,0,0"}, true, {},
         {"PolygonPoint 1000 1000", "PolygonPoint 1200 1000", "PolygonPoint 1000 1000", "PolygonPoint 1000 1000", "PolygonPaint c=FFFFFF w=0", "Move 1000 1000"}},
        {"polygon: vertex 0 on +X, counterclockwise", {"5,1,4,0,0,0.4,0"}, false,
         {"Polygon 1200,1000 1000,1200 800,1000 1000,800 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        {"moiré upright", {"6,0,0,0.5,0.05,0.05,2,0.02,0.6,0"}, false,
         {"Ellipse 775 775 1225 1225 pen=0000FF/50 brush=0000FF/clear",
          "Ellipse 875 875 1125 1125 pen=0000FF/50 brush=0000FF/clear",
          "Polygon 1300,1010 1300,990 700,990 700,1010 pen=0000FF/0 brush=0000FF/solid",
          "Polygon 1010,1300 1010,700 990,700 990,1300 pen=0000FF/0 brush=0000FF/solid"},
         {"Move 1000 1000"}},
        {"moiré turned 30 degrees", {"6,0,0,0.5,0.05,0.05,1,0.02,0.6,30"}, false,
         {"Ellipse 775 775 1225 1225 pen=0000FF/50 brush=0000FF/clear",
          "Polygon 1254,1158 1264,1141 746,842 736,859 pen=0000FF/0 brush=0000FF/solid",
          "Polygon 859,1264 1158,746 1141,736 842,1254 pen=0000FF/0 brush=0000FF/solid"},
         {"Move 1000 1000"}},
        {"thermal and comment lines are skipped", {"7,0,0,1,0.5,0.1,0", "0 comment"}, false, {}, {"Move 1000 1000"}},
        {"a macro of nothing only moves", {}, false, {}, {"Move 1000 1000"}},
    };
    for (const MacroCase& c : cases) {
        const auto [ops, records] = flash(c.primitives, c.negative);
        EXPECT_EQ(ops, c.canvasOps) << c.name;
        EXPECT_EQ(records, c.records) << c.name;
    }
}

TEST(MacroFlash, HostileCountsStopWithAMessage)
{
    EXPECT_THROW(flash({"5,1,2000000000,0,0,1,0"}, false), PerlidoError);
    EXPECT_THROW(flash({"1,1,abc,0,0"}, false), PerlidoError);
}

// Work the device cannot show is not done: rings stop at a diameter of 0 or once they no
// longer shrink, and a polygon keeps about one vertex every two pixels of its rim.
TEST(MacroFlash, RingsAndVerticesBeyondTheResolutionAreMerged)
{
    auto count = [](const Lines& ops, const char* prefix) {
        return std::count_if(ops.begin(), ops.end(), [&](const std::string& op) { return op.rfind(prefix, 0) == 0; });
    };
    // 0.5 mm shrinking by 0.2 mm a ring: 500, 300 and 100 pixels, then nothing.
    EXPECT_EQ(count(flash({"6,0,0,0.5,0.05,0.05,100000,0,0,0"}, false).first, "Ellipse"), 3);
    // Thickness and gap below a pixel: every ring is the first one.
    EXPECT_EQ(count(flash({"6,0,0,0.5,0.0001,0.0001,100000,0,0,0"}, false).first, "Ellipse"), 1);

    // A 100,000-gon of radius 100 pixels: vertex 0 on +X from the centre, every vertex on the rim,
    // no more than the rim's length in pairs of pixels.
    const Lines ops = flash({"5,1,100000,0,0,0.2,0"}, false).first;
    ASSERT_EQ(ops.size(), 1u);
    std::istringstream in(ops[0].substr(std::string("Polygon ").size()));
    std::string pair;
    std::vector<std::pair<int, int>> points;
    while (in >> pair && pair.find(',') != std::string::npos)
        points.emplace_back(std::stoi(pair), std::stoi(pair.substr(pair.find(',') + 1)));
    EXPECT_EQ(points.front(), std::make_pair(1100, 1000));
    EXPECT_GE(points.size(), 64u);
    EXPECT_LE(points.size(), 315u);
    for (const auto& [x, y] : points) EXPECT_NEAR(std::hypot(x - 1000, y - 1000), 100, 1.5);
}

// One flash records a bounded number of points: past the budget every further polygon is
// simplified, and the file's pass says so once, naming the file.
TEST(MacroFlash, AFlashBeyondItsPointBudgetIsSimplifiedWithOneWarning)
{
    GerberHarness h;
    h.table.putMacroLine(1, "DENSE");
    // Polygons 200 mm across: 100,000 distinct vertices each at one pixel per micrometre.
    const int polygons = 5;
    for (int i = 0; i < polygons; ++i) h.table.putMacroLine(2 + i, "5,1,100000,0,0,200,0");
    h.table.putMacroLine(2 + polygons, "END");
    h.table.setMacroCount(2 + polygons);
    h.table.setLibraryLoaded(true);
    h.table.setShape(5, "Macro 1");
    h.table.setSize(5, "**********");
    h.ctx.filePath = "/boards/dense.gbr";
    h.run("D14*X1000Y1000D03*X2000Y1000D03*");

    std::vector<std::size_t> vertices;
    for (const std::string& op : h.canvasOps())
        if (op.rfind("Polygon", 0) == 0) vertices.push_back(std::size_t(std::count(op.begin(), op.end(), ',')));
    ASSERT_EQ(vertices.size(), std::size_t(2 * polygons));
    for (int flashNo = 0; flashNo < 2; ++flashNo) {
        std::size_t total = 0;
        for (int i = 0; i < polygons; ++i) total += vertices[std::size_t(flashNo * polygons + i)];
        EXPECT_LE(total, std::size_t(MacroFlash::kFlashPointBudget)) << "flash " << flashNo;
        EXPECT_EQ(vertices[std::size_t(flashNo * polygons)], 100000u) << "within the budget nothing is thinned";
        EXPECT_LE(vertices[std::size_t(flashNo * polygons + polygons - 1)], std::size_t(MacroFlash::kSimplifiedVertices));
    }
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0].type, MsgType::Warning);
    EXPECT_NE(h.ui.messages[0].text.find("/boards/dense.gbr"), std::string::npos);
}

// A macro with a primitive of exposure off is one shape: its primitives are combined in
// order and the result painted once, so its holes show what lay under the flash. Each case
// flashes macro "M" (D26) at (1500, 1500) in file order and paints the page on the page
// device, on a white page or, for a negative row, on its red background.
TEST(MacroFlash, ExposureOffCutsTheFlashOnly)
{
    using test::Page;
    const std::uint32_t red = pixelOf(test::kRed), white = kWhitePixel;
    struct Pixel { int x, y; std::uint32_t colour; const char* what; };
    struct Case {
        const char* name;
        Page page;
        Lines macro;
        const char* file;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"a track through a square pad's round hole", Page::Positive, {"21,1,1.0,1.0,0,0,0", "1,0,0.4,0,0"},
         "D10*X500Y1500D02*X2500Y1500D01*D26*X1500Y1500D03*",
         {{1500, 1500, red, "the track in the hole"}, {1500, 1650, white, "the hole beside the track"},
          {1500, 1350, white, "and on its other side"}, {1500, 1900, red, "the pad"},
          {1900, 1100, red, "the pad's corner"}, {1500, 2100, white, "beyond the pad"}}},
        {"negative page: the hole shows the background", Page::Negative, {"21,1,1.0,1.0,0,0,0", "1,0,0.4,0,0"},
         "D10*X500Y1500D02*X2500Y1500D01*D26*X1500Y1500D03*",
         {{1500, 1500, white, "the track"}, {1500, 1650, red, "the hole"}, {1500, 1900, white, "the pad"}}},
        {"clear polarity: the pad is cut out of a plane, its hole keeps the plane", Page::Positive,
         {"21,1,1.0,1.0,0,0,0", "1,0,0.4,0,0"},
         "G36*X500Y500D02*X2500Y500D01*X2500Y2500D01*X500Y2500D01*X500Y500D01*G37*\n%LPC*%\nD26*X1500Y1500D03*\n%LPD*%\n",
         {{1500, 1500, red, "the plane in the hole"}, {1500, 1900, white, "the pad cut out"},
          {700, 700, red, "the plane beyond the pad"}}},
        {"exposure on after off fills again", Page::Positive, {"21,1,1.0,1.0,0,0,0", "1,0,0.6,0,0", "1,1,0.2,0,0"}, "D26*X1500Y1500D03*",
         {{1500, 1500, red, "the dot"}, {1500, 1700, white, "the hole round it"}, {1500, 1900, red, "the pad"}}},
        {"a moiré is combined like exposure on", Page::Positive, {"6,0,0,1.0,0.1,0.1,2,0.05,1.2,0", "1,0,0.3,0,0"},
         "D26*X1500Y1500D03*",
         {{1818, 1818, red, "the outer ring"}, {1677, 1677, red, "the inner ring"}, {1747, 1747, white, "between them"},
          {2050, 1500, red, "the cross hair"}, {1600, 1500, white, "the cross hair in the hole"}}},
    };
    constexpr int kSize = 3000;
    for (const Case& c : cases) {
        test::RenderHarness h(c.page);
        h.ctx.fileOrderUnderClear = true;
        defineMacro(h.table, c.macro, 26 - 9);
        h.run(c.file);
        h.flush();
        std::vector<std::uint32_t> pixels(std::size_t(kSize) * kSize, c.page == Page::Positive ? white : red);
        RasterCanvas page(PageBand{pixels.data(), kSize, 0, kSize, kSize}, nullptr);
        h.canvas.replay(page);
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(pixels[std::size_t(p.y) * kSize + std::size_t(p.x)], p.colour) << c.name << ": " << p.what;
    }
}

// A combined flash of the same aperture elsewhere takes the kept shape of the first one,
// moved: it must be the very polygon a new combination at its own place gives, also where
// the shape runs off the page's edge.
TEST(MacroFlash, AKeptCombinedShapeIsTheOneANewCombinationGives)
{
    const auto polygonOf = [](const char* file) {
        GerberHarness h;
        defineMacro(h.table, {"1,1,0.9,0,0", "1,0,0.5,0,0", "21,0,1.0,0.15,0,0,45"});
        h.run(file);
        Lines polygons;
        for (const std::string& op : h.canvasOps())
            if (op.rfind("PolyPolygon", 0) == 0) polygons.push_back(op);
        return polygons;
    };
    // The harness maps one file unit to one pixel, Y not flipped: a flash one place over is
    // the same polygon moved by as many pixels.
    const auto moved = [](const std::string& op, int dx, int dy) {
        std::istringstream in(op);
        std::string word, out;
        while (in >> word) {
            int x = 0, y = 0;
            char comma = 0;
            std::istringstream pair(word);
            if (word.find(',') != std::string::npos && pair >> x >> comma >> y && comma == ',')
                word = std::to_string(x + dx) + ',' + std::to_string(y + dy);
            out += (out.empty() ? "" : " ") + word;
        }
        return out;
    };
    FlashShape::forgetKept();
    const Lines home = polygonOf("D14*X1000Y1000D03*");
    ASSERT_EQ(home.size(), 1u);
    struct Place { const char* file; int dx, dy; } places[] = {
        {"X2000Y3000D03*", 1000, 2000}, {"X-200Y100D03*", -1200, -900}, {"X1000Y1000D03*", 0, 0}};
    for (const Place& place : places) {
        FlashShape::forgetKept();
        const Lines fresh = polygonOf((std::string("D14*") + place.file).c_str());
        ASSERT_EQ(fresh.size(), 1u) << place.file;
        EXPECT_EQ(moved(fresh[0], 0, 0), moved(home[0], place.dx, place.dy)) << place.file;
        // The first flash, at (1000, 1000), is combined; the second takes it.
        const Lines both = polygonOf((std::string("D14*X1000Y1000D03*") + place.file).c_str());
        ASSERT_EQ(both.size(), 2u) << place.file;
        EXPECT_EQ(both[1], fresh[0]) << place.file;
    }
}

// A combined flash whose combination would take the clipper through millions of points (a
// moiré of hundreds of fine rings under an exposure-off hole) stops at the flash's budget:
// it is drawn simplified, with the one warning of a simplified macro, and does not run on.
TEST(MacroFlash, ACombinationBeyondItsBudgetIsSimplifiedWithOneWarning)
{
    GerberHarness h;
    defineMacro(h.table, {"6,0,0,20,0.01,0.01,1000,0.1,22,0", "1,0,1,0,0"});
    FlashShape::forgetKept();
    h.run("D14*X20000Y20000D03*X60000Y20000D03*");
    int polygons = 0;
    for (const std::string& op : h.canvasOps()) polygons += op.rfind("PolyPolygon", 0) == 0;
    EXPECT_EQ(polygons, 2);
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_NE(h.ui.messages[0].text.find("簡略化"), std::string::npos);
}
