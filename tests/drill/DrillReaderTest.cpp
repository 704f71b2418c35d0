// The drill file reader: number texts, the blocks of the hit pass with their G80 and X0Y0
// rules, tool words and size texts, and the extents pass.
#include "TestSupport.h"

#include "drill/DrillReader.h"
#include "platform/ByteReader.h"
#include "platform/CancelPoll.h"
#include "platform/Errors.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

using namespace perlido;

namespace {

// Builds a format the same way the settings would. The digit counts stay texts because
// deriveDrillNumbers rejects some of them, such as an empty integer count or six decimals.
// Absolute millimetres without X0Y0 hit recognition is the plain case most tests start from.
DrillInFormat drillFormat(ZeroSuppress suppress, const char* integerDigits, const char* decimalDigits,
                          Unit unit = Unit::Mm, CoordType type = CoordType::Absolute, X0Y0Hit x0y0 = X0Y0Hit::No)
{
    DrillInFormat f;
    f.suppress = suppress;
    f.integerDigits = integerDigits;
    f.decimalDigits = decimalDigits;
    f.unit = unit;
    f.type = type;
    f.x0y0 = x0y0;
    return f;
}

// One recorded hole as the hit pass reported it, with coordinates already in millimetres.
struct Hit {
    int tool;
    double x, y;
};

// One recorded straight cut from (x1, y1) to (x2, y2) for a route or slot. An arc arrives as
// several of these.
struct Cut {
    int tool;
    double x1, y1, x2, y2;
};

// Sink that keeps every hole and cut in the order the pass reports them, so tests can compare by
// index.
struct HitLog : DrillHitSink {
    std::vector<Hit> hits;
    std::vector<Cut> cuts;
    void hit(int tool, double x, double y) override { hits.push_back({tool, x, y}); }
    void cut(int tool, double x1, double y1, double x2, double y2) override { cuts.push_back({tool, x1, y1, x2, y2}); }
};

// ASSERT_EQ returns from this helper on a count mismatch, so no element outside either vector is
// indexed. Coordinates match within 1e-9 mm, which absorbs the rounding of division and inch
// conversion.
void expectHits(const std::vector<Hit>& got, const std::vector<Hit>& want, const std::string& name)
{
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].tool, want[i].tool) << name << " hit " << i;
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << name << " hit " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << name << " hit " << i;
    }
}

// One hit pass over text; tables and command state may come from an earlier file.
struct HitRun {
    // LZ with 3.2 digits, so "X100" is 100 / 100 = 1 mm. Each test that needs another format sets
    // it before run.
    DrillInFormat format = drillFormat(ZeroSuppress::LZ, "3", "2");
    DrillToolTables tables;
    DrillCommandState state;
    HitLog log;
    ScriptedUi ui;

    // Derives the number format again on every call, so a test may change format between runs of
    // the same HitRun.
    DrillPassResult run(const std::string& text)
    {
        const DrillNumberFormat number = deriveDrillNumbers(format);
        ByteReader in(text.data(), text.size());
        CancelPoll poll(ui);
        // Only the counts are cleared. Size texts, the current tool and the G code left in state
        // carry into the next run, as a later file of the same command would see them.
        tables.clearCounts();
        return DrillHitPass(format, number, tables, state).run(in, poll, log);
    }
};

// Runs the extents pass with its own cancel poll that never cancels. An empty gCode means no G
// code is carried over from a hit pass. Anything but Completed is reported as a test failure, not
// thrown.
DrillExtents extentsOf(const std::string& text, const DrillInFormat& format, const std::string& gCode = "")
{
    ByteReader in(text.data(), text.size());
    ScriptedUi ui;
    CancelPoll poll(ui);
    DrillExtents e;
    EXPECT_EQ(runDrillExtentsPass(in, format, deriveDrillNumbers(format), gCode, poll, e),
              DrillPassResult::Completed);
    return e;
}

}  // namespace

