// Strokes and arcs: square-aperture boxes, straight lines, full-circle and quarter-circle
// arcs with their centres, radii and directions on mirrored and unmirrored rows, and the
// rules for arcs whose ends collapse onto one device row or column.
#include "RenderHarness.h"

#include "render/ArcRules.h"

#include <gtest/gtest.h>

using namespace perlido;
using namespace perlido::test;
using Lines = std::vector<std::string>;

namespace {

struct RecordCase {
    const char* name;
    const char* input;
    Lines records;
};

void expectRecords(const RecordCase& c, RenderHarness& h)
{
    EXPECT_EQ(h.run(c.input), PassResult::Completed) << c.name;
    EXPECT_EQ(h.records(), c.records) << c.name;
}

}  // namespace

TEST(Stroke, StraightStrokes)
{
    const RecordCase cases[] = {
        {"square along X: the box it sweeps, then a move", "D11*X0Y0D02*X1000Y0D01*",
         {"Move 0 0", "Rectangle -100 -100 1100 100 c=0000FF w=1", "Move 1000 0"}},
        {"square along Y", "D11*X0Y0D02*X0Y1000D01*",
         {"Move 0 0", "Rectangle -100 -100 100 1100 c=0000FF w=1", "Move 0 1000"}},
        {"square stroke of length 0 counts as axis-parallel", "D11*X500Y500D02*X500Y500D01*",
         {"Move 500 500", "Rectangle 400 400 600 600 c=0000FF w=1", "Move 500 500"}},
        {"square of side 0: the box has no height, a line of width 0", "D24*X0Y0D02*X1000Y0D01*",
         {"Move 0 0", "Line 1000 0 c=0000FF w=0"}},
        {"slanted square stroke: a line as wide as the side", "D11*X0Y0D02*X1000Y500D01*",
         {"Move 0 0", "Line 1000 500 c=0000FF w=200"}},
        {"round stroke of length 0: a line with the aperture's pen", "D10*X500Y500D02*X500Y500D01*",
         {"Move 500 500", "Line 500 500 c=0000FF w=100"}},
        {"clear strokes are white", "%LPC*%\nD10*X0Y0D02*X1000Y0D01*D11*X2000Y0D01*",
         {"Move 0 0", "Line 1000 0 c=FFFFFF w=100", "Rectangle 900 -100 2100 100 c=FFFFFF w=1", "Move 2000 0"}},
    };
    for (const RecordCase& c : cases) {
        RenderHarness h;
        expectRecords(c, h);
    }
}

