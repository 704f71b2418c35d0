// The extents pass over real-world files: values written "0", moves that take no part,
// the start of a stroke after a move, step and repeat, and RS-274X files that declare no
// number format or unit.
#include "TestSupport.h"

#include "platform/CancelPoll.h"
#include "gerber/Coordinates.h"
#include "job/Extents.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace perlido;

namespace {

struct Box {
    double minX, maxX, minY, maxY;
};

// Runs the pass over the given files (slot 1 first) in the 3.3 millimetre format.
ExtentsResult measure(const std::vector<std::string>& texts, GerberInFormat format = {})
{
    static test::TempDir dir;
    ExtentsInput input;
    for (std::size_t i = 0; i < texts.size(); ++i)
        input.paths[i + 1] = dir.write("f" + std::to_string(i + 1) + "-" + std::to_string(texts[i].size()) + ".gbr",
                                       texts[i]);
    NumberFormat number;
    if (format.format == GerberFormat::RS274D) deriveNumberFormat(format, number);
    ScriptedUi ui;
    CancelPoll poll(ui);
    return runExtentsPass(input, format, number, false, poll);
}

Box box(const Extents& e) { return {e.minX, e.maxX, e.minY, e.maxY}; }

}  // namespace

TEST(Extents, ValuesOfZeroCountAndMovesDoNot)
{
    GerberInFormat incremental;
    incremental.type = CoordType::Incremental;
    struct Case {
        const char* name;
        const char* text;
        Box expect;
        GerberInFormat format;
    } cases[] = {
        {"two boxes drawn from the origin",
         "D10*X0Y0D02*X10000Y0D01*X10000Y5000D01*X0Y5000D01*X0Y0D01*X20000Y0D02*X30000Y0D01*X30000Y5000D01*",
         {0, 30, 0, 5}, {}},
        {"a move to the origin before drawing takes no part",
         "D10*X0Y0D02*X100000Y100000D02*X150000Y100000D01*X150000Y120000D01*X0Y0D02*M02*",
         {100, 150, 100, 120}, {}},
        {"a move repeated without D02 is a move too", "X0Y0D02*X5000Y5000*X60000Y60000D03*", {60, 60, 60, 60}, {}},
        {"a stroke starts where the move left the pen", "D10*X10000Y20000D02*X110000D01*", {10, 110, 20, 20}, {}},
        {"one flash has no width or height", "D10*X50000Y50000D03*", {50, 50, 50, 50}, {}},
        {"blocks end at line breaks too", "X0Y0D02\nX10000Y10000D03\nX20000Y15000D03\n", {10, 20, 10, 15}, {}},
        {"incremental: a move moves the sum", "X5000Y5000D02*X10000Y0D01*X0Y10000D01*", {5, 15, 5, 15}, incremental},
    };
    for (const Case& c : cases) {
        const ExtentsResult r = measure({c.text}, c.format);
        const Box b = box(r.fileExtents[1]);
        EXPECT_NEAR(b.minX, c.expect.minX, 1e-4) << c.name;
        EXPECT_NEAR(b.maxX, c.expect.maxX, 1e-4) << c.name;
        EXPECT_NEAR(b.minY, c.expect.minY, 1e-4) << c.name;
        EXPECT_NEAR(b.maxY, c.expect.maxY, 1e-4) << c.name;
    }
    // In every file, not only the first-read one, and on both axes.
    const ExtentsResult two = measure({"X0Y0D03*", "X0Y0D03*X40000Y0D03*X0Y30000D03*G04 longer*"});
    const Box b = box(two.fileExtents[2]);
    EXPECT_EQ(b.minX, 0);
    EXPECT_EQ(b.maxX, 40);
    EXPECT_EQ(b.minY, 0);
    EXPECT_EQ(b.maxY, 30);
}