TEST(DrillNumbers, TextsInEveryFormat)
{
    struct Case {
        const char* name;
        DrillInFormat format;
        const char* text;
        double mm;
    } cases[] = {
        {"tz pads to the total digits", drillFormat(ZeroSuppress::TZ, "2", "3"), "0125", 1.25},
        {"tz minus gains one more zero", drillFormat(ZeroSuppress::TZ, "2", "3"), "-125", -12.5},
        {"tz leaves a point text alone", drillFormat(ZeroSuppress::TZ, "2", "3"), "1.25", 1.25},
        {"tz text longer than the digits", drillFormat(ZeroSuppress::TZ, "2", "3"), "1234567", 1234.567},
        {"lz 4 decimals", drillFormat(ZeroSuppress::LZ, "2", "4"), "12500", 1.25},
        {"lz inch", drillFormat(ZeroSuppress::LZ, "2", "4", Unit::Inch), "10000", 25.4},
        {"lz 5 decimals", drillFormat(ZeroSuppress::LZ, "3", "5"), "100000", 1.0},
        {"lz is not padded", drillFormat(ZeroSuppress::LZ, "3", "3"), "125", 0.125},
        {"empty is zero", drillFormat(ZeroSuppress::LZ, "3", "3"), "", 0},
        {"point text in inch", drillFormat(ZeroSuppress::LZ, "3", "3", Unit::Inch), "-0.5", -12.7},
    };
    for (const Case& c : cases) {
        const DrillNumber n = decodeDrillNumber(c.text, c.format, deriveDrillNumbers(c.format));
        EXPECT_NEAR(n.mm, c.mm, 1e-9) << c.name;
    }
    // Texts that are no number end the command with the run-time's conversion message.
    const DrillInFormat lz = drillFormat(ZeroSuppress::LZ, "3", "3");
    // A lone sign, a sign inside the digits, two points, a doubled sign and eleven digits are all
    // refused by throwing.
    for (const char* bad : {"-", "1-2", "1.2.3", "--5", "12345678901"})
        EXPECT_THROW(decodeDrillNumber(bad, lz, deriveDrillNumbers(lz)), PerlidoError) << bad;
    // No EXPECT fails if nothing is thrown here, because the throw itself is already checked in
    // the loop above.
    try {
        decodeDrillNumber("-", lz, deriveDrillNumbers(lz));
    } catch (const PerlidoError& e) {
        EXPECT_STREQ(e.what(), "'-' は整数ではありません");
    }
    // Digit counts that the format window does not offer.
    EXPECT_THROW(deriveDrillNumbers(drillFormat(ZeroSuppress::LZ, "3", "6")), PerlidoError);
    EXPECT_THROW(deriveDrillNumbers(drillFormat(ZeroSuppress::LZ, "", "2")), PerlidoError);
    EXPECT_EQ(deriveDrillNumbers(drillFormat(ZeroSuppress::LZ, "4", "5")).decimalDivisor, 100000);
}