TEST(Stroke, FullCircleArcs)
{
    // File (0, 0) is the centre of every arc; radius 1 mm, 1000 pixels. Mirrored rows keep
    // the file's Y; unmirrored ones show it as 10000 - Y. Box, start, end in each record.
    const RecordCase mirrored[] = {
        {"G03 with I only: counterclockwise in the file is clockwise on a mirrored page",
         "D10*X1000Y0D02*G03*X0Y1000I-1000J0D01*",
         {"Move 1000 0", "ReversedArc -1000 -1000 1000 1000 0 1000 1000 0 c=0000FF w=100", "Move 0 1000"}},
        {"G02 with J only", "D10*X0Y1000D02*G02*X1000Y0I0J-1000D01*",
         {"Move 0 1000", "Arc -1000 -1000 1000 1000 0 1000 1000 0 c=0000FF w=100", "Move 1000 0"}},
        {"G02 with I and J: the radius is the rounded distance", "D10*X600Y800D02*G02*X800Y600I-600J-800D01*",
         {"Move 600 800", "Arc -1000 -1000 1000 1000 600 800 800 600 c=0000FF w=100", "Move 800 600"}},
        {"back to the start: the rays coincide, the whole circle", "D10*X1000Y0D02*G02*X1000Y0I-1000J0D01*",
         {"Move 1000 0", "Arc -1000 -1000 1000 1000 1000 0 1000 0 c=0000FF w=100", "Move 1000 0"}},
        {"an arc block without I and J is a straight stroke",
         "D10*X1000Y0D02*G02*X1000Y0I-1000D01*X1000Y-1000D01*",
         {"Move 1000 0", "Arc -1000 -1000 1000 1000 1000 0 1000 0 c=0000FF w=100", "Move 1000 0",
          "Line 1000 -1000 c=0000FF w=100"}},
    };
    for (const RecordCase& c : mirrored) {
        RenderHarness h;
        expectRecords(c, h);
    }
    const RecordCase unmirrored[] = {
        {"G03 with I only", "D10*X1000Y0D02*G03*X0Y1000I-1000J0D01*",
         {"Move 1000 10000", "Arc -1000 9000 1000 11000 1000 10000 0 9000 c=0000FF w=100", "Move 0 9000"}},
        {"G02 with J only: J points up the file, down the device", "D10*X0Y1000D02*G02*X1000Y0I0J-1000D01*",
         {"Move 0 9000", "ReversedArc -1000 9000 1000 11000 1000 10000 0 9000 c=0000FF w=100", "Move 1000 10000"}},
        {"G02 with I and J", "D10*X600Y800D02*G02*X800Y600I-600J-800D01*",
         {"Move 600 9200", "ReversedArc -1000 9000 1000 11000 800 9400 600 9200 c=0000FF w=100", "Move 800 9400"}},
        {"clear arcs are white", "%LPC*%\nD10*X600Y800D02*G02*X800Y600I-600J-800D01*",
         {"Move 600 9200", "ReversedArc -1000 9000 1000 11000 800 9400 600 9200 c=FFFFFF w=100", "Move 800 9400"}},
    };
    for (const RecordCase& c : unmirrored) {
        RenderHarness h;
        h.unmirrored();
        expectRecords(c, h);
    }
}

