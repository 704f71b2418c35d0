// The drawing pass: blocks, modal operations, line breaks, selections and the drawing list
// it records, checked as text lines against a recording canvas.
#include "GerberHarness.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace perlido;
using perlido::test::GerberHarness;
using Lines = std::vector<std::string>;

namespace {

struct BlockCase {
    const char* name;
    const char* input;
    Lines records;
};

}  // namespace

TEST(Interpreter, BlocksRecordWhatTheModalStateSays)
{
    const BlockCase cases[] = {
        {"selection, explicit flash, move only, repeated flash",
         "D10*X100Y200D03*X300Y400*X500Y600*",
         {"Ellipse 50 150 150 250 c=000000 w=1", "Move 100 200", "Move 300 400",
          "Ellipse 450 550 550 650 c=000000 w=1", "Move 500 600"}},
        {"a block without operation repeats D01",
         "D10*X100Y100D01*X200Y200*",
         {"Line 100 100 c=000000 w=100", "Line 200 200 c=000000 w=100"}},
        {"comment text is not drawn",
         "G04 X1Y2D01*\nD10*X100Y100D03*",
         {"Ellipse 50 50 150 150 c=000000 w=1", "Move 100 100"}},
        {"CR LF before Y keeps one block",
         "D10*X100\r\nY200D01*",
         {"Line 100 200 c=000000 w=100"}},
        {"CR LF before D01 makes two blocks",
         "D10*X100Y200\r\nD01*",
         {"Move 100 200", "Line 100 200 c=000000 w=100"}},
        {"a value goes on after CR LF",
         "X12\r\n34Y0D02*",
         {"Move 1234 0"}},
        {"M and N codes are ignored",
         "N10D10*N20X100Y100D03*M02*",
         {"Ellipse 50 50 150 150 c=000000 w=1", "Move 100 100"}},
        {"square stroke along an axis is a rectangle",
         "D11*X0Y0D02*X1000Y0D01*",
         {"Move 0 0", "Rectangle -100 -100 1100 100 c=000000 w=1", "Move 1000 0"}},
        {"slanted square stroke is a line",
         "D11*X0Y0D02*X1000Y500D01*",
         {"Move 0 0", "Line 1000 500 c=000000 w=200"}},
        {"rectangle and oblong flashes",
         "D12*X1000Y1000D03*D13*X2000Y1000D03*",
         {"Rectangle 850 950 1150 1050 c=000000 w=1", "Move 1000 1000", "Move 2000 1000"}},
        {"region points and paint",
         "G36*X0Y0D02*X100Y0D01*X100Y100D01*X0Y0D01*G37*",
         {"R RegionPoint 0 0", "R RegionPoint 100 0", "R RegionPoint 100 100", "R RegionPoint 0 0", "R RegionPaint c=000000 w=0"}},
        {"D1 is D01 and D010 is D10",
         "D010*X100Y100D1*",
         {"Line 100 100 c=000000 w=100"}},
    };
    for (const BlockCase& c : cases) {
        GerberHarness h;
        EXPECT_EQ(h.run(c.input), PassResult::Completed) << c.name;
        EXPECT_EQ(h.records(), c.records) << c.name;
        EXPECT_TRUE(h.ui.messages.empty()) << c.name;
    }
}

TEST(Interpreter, ModesAfterCommentsAndArcCodes)
{
    for (ArcMode arc : {ArcMode::FullCircle, ArcMode::QuarterCircle}) {
        GerberHarness h;
        h.format.arc = arc;
        h.run("G04 X1Y2D01*\n");
        EXPECT_EQ(h.interpreter().state().interpolationMode, Interpolation::Linear);
        h.run("G02*");
        EXPECT_EQ(h.interpreter().state().interpolationMode,
                  arc == ArcMode::FullCircle ? Interpolation::ClockwiseCircle : Interpolation::ClockwiseQuarter);
        // An RS-274D file keeps the setting whatever G74 and G75 say.
        h.run("G74*G03*G75*");
        EXPECT_EQ(h.interpreter().state().interpolationMode,
                  arc == ArcMode::FullCircle ? Interpolation::CounterclockwiseCircle : Interpolation::CounterclockwiseQuarter);
    }
}