// Every case starts from a fresh HitRun, so no tool, flag or G code leaks between cases. A hit
// needs a selected tool other than 0 and a block end after the coordinates.
TEST(DrillHitPass, BlockRules)
{
    struct Case {
        const char* name;
        DrillInFormat format;
        const char* text;
        std::vector<Hit> hits;
    };
    const DrillInFormat abs = drillFormat(ZeroSuppress::LZ, "3", "2");
    const DrillInFormat absX0Y0 = drillFormat(ZeroSuppress::LZ, "3", "2", Unit::Mm, CoordType::Absolute, X0Y0Hit::Yes);
    const DrillInFormat inc = drillFormat(ZeroSuppress::LZ, "3", "2", Unit::Mm, CoordType::Incremental);
    const DrillInFormat incInch = drillFormat(ZeroSuppress::LZ, "2", "4", Unit::Inch, CoordType::Incremental);
    // Examples: "X+300Y-50" under 3.2 keeps Y from nothing and gives (3, -0.5). In incremental
    // inch 2.4, X10000 adds 25.4 mm each time, so the second block lands at 50.8. A point text
    // such as "1.5" is taken as millimetres without the 3.2 division.
    const Case cases[] = {
        {"one hit per coordinate block", abs, "T1\nX100Y200\nX+300Y-50\n", {{1, 1, 2}, {1, 3, -0.5}}},
        {"CR LF is one block end", abs, "T1\r\nX100Y200\r\n", {{1, 1, 2}}},
        {"star ends a block", abs, "T1*X100Y200*X300*", {{1, 1, 2}, {1, 3, 2}}},
        {"no block end at the end of the file: no hit", abs, "T1\nX100Y200", {}},
        {"X0Y0 is no hit without hit recognition", abs, "T1\nX0Y0\n", {}},
        {"X0Y0 is a hit with hit recognition", absX0Y0, "T1\nX0Y0\n", {{1, 0, 0}}},
        {"zero flags last across blocks", abs, "T1\nY0\nX0\nX100\n", {{1, 0, 0}, {1, 1, 0}}},
        {"X0 then Y100 clears the X flag", abs, "T1\nX0Y100\n", {{1, 0, 1}}},
        {"G80 alone suppresses the next coordinate block", abs, "T1\nG80\n\nX100Y100\nX200Y200\n", {{1, 2, 2}}},
        {"G80 in the block suppresses it", abs, "T1\nG80X100Y100\nX200Y200\n", {{1, 2, 2}}},
        {"other G codes draw", abs, "T1\nG05\nG01X100Y100\n", {{1, 1, 1}}},
        {"a block ending with a G word draws nothing", abs, "T1\nX100Y100G01\nX200Y200\n", {{1, 2, 2}}},
        {"an X without digits reads 0", abs, "T1\nX100Y100\nXY300\n", {{1, 1, 1}, {1, 0, 3}}},
        {"a tool word after the coordinates applies from the next block", abs,
         "T1\nX100Y200T02\nX300Y300\n", {{2, 3, 3}}},
        {"no tool selected yet", abs, "X100Y100\n", {}},
        {"T00 draws nothing, tools above 36 draw", abs, "T37\nX100Y100\nT00\nX100Y100\nT36\nX1Y1\n",
         {{37, 1, 1}, {36, 0.01, 0.01}}},
        {"T1, T01 and T001 are tool 1", abs, "T001\nX1Y1\nT02\nT01\nX2Y2\n", {{1, 0.01, 0.01}, {1, 0.02, 0.02}}},
        {"M codes, lower case and header words are ignored", abs,
         "M48\nMETRIC,TZ\nt2\nT1\nx100y100\nX100Y100\nM30\n", {{1, 1, 1}}},
        {"incremental sums", inc, "T1\nX100Y100\nX100\nX0Y50\n", {{1, 1, 1}, {1, 2, 1}, {1, 2, 1.5}}},
        {"incremental G80 restarts the sum and keeps the point", inc,
         "T1\nX100Y100\nG80X500\nX100\nG80Y500\nY100\n", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"incremental sums of 0 are no hit", inc, "T1\nX0Y0\nX100Y100\nX-100Y-100\n", {{1, 1, 1}}},
        {"incremental point texts are not divided", inc, "T1\nX1.5Y1.5\nX1.5\n", {{1, 1.5, 1.5}, {1, 3, 1.5}}},
        {"incremental inch", incInch, "T1\nX10000Y5000\nX10000\n", {{1, 25.4, 12.7}, {1, 50.8, 12.7}}},
    };
    for (const Case& c : cases) {
        HitRun r;
        r.format = c.format;
        EXPECT_EQ(r.run(c.text), DrillPassResult::Completed) << c.name;
        ASSERT_EQ(r.log.hits.size(), c.hits.size()) << c.name;
        for (std::size_t i = 0; i < c.hits.size(); ++i) {
            EXPECT_EQ(r.log.hits[i].tool, c.hits[i].tool) << c.name << " hit " << i;
            EXPECT_NEAR(r.log.hits[i].x, c.hits[i].x, 1e-9) << c.name << " hit " << i;
            EXPECT_NEAR(r.log.hits[i].y, c.hits[i].y, 1e-9) << c.name << " hit " << i;
        }
    }
}

// Runs a header with tool definitions, then the body, and checks the size texts and per-tool
// counts the tables keep.
TEST(DrillHitPass, SizeTextsAndCounts)
{
    HitRun r;
    r.run("M48\nT01C0.800\nT02C1.0F200S65\nT40C1.2\nT03\nT1C\n%\n"
          "T03C1.5X100Y100\nT01\nX100Y100\nX200Y200\nT03\nX300Y300\nT40\nX1Y1\nM30\n");
    EXPECT_EQ(r.tables.sizeText(1), "0.800");  // "T1C" has no size: the text stays
    EXPECT_EQ(r.tables.sizeText(2), "1.0");    // F and S after the size end it
    EXPECT_EQ(r.tables.sizeText(3), "1.5");    // a size given with the first hit
    EXPECT_EQ(r.tables.sizeText(40), "1.2");   // tools above 36 keep theirs
    EXPECT_EQ(r.tables.hitsOf(1), 2);
    EXPECT_EQ(r.tables.hitsOf(2), 0);
    EXPECT_EQ(r.tables.hitsOf(3), 2);
    EXPECT_EQ(r.tables.hitsOf(40), 1);
    // Tools 4 up to kDrillTools were never used, so each of their counts must be 0.
    for (int t = 4; t <= kDrillTools; ++t) EXPECT_EQ(r.tables.hitsOf(t), 0) << t;
    EXPECT_EQ(r.tables.usedToolsAbove36(), std::vector<int>({40}));
    EXPECT_EQ(r.state.currentTool, 40);

    // T40's size stays with T40; tool 1 named next gets none.
    HitRun other;
    // A size belongs only to the tool number written before it. Tool 40 does not fold onto tool 1
    // for sizes, even though its mark does.
    other.run("T40C1.2\nT01\nX100Y100\n");
    EXPECT_EQ(other.tables.sizeText(1), "");
    EXPECT_EQ(other.tables.hitsOf(1), 1);

    // The size is the text after C wherever C stands among the tool's words.
    HitRun defs;
    // Words other than C, such as F, S, B, H and Z, are passed over in any order. The size runs to
    // the next letter.
    defs.run("T1F00S00C0.0394\nT2C0.8F200S65\nT3S100F20\nT104B5H3000Z-0.1C1.25\n");
    EXPECT_EQ(defs.tables.sizeText(1), "0.0394");
    EXPECT_EQ(defs.tables.sizeText(2), "0.8");
    EXPECT_EQ(defs.tables.sizeText(3), "");
    EXPECT_EQ(defs.tables.sizeText(104), "1.25");

    // The next file of the command keeps the size texts and the tool; the counts restart.
    r.run("X100Y100\nT2\nX1Y1\n");
    EXPECT_EQ(r.log.hits.back().tool, 2);
    EXPECT_EQ(r.tables.hitsOf(1), 0);
    EXPECT_EQ(r.tables.hitsOf(2), 1);
    EXPECT_EQ(r.tables.sizeText(2), "1.0");

    // Tool and coordinate texts that are no number end the command.
    HitRun bad;
    // "X-" is a sign without digits, and eleven tool digits are too many. Both end the run by
    // throwing, not by a result code.
    EXPECT_THROW(bad.run("T1\nX-Y100\n"), PerlidoError);
    EXPECT_THROW(bad.run("T99999999999\n"), PerlidoError);
}