TEST(Stroke, QuarterCircleArcs)
{
    // I and J are magnitudes: of the four centres they allow, the one that makes the arc a
    // quarter or less in its direction. Every arc below is centred on file (0, 0) with
    // radius 1000.
    const RecordCase unmirrored[] = {
        {"G02 moving right and down the page", "D10*X600Y800D02*G02*X800Y600I600J800D01*",
         {"Move 600 9200", "ReversedArc -1000 9000 1000 11000 800 9400 600 9200 c=0000FF w=100", "Move 800 9400"}},
        {"G02 moving right and up", "D10*X-800Y600D02*G02*X-600Y800I800J600D01*",
         {"Move -800 9400", "ReversedArc -1000 9000 1000 11000 -600 9200 -800 9400 c=0000FF w=100", "Move -600 9200"}},
        {"G02 moving left and up", "D10*X-600Y-800D02*G02*X-800Y-600I600J800D01*",
         {"Move -600 10800", "ReversedArc -1000 9000 1000 11000 -800 10600 -600 10800 c=0000FF w=100", "Move -800 10600"}},
        {"G02 moving left and down", "D10*X800Y-600D02*G02*X600Y-800I800J600D01*",
         {"Move 800 10600", "ReversedArc -1000 9000 1000 11000 600 10800 800 10600 c=0000FF w=100", "Move 600 10800"}},
        {"G03 takes the opposite signs", "D10*X800Y600D02*G03*X600Y800I800J600D01*",
         {"Move 800 9400", "Arc -1000 9000 1000 11000 800 9400 600 9200 c=0000FF w=100", "Move 600 9200"}},
        {"I = 0: the centre lies below or above by J", "D10*X0Y1000D02*G02*X1000Y0I0J1000D01*",
         {"Move 0 9000", "ReversedArc -1000 9000 1000 11000 1000 10000 0 9000 c=0000FF w=100", "Move 1000 10000"}},
        {"J = 0: the centre lies left or right by I", "D10*X1000Y0D02*G03*X0Y1000I1000J0D01*",
         {"Move 1000 10000", "Arc -1000 9000 1000 11000 1000 10000 0 9000 c=0000FF w=100", "Move 0 9000"}},
        {"a move along an axis with both offsets: the centre that makes a quarter",
         "D10*X707Y707D02*G02*X707Y-707I707J707D01*",
         {"Move 707 9293", "ReversedArc -1000 9000 1000 11000 707 10707 707 9293 c=0000FF w=100", "Move 707 10707"}},
        {"rounded offsets: the centre whose radii to both ends agree best",
         "D10*X600Y800D02*G02*X800Y600I603J797D01*",
         {"Move 600 9200", "ReversedArc -1002 8998 996 10996 800 9400 600 9200 c=0000FF w=100", "Move 800 9400"}},
        {"an arc of no length is a dot of the pen, not a circle", "D10*X600Y800D02*G02*X600Y800I600J800D01*",
         {"Move 600 9200", "Line 600 9200 c=0000FF w=100"}},
        {"an arc that no centre makes a quarter is the straight stroke",
         "D10*X-1000Y0D02*G02*X1000Y0I1000J0D01*",
         {"Move -1000 10000", "Line 1000 10000 c=0000FF w=100"}},
    };
    for (const RecordCase& c : unmirrored) {
        RenderHarness h;
        h.format.arc = ArcMode::QuarterCircle;
        h.unmirrored();
        expectRecords(c, h);
    }
    // Mirrored rows take the mirrored column of the centre table, and the arc runs the other
    // way round on the page (as a full-circle arc does), so it covers the quarter between its
    // ends and not the three quarters around them.
    const RecordCase mirrored[] = {
        {"G02 moving right, Y falling", "D10*X600Y800D02*G02*X800Y600I600J800D01*",
         {"Move 600 800", "Arc -1000 -1000 1000 1000 600 800 800 600 c=0000FF w=100", "Move 800 600"}},
        {"G02 moving right, Y rising", "D10*X-800Y600D02*G02*X-600Y800I800J600D01*",
         {"Move -800 600", "Arc -1000 -1000 1000 1000 -800 600 -600 800 c=0000FF w=100", "Move -600 800"}},
        {"G03 moving left, Y rising", "D10*X800Y600D02*G03*X600Y800I800J600D01*",
         {"Move 800 600", "ReversedArc -1000 -1000 1000 1000 600 800 800 600 c=0000FF w=100", "Move 600 800"}},
    };
    for (const RecordCase& c : mirrored) {
        RenderHarness h;
        h.format.arc = ArcMode::QuarterCircle;
        expectRecords(c, h);
    }
}

// ---------------------------------------------------------------- the collapse decision

