// The drill file reader: number texts, the blocks of the hit pass with their G80 and X0Y0
// rules, tool words and size texts, and the extents pass.
#include "drill/DrillReader.h"
#include "gerber/ByteReader.h"
#include "platform/CancelPoll.h"
#include "platform/Errors.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

#include <vector>

using namespace perlido;

namespace {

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

struct Hit {
    int tool;
    double x, y;
};

struct HitLog : DrillHitSink {
    std::vector<Hit> hits;
    void hit(int tool, double x, double y) override { hits.push_back({tool, x, y}); }
};

// One hit pass over text; tables and command state may come from an earlier file.
struct HitRun {
    DrillInFormat format = drillFormat(ZeroSuppress::LZ, "3", "2");
    DrillToolTables tables;
    DrillCommandState state;
    HitLog log;
    ScriptedUi ui;

    DrillPassResult run(const std::string& text)
    {
        const DrillNumberFormat number = deriveDrillNumbers(format);
        ByteReader in(text.data(), text.size());
        CancelPoll poll(ui);
        tables.clearCounts();
        return DrillHitPass(format, number, tables, state).run(in, poll, log);
    }
};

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
    for (const char* bad : {"-", "1-2", "1.2.3", "--5", "12345678901"})
        EXPECT_THROW(decodeDrillNumber(bad, lz, deriveDrillNumbers(lz)), PerlidoError) << bad;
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
        {"T37 and T00 draw nothing", abs, "T37\nX100Y100\nT00\nX100Y100\nT36\nX1Y1\n", {{36, 0.01, 0.01}}},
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

TEST(DrillHitPass, SizeTextsAndCounts)
{
    HitRun r;
    r.run("M48\nT01C0.800\nT02C1.0F200S65\nT40C1.2\nT03\nT1C\n%\n"
          "T03C1.5X100Y100\nT01\nX100Y100\nX200Y200\nT03\nX300Y300\nT40\nX1Y1\nM30\n");
    EXPECT_EQ(r.tables.toolSizeText[1], "0.800");  // "T1C" has no size: the text stays
    EXPECT_EQ(r.tables.toolSizeText[2], "1.0");    // F and S after the size end it
    EXPECT_EQ(r.tables.toolSizeText[3], "1.5");    // a size given with the first hit
    EXPECT_EQ(r.tables.hitCount[1], 2);
    EXPECT_EQ(r.tables.hitCount[2], 0);
    EXPECT_EQ(r.tables.hitCount[3], 2);
    for (int t = 4; t <= kDrillTools; ++t) EXPECT_EQ(r.tables.hitCount[std::size_t(t)], 0) << t;
    EXPECT_EQ(r.state.currentTool, 40);

    // T40's size is dropped, and tool 1 named next gets none.
    HitRun dropped;
    dropped.run("T40C1.2\nT01\nX100Y100\n");
    EXPECT_EQ(dropped.tables.toolSizeText[1], "");
    EXPECT_EQ(dropped.tables.hitCount[1], 1);

    // The next file of the command keeps the size texts and the tool; the counts restart.
    r.run("X100Y100\nT2\nX1Y1\n");
    EXPECT_EQ(r.log.hits.back().tool, 2);
    EXPECT_EQ(r.tables.hitCount[1], 0);
    EXPECT_EQ(r.tables.hitCount[2], 1);
    EXPECT_EQ(r.tables.toolSizeText[2], "1.0");

    // Tool and coordinate texts that are no number end the command.
    HitRun bad;
    EXPECT_THROW(bad.run("T1\nX-Y100\n"), PerlidoError);
    EXPECT_THROW(bad.run("T99999999999\n"), PerlidoError);
}

TEST(DrillHitPass, WordsRunAcrossReadBlocks)
{
    // "X12345" starts three bytes before the end of the first 4097-byte block.
    std::string text = "T1\n" + std::string(ByteReader::kBlockSize - 3 - 3, ' ') + "X12345Y100\n";
    HitRun r;
    r.run(text);
    ASSERT_EQ(r.log.hits.size(), 1u);
    EXPECT_NEAR(r.log.hits[0].x, 123.45, 1e-9);
}

TEST(DrillHitPass, GCodeLeftAtTheEndGoesToTheNextExtentsPass)
{
    HitRun r;
    r.run("T1\nX1Y1\nG80\n");
    EXPECT_EQ(r.state.gCode, "G80");
    r.run("T1\nX1Y1\n");
    EXPECT_EQ(r.state.gCode, "");
}

TEST(DrillHitPass, CancelStopsTheReading)
{
    HitRun r;
    r.ui.showPrinting("a.drlを印刷中です");
    r.ui.cancelWhenStatus = "a.drlを印刷中です";
    std::string text = "T1\n";
    for (int i = 0; i < 5000; ++i) text += "X100Y100\n";
    EXPECT_EQ(r.run(text), DrillPassResult::Cancelled);
    EXPECT_LT(r.log.hits.size(), 5000u);
}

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

    const std::string text = "X1Y1\n";
    ByteReader in(text.data(), text.size());
    ScriptedUi ui;
    ui.showPrinting("s");
    ui.cancelWhenStatus = "s";
    CancelPoll poll(ui);
    DrillExtents e;
    EXPECT_EQ(runDrillExtentsPass(in, abs, deriveDrillNumbers(abs), "", poll, e), DrillPassResult::Cancelled);
}