TEST(DrillHitPass, WordsRunAcrossReadBlocks)
{
    // "X12345" starts three bytes before the end of the first block the reader takes from the file.
    std::string text = "T1\n" + std::string(ByteReader::kBlockSize - 3 - 3, ' ') + "X12345Y100\n";
    HitRun r;
    r.run(text);
    ASSERT_EQ(r.log.hits.size(), 1u);
    EXPECT_NEAR(r.log.hits[0].x, 123.45, 1e-9);
}

TEST(DrillHitPass, GCodeLeftAtTheEndGoesToTheNextExtentsPass)
{
    HitRun r;
    // A G code standing after the last coordinate block is kept in state.gCode so the extents pass
    // can start from it. A run that ends with no G word leaves the text empty.
    r.run("T1\nX1Y1\nG80\n");
    EXPECT_EQ(r.state.gCode, "G80");
    r.run("T1\nX1Y1\n");
    EXPECT_EQ(r.state.gCode, "");
}

TEST(DrillHitPass, CancelStopsTheReading)
{
    HitRun r;
    // ScriptedUi cancels once the status matches the printing text shown here. The 5000 blocks
    // give the poll time to see it before the end of the text, so fewer than 5000 hits are
    // expected.
    r.ui.showPrinting("a.drlを印刷中です");
    r.ui.cancelWhenStatus = "a.drlを印刷中です";
    std::string text = "T1\n";
    for (int i = 0; i < 5000; ++i) text += "X100Y100\n";
    EXPECT_EQ(r.run(text), DrillPassResult::Cancelled);
    EXPECT_LT(r.log.hits.size(), 5000u);
}