namespace {

struct CollapseCase {
    const char* rule;      // the rule expected to decide
    ArcOutcome outcome;
    bool clockwise;
    double dx, dy;         // file units; xs = ys = 0
    int i, j;              // device offsets
    double rawI, rawJ;     // as written, 3 decimal digits
    int endDx = 0, endDy = 0;  // end minus start on the device (0, 0: the same point)
    int arcSkipped = 0;
    int previousMode = 2;
    bool diameter = false; // ends on the vertical diameter
};

ArcFacts factsOf(const CollapseCase& c)
{
    ArcFacts a;
    a.start = {1000, 1000};
    a.end = {1000 + c.endDx, 1000 + c.endDy};
    a.top = c.diameter ? a.end.y : 0;
    a.bottom = c.diameter ? a.start.y : 5000;
    a.xs = 0;
    a.xe = c.dx;
    a.ys = 0;
    a.ye = c.dy;
    a.i = c.i;
    a.j = c.j;
    a.rawI = c.rawI;
    a.rawJ = c.rawJ;
    a.rawIUnits = c.rawI / 1000;
    a.clockwise = c.clockwise;
    a.memory = c.arcSkipped ? ArcMemory::Skipped : ArcMemory::None;
    a.previousMode = Interpolation(c.previousMode);
    return a;
}

constexpr bool G02 = true, G03 = false;
constexpr ArcOutcome Draw = ArcOutcome::Draw, Skip = ArcOutcome::Skip, Pass = ArcOutcome::Pass;

const CollapseCase kCollapse[] = {
    // rule                          outcome cw   dx     dy     I    J    rawI  rawJ  endDx endDy skipped prev diameter
    // Ends on the vertical diameter, either direction.
    {"diameter tiny",                 Skip, G02, 0.01,  0.02,  0,   -4,  0,    -4,   0, -200, 0, 2, true},
    {"diameter gate",                 Pass, G03, 0.05,  0.05,  0,   -4,  0,    -4,   0, -200, 1, 3, true},
    {"diameter level without I",      Skip, G02, 0.05,  0,     0,   -4,  0,    -4,   0, -200, 1, 1, true},
    {"diameter",                      Draw, G03, 0.05,  0,     0,   -4,  100,  -4,   0, -200, 0, 2, true},
    // Clockwise arcs.
    {"G02 tiny",                      Skip, G02, 0.01,  0.01,  10,  0,   10,   0},
    {"G02 gate",                      Pass, G02, 0.05,  0,     10,  0,   10,   0,    0, 0, 1, 3},
    {"G02 level without I",           Skip, G02, 0.05,  0,     0,   0,   0,    0,    0, 0, 1, 1},
    {"G02 level small I",             Skip, G02, 0.005, 0,     -50, 0,   -50,  0},
    {"G02 level short",               Skip, G02, 0.02,  0,     0,   0,   20,   0},   // ri = dx
    {"G02 level short",               Skip, G02, 0.02,  0,     25,  0,   25,   0},   // I != 0
    {"G02",                           Draw, G02, 0.02,  0,     0,   0,   25,   0},
    {"G02",                           Draw, G02, 0.05,  0,     100, 0,   100,  0},
    // Tiny counterclockwise arcs: left out unless one of three exceptions, then table A.
    {"G03 tiny",                      Skip, G03, 0.01,  0.01,  0,   0,   0,    0},
    {"G03 tiny kept",                 Draw, G03, 0,     0.01,  -10, 0,   -10,  -5},
    {"A1",                            Skip, G03, 0.005, 0.01,  0,   5,   0,    5},
    {"A2",                            Skip, G03, 0.02,  0.005, 10,  10,  10,   10},
    {"A3",                            Skip, G03, 0.02,  0.005, 0,   10,  0,    10,   0, 3},
    {"A4",                            Skip, G03, 0.02,  0.015, 10,  10,  10,   10,   0, 5},
    {"A5",                            Skip, G03, 0,     0.01,  -10, -10, -10,  -10},
    {"A6",                            Skip, G03, 0.02,  0.01,  -10, 10,  -10,  10},
    {"A7",                            Skip, G03, 0.005, 0.01,  10,  10,  10,   10,   1, 0},
    {"A8",                            Skip, G03, 0,     0.01,  10,  10,  10,   10},
    {"A9",                            Skip, G03, 0.01,  0.015, 10,  10,  10,   10},
    {"A10",                           Skip, G03, 0,     0.015, 10,  0,   10,   10},
    // Other counterclockwise arcs.
    {"G03 gate",                      Pass, G03, 0.05,  0,     10,  0,   10,   0,    0, 0, 1, 2},
    {"G03 level without I written",   Draw, G03, 0.05,  0,     5,   0,   0,    0},
    {"G03 level small I",             Draw, G03, 0.008, 0,     0,   0,   20,   0},   // at the box top
    {"G03 level small I",             Skip, G03, 0.008, 0,     20,  0,   20,   0},
    {"B1",                            Skip, G03, 0.02,  0,     -20, 0,   -20,  0},
    {"B2",                            Skip, G03, 0.005, 0,     50,  0,   50,   0},
    {"B3",                            Skip, G03, 0.02,  0,     100, 10,  100,  10},
    {"B4",                            Skip, G03, 0.005, 0,     -50, 0,   -50,  0},   // rawI taken as 50
    {"B5",                            Skip, G03, 0.005, 0,     -100, -10, -100, -10},
    {"G03",                           Draw, G03, 0.05,  0,     100, 0,   100,  0,    0, 7},
};

}  // namespace

