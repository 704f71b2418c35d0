// Telling an RS-274X file from an RS-274D file by its text.
#include "TestSupport.h"

#include "gerber/FormatDetect.h"

#include <gtest/gtest.h>

#include <string>

using namespace perlido;

// Checks that detectGerberFormat reads a text as RS-274X only when a "%" followed (past line
// breaks) by two upper-case letters comes before any X or Y coordinate or D01 to D03 word.
// Aperture selections such as D10 do not decide, and a G04 comment hides everything up to its "*".
// A FormatScanner fed one byte at a time must reach the same answer. detectFileFormat looks only
// at the first kFormatLookLimit bytes of a file and gives no answer for a path it cannot read.
TEST(FormatDetect, ParameterBlocksBeforeTheFirstDrawingWordMakeRs274x)
{
    // Short aliases keep each case row to its name, its text and one letter.
    const GerberFormat X = GerberFormat::RS274X, D = GerberFormat::RS274D;
    struct Case {
        const char* name;
        const char* text;
        GerberFormat expected;
    } cases[] = {
        {"modern header with file attributes",
         "G04 #@! TF.GenerationSoftware,SomeCAD,Pcbnew,7.0.1*\n%TF.FileFunction,Copper,L1,Top*%\n"
         "%FSLAX46Y46*%\nG04 Gerber Fmt 4.6, Leading zero omitted, Abs format (unit mm)*\n%MOMM*%\n"
         "%ADD10C,0.150000*%\nD10*\nX10000000Y10000000D02*\n",
         X},
        {"old RS-274X with only FS and MO", "G75*\nG70*\n%FSLAX24Y24*%\n%MOIN*%\nX3937Y3937D02*\n", X},
        {"RS-274D with comments holding %",
         "%\nG04 Copper 100% fill, 35%MO not a parameter*\nG04 %FS in a comment*\nG54D10*\n"
         "X10000Y10000D02*\nM02*\n%FSLAX24Y24*%\n",
         D},
        {"an aperture selection before the first %", "G04 old style*\nG54D10*\nD11*\n%FSLAX33Y33*%\n%MOMM*%\n", X},
        {"a D02 before the first %", "D2*\n%FSLAX33Y33*%\n", D},
        {"a D01 with a leading zero", "G01D001*%MOMM*%", D},
        {"a coordinate first", "X100Y100D02*\n%MOMM*%\n", D},
        {"a signed coordinate first", "Y-5*\n%MOMM*%\n", D},
        {"a line break between % and the letters", "%\nFSLAX24Y24*%\n", X},
        {"the tape's rewind stop and words only", "%\nG90*\nX0Y0D02*\nM02*\n%\n", D},
        {"lower case letters are no parameter", "%fslax24y24*%\n", D},
        {"a D03 at the very end", "G04 x*\nD03", D},
        {"a comment never ended hides the rest", "G04 no end %FSLAX24Y24\n%MOMM", D},
        {"empty file", "", D},
        {"blanks only", "\r\n \r\n", D},
    };
    // The case name is streamed so that a failure names the case rather than just the row.
    for (const Case& c : cases) EXPECT_EQ(detectGerberFormat(c.text), c.expected) << c.name;
}

TEST(FormatDetect, TextArrivingInPiecesGivesTheSameAnswer)
{
    // The "%" ends one line and "MOMM" starts the next, so the answer only appears once bytes from
    // separate feed calls are joined. G54D10 before them is a selection and decides nothing.
    const std::string text = "G04 head*\nG54D10*\n%\nMOMM*%\nX1Y1D03*\n";
    FormatScanner scanner;
    // feed returns true once it has decided, and the loop stops there.
    for (char c : text)
        if (scanner.feed(std::string_view(&c, 1))) break;
    EXPECT_TRUE(scanner.decided());
    EXPECT_EQ(scanner.format(), GerberFormat::RS274X);
}

TEST(FormatDetect, FilesAreLookedAtFromTheirStartOnly)
{
    test::TempDir dir;
    EXPECT_EQ(detectFileFormat(dir.write("x.gbr", "%FSLAX24Y24*%\n%MOIN*%\nX1Y1D03*\n")), GerberFormat::RS274X);
    EXPECT_EQ(detectFileFormat(dir.write("d.gbr", "D10*X1Y1D03*M02*")), GerberFormat::RS274D);
    // A parameter block after more than the look's limit of comments is not seen.
    std::string longHead;
    while (longHead.size() <= kFormatLookLimit) longHead += "G04 a long header of comments only.........*\n";
    // The header is grown until its length exceeds kFormatLookLimit, so "%MOMM" lies past the
    // look. With only comments seen, the answer falls back to RS-274D.
    EXPECT_EQ(detectFileFormat(dir.write("late.gbr", longHead + "%MOMM*%\n")), GerberFormat::RS274D);
    // Nothing is said of a file that cannot be read: the job reports it.
    EXPECT_EQ(detectFileFormat(dir.file("gone.gbr")), std::nullopt);
    // A directory, like a missing file, gives nullopt rather than a format.
    EXPECT_EQ(detectFileFormat(dir.path()), std::nullopt);
}