// Extents are checked as {minX, maxX, minY, maxY} in millimetres. A point that stays at 0 before
// any coordinate is given does not widen the box.
TEST(DrillExtentsPass, MeasuresTheDrawing)
{
    struct Case {
        const char* name;
        DrillInFormat format;
        const char* text;
        const char* startGCode;
        DrillExtents e;
    };
    const DrillInFormat abs = drillFormat(ZeroSuppress::LZ, "3", "2");
    const DrillInFormat inc = drillFormat(ZeroSuppress::LZ, "3", "2", Unit::Mm, CoordType::Incremental);
    const DrillInFormat tz = drillFormat(ZeroSuppress::TZ, "2", "3");
    const DrillInFormat inch = drillFormat(ZeroSuppress::LZ, "2", "4", Unit::Inch);
    // "one point text stops the division for all": once a point text is seen, "X3" is read as 3
    // mm, not 0.03. With TZ 2.3, "01" pads to "01000", which is 1 mm.
    const Case cases[] = {
        {"absolute", abs, "T01C0.8\nX100Y200\nX300Y-50\n", "", {1, 3, -0.5, 2}},
        {"a first 0 leaves no trace", abs, "X0Y0\nX500Y500\nX600Y700\n", "", {5, 6, 5, 7}},
        {"one point text stops the division for all", abs, "X1.5Y2\nX3Y4.5\n", "", {1.5, 3, 2, 4.5}},
        {"trailing zeros", tz, "X01Y02\nX03Y04\n", "", {1, 3, 2, 4}},
        {"inch", inch, "X10000Y10000\nX20000Y30000\n", "", {25.4, 50.8, 25.4, 76.2}},
        {"incremental, G80 in force until the next G word", inc,
         "X100Y100\nX100Y100\nG80X500Y500\nX100Y100\nG05\nX300Y300\n", "", {1, 3, 1, 3}},
        {"incremental starts from the G code the last hit pass left", inc, "X100\nX100\n", "G80", {1, 1, 0, 0}},
        {"after X only Y is read again", abs, "X100X900\nG01X500Y700\n", "", {1, 5, 7, 7}},
        {"empty texts are passed over", abs, "X100Y100\nX\nY\n;TYPE=PLATED\nX200Y200\n", "", {1, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        const DrillExtents e = extentsOf(c.text, c.format, c.startGCode);
        EXPECT_NEAR(e.minX, c.e.minX, 1e-9) << c.name;
        EXPECT_NEAR(e.maxX, c.e.maxX, 1e-9) << c.name;
        EXPECT_NEAR(e.minY, c.e.minY, 1e-9) << c.name;
        EXPECT_NEAR(e.maxY, c.e.maxY, 1e-9) << c.name;
    }

    // Cancellation check for the extents pass: the poll cancels at once, so Cancelled is expected
    // even for one block.
    const std::string text = "X1Y1\n";
    ByteReader in(text.data(), text.size());
    ScriptedUi ui;
    ui.showPrinting("s");
    ui.cancelWhenStatus = "s";
    CancelPoll poll(ui);
    DrillExtents e;
    EXPECT_EQ(runDrillExtentsPass(in, abs, deriveDrillNumbers(abs), "", poll, e), DrillPassResult::Cancelled);
}

// Text after a semicolon is a comment in both passes. Its X, Y and point are neither hits, nor
// extents, nor the trigger of the point-text rule.
TEST(DrillReader, CommentsAreSkippedInBothPasses)
{
    // A CAD job path with X words and a decimal point in a comment, and a comment after a hole.
    const std::string text = "M48\n;Job : D:\\P\\F200_X200\\X200.pcb (Y120 X0.5)\nMETRIC,TZ\n;TYPE=PLATED\n"
                             "T1C0.8\n%\nT1\nX100Y200;X999 first hole\nX300Y400\n;X5000Y5000\nM30\n";
    HitRun r;
    r.run(text);
    expectHits(r.log.hits, {{1, 1, 2}, {1, 3, 4}}, "hits");
    const DrillExtents e = extentsOf(text, r.format);
    EXPECT_NEAR(e.minX, 1, 1e-9);
    EXPECT_NEAR(e.maxX, 3, 1e-9);
    EXPECT_NEAR(e.minY, 2, 1e-9);
    EXPECT_NEAR(e.maxY, 4, 1e-9);
}

// An R word with a count and a step repeats the last hole that many times, each copy moved by the
// step. From (1, 1), R05X0.1 gives holes at 1.1 through 1.5. R2X50Y-50 under 3.2 steps by (0.5,
// -0.5) twice, to (2, 0).
TEST(DrillReader, RepeatCodesRepeatTheLastHole)
{
    const DrillInFormat abs = drillFormat(ZeroSuppress::LZ, "3", "2");
    const DrillInFormat inc = drillFormat(ZeroSuppress::LZ, "3", "2", Unit::Mm, CoordType::Incremental);
    struct Case {
        const char* name;
        DrillInFormat format;
        const char* text;
        std::vector<Hit> hits;
        DrillExtents e;
    } cases[] = {
        {"five more holes along X", abs, "T1\nX100Y100\nR05X0.1\n",
         {{1, 1, 1}, {1, 1.1, 1}, {1, 1.2, 1}, {1, 1.3, 1}, {1, 1.4, 1}, {1, 1.5, 1}}, {1, 1.5, 1, 1}},
        {"a diagonal step without point, then a hole after it", abs, "T2\nX100Y100\nR2X50Y-50\nX500Y500\n",
         {{2, 1, 1}, {2, 1.5, 0.5}, {2, 2, 0}, {2, 5, 5}}, {1, 5, 0, 5}},
        {"incremental: the next hole goes on from the last copy", inc, "T1\nX100Y100\nR02X100\nX100\n",
         {{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1}}, {1, 4, 1, 1}},
        {"R alone and R00 repeat nothing", abs, "T1\nX100Y100\nR03\nR00X100\n", {{1, 1, 1}}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        HitRun r;
        r.format = c.format;
        r.run(c.text);
        expectHits(r.log.hits, c.hits, c.name);
        // Every copy counts as a hit of the tool. With no expected hits the case is checked
        // against tool 1, whose count must then be 0.
        EXPECT_EQ(r.tables.hitsOf(c.hits.empty() ? 1 : c.hits[0].tool), std::int32_t(c.hits.size())) << c.name;
        const DrillExtents e = extentsOf(c.text, c.format);
        EXPECT_NEAR(e.minX, c.e.minX, 1e-9) << c.name;
        EXPECT_NEAR(e.maxX, c.e.maxX, 1e-9) << c.name;
        EXPECT_NEAR(e.minY, c.e.minY, 1e-9) << c.name;
        EXPECT_NEAR(e.maxY, c.e.maxY, 1e-9) << c.name;
    }
    // A count that would turn a line into millions of holes is refused in both passes.
    HitRun huge;
    // The hit pass refuses R99999 and the extents pass refuses R10001, both by throwing.
    EXPECT_THROW(huge.run("T1\nX1Y1\nR99999X1\n"), PerlidoError);
    EXPECT_THROW(extentsOf("X1Y1\nR10001X1\n", abs), PerlidoError);
}

// Marks repeat every 36 tools: (tool - 1) % 36 + 1, so 100 gives 99 % 36 + 1 = 28 and 105 gives 32
// + 1 = 33. Tool 0 keeps mark 0.
TEST(DrillReader, ToolsAbove36TakeTheMarksAgainFromTheFirst)
{
    for (auto [tool, mark] : {std::pair{1, 1}, {36, 36}, {37, 1}, {72, 36}, {73, 1}, {100, 28}, {105, 33}, {0, 0}})
        EXPECT_EQ(drillMarkOf(tool), mark) << tool;
}

// G01 moves inside a route become cuts, while G00 moves only reposition. M16, G05, M17 and G81 end
// cutting, and later coordinate blocks are holes again. "G85" joins the point before it to the one
// after it as a single slot cut.
TEST(DrillReader, RoutesAndSlotsAreCutsNotHits)
{
    HitRun r;
    r.run("T1\nX100Y100\n"
          "G00X200Y200\nM15\nG01X300Y200\nX300Y300\nM16\n"  // a route of two pieces; the move is no cut
          "X400Y400\n"                                     // drilling again after M16
          "G00X500Y500\nG01Y600\nG05\nX700Y700\n"         // G05 ends the second route
          "T2\nX100Y100G85X200Y100\nX900Y900\n"            // a slot, then a hole
          "G00X0Y0\nG01X100\nM17\nG81\nX800Y800\n");       // a route of tool 2, then a drilling cycle
    expectHits(r.log.hits, {{1, 1, 1}, {1, 4, 4}, {1, 7, 7}, {2, 9, 9}, {2, 8, 8}}, "hits");
    const std::vector<Cut> want = {
        {1, 2, 2, 3, 2}, {1, 3, 2, 3, 3}, {1, 5, 5, 5, 6}, {2, 1, 1, 2, 1}, {2, 0, 0, 1, 0}};
    ASSERT_EQ(r.log.cuts.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(r.log.cuts[i].tool, want[i].tool) << i;
        EXPECT_NEAR(r.log.cuts[i].x1, want[i].x1, 1e-9) << i;
        EXPECT_NEAR(r.log.cuts[i].y1, want[i].y1, 1e-9) << i;
        EXPECT_NEAR(r.log.cuts[i].x2, want[i].x2, 1e-9) << i;
        EXPECT_NEAR(r.log.cuts[i].y2, want[i].y2, 1e-9) << i;
    }
    // Routes and slots are counted separately from hits. Tool 1 has two routes, the second one
    // ended by G05.
    EXPECT_EQ(r.tables.hitsOf(1), 3);
    EXPECT_EQ(r.tables.routesOf(1), 2);
    EXPECT_EQ(r.tables.slotsOf(1), 0);
    EXPECT_EQ(r.tables.hitsOf(2), 2);
    EXPECT_EQ(r.tables.slotsOf(2), 1);
    EXPECT_EQ(r.tables.routesOf(2), 1);

    // A contour routed only: no hole at all, but its tool is used.
    HitRun contour;
    // A routed contour uses its tool: used(3) holds even though hitsOf(3) is 0. The four G01 moves
    // give four cuts.
    contour.run("T3\nG00X0Y0\nM15\nG01X1000Y0\nX1000Y1000\nX0Y1000\nX0Y0\nM16\nG05\nM30\n");
    EXPECT_TRUE(contour.log.hits.empty());
    EXPECT_EQ(contour.log.cuts.size(), 4u);
    EXPECT_EQ(contour.tables.hitsOf(3), 0);
    EXPECT_EQ(contour.tables.routesOf(3), 1);
    EXPECT_TRUE(contour.tables.used(3));
}

// EasyEDA gives every round hole as a G85 slot a couple of micrometres long: such a slot is
// a hole with the tool's mark, counted as a hit; a real slot, however short, stays a slot.
TEST(DrillReader, SlotsShorterThanTheDrillCanMoveAreHoles)
{
    // Three decimals, so the fixture's "23700" style coordinates read as 23.7 mm. Tool 3's slot is
    // long enough to stay a cut, while the tiny slots of tools 1 and 2 become hits at their start
    // points.
    HitRun r;
    r.format = drillFormat(ZeroSuppress::LZ, "3", "3");
    r.run(test::readFile(test::fixture("cad/easyeda-holes.drl")));
    expectHits(r.log.hits, {{1, 23.7, 45.25}, {1, 26.24, 45.25}, {1, 28.78, 45.25}, {2, 10.0, 10.0}}, "holes");
    EXPECT_EQ(r.tables.hitsOf(1), 3);
    EXPECT_EQ(r.tables.slotsOf(1), 0);
    EXPECT_EQ(r.tables.hitsOf(2), 1);
    EXPECT_EQ(r.tables.toolSizeText[1], "0.610");
    ASSERT_EQ(r.log.cuts.size(), 1u);
    EXPECT_EQ(r.log.cuts[0].tool, 3);
    EXPECT_EQ(r.tables.slotsOf(3), 1);
    EXPECT_EQ(r.tables.hitsOf(3), 0);

    // The limit: 0.01 mm is a slot, just under it a hole.
    HitRun edge;
    edge.format = drillFormat(ZeroSuppress::LZ, "3", "4");
    // Under 3.4, X10000 is 1.0000 mm. The first slot is 10100 - 10000 = 100, which is 0.0100 mm
    // and stays a slot. The second is 99, which is 0.0099 mm and counts as a hole.
    edge.run("T1\nX10000Y0G85X10100Y0\nX20000Y0G85X20099Y0\n");
    EXPECT_EQ(edge.tables.slotsOf(1), 1);
    EXPECT_EQ(edge.tables.hitsOf(1), 1);
}

TEST(DrillReader, RoutedArcsFollowTheirCircle)
{
    // A quarter circle of radius 10 mm about the origin, counterclockwise by its radius A,
    // then back clockwise by its centre I, J.
    HitRun r;
    // G03 with A gives the radius, 10 mm. G02 with I0J-1000 gives the centre as an offset from the
    // start (0, 10), which is the origin. Each arc is drawn as several straight cuts ending on the
    // circle.
    r.run("T1\nG00X1000Y0\nG03X0Y1000A1000\nG02X1000Y0I0J-1000\nM16\n");
    ASSERT_GE(r.log.cuts.size(), 4u);
    const Cut& first = r.log.cuts.front();
    const Cut& last = r.log.cuts.back();
    EXPECT_NEAR(first.x1, 10, 1e-9);
    EXPECT_NEAR(first.y1, 0, 1e-9);
    EXPECT_NEAR(last.x2, 10, 1e-9);
    EXPECT_NEAR(last.y2, 0, 1e-9);
    bool reachedTop = false;
    // Every cut end must lie on the circle and stay in the first quadrant. One end must reach (0,
    // 10), which shows the arc was not drawn the long way round.
    for (const Cut& c : r.log.cuts) {
        EXPECT_NEAR(std::hypot(c.x2, c.y2), 10, 1e-9);
        // The short way round: the first quadrant only.
        EXPECT_GE(c.x2, -1e-9);
        EXPECT_GE(c.y2, -1e-9);
        reachedTop |= std::fabs(c.x2) < 1e-9 && std::fabs(c.y2 - 10) < 1e-9;
    }
    EXPECT_TRUE(reachedTop);
    EXPECT_EQ(r.tables.routesOf(1), 1);
}

// readDrillHeader reports only what the header states; each field is empty otherwise. Zero words
// name the zeros that are written, so INCH,LZ means trailing zeros are suppressed (TZ), and
// METRIC,TZ means LZ. A digit pattern such as 000.000 or a FILE_FORMAT comment gives the digit
// counts. Reading stops at the first coordinate.
TEST(DrillHeader, WhatTheHeaderStates)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<Unit> unit;
        std::optional<ZeroSuppress> suppress;
        int integers, decimals;  // 0: not stated
    } cases[] = {
        {"FILE_FORMAT and INCH,LZ (leading zeros written: trailing ones suppressed)",
         "M48\n;FILE_FORMAT=2:4\nINCH,LZ\nT1C0.0394\n%\nT1\nX01Y01\n", Unit::Inch, ZeroSuppress::TZ, 2, 4},
        {"METRIC,TZ with a digit pattern", "M48\r\nMETRIC,TZ,000.000\r\n%\r\n", Unit::Mm, ZeroSuppress::LZ, 3, 3},
        {"KiCad decimal: the unit only", "M48\n; FORMAT={-:-/ absolute / metric / decimal}\nFMAT,2\nMETRIC\n%\n",
         Unit::Mm, std::nullopt, 0, 0},
        {"KiCad with digits", "M48\n; FORMAT={3:3/ absolute / metric / suppress trailing zeros}\nMETRIC,LZ\n",
         Unit::Mm, ZeroSuppress::TZ, 3, 3},
        {"M72 and M71, the later one counts", "M48\nM72\n%\nM71\nT1\nX1Y1\n", Unit::Mm, std::nullopt, 0, 0},
        {"the header ends at the first coordinate", "M48\nMETRIC\n%\nT1\nX100Y100\nINCH,LZ\n", Unit::Mm,
         std::nullopt, 0, 0},
        {"letters X and Y in header words are no coordinates", "M48\nLAYER,TOP\nAXIS,XY\nINCH,LZ\n%\nT1\nX1Y1\n",
         Unit::Inch, ZeroSuppress::TZ, 0, 0},
        {"digits the format window does not offer", "M48\n;FILE_FORMAT=2:6\nINCH,00.000000\n", Unit::Inch,
         std::nullopt, 0, 0},
        {"a comment saying METRIC is no statement", "M48\n;METRIC,TZ\nX1Y1\n", std::nullopt, std::nullopt, 0, 0},
        {"no header", "T1\nX100Y100\n", std::nullopt, std::nullopt, 0, 0},
    };
    // A missing digit count reads as 0 through value_or, matching the table's 0 for "not stated".
    for (const Case& c : cases) {
        ByteReader in(c.text, std::strlen(c.text));
        const DrillHeaderFormat h = readDrillHeader(in);
        EXPECT_EQ(h.unit, c.unit) << c.name;
        EXPECT_EQ(h.suppress, c.suppress) << c.name;
        EXPECT_EQ(h.integerDigits.value_or(0), c.integers) << c.name;
        EXPECT_EQ(h.decimalDigits.value_or(0), c.decimals) << c.name;
    }
}

TEST(DrillHeader, FormatFromTheHeaderAndTheWarning)
{
    // The header states inch, trailing zero suppression and 2.4 digits. The settings below
    // disagree on all three.
    const char* text = "M48\n;FILE_FORMAT=2:4\nINCH,LZ\n%\n";
    ByteReader in(text, std::strlen(text));
    const DrillHeaderFormat h = readDrillHeader(in);
    DrillInFormat settings = drillFormat(ZeroSuppress::LZ, "3", "2", Unit::Mm, CoordType::Incremental);

    // Each stated header field replaces the setting of the same name; fields the header leaves
    // empty keep the settings' value.
    const DrillInFormat f = withHeaderFormat(settings, h);
    EXPECT_EQ(f.unit, Unit::Inch);
    EXPECT_EQ(f.suppress, ZeroSuppress::TZ);
    EXPECT_EQ(f.integerDigits, "2");
    EXPECT_EQ(f.decimalDigits, "4");
    EXPECT_EQ(f.type, CoordType::Incremental);  // what the header does not state stays

    // One warning naming both sides of every difference.
    const std::string w = drillHeaderWarning("a.drl", settings, h);
    for (const char* part : {"a.drl", "「INCH,LZ」がインチ、設定がミリ", "「INCH,LZ」がTZ、設定がLZ",
                             "「;FILE_FORMAT=2:4」が2.4、設定が3.2", "「ヘッダの書式を使う」"})
        EXPECT_NE(w.find(part), std::string::npos) << part << "\n" << w;
    // A window's message names the box, never the command line's option; the command
    // line names the option.
    EXPECT_EQ(w.find("--"), std::string::npos) << w;
    // With the fourth argument true, the message names the command line option instead of the box.
    // When the format already matches the header, the warning is empty.
    EXPECT_NE(drillHeaderWarning("a.drl", settings, h, true).find("「--drill-format header」"), std::string::npos);
    EXPECT_EQ(drillHeaderWarning("a.drl", f, h), "");
    // A header that says only what the settings say, or nothing: no warning.
    EXPECT_EQ(drillHeaderWarning("a.drl", settings, DrillHeaderFormat{}), "");
}
