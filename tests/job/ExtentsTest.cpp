// The extents pass over real-world files: values written "0", moves that take no part,
// the start of a stroke after a move, step and repeat, and RS-274X files that declare no
// number format or unit.
#include "TestSupport.h"

#include "platform/CancelPoll.h"
#include "gerber/Coordinates.h"
#include "job/Extents.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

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
        EXPECT_DOUBLE_EQ(b.minX, c.expect.minX) << c.name;
        EXPECT_DOUBLE_EQ(b.maxX, c.expect.maxX) << c.name;
        EXPECT_DOUBLE_EQ(b.minY, c.expect.minY) << c.name;
        EXPECT_DOUBLE_EQ(b.maxY, c.expect.maxY) << c.name;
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
    EXPECT_DOUBLE_EQ(b.minX, 0);
    EXPECT_DOUBLE_EQ(b.maxX, 10 + 2 * 20);
    EXPECT_DOUBLE_EQ(b.minY, 0);
    EXPECT_DOUBLE_EQ(b.maxY, 5 + 15.5);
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
            EXPECT_NEAR(b.minX, c.expect.minX, 1e-9) << c.name << " " << slot;
            EXPECT_NEAR(b.maxX, c.expect.maxX, 1e-9) << c.name << " " << slot;
            EXPECT_NEAR(b.minY, c.expect.minY, 1e-9) << c.name << " " << slot;
            EXPECT_NEAR(b.maxY, c.expect.maxY, 1e-9) << c.name << " " << slot;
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
    EXPECT_DOUBLE_EQ(r.fileExtents[1].maxX, 25.4);
    EXPECT_EQ(missingDeclarationsWarning("/a/b.gbr", true, false, x),
              "/a/b.gbr: %FS がないため、単位 inch、桁数 2.4（LZ）で読みます。");
}

namespace {

// Files with what makes reading a second half on its own hard: strokes that start where a
// move of the first half left the pen, operations and apertures in force from before,
// incremental values, zeros of both signs, block apertures defined and flashed, parameters
// that change the format, the image and the polarity part way, step and repeat, and a
// macro and a comment running over line breaks.
const char* const kMixedFile =
    "G04 mixed*\n%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD11R,0.05X0.03*%\n"
    "D10*\nX1000Y1000D02*\nX2000Y1500D01*\nX2500D01*\nY3000*\nX-500Y-700D03*\n"
    "G01X12000Y-3000D01*\nD11*\nX0.0Y-0.0D03*\nX-0.0Y0.0D03*\n"
    "%AMTHERM*\n7,0,0,0.1,0.08,\n0.01,45*%\n%ADD12THERM*%\nG04 a comment\nover lines*\n"
    "D12*\nX5000Y5000D03*\n%LPC*%\nX5500Y5500D03*\n%LPD*%\n"
    "%SRX3Y2I0.5J0.25*%\nD10*\nX100Y100D03*\n%SR*%\n"
    "G91*\nX100Y100D02*\nX200Y-300D01*\nX-50D01*\nG90*\nX7000Y100D02*\n"
    "G91*\nX-90000Y-90000D02*\nX-1000Y-1000D01*\nG90*\nX7000Y100D02*\n"
    "%ABD30*%\nD11*\nX-200Y0D03*\nX300Y400D03*\n%AB*%\nD30*\nX9000Y9000D03*\n"
    "%ADD30C,0.02*%\nD33*\nX0Y0D02*\n%ABD33*%\nX-4000000Y50D03*\n%AB*%\nX100Y60D03*\n"
    "%MOMM*%\nD10*\nX254000Y-25400D01*\nX-1234567Y7654321D02*\nX0Y0D01*\n"
    "%IPNEG*%\n%IR90*%\nX10Y20D03*\nD11*\nX-30000Y20D03*\nM02*\n";

// RS-274D as an old plotter wrote it: operations and coordinates left in force.
const char* const kModalFile =
    "G90*\nG70*\nD10*\nX010000Y010000D02*\nX020000Y010000D01*\nX030000*\nY020000*\n"
    "D02*\nX990000Y990000*\nX040000Y040000*\nD01*\nX050000Y030000*\nX060000*\nD03*\nX070000Y070000*\nX080000*\n"
    "D02*\nX-990000Y-990000*\nX000000Y000000*\nD01*\nX005000*\nM02*\n";

std::string fileText(const std::string& path) { return test::readFile(path); }

bool sameReal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameExtents(const Extents& a, const Extents& b)
{
    return sameReal(a.width, b.width) && sameReal(a.height, b.height) && sameReal(a.minX, b.minX) &&
           sameReal(a.minY, b.minY) && sameReal(a.maxX, b.maxX) && sameReal(a.maxY, b.maxY);
}

struct Measured {
    ExtentsResult result;
    GerberInFormat format;
    NumberFormat number;
};

// The pass over two copies of a file (slots 1 and 2), read in halves from secondHalfAt
// on, or (0) in one piece.
Measured measureInHalves(const std::string& a, const std::string& b, GerberInFormat format,
                         std::uint64_t secondHalfAt, std::uint64_t startedAfter = 0)
{
    ExtentsInput input;
    input.paths[1] = a;
    input.paths[2] = b;
    input.halvesFrom = secondHalfAt ? 0 : UINT64_MAX;
    input.secondHalfAt = secondHalfAt;
    input.secondHalfStartedAfter = startedAfter;
    Measured m;
    m.format = format;
    if (format.format == GerberFormat::RS274D) deriveNumberFormat(m.format, m.number);
    ScriptedUi ui;
    CancelPoll poll(ui);
    m.result = runExtentsPass(input, m.format, m.number, false, poll);
    return m;
}

::testing::AssertionResult sameMeasure(const Measured& one, const Measured& halves)
{
    const ExtentsResult& x = one.result;
    const ExtentsResult& y = halves.result;
    for (std::size_t slot = 0; slot < x.fileExtents.size(); ++slot)
        if (!sameExtents(x.fileExtents[slot], y.fileExtents[slot]))
            return ::testing::AssertionFailure() << "extents of slot " << slot << ": " << x.fileExtents[slot].minX << " "
                                                 << x.fileExtents[slot].maxX << " " << x.fileExtents[slot].minY << " "
                                                 << x.fileExtents[slot].maxY << " against " << y.fileExtents[slot].minX
                                                 << " " << y.fileExtents[slot].maxX << " " << y.fileExtents[slot].minY
                                                 << " " << y.fileExtents[slot].maxY;
    if (x.outcome != y.outcome || !sameExtents(x.job, y.job) || x.firstReadSlot != y.firstReadSlot ||
        x.decimalPointSeen != y.decimalPointSeen || x.parameterSeen != y.parameterSeen ||
        x.imageNegative != y.imageNegative || x.missingFormat != y.missingFormat || x.missingUnit != y.missingUnit ||
        x.knockout != y.knockout)
        return ::testing::AssertionFailure() << "the job's result differs";
    if (one.format != halves.format || one.number.decimalDivisor != halves.number.decimalDivisor ||
        one.number.totalDigits != halves.number.totalDigits || one.number.unitCode != halves.number.unitCode)
        return ::testing::AssertionFailure() << "the format left in force differs";
    return ::testing::AssertionSuccess();
}

}  // namespace