TEST(Interpreter, Rs274xFilesChooseTheirArcs)
{
    struct Case {
        ArcMode setting;
        const char* text;
        Interpolation mode;
    } cases[] = {
        {ArcMode::FullCircle, "G74*G02*", Interpolation::ClockwiseQuarter},
        {ArcMode::QuarterCircle, "G75*G03*", Interpolation::CounterclockwiseCircle},
        {ArcMode::FullCircle, "G03*G74*", Interpolation::CounterclockwiseQuarter},  // the mode in force follows
        {ArcMode::QuarterCircle, "G02*G75*", Interpolation::ClockwiseCircle},
        {ArcMode::QuarterCircle, "G02*", Interpolation::ClockwiseQuarter},  // no G74/G75: the setting
    };
    for (const Case& c : cases) {
        GerberHarness h;
        h.format.format = GerberFormat::RS274X;
        h.format.arc = c.setting;
        h.run(c.text);
        EXPECT_EQ(h.interpreter().state().interpolationMode, c.mode) << c.text;
        // The next file starts from the setting again.
        h.run("G02*");
        EXPECT_EQ(h.interpreter().state().interpolationMode,
                  c.setting == ArcMode::FullCircle ? Interpolation::ClockwiseCircle : Interpolation::ClockwiseQuarter)
            << c.text;
    }
}

TEST(Interpreter, ArcBlocksWithoutCentreAreStraight)
{
    for (const char* mode : {"G75*", "G74*"}) {
        GerberHarness h;
        h.format.format = GerberFormat::RS274X;
        // G03 left in force, then blocks without I and J: straight strokes; then a real arc.
        h.run(std::string(mode) + "D10*X0Y0D02*G03X100Y100I0J100D01*X200Y100D01*X0Y100D01*");
        const Lines r = h.records();
        ASSERT_EQ(r.size(), 5u) << mode;
        EXPECT_EQ(r[0], "Move 0 0") << mode;
        EXPECT_EQ(r[1].substr(0, 12), "ReversedArc ") << mode;  // the arc
        EXPECT_EQ(r[3], "Line 200 100 c=000000 w=100") << mode;
        EXPECT_EQ(r[4], "Line 0 100 c=000000 w=100") << mode;
    }
}

// The pen starts at the file's origin, which on an unmirrored page with an offset is not
// device (0, 0): a first operation before any coordinate strokes there (not from where the
// previous file ended), and a file that never writes X draws at X 0 of the board, not at the
// page's left edge.
TEST(Interpreter, ThePenStartsAtTheFilesOrigin)
{
    struct Case {
        const char* input;
        Lines records;
    } cases[] = {
        {"D10*D01*", {"Line 300 10000 c=000000 w=100"}},
        {"D10*Y1132D02*Y1207D01*", {"Move 300 8868", "Line 300 8793 c=000000 w=100"}},
        {"D10*X500D01*", {"Line 800 10000 c=000000 w=100"}},
    };
    for (const Case& c : cases) {
        GerberHarness h;
        h.ctx.mapping.mirrored = false;
        h.ctx.mapping.flipBase = 10000;
        h.ctx.mapping.offsetX = -300;
        h.ctx.previousPoint = {700, 800};  // where the previous file ended
        h.run(c.input);
        EXPECT_EQ(h.records(), c.records) << c.input;
    }
}

TEST(Interpreter, SelectionsAskAboutMissingApertures)
{
    struct Case {
        const char* input;
        const char* message;
    } cases[] = {
        {"D5*", "アパーチャ(D5)がセットされていません。処理を続行しますか？"},
        {"D020*", "アパーチャ(D020)がセットされていません。処理を続行しますか？"},
        {"D1000*", "アパーチャ(D1000)がセットされていません。処理を続行しますか？"},
    };
    for (const Case& c : cases) {
        GerberHarness h;
        h.ui.answerYes = false;
        EXPECT_EQ(h.run(std::string(c.input) + "X100Y100D03*"), PassResult::Abandoned) << c.input;
        ASSERT_EQ(h.ui.messages.size(), 1u);
        EXPECT_EQ(h.ui.messages[0].text, c.message);
        EXPECT_EQ(h.ui.messages[0].type, MsgType::Warning);
        EXPECT_EQ(h.ui.messages[0].buttons, MsgButtons::YesNo);
        EXPECT_TRUE(h.records().empty()) << "the rest of the file is not read";
    }
    // Yes goes on with a round aperture of size 0.
    GerberHarness h;
    EXPECT_EQ(h.run("D20*X100Y100D03*"), PassResult::Completed);
    EXPECT_EQ(h.records(), Lines({"Ellipse 100 100 100 100 c=000000 w=1", "Move 100 100"}));
}