TEST(Stroke, CollapsedArcRules)
{
    for (const CollapseCase& c : kCollapse) {
        ArcFacts a = factsOf(c);
        if (std::string(c.rule) == "G03 level small I" && c.outcome == Draw) a.top = a.end.y;
        const ArcDecision d = decideCollapsedArc(a);
        EXPECT_STREQ(d.rule, c.rule) << c.rule << " dx " << c.dx << " dy " << c.dy;
        EXPECT_EQ(int(d.outcome), int(c.outcome)) << c.rule;
        const bool tableB = c.rule[0] == 'B' || std::string(c.rule) == "G03";
        EXPECT_EQ(d.rawIMadePositive, tableB) << c.rule;
    }
}

TEST(Stroke, CollapsedArcsInAFile)
{
    // Eight pixels per millimetre: file X 10.000 ... 10.070 all fall on device column 80.
    // The 0.1 mm aperture is finer than a pixel and strokes one pixel wide.
    auto coarse = [](RenderHarness& h) {
        h.ctx.mapping.mmPerPixelX = h.ctx.mapping.mmPerPixelY = 0.125;
    };
    const char* sequence =
        "D10*X10000Y10000D02*"
        "X10020Y10030I100D01*"  // tiny and collapsed: skipped
        "X10070Y10030I100D01*"  // collapsed, not tiny
        "X20000Y10030I100D01*"  // not collapsed: drawn
        "X20050Y10030I100D01*"; // collapsed, not tiny, after a drawn arc: by the rules, drawn
    {
        // After G03 G02 the mode before the latest G word was circular: once an arc has been
        // skipped, collapsed arcs pass until an arc is drawn.
        RenderHarness h;
        h.unmirrored();
        coarse(h);
        h.run(std::string("G03*G02*") + sequence);
        EXPECT_EQ(h.records(), Lines({"Move 80 9920", "Move 80 9920", "Move 80 9920",
                                      "ReversedArc 80 9919 82 9921 160 9920 80 9920 c=0000FF w=1", "Move 160 9920",
                                      "ReversedArc 160 9919 162 9921 160 9920 160 9920 c=0000FF w=1", "Move 160 9920"}));
        EXPECT_EQ(h.interp.state().arcMemory, ArcMemory::None);
    }
    {
        // After G01 G02 the gate stays shut: the second arc is decided by the rules.
        RenderHarness h;
        h.unmirrored();
        coarse(h);
        h.run(std::string("G02*") + sequence);
        const Lines r = h.records();
        ASSERT_EQ(r.size(), 8u);
        EXPECT_EQ(r[2], "ReversedArc 80 9919 82 9921 80 9920 80 9920 c=0000FF w=1");
    }
    {
        // Table B makes the stored I positive for good: a later G02 arc without an I word is
        // then drawn where a negative I would have left it out.
        RenderHarness h;
        h.unmirrored();
        coarse(h);
        h.run("D10*X10000Y10000D02*G03*X10020Y10000I-500D01*G02*X10025Y10000J100D01*");
        EXPECT_EQ(h.drawn(), Lines({"Arc 72 9916 80 9924 80 9920 80 9920 c=0000FF w=1",
                                    "ReversedArc 79 9918 81 9920 80 9920 80 9920 c=0000FF w=1"}));
        EXPECT_EQ(h.interp.state().coords.rawI, 500);
        RenderHarness negative;
        negative.unmirrored();
        coarse(negative);
        negative.run("D10*X10000Y10000D02*G02*X10005Y10000I-500J100D01*");
        EXPECT_TRUE(negative.drawn().empty());
        EXPECT_EQ(negative.interp.state().arcMemory, ArcMemory::Skipped);
    }
    {
        // Mirrored rows keep a collapsed arc only when its ends lie on the vertical diameter.
        RenderHarness h;
        coarse(h);
        h.run("D10*X10000Y10500D02*G02*X10020Y9500J-500D01*X10000Y10000D02*X10020Y10000I500D01*");
        EXPECT_EQ(h.records(), Lines({"Move 80 84", "Arc 76 76 84 84 80 84 80 76 c=0000FF w=1", "Move 80 76",
                                      "Move 80 80", "Move 80 80"}));
    }
    {
        // Quarter-circle arcs whose ends fall on one device point print as a dot of the pen,
        // never as the whole circle the canvas would draw between two equal rays.
        RenderHarness h;
        h.format.arc = ArcMode::QuarterCircle;
        h.unmirrored();
        coarse(h);
        h.run("D10*X10000Y10000D02*G02*X10020Y10010I100D01*X10070Y10010I100D01*");
        EXPECT_EQ(h.drawn(), Lines({"Line 80 9920 c=0000FF w=1", "Line 80 9920 c=0000FF w=1"}));
    }
}