// A file read in two halves at once gives what reading it in one piece gives, wherever the
// second half starts: at every line of real and awkward files, in both formats, for the
// first-read file and for another one. Where the halves cannot be joined the first reads
// on; the halves must be joined at most lines of the files that allow it.
TEST(Extents, TwoHalvesGiveWhatOnePieceGives)
{
    test::TempDir dir;
    std::vector<std::pair<std::string, std::string>> files = {{"mixed", kMixedFile}, {"modal", kModalFile}};
    for (const char* name : {"board-top.gbr", "board-silk.gbr", "shapes.gbr", "rs274x/mm-top.gbr", "rs274x/inch-bottom.gbr"})
        files.emplace_back(name, fileText(test::example(name)));
    for (const char* name : {"cad/block-aperture.gbr", "cad/panel.gbr", "cad/arcs.gbr", "cad/image-rotate.gbr",
                             "cad/no-format.gbr", "cad/pour-clear.gbr", "cad/origin-move.gbr"})
        files.emplace_back(name, fileText(test::fixture(name)));
    GerberInFormat rs274x;
    rs274x.format = GerberFormat::RS274X;
    const GerberInFormat rs274d;
    int joinedInMixed = 0, joinedInExamples = 0;
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const std::string a = dir.write("a.gbr", text), b = dir.write("b.gbr", text);
        for (const GerberInFormat& format : {rs274x, rs274d}) {
            const Measured one = measureInHalves(a, b, format, 0);
            for (std::size_t at = 1; at < text.size(); ++at) {
                if (text[at - 1] != '\n') continue;
                // Started early (as a big file's), half way or right before it.
                for (const std::uint64_t startedAfter : {std::uint64_t(0), std::uint64_t(at / 2), std::uint64_t(at - 1)}) {
                    const Measured halves = measureInHalves(a, b, format, at, startedAfter);
                    ASSERT_TRUE(sameMeasure(one, halves)) << "second half from byte " << at << ", started after " << startedAfter;
                    (name == "mixed" ? joinedInMixed : joinedInExamples) += halves.result.filesReadInHalves;
                }
            }
        }
    }
    EXPECT_GT(joinedInMixed, 20);
    EXPECT_GT(joinedInExamples, 500);
}

// A cancel pressed while a big file is read in halves ends the pass, before the second half
// has started or while it is being read; without a cancel the halves are joined and give
// what reading in one piece gives.
TEST(Extents, CancelWhileReadingInHalvesEndsThePass)
{
    test::TempDir dir;
    std::string text = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n";
    for (int i = 0; text.size() < 9u * 1024 * 1024; ++i)
        text += "X" + std::to_string(i % 9973) + "Y" + std::to_string(i % 7919) + (i % 3 ? "D01*\n" : "D02*\n");
    text += "M02*\n";
    const std::string path = dir.write("big.gbr", text);
    GerberInFormat rs274x;
    rs274x.format = GerberFormat::RS274X;
    ExtentsInput input;
    input.paths[1] = path;
    auto run = [&](int passesBeforeCancel, std::uint64_t halvesFrom) {
        Measured m;
        m.format = rs274x;
        ScriptedUi ui;
        ui.showPrinting("measuring");
        ui.cancelWhenStatus = "measuring";
        ui.cancelAfterEventPasses = passesBeforeCancel;
        CancelPoll poll(ui);
        input.halvesFrom = halvesFrom;
        m.result = runExtentsPass(input, m.format, m.number, false, poll);
        return m;
    };
    const Measured one = run(1 << 30, UINT64_MAX);
    ASSERT_EQ(one.result.outcome, ExtentsResult::Outcome::Done);
    for (const int passes : {2, 20, 600, 1000}) {
        SCOPED_TRACE(passes);
        EXPECT_EQ(run(passes, 0).result.outcome, ExtentsResult::Outcome::Cancelled);
    }
    const Measured halves = run(1 << 30, 0);
    EXPECT_EQ(halves.result.filesReadInHalves, 1);
    EXPECT_TRUE(sameMeasure(one, halves));
}