// Selecting a row again gives the sizes of its texts as they are now and at the scale of
// now, and leaves what its shape never writes.
TEST(Interpreter, RepeatedSelectionsFollowTheirRowAndScale)
{
    GerberHarness h;
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* input;
        ApertureShapeId shape;
        int sizeX, sizeY;
    } steps[] = {
        {"first selections", [] {}, "D10*D12*D10*", ApertureShapeId::Circle, 100, 100},
        {"a round row leaves the height of the last rectangle", [&] { h.table.setSize(3, "0.3-0.05"); },
         "D12*D10*", ApertureShapeId::Circle, 100, 50},
        {"a row given a new size", [&] { h.table.setSize(1, "0.2"); }, "D10*", ApertureShapeId::Circle, 200, 50},
        {"a row given a new shape", [&] { h.table.setShape(1, "正方形"); }, "D10*", ApertureShapeId::Square, 200, 50},
        {"a new scale", [&] { h.ctx.mapping.scale = 2.0f; }, "D10*D12*", ApertureShapeId::Rectangle, 600, 100},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(h.run(step.input), PassResult::Completed) << step.name;
        EXPECT_EQ(h.ctx.aperture.shape, step.shape) << step.name;
        EXPECT_EQ(h.ctx.aperture.sizeX, step.sizeX) << step.name;
        EXPECT_EQ(h.ctx.aperture.sizeY, step.sizeY) << step.name;
    }
    // A row that asks asks every time it is selected.
    EXPECT_EQ(h.run("D20*D20*"), PassResult::Completed);
    EXPECT_EQ(h.ui.messages.size(), 2u);
}

