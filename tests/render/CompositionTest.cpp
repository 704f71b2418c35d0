// A Gerber file composed under a drill print: the ways it is drawn differently from a
// Gerber page, each against the same drawing on a Gerber page.
#include "GerberHarness.h"

#include "drill/DrillComposer.h"
#include "gerber/Rs274xParameters.h"

#include <gtest/gtest.h>

using namespace perlido;
using perlido::test::GerberHarness;
using Lines = std::vector<std::string>;

namespace {

struct Drawn {
    Lines records, canvas;
};

Drawn draw(const std::string& text, bool composition, double mmPerPixelX = 0.000999999)
{
    GerberHarness h;
    h.ctx.mapping.mmPerPixelX = mmPerPixelX;
    h.ctx.rules = composition ? drillCompositionRules() : CompositionRules();
    h.ctx.mapping.mirrored = false;  // a composition is never mirrored
    h.ctx.mapping.flipBase = 0;
    h.run(text);
    Drawn r{h.records(), {}};
    for (const std::string& op : h.canvasOps())
        if (op.rfind("MoveTo", 0) != 0) r.canvas.push_back(op);
    return r;
}

}  // namespace

TEST(Composition, BasicFlashesArePaintedAtOnceOnly)
{
    const Drawn gerber = draw("D10*X100Y100D03*D11*X500Y100D03*", false);
    const Drawn drill = draw("D10*X100Y100D03*D11*X500Y100D03*", true);
    EXPECT_EQ(gerber.records, Lines({"Ellipse 50 -150 150 -50 c=000000 w=1", "Move 100 -100",
                                     "Rectangle 400 -200 600 0 c=000000 w=1", "Move 500 -100"}));
    EXPECT_EQ(drill.records, Lines({"Move 100 -100", "Move 500 -100"}));
    EXPECT_EQ(drill.canvas, Lines({"Ellipse 50 -150 150 -50 pen=000000/1 brush=000000/solid",
                                   "Rectangle 400 -200 600 0 pen=000000/1 brush=000000/solid"}));
}

TEST(Composition, RegionsArePaintedInFileOrderWithPolygonCodes)
{
    const std::string text = "D10*X0Y0D02*X100Y0D01*G36*X0Y0D02*X100Y0D01*X100Y100D01*X0Y0D01*G37*";
    const Drawn gerber = draw(text, false);
    EXPECT_EQ(gerber.records.front(), "R RegionPoint 0 0");
    const Drawn drill = draw(text, true);
    EXPECT_EQ(drill.records, Lines({"Move 0 0", "Line 100 0 c=000000 w=100", "PolygonPoint 0 0", "PolygonPoint 100 0", "PolygonPoint 100 -100",
                                    "PolygonPoint 0 0", "PolygonPaint c=000000 w=0"}));
}

TEST(Composition, ClockwiseArcsAreAlsoDrawnAtOnceAndCollapsedOnesFollowOneRule)
{
    const Drawn drill = draw("D10*X0Y0D02*G02*X2000Y0I1000J0D01*", true);
    EXPECT_EQ(drill.canvas, Lines({"Arc 0 -1000 2000 1000 2000 0 0 0 pen=000000/100"}));
    EXPECT_EQ(drill.records, Lines({"Move 0 0", "ReversedArc 0 -1000 2000 1000 2000 0 0 0 c=000000 w=100", "Move 2000 0"}));
    // Counterclockwise arcs are only recorded.
    EXPECT_TRUE(draw("D10*X0Y0D02*G03*X2000Y0I1000J0D01*", true).canvas.empty());
    // A collapsed arc (ends on one device column, file X apart) whose ends do not lie on
    // the vertical diameter is left out, with ten file units to a pixel across.
    const Drawn collapsed = draw("D10*X0Y0D02*G03*X5Y1000I5000J0D01*", true, 0.01);
    EXPECT_EQ(collapsed.records, Lines({"Move 0 0", "Move 0 -1000"}));
}

TEST(Composition, QuestionsAndMacroComments)
{
    for (bool composition : {false, true}) {
        GerberHarness h;
        h.ctx.rules = composition ? drillCompositionRules() : CompositionRules();
        h.table.setSize(3, "0.3");  // D12 長方形 without its second size
        h.run("D12*");
        ASSERT_EQ(h.ui.messages.size(), 1u);
        EXPECT_EQ(h.ui.messages[0].text,
                  composition ? "アパーチャ(D12)のセットが誤っています。処理を続行しますか？ "
                                "このアパーチャを使用したデータは何も表示されません。"
                              : "アパーチャ(D12)のセットが誤っています。処理を続行しますか？");
    }
    GerberHarness h;
    h.format.format = GerberFormat::RS274X;
    Rs274xParameters keep(h.table, h.format, false, true);
    CancelPoll poll(h.ui);
    GerberInterpreter interp(h.ctx, h.renderer(), poll, keep);
    const std::string text = "%AMCIRC*\n0 a circle of $1*\n1,1,$1,0,0*%\n%ADD10CIRC,0.5*%\n";
    ByteReader in(text.data(), text.size());
    interp.run(in);
    EXPECT_EQ(h.table.macroLine(2), "0 a circle of $1");
    EXPECT_EQ(h.table.macroLine(6), "0 a circle of $1") << "the parameter copy keeps the comment too";
    EXPECT_EQ(h.table.fileField(), "") << "the file field is left alone";
}