TEST(Extents, StepAndRepeatWidensTheFile)
{
    GerberInFormat x;
    x.format = GerberFormat::RS274X;
    const ExtentsResult r = measure({"%FSLAX33Y33*%%MOMM*%\n%ADD10C,1*%\n%SRX3Y2I20.0J15.5*%\nD10*X0Y0D03*X10000Y5000D03*\n%SR*%\nM02*"}, x);
    const Box b = box(r.fileExtents[1]);
    EXPECT_NEAR(b.minX, 0, 1e-4);
    EXPECT_NEAR(b.maxX, 10 + 2 * 20, 1e-4);
    EXPECT_NEAR(b.minY, 0, 1e-4);
    EXPECT_NEAR(b.maxY, 5 + 15.5, 1e-4);
}

// The measured box holds the image as the image parameters place it, and the objects of a
// block aperture around every flash of the block; in the first-read file and in the others.
TEST(Extents, ImageParametersAndBlocksPlaceTheBox)
{
    GerberInFormat x;
    x.format = GerberFormat::RS274X;
    const std::string head = "%FSLAX33Y33*%%MOMM*%%ADD10C,1*%\n";
    const std::string body = "D10*X0Y0D03*X10000Y5000D03*\nM02*";
    struct Case {
        const char* name;
        std::string text;
        Box expect;
    } cases[] = {
        {"offset", head + "%OFA2.5B-1*%" + body, {2.5, 12.5, -1, 4}},
        {"scale factor", head + "%SFA2B0.5*%" + body, {0, 20, 0, 2.5}},
        {"mirrored A", head + "%MIA1B0*%" + body, {-10, 0, 0, 5}},
        {"a quarter turn", head + "%IR90*%" + body, {-5, 0, 0, 10}},
        {"a half turn, then moved", head + "%IR180*%%OFA20B0*%" + body, {10, 20, -5, 0}},
        {"a block's objects around each flash",
         head + "%ABD20*%\nD10*X-1000Y0D03*X1000Y2000D03*\n%AB*%\nD20*X10000Y10000D03*X30000Y10000D03*M02*",
         {9, 31, 10, 12}},
        {"a block turned with LR90", head + "%ABD20*%\nD10*X0Y0D03*X4000Y0D03*\n%AB*%\n%LR90*%D20*X10000Y10000D03*M02*",
         {10, 10, 10, 14}},
    };
    for (const Case& c : cases) {
        for (int slot : {1, 2}) {
            // In slot 2 the file is read after a smaller first-read file.
            const ExtentsResult r = slot == 1 ? measure({c.text}, x) : measure({head + "D10*X0Y0D03*", c.text}, x);
            const Box b = box(r.fileExtents[std::size_t(slot)]);
            EXPECT_NEAR(b.minX, c.expect.minX, 1e-4) << c.name << " " << slot;
            EXPECT_NEAR(b.maxX, c.expect.maxX, 1e-4) << c.name << " " << slot;
            EXPECT_NEAR(b.minY, c.expect.minY, 1e-4) << c.name << " " << slot;
            EXPECT_NEAR(b.maxY, c.expect.maxY, 1e-4) << c.name << " " << slot;
        }
    }
}

TEST(Extents, Rs274xFilesWithoutTheirOwnFormatAreNamed)
{
    GerberInFormat x;
    x.format = GerberFormat::RS274X;
    x.integerDigits = "2";
    x.decimalDigits = "4";
    x.unit = Unit::Inch;
    // The first-read file has an IP only: the input format's digits and unit hold.
    const ExtentsResult r =
        measure({"%IPPOS*%\nX10000Y10000D03*", "%FSLAX24Y24*%\n%MOIN*%\nX0Y0D03*G04 the longer file*"}, x);
    ASSERT_EQ(r.outcome, ExtentsResult::Outcome::Done);
    EXPECT_TRUE(r.missingFormat[1]);
    EXPECT_TRUE(r.missingUnit[1]);
    EXPECT_FALSE(r.missingFormat[2]);
    EXPECT_FALSE(r.missingUnit[2]);
    EXPECT_NEAR(r.fileExtents[1].maxX, 25.4, 1e-4);
    EXPECT_EQ(missingDeclarationsWarning("/a/b.gbr", true, false, x),
              "/a/b.gbr: %FS がないため、単位 inch、桁数 2.4（LZ）で読みます。");
}