// A size text is read when it is set, but a number that does not read stops the job only
// when a selection needs it, with the conversion's message naming that piece.
TEST(Interpreter, SizeTextsThatDoNotReadStopOnlyTheSelectionsThatNeedThem)
{
    struct Case {
        const char* shape;
        const char* size;
        const char* error;  // nullptr: selected
    } cases[] = {
        {"丸", "1,5", "'1,5' は正しい浮動小数点値ではありません"},
        {"丸", "0.3-0.1", "'0.3-0.1' は正しい浮動小数点値ではありません"},
        {"長方形", "x-0.1", "'x' は正しい浮動小数点値ではありません"},
        {"長方形", "0.3-0.1-x", nullptr},  // a rectangle reads two sizes
        {"サーマル＋", "1-0.5-?", "'?' は正しい浮動小数点値ではありません"},
        {"角ドーナツ", "1-x", nullptr},  // width-height alone: the height is not read
        {"角ドーナツ", "1-x-0.2", "'x' は正しい浮動小数点値ではありません"},
    };
    for (const Case& c : cases) {
        GerberHarness h;
        h.table.setShape(5, c.shape);
        h.table.setSize(5, c.size);
        try {
            h.run("D14*");
            EXPECT_EQ(c.error, nullptr) << c.shape << " " << c.size;
        } catch (const PerlidoError& e) {
            ASSERT_NE(c.error, nullptr) << c.shape << " " << c.size << ": " << e.what();
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(Interpreter, DeferredListPaintsAfterShapesDrawnAtOnce)
{
    GerberHarness h;
    h.run("D10*X0Y0D03*D11*X1000Y0D03*");
    // The square's copy is painted at once; the round flash waits for the flush.
    EXPECT_EQ(h.canvasOps(), Lines({"MoveTo 0 0", "Rectangle 900 -100 1100 100 pen=000000/1 brush=000000/solid",
                                    "MoveTo 1000 0"}));
    h.canvas.clear();
    h.flush();
    EXPECT_EQ(h.canvasOps(),
              Lines({"Ellipse -50 -50 50 50 pen=000000/1 brush=000000/solid", "MoveTo 0 0",
                     "Rectangle 900 -100 1100 100 pen=000000/1 brush=000000/solid", "MoveTo 1000 0"}));
    EXPECT_TRUE(h.renderer().drawList().shapeList().empty()) << "records are freed after the replay";
}

TEST(Interpreter, BadNumbersEndTheJobWithTheConversionMessage)
{
    GerberHarness h;
    try {
        h.run("X99999999999D02*");
        FAIL();
    } catch (const PerlidoError& e) {
        EXPECT_STREQ(e.what(), "'99999999999' は整数ではありません");
    }
    EXPECT_THROW(h.run("D99999999999*"), PerlidoError);
}

TEST(Interpreter, GarbageNeverStopsThePass)
{
    std::string junk;
    for (int i = 0; i < 5000; ++i) junk += char((i * 7919) % 256);
    junk.erase(std::remove_if(junk.begin(), junk.end(), [](char c) { return c >= '0' && c <= '9'; }),
               junk.end());  // keep numbers out, so nothing overflows
    GerberHarness h;
    EXPECT_NO_THROW(h.run(junk));
}

namespace {

// Records every parameter piece the reader cuts.
struct PieceLog : ParameterHandler {
    Lines pieces;
    void piece(const std::string& p, InterpreterState&) override { pieces.push_back(p); }
    void macroLine(const std::string& l, int, InterpreterState&) override { pieces.push_back("line:" + l); }
};

}  // namespace

TEST(Interpreter, ParameterBlocksAreCutIntoPieces)
{
    struct Case {
        const char* input;
        Lines pieces;
    } cases[] = {
        {"%FSLAX34Y34*MOMM*%\n%ADD10C,0.5*%\n", {"%FSLAX34Y34*", "MOMM*", "%", "%ADD10C,0.5*", "%"}},
        {"%ADD10C,0.5$%\r\n", {"%ADD10C,0.5*"}},
        {"%LPC*%%LPD*%\n", {"%LPC*", "%", "%LPD*", "%"}},
        {"%MOMM%\nX100Y100D02*", {"%MOMM"}},
    };
    for (const Case& c : cases) {
        GerberHarness h;
        PieceLog log;
        CancelPoll poll(h.ui);
        GerberInterpreter interp(h.ctx, h.renderer(), poll, log);
        ByteReader in(c.input, std::strlen(c.input));
        interp.run(in);
        EXPECT_EQ(log.pieces, c.pieces) << c.input;
    }
}

// What follows a closing "%" on its line is read as blocks: a selection, flashes, and a
// further parameter block.
TEST(Interpreter, BlocksAfterAClosingPercentOnTheSameLine)
{
    GerberHarness h;
    PieceLog log;
    CancelPoll poll(h.ui);
    GerberInterpreter interp(h.ctx, h.renderer(), poll, log);
    const std::string text = "%LPD*%D10*X100Y100D03*\r\n%LPD*%X300Y100D03*%LPD*%\r\nX500Y100D03*";
    ByteReader in(text.data(), text.size());
    EXPECT_EQ(interp.run(in), PassResult::Completed);
    EXPECT_EQ(log.pieces, Lines({"%LPD*", "%", "%LPD*", "%", "%LPD*", "%"}));
    EXPECT_EQ(h.records(), Lines({"Ellipse 50 50 150 150 c=000000 w=1", "Move 100 100", "Ellipse 250 50 350 150 c=000000 w=1",
                                  "Move 300 100", "Ellipse 450 50 550 150 c=000000 w=1", "Move 500 100"}));
}

TEST(Interpreter, CancelStopsReading)
{
    GerberHarness h;
    h.ui.cancelWhenStatus = "a.gbr";
    h.ui.showPrinting("a.gbr");
    EXPECT_EQ(h.run("D10*X100Y100D03*"), PassResult::Cancelled);
    EXPECT_TRUE(h.records().empty());
}

// A step and repeat prints every copy while the copies stay within the runaway budget (a
// panel of 101 x 100 boards); beyond it the repeat is refused with a warning naming its
// line, and the blocks print once as they came.
TEST(Interpreter, StepAndRepeatPrintsEveryCopyOrIsRefusedAloud)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t flashes;
        const char* warning;  // nullptr: none
    };
    const std::string head = "%FSLAX33Y33*%\r%MOMM*%\r";
    const std::vector<Case> cases = {
        {"a panel of 101 x 100", head + "%SRX101Y100I1J1*%\rD10*X0Y0D03*\r%SR*%\rM02*", 10100, nullptr},
        {"a million copies of three flashes", head + "%SRX1000Y1000I1J1*%\rD10*X0Y0D03*X1D03*X2D03*\r%SR*%\rM02*", 3,
         "(メモリ), line 3: ステップ＆リピート（SRX1000Y1000I1J1、1000000 面）は描画が多すぎるため、最初の 1 面だけを印刷します"},
    };
    for (const Case& c : cases) {
        GerberHarness h;
        h.format.format = GerberFormat::RS274X;
        h.run(c.text);
        std::size_t flashes = 0;  // one record each; moves aside
        for (const std::string& r : h.records()) flashes += r.rfind("Move", 0) != 0;
        EXPECT_EQ(flashes, c.flashes) << c.name;
        if (c.warning) {
            ASSERT_EQ(h.ui.messages.size(), 1u) << c.name;
            EXPECT_EQ(h.ui.messages[0].text, c.warning);
            EXPECT_EQ(h.ui.messages[0].type, MsgType::Warning);
        } else {
            EXPECT_TRUE(h.ui.messages.empty()) << c.name;
        }
    }
}