TEST(Stroke, ArcEndsInFileUnits)
{
    // Start and end of an arc as the collapse rules compare them: the value divided by 10^d,
    // not divided again when written with ".", not converted from inch, accumulated when
    // the coordinates are incremental; an I or J word in a block without X (Y) starts the
    // arc at the current point.
    struct Case {
        const char* name;
        Unit unit;
        CoordType type;
        const char* input;
        double xs, xe, ys, ye, rawIUnits;
    } cases[] = {
        {"3.3 digits", Unit::Mm, CoordType::Absolute, "X1000Y2000D02*X1020Y2500D02*", 1.0, 1.02, 2.0, 2.5, 0},
        {"decimal point", Unit::Mm, CoordType::Absolute, "X1.5Y2.5D02*X1.52Y2.5D02*", 1.5, 1.52, 2.5, 2.5, 0},
        {"inch", Unit::Inch, CoordType::Absolute, "X1000Y2000D02*X1020Y2000D02*", 1.0, 1.02, 2.0, 2.0, 0},
        {"incremental", Unit::Mm, CoordType::Incremental, "X1000Y2000D02*X20Y500D02*", 1.0, 1.02, 2.0, 2.5, 0},
        {"I without X", Unit::Mm, CoordType::Absolute, "X1000Y2000D02*Y2500I-30D02*", 1.0, 1.0, 2.0, 2.5, -0.03},
        {"J without Y", Unit::Mm, CoordType::Absolute, "X1000Y2000D02*X1020J5D02*", 1.0, 1.02, 2.0, 2.0, 0},
        {"I written with a point", Unit::Mm, CoordType::Absolute, "X1000Y2000D02*I0.25D02*", 1.0, 1.0, 2.0, 2.0, 0.25},
    };
    for (const Case& c : cases) {
        RenderHarness h;
        h.format.unit = c.unit;
        h.format.type = c.type;
        deriveNumberFormat(h.format, h.ctx.number);
        h.run(c.input);
        const CoordinateState& k = h.interp.state().coords;
        EXPECT_DOUBLE_EQ(k.previousXUnits, c.xs) << c.name;
        EXPECT_DOUBLE_EQ(k.currentXUnits, c.xe) << c.name;
        EXPECT_DOUBLE_EQ(k.previousYUnits, c.ys) << c.name;
        EXPECT_DOUBLE_EQ(k.currentYUnits, c.ye) << c.name;
        EXPECT_DOUBLE_EQ(k.rawIUnits, c.rawIUnits) << c.name;
    }
}