// A cancel pressed while a file is measured ends the pass.
TEST(Extents, CancelEndsThePass)
{
    test::TempDir dir;
    std::string text = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n";
    for (int i = 0; i < 20000; ++i)
        text += "X" + std::to_string(i % 9973) + "Y" + std::to_string(i % 7919) + (i % 3 ? "D01*\n" : "D02*\n");
    ExtentsInput input;
    input.paths[1] = dir.write("big.gbr", text);
    GerberInFormat rs274x;
    rs274x.format = GerberFormat::RS274X;
    for (const int passes : {1, 20}) {
        ScriptedUi ui;
        ui.showPrinting("measuring");
        ui.cancelWhenStatus = "measuring";
        ui.cancelAfterEventPasses = passes;
        CancelPoll poll(ui);
        NumberFormat number;
        EXPECT_EQ(runExtentsPass(input, rs274x, number, false, poll).outcome, ExtentsResult::Outcome::Cancelled);
    }
}

// Each file is measured under its own FS and MO; the job's format is left as it was.
TEST(Extents, EachFileIsMeasuredInItsOwnFormat)
{
    GerberInFormat x;
    x.format = GerberFormat::RS274X;
    const ExtentsResult r = measure({"%FSTAX25Y25*%%MOIN*%\nD10*X02Y01D03*X0Y0D03*M02*",
                                     "%FSLAX45Y45*%\nD10*X5080000Y2540000D03*X0Y0D03*M02*",
                                     "%FSLAX33Y33*%%MOMM*%\nD10*X50800Y25400D03*X0Y0D03*M02*"},
                                    x);
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_NEAR(r.fileExtents[std::size_t(slot)].maxX, 50.8, 1e-4) << slot;
        EXPECT_NEAR(r.fileExtents[std::size_t(slot)].maxY, 25.4, 1e-4) << slot;
    }
    EXPECT_TRUE(r.missingUnit[2]);
    EXPECT_FALSE(r.missingUnit[1]);
}

// A file measured once is not read again by a later pass that reads it the same way (the
// file has changed by then, and the first measurement is what the later pass gets), while
// a pass that reads it another way measures it anew.
TEST(Extents, MeasuredFilesAreRecalledOnlyWhenReadTheSameWay)
{
    test::TempDir dir;
    ExtentsInput input;
    input.paths[1] = dir.write("board.gbr", "%FSLAX33Y33*%%MOMM*%%ADD10C,1*%D10*X10000Y20000D03*X30000Y25000D03*M02*");
    MeasuredFiles measured;
    input.measured = &measured;
    ScriptedUi ui;
    CancelPoll poll(ui);
    GerberInFormat format;
    format.format = GerberFormat::RS274X;
    NumberFormat number;
    ASSERT_EQ(runExtentsPass(input, format, number, false, poll).outcome, ExtentsResult::Outcome::Done);
    dir.write("board.gbr", "%FSLAX33Y33*%%MOMM*%%ADD10C,1*%D10*X50000Y60000D03*X70000Y65000D03*M02*");

    GerberInFormat same;
    same.format = GerberFormat::RS274X;
    const ExtentsResult recalled = runExtentsPass(input, same, number, false, poll);
    EXPECT_EQ(box(recalled.fileExtents[1]).minX, 10);
    EXPECT_EQ(box(recalled.fileExtents[1]).maxY, 25);

    GerberInFormat other = same;
    other.arc = ArcMode::QuarterCircle;
    const ExtentsResult measuredAgain = runExtentsPass(input, other, number, false, poll);
    EXPECT_EQ(box(measuredAgain.fileExtents[1]).minX, 50);
    EXPECT_EQ(box(measuredAgain.fileExtents[1]).maxY, 65);
}
