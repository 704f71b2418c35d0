// Macro flashes against the recording canvas: each primitive's geometry, rotation and
// exposure colours on positive and negative pages, and the mended outline rotation and
// axis-parallel vector line length.
#include "GerberHarness.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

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

std::pair<Lines, Lines> flash(const Lines& primitives, bool negative)
{
    GerberHarness h;
    h.table.putMacroLine(1, "M");
    int line = 2;
    for (const std::string& p : primitives) h.table.putMacroLine(line++, p);
    h.table.putMacroLine(line, "END");
    h.table.setMacroCount(line);
    h.table.setLibraryLoaded(true);  // as after loading a macro library
    h.table.setShape(5, "Macro 1");  // D14
    h.table.setSize(5, "**********");
    h.ctx.colours.rowColour = 0x0000FF;
    h.ctx.colours.rowBrushColour = 0x0000FF;
    h.canvas.brush.color = h.canvas.pen.color = 0x0000FF;
    if (negative) {
        h.ctx.colours.negativeImage = true;
        h.canvas.brush.color = h.canvas.pen.color = kWhite;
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
        {"circle, exposure off, positive: white", {"1,0,0.2,,"}, false,
         {"Ellipse 900 900 1100 1100 pen=FFFFFF/1 brush=FFFFFF/solid"}, {"Move 1000 1000"}},
        {"circle, exposure off, negative: row colours", {"1,0,0.2,0,0"}, true,
         {"Ellipse 900 900 1100 1100 pen=0000FF/1 brush=0000FF/solid"}, {"Move 1000 1000"}},
        // Rotations are truncated toward zero, so cos 90 degrees (not quite 0) shows.
        {"centre line turned 90 degrees", {"21,1,0.4,0.2,0,0,90"}, false,
         {"Polygon 901,1200 1100,1200 1099,800 900,800 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        {"lower-left line", {"22,1,0.4,0.2,0,0,0"}, false,
         {"Polygon 1400,1200 1400,1000 1000,1000 1000,1200 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        {"vector line along X: as long as its ends are apart", {"20,1,0.1,0.1,0,0.5,0,0"}, false,
         {"Polygon 1500,1050 1500,950 1100,950 1100,1050 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        {"vector line from the origin along X", {"20,1,0.1,0,0,0.4,0,0"}, false,
         {"Polygon 1400,1050 1400,950 1000,950 1000,1050 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        {"slanted vector line: one wide line", {"20,1,0.05,0.1,0.1,0.3,0.2,0"}, false,
         {"LineTo 1300 1200 pen=0000FF/50"}, {"Move 1000 1000"}},
        // The pairs repeat the first point and the first point is stored once more.
        {"outline: recorded, y upward, the whole rotation field", {"4,1,3,0,0,0.2,0,0,0.2,0,0,112.5"}, false,
         {},
         {"PolygonPoint 1000 1000", "PolygonPoint 924 816", "PolygonPoint 816 1076", "PolygonPoint 1000 1000", "PolygonPoint 1000 1000", "PolygonPaint c=0000FF w=0",
          "Move 1000 1000"}},
        {"outline exposure on, negative page: white", {"4,1,3,0,0,0.2,0,0,0,0"}, true, {},
         {"PolygonPoint 1000 1000", "PolygonPoint 1200 1000", "PolygonPoint 1000 1000", "PolygonPoint 1000 1000", "PolygonPaint c=FFFFFF w=0", "Move 1000 1000"}},
        {"polygon: vertex 0 above the centre, clockwise", {"5,1,4,0,0,0.4,0"}, false,
         {"Polygon 1000,800 1200,1000 1000,1200 800,1000 pen=0000FF/0 brush=0000FF/solid"}, {"Move 1000 1000"}},
        {"moiré upright", {"6,0,0,0.5,0.05,0.05,2,0.02,0.6,0"}, false,
         {"Ellipse 775 775 1225 1225 pen=0000FF/50 brush=0000FF/clear",
          "Ellipse 875 875 1125 1125 pen=0000FF/50 brush=0000FF/clear",
          "LineTo 1300 1000 pen=0000FF/20", "LineTo 1000 1300 pen=0000FF/20"},
         {"Move 1000 1000"}},
        {"moiré turned 30 degrees: first arm above +X", {"6,0,0,0.5,0.05,0.05,1,0.02,0.6,30"}, false,
         {"Ellipse 775 775 1225 1225 pen=0000FF/50 brush=0000FF/clear", "LineTo 1259 851 pen=0000FF/20",
          "LineTo 851 741 pen=0000FF/20", "LineTo 741 1150 pen=0000FF/20", "LineTo 1150 1259 pen=0000FF/20"},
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
