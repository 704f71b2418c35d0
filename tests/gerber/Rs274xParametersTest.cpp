// RS-274X parameter blocks through the drawing pass: layer polarity, aperture definitions
// of every type, polygons as macros, macros with their bodies, thermals and parameter
// copies, and the arithmetic and inch conversion of macro lines.
#include "GerberHarness.h"

#include "gerber/MacroExpressions.h"
#include "gerber/Rs274xParameters.h"
#include "platform/Convert.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace perlido;
using perlido::test::GerberHarness;
using Lines = std::vector<std::string>;

namespace {

// Feeds RS-274X text through a GerberInterpreter whose parameter handler is an Rs274xParameters
// bound to the harness's aperture table and format, then reads back what the table holds. Each ADD
// writes a shape name and size text into its D code's row. Macros, polygons and macro uses with
// parameters add lines to the table's macro list, closed by "END", and a macro row reads "Macro n"
// with n the line its lines start at. evaluateExpression and storedMacroLine, the arithmetic under
// macro lines, are also checked alone.
struct Rs274x {
    GerberHarness h;
    // Declared after h so that h.table and h.format exist when the handler is built, since members
    // are constructed in declaration order.
    Rs274xParameters params{h.table, h.format};

    explicit Rs274x(Unit unit = Unit::Mm)
    {
        h.format.format = GerberFormat::RS274X;
        h.format.unit = unit;
        // Emptying the table means any row found afterwards came from the text just run.
        h.table.clearAll();
    }
    // Each call builds a new poll and interpreter, so interpreter state such as polarity starts
    // afresh, while the table and params carry over between calls.
    void run(const std::string& text)
    {
        CancelPoll poll(h.ui);
        GerberInterpreter interp(h.ctx, h.renderer(), poll, params);
        ByteReader in(text.data(), text.size());
        interp.run(in);
        // Polarity is copied out before the interpreter is destroyed at the end of the call.
        m_clear = interp.state().polarity;
    }
    std::pair<std::string, std::string> row(int dCode) const
    {
        // Rows are looked up by D code through rowOfDCode, so cases name D codes rather than rows.
        const int r = ApertureTable::rowOfDCode(dCode);
        return {h.table.shape(r), h.table.size(r)};
    }
    Lines macroLines() const
    {
        Lines out;
        // Macro lines are numbered from 1 up to macroCount.
        for (int i = 1; i <= h.table.macroCount(); ++i) out.push_back(h.table.macroLine(i));
        return out;
    }
    // Holds the polarity of the last run; it stays Dark until a run ends in Clear.
    Polarity m_clear = Polarity::Dark;
};

using Row = std::pair<std::string, std::string>;

}  // namespace

TEST(Rs274xParameters, StandardApertures)
{
    // The cases show how sizes are ordered and trimmed: 0.3X0.8 gives "0.8-0.3" with the larger
    // first, zero hole sizes are dropped, equal R sides make a square, and inch values are
    // multiplied by 25.4 (0.01 becomes 0.254).
    struct Case {
        const char* piece;
        Unit unit;
        Row row;
    } cases[] = {
        {"%ADD10C,0.8*%", Unit::Mm, {"丸", "0.8"}},
        {"%ADD10C,0.8X0.3*%", Unit::Mm, {"丸ドーナツ", "0.8-0.3"}},
        {"%ADD10C,0.3X0.8*%", Unit::Mm, {"丸ドーナツ", "0.8-0.3"}},
        {"%ADD10C,1X0.4X0.2*%", Unit::Mm, {"丸ドーナツ", "1-0.4-0.2"}},
        {"%ADD10C,1X0X0*%", Unit::Mm, {"丸", "1"}},
        {"%ADD10R,2*%", Unit::Mm, {"正方形", "2"}},
        {"%ADD10R,1X1*%", Unit::Mm, {"正方形", "1"}},
        {"%ADD10R,1X2*%", Unit::Mm, {"長方形", "1-2"}},
        {"%ADD10R,2X1X0.5*%", Unit::Mm, {"角ドーナツ", "2-1-0.5"}},
        {"%ADD10R,2X1X0.5X0.3*%", Unit::Mm, {"角ドーナツ", "2-1-0.5-0.3"}},
        {"%ADD10R,2X1X0.5X0*%", Unit::Mm, {"角ドーナツ", "2-1-0.5"}},
        {"%ADD10O,2X1*%", Unit::Mm, {"楕円形", "2-1"}},
        {"%ADD10O,2X1X0.5*%", Unit::Mm, {"楕円ドーナツ", "2-1-0.5"}},
        {"%ADD10O,2X1X0.5X0.2*%", Unit::Mm, {"楕円ドーナツ", "2-1-0.5-0.2"}},
        {"%ADD10C,0.01*%", Unit::Inch, {"丸", "0.254"}},
        {"%ADD10R,0.1X0.05*%", Unit::Inch, {"長方形", "2.54-1.27"}},
        {"%ADD010C,0.5*%", Unit::Mm, {"丸", "0.5"}},
        {"%ADD10M,1*%", Unit::Mm, {"", ""}},  // a one-letter macro name is taken for a type
        {"%ADD10C,0.5*ADD11R,1X2*%", Unit::Mm, {"丸", "0.5"}},
    };
    // Each case gets a fresh fixture so that no row carries over from the one before.
    for (const Case& c : cases) {
        Rs274x x(c.unit);
        x.run(c.piece);
        EXPECT_EQ(x.row(10), c.row) << c.piece;
        // Every definition leaves the table's file field holding the expected text.
        EXPECT_EQ(x.h.table.fileField(), "未保存") << c.piece;
    }
    Rs274x multi;
    // Both definitions in one block are taken, not just the first.
    multi.run("%ADD10C,0.5*ADD11R,1X2*%");
    EXPECT_EQ(multi.row(11), Row("長方形", "1-2"));
    // A definition that cannot be read defines nothing and stops nothing.
    Rs274x bad;
    // A row is filled before the bad text runs, so a definition that fails has something in the
    // table it could leave or clear.
    bad.h.table.setShape(1, "丸");
    bad.h.table.setSize(1, "1");
    EXPECT_NO_THROW(bad.run("%ADD10O,2*%\n%ADD11C,abc*%\n%ADD12C,1*%"));
    // An oblong needs two sizes and "abc" is no number; both rows end empty and D12, defined after
    // them, is still written.
    EXPECT_EQ(bad.row(10), Row("", ""));
    EXPECT_EQ(bad.row(11), Row("", ""));
    EXPECT_EQ(bad.row(12), Row("丸", "1"));
}

TEST(Rs274xParameters, PolygonsBecomeMacros)
{
    Rs274x x;
    x.run("%ADD15P,1X8*%\n%ADD16P,1X6X0X0.3*%\n%ADD17P,1X4X30X0.3*%\n");
    const Lines lines = x.macroLines();
    EXPECT_EQ(x.row(15), Row("Macro 2", "**********"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "END");
    EXPECT_EQ(lines[1], "POLMAC2");
    // The first vertex of an octagon lies at 22.5 degrees.
    EXPECT_EQ(lines[2].substr(0, 28), "4,1,8,0.461939766255643,0.19");
    EXPECT_EQ(lines[3], "END");
    EXPECT_EQ(x.row(16), Row("Macro 5", "**********"));
    EXPECT_EQ(lines[6], "END") << "rotation 0: no hole line";
    EXPECT_EQ(x.row(17), Row("Macro 8", "**********"));
    EXPECT_EQ(lines[9], "1,0,0.3,0,0");
    EXPECT_EQ(lines[10], "END");
}

TEST(Rs274xParameters, MacrosThermalsAndNames)
{
    Rs274x x;
    // Each of TH and TP holds one primitive 7 and becomes a thermal row, not a macro. TP's body
    // also starts with a comment.
    x.run("%AMRECT*\n21,1,$1,$2,0,0,0*%\n%AMRECTA*\n1,1,1,0,0*%\n%ADD20RECTA*%\n"
          "%AMTH*7,0,0,1.5,1,0.3,45*%\n%ADD21TH*%\n%AMTP*\n0 a thermal on the axes*\n7,0,0,2,1.5,0.2,0*%\n%ADD22TP*%\n"
          "%LPC*%\n");
    EXPECT_EQ(x.row(20), Row("Macro 4", "**********")) << "the macro of the whole name";
    // With rotation 45 the thermal is recorded as one shape name, with rotation 0 (row 22) as
    // another, each sized outer-inner-gap.
    EXPECT_EQ(x.row(21), Row("サーマル×", "1.5-1-0.3"));
    EXPECT_EQ(x.row(22), Row("サーマル＋", "2-1.5-0.2"));
    // Only RECT and RECTA leave macro lines; the thermal macros store none.
    EXPECT_EQ(x.macroLines(), Lines({"RECT", "21,1,$1,$2,0,0,0", "END", "RECTA", "1,1,1,0,0", "END"}));
    EXPECT_EQ(x.m_clear, Polarity::Clear);
}

TEST(Rs274xParameters, ParameterCopies)
{
    Rs274x x;
    x.run("%AMCIRC*\n1,1,$1,0,0*%\n%ADD10CIRC,0.8*%\n"
          "%AMBOX*\n21,1,$1,$2,0,0,0*\n1,1,$1+$2,0,0*\n1,1,$1-$2,0,0*%\n%ADD11BOX,1X-0.5*%\n"
          "%AMHALF*$3=$1/2*\n1,1,$3,0,0*\n$4=1+2/4*\n1,1,$4,0,0*\n$4=$4+$3*\n1,1,$4,0,0*%\n%ADD12HALF,1*%\n"
          "%AMPROD*\n1,1,2x$1+1,0,0*%\n%ADD13PROD,3*%\n"
          "%AMNONE*\n1,1,$1,0,0*%\n%ADD14NONE*%\n");
    // A row's shape reads "Macro n", so substr(6) is n; lines are collected from there up to END.
    auto copyOf = [&](int dCode) {
        const std::string shape = x.row(dCode).first;
        int line = std::stoi(shape.substr(6));
        Lines out;
        while (x.h.table.macroLine(line) != "END") out.push_back(x.h.table.macroLine(line++));
        return out;
    };
    // A use with parameters makes a copy named after the macro and D code, with each $ replaced by
    // its value.
    EXPECT_EQ(copyOf(10), Lines({"CIRC-D10", "1,1,0.8,0,0"}));
    // $1 = 1 and $2 = -0.5: $1+$2 = 0.5 and $1-$2 = 1.5.
    EXPECT_EQ(copyOf(11), Lines({"BOX-D11", "21,1,1,-0.5,0,0,0", "1,1,0.5,0,0", "1,1,1.5,0,0"}));
    // $3 = 1/2 = 0.5; $4 = 1+2/4 = 1.5; then $4 = 1.5+0.5 = 2.
    EXPECT_EQ(copyOf(12), Lines({"HALF-D12", "1,1,0.5,0,0", "1,1,1.5,0,0", "1,1,2,0,0"}))
        << "/ before +, and assignments see the values assigned before them";
    EXPECT_EQ(copyOf(13), Lines({"PROD-D13", "1,1,7,0,0"})) << "x multiplies before the sum";
    EXPECT_EQ(copyOf(14), Lines({"NONE-D14", "1,1,0,0,0"})) << "no parameters: a variable without a value is 0";
}

TEST(MacroExpressions, ProductsAndQuotientsBeforeSums)
{
    // $1 = 0.8, $2 = -0.5, and every other variable is 0.
    const MacroVariables variables = [](int n) { return n == 1 ? 0.8 : n == 2 ? -0.5 : 0.0; };
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1+0.5", 1.5},
        {"1--0.5", 1.5},
        {"1+-0.5", 0.5},
        {"-1+3", 2},
        {"1+2/4", 1.5},
        {"1.8+1X0+0.1", 1.9},
        {"1+2x3", 7},
        {"8/4/2", 1},
        {"1-2-3", -4},
        {"(1+2)x3", 9},
        {"$1X0.5-$2", 0.9},
        {"0.0000-$1x$2", 0.4},
        {"$3+$12", 0},
        {"1+2+3+4+5+6+7+8+9+10+11+12+13", 91},
    };
    for (const Case& c : cases) EXPECT_NEAR(evaluateExpression(c.text, variables), c.value, 1e-12) << c.text;
    // Refused: an unknown letter, division by zero, unclosed brackets, a trailing operator, an
    // empty text, a variable right after a number, and $0.
    for (const char* bad : {"1+a", "1/0", "((((", "1+", "", "0.1$1", "$0+1"})
        EXPECT_THROW(evaluateExpression(bad, variables), PerlidoError) << bad;
    // Called without variables, any $ reference throws.
    EXPECT_THROW(evaluateExpression("$1+1"), PerlidoError) << "no variables outside a definition";
}

// Stored macro lines: fields of constants are computed and, in an inch file, only the
// lengths among them converted; fields with variables wait for a definition.
TEST(MacroExpressions, StoredLinesComputeConstantsAndConvertInchLengths)
{
    // In an inch line, constant length fields are multiplied by 25.4 and written with a "+" sign,
    // while exposures, counts and rotations stay as written. For example "1.8+1X0+0.1" is 1.9 and
    // becomes +48.26. The same field in mm is stored as plain 1.9.
    struct Case {
        const char* written;
        bool inch;
        const char* stored;
    } cases[] = {
        {"1,1,0.1,0,0", true, "1,1,+2.54,0,0"},
        {"1,1,0.1,0,0,45", true, "1,1,+2.54,0,0"},
        {"20,1,0.01,0,0,1,0", true, "20,1,+0.254,0,0,+25.4,0,0"},
        {"2,1,0.01,0,0,1,0,30", true, "2,1,+0.254,0,0,+25.4,0,30"},
        {"21,1,0.1,0.05,-0.5,0,45", true, "21,1,+2.54,+1.27,-12.7,0,45"},
        {"4,1,2,0,0,0.1,0,0,0,30", true, "4,1,2,0,0,+2.54,0,0,0,30"},
        {"5,1,6,0,0,0.1,15", true, "5,1,6,0,0,+2.54,15"},
        {"6,0,0,0.1,0.01,0.01,3,0.005,0.12,0", true, "6,0,0,+2.54,+0.254,+0.254,3,+0.127,+3.048,0"},
        {"1,0,1.8+1X0+0.1,0,0", true, "1,0,+48.26,0,0"},
        {"21,1,2X0.05,0.1/2,0,0,30+15", true, "21,1,+2.54,+1.27,0,0,45"},
        {"1,0,1.8+1X0+0.1,0,0", false, "1,0,1.9,0,0"},
        {"1,1,$1,$2,0", true, "1,1,$1,$2,0"},
        {"1,1,$1+0.1,0,0", true, "1,1,$1+0.1,0,0"},
        {"$3=$1+0.1", true, "$3=$1+0.1"},
        {"9,1,2+3", true, "9,1,2+3"},
    };
    // Fields holding variables, and lines of primitive 9, are stored exactly as written.
    for (const Case& c : cases) EXPECT_EQ(storedMacroLine(c.written, c.inch), c.stored) << c.written;
    // An expression ending in "+" cannot be computed even in a mm line.
    EXPECT_THROW(storedMacroLine("1,1,1.8+,0,0", false), PerlidoError);
}

TEST(Rs274xParameters, LimitsStopWithAMessage)
{
    Rs274x x;
    // One macro of 1000 circle lines, each of which would be stored, runs into the macro line
    // limit.
    std::string many = "%AMBIG*\n";
    for (int i = 0; i < 1000; ++i) many += "1,1,1,0,0*\n";
    many += "%\n";
    try {
        x.run(many);
        FAIL();
    } catch (const PerlidoError& e) {
        // The error text is the table's own full message, not a generic one.
        EXPECT_EQ(std::string(e.what()), ApertureTable::macroLinesFullMessage());
    }
    Rs274x y;
    std::string macros;
    // Five thousand single-thermal macros also end in a PerlidoError, even though thermals store
    // no lines.
    for (int i = 0; i < 5000; ++i) macros += "%AMM" + std::to_string(i) + "*7,0,0,1,0.5,0.1,0*%\n";
    EXPECT_THROW(y.run(macros), PerlidoError);
}

// Variables are numbered from $1: an assignment to $0 in a macro is refused with a message
// (it once wrote before the start of the assigned values); the definition defines nothing.
TEST(Rs274xParameters, AssignmentToVariableZeroStopsWithAMessage)
{
    Rs274x x;
    // The handler is given the harness's ui so its warning lands in messages.
    x.params.setUi(&x.h.ui);
    x.run("%AMMAC*\n$0=1*\n1,1,$1,0,0*%\n%ADD10MAC,1*%\n");
    // The refused macro leaves D10's row empty.
    EXPECT_EQ(x.row(10), Row("", ""));
    ASSERT_EQ(x.h.ui.messages.size(), 1u);
    EXPECT_NE(x.h.ui.messages[0].text.find("'$0=1' は正しい変数番号ではありません"), std::string::npos)
        << x.h.ui.messages[0].text;
}

TEST(Rs274xParameters, MacroNamesMatchWhole)
{
    Rs274x x;
    // ROUNDRECT would need $9 ... $11, which the definition does not give.
    x.run("%AMROUNDRECT*\n21,1,$9,$10,$11,0,0*%\n%AMROUNDRECTNOHOLE*\n21,1,$1,$2,0,0,0*%\n"
          "%ADD66ROUNDRECTNOHOLE,0.5X0.3*%\n%ADD67ROUND,1*%\n%ADD68ROUNDRECTNOHOLEX*%\n%ADD069ROUNDRECT*%\n");
    EXPECT_EQ(x.row(66), Row("Macro 7", "**********"));
    EXPECT_EQ(x.h.table.macroLine(7), "ROUNDRECTNOHOLE-D66");
    EXPECT_EQ(x.h.table.macroLine(8), "21,1,0.5,0.3,0,0,0");
    EXPECT_EQ(x.row(67), Row("", "")) << "a part of a name names no macro";
    EXPECT_EQ(x.row(68), Row("", "")) << "nor does a longer name";
    EXPECT_EQ(x.row(69), Row("Macro 10", "**********")) << "the D number is the digits after ADD";
    EXPECT_EQ(x.h.table.macroLine(10), "ROUNDRECT-D69");
    EXPECT_TRUE(x.h.ui.messages.empty());
}

TEST(Rs274xParameters, BlanksAndUpperCaseProducts)
{
    // The cases show blanks after commas and around "=" being ignored, and upper-case X
    // multiplying in bodies. In mm with $1 = 1 and $2 = 0.5: $4 = 0, $3 = 2, and $1X$2+1 = 1.5.
    struct Case {
        Unit unit;
        const char* text;
        Lines copy;  // the parameter copy of D11
    } cases[] = {
        {Unit::Mm, "%AMBL*\n0 a comment, with blanks*\n$4 = $2X0.0000*\n$3 = $1 X 2*\n1, 1, $3, $4, 0*\n21,1,$1X$2+1,$1,0,0,0*%\n"
                   "%ADD11BL, 1X0.5*%\n",
         {"BL-D11", "1,1,2,0,0", "21,1,1.5,1,0,0,0"}},
        {Unit::Inch, "%AMBL*\n$3 = $1X2*\n1, 1, $3, $1X2+0.1, 0*%\n%ADD11BL, 0.1*%\n",
         {"BL-D11", "1,1,5.08,7.62,0"}},
    };
    for (const Case& c : cases) {
        Rs274x x(c.unit);
        // A blank after the comma of a standard definition is skipped too, giving 0.254 mm, or
        // 0.254 x 25.4 in an inch file.
        x.run(std::string("%ADD10C, 0.2540*%\n") + c.text);
        EXPECT_EQ(x.row(10).first, "丸") << c.text;
        EXPECT_EQ(strToFloat(x.row(10).second), c.unit == Unit::Mm ? 0.254 : 0.254 * 25.4) << c.text;
        int line = std::stoi(x.row(11).first.substr(6));
        Lines copy;
        while (x.h.table.macroLine(line) != "END") copy.push_back(x.h.table.macroLine(line++));
        EXPECT_EQ(copy, c.copy) << c.text;
    }
}

namespace {

// The lines of the macro a D code's row refers to, from its name line.
Lines macroOf(const Rs274x& x, int dCode)
{
    const std::string shape = x.row(dCode).first;
    // A row that does not name a macro gives no lines.
    if (shape.rfind("Macro ", 0) != 0) return {};
    int line = std::stoi(shape.substr(6));
    Lines out;
    while (line <= x.h.table.macroCount() && x.h.table.macroLine(line) != "END") out.push_back(x.h.table.macroLine(line++));
    return out;
}

}  // namespace

// Comments are skipped wherever they stand: a whole body on the header's line, a comment
// between primitives, a comment ending in a comma, a thermal after a comment.
TEST(Rs274xParameters, CommentsInOneLineBodies)
{
    Rs274x x;
    // Each "0 ..." text up to its "*" is dropped, whether it sits on the header's line, between
    // primitives, ends in a comma, or comes before a thermal.
    x.run("%AMBOX*0 Rounded rectangle pad*21,1,2,1,0,0,0*1,1,0.5,1,0*%\n%ADD11BOX*%\n"
          "%AMTWO*\n1,1,1,0,0*0 second,\n1,1,2,0,0*%\n%ADD12TWO*%\n"
          "%AMTH*0 Thermal relief*7,0,0,1.5,1,0.3,45*%\n%ADD13TH*%\n"
          "%AMLAST*\n  0 indented comment*\n21,1,1,1,0,0,0*0 trailing comment*%\n%ADD14LAST*%\n");
    EXPECT_EQ(macroOf(x, 11), Lines({"BOX", "21,1,2,1,0,0,0", "1,1,0.5,1,0"}));
    EXPECT_EQ(macroOf(x, 12), Lines({"TWO", "1,1,1,0,0", "1,1,2,0,0"}));
    EXPECT_EQ(x.row(13), Row("サーマル×", "1.5-1-0.3"));
    EXPECT_EQ(macroOf(x, 14), Lines({"LAST", "21,1,1,1,0,0,0"}));
    EXPECT_TRUE(x.h.ui.messages.empty());

    // A composed file keeps its comments among the lines.
    GerberHarness h;
    h.format.format = GerberFormat::RS274X;
    Rs274xParameters keep(h.table, h.format, false, true);
    CancelPoll poll(h.ui);
    GerberInterpreter interp(h.ctx, h.renderer(), poll, keep);
    const std::string text = "%AMBOX*0 Rounded rectangle pad*21,1,2,1,0,0,0*%\n%ADD11BOX*%\n";
    ByteReader in(text.data(), text.size());
    interp.run(in);
    EXPECT_EQ(h.table.macroLine(1), "BOX");
    EXPECT_EQ(h.table.macroLine(2), "0 Rounded rectangle pad");
    EXPECT_EQ(h.table.macroLine(3), "21,1,2,1,0,0,0");
}

// Macro names of Mentor Expedition: blanks, "/", "." and "X" belong to the name, which the
// definition names whole; inside the body X multiplies, in the definition it separates.
TEST(Rs274xParameters, NamesWithBlanksSlashesAndPoints)
{
    Rs274x x;
    // In a name, blanks, "/", "." and X belong to the name. In ADD13 the name ends at the comma
    // and X then separates the parameters 0.8 and 1.6, so $3 = 0.8X0.5 = 0.4.
    x.run("%AMRECT 1.2X0.6/ROT45*\n$1=1.20000*\n$2=0.60000*\n$4=$2X0.0000*\n21,1,$1,$2,$4,$4,45.0000*\n%\n"
          "%AMRECT 1.2X0.6/ROT90*\n21,1,1.2,0.6,0,0,90*\n%\n"
          "%AMPAD 0.8X1.6*\n$3=$1X0.5000*\n21,1,$1,$2,$3,0,0*\n%\n"
          "%ADD11RECT 1.2X0.6/ROT45*%\n%ADD12RECT 1.2X0.6/ROT90*%\n%ADD13PAD 0.8X1.6,0.8X1.6*%\n"
          "%ADD14RECT 1.2X0.6*%\n");
    // ADD11 gives no parameters, yet its body's assignments ($4 = 0.6X0 = 0) still make a copy.
    // 45.0000 is kept as written.
    EXPECT_EQ(macroOf(x, 11), Lines({"RECT 1.2X0.6/ROT45-D11", "21,1,1.2,0.6,0,0,45.0000"}));
    // A body with neither variables nor parameters is used where it stands, under its own name.
    EXPECT_EQ(macroOf(x, 12), Lines({"RECT 1.2X0.6/ROT90", "21,1,1.2,0.6,0,0,90"}));
    EXPECT_EQ(macroOf(x, 13), Lines({"PAD 0.8X1.6-D13", "21,1,0.8,1.6,0.4,0,0"}));
    EXPECT_EQ(x.row(14), Row("", "")) << "a part of a name names no macro";
    EXPECT_TRUE(x.h.ui.messages.empty());
}

// In an inch file a field with variables is computed from the values as written and then
// converted once; exposures, counts and rotations are never converted.
TEST(Rs274xParameters, InchFieldsWithVariablesAreConvertedOnce)
{
    Rs274x x(Unit::Inch);
    x.run("%AMHEX*5,$3,$4,$5X2,0,$1,$2*%\n%ADD10HEX,0.5X30X1X6X0.1*%\n"
          "%AMSLOT*\n21,1,$1,$1/4,0,0,0*\n1,1,$2x2+0.1,$1/2,0*\n$3=$1-0.1*\n4,1,2,0,0,$3,0,0,0,$3X100*%\n"
          "%ADD11SLOT,0.6X0.05*%\n");
    // $1..$5 = 0.5, 30, 1, 6, 0.1: the diameter $5X2 = 0.2 becomes 5.08 and y 0.5 becomes 12.7,
    // while the exposure 1, count 6 and rotation 30 stay as they are.
    EXPECT_EQ(macroOf(x, 10), Lines({"HEX-D10", "5,1,6,5.08,0,12.7,30"}));
    const Lines slot = macroOf(x, 11);
    ASSERT_EQ(slot.size(), 4u);
    // $1 = 0.6 becomes 15.24 and $1/4 = 0.15 becomes 3.81.
    EXPECT_EQ(slot[1], "21,1,15.24,3.81,0,0,0");
    // $2x2+0.1 = 0.2 becomes 5.08 and $1/2 = 0.3 becomes 7.62.
    EXPECT_EQ(slot[2], "1,1,5.08,7.62,0");
    // The outline's count stays 2 and its rotation, computed from a length, is no length.
    EXPECT_EQ(slot[3], "4,1,2,0,0,12.7,0,0,0,50");
}

// A macro that cannot be computed drops the one aperture that uses it, with a warning that
// names the file, the line and the macro; the other definitions and the job go on.
TEST(Rs274xParameters, MacrosThatCannotBeComputedDropTheirApertureOnly)
{
    Rs274x x;
    x.params.setUi(&x.h.ui);
    // BAD has a broken constant expression and VAR a broken one with a variable. TV's thermal
    // fields come from parameters; it too is refused below.
    x.run("%AMBAD*1,1,1.8+,0,0*%\n%AMOK*1,1,1,0,0*%\n%ADD10BAD*%\n%ADD11OK*%\n"
          "%AMVAR*1,1,$1+,0,0*%\n%ADD12VAR,1*%\n%AMTV*7,0,0,$1,$2,$3,0*%\n%ADD13TV,1X0.8X0.1*%\n"
          "%ADD14OK*%\n");
    EXPECT_EQ(x.row(10), Row("", ""));
    EXPECT_EQ(macroOf(x, 11), Lines({"OK", "1,1,1,0,0"}));
    EXPECT_EQ(x.row(12), Row("", ""));
    EXPECT_EQ(x.row(13), Row("", ""));
    // OK still serves D14 after the failures.
    EXPECT_EQ(macroOf(x, 14), Lines({"OK", "1,1,1,0,0"}));
    ASSERT_EQ(x.h.ui.messages.size(), 3u);
    EXPECT_NE(x.h.ui.messages[0].text.find(
                  " の 3 行目: アパーチャマクロ「BAD」を計算できないため、D10 は未設定として扱います。\n'1.8+'"),
              std::string::npos)
        << x.h.ui.messages[0].text;
    EXPECT_NE(x.h.ui.messages[1].text.find("アパーチャマクロ「VAR」を計算できないため、D12"), std::string::npos);
    EXPECT_NE(x.h.ui.messages[2].text.find("アパーチャマクロ「TV」を計算できないため、D13"), std::string::npos);
    for (const auto& m : x.h.ui.messages) EXPECT_EQ(m.type, MsgType::Warning);
}

TEST(Rs274xParameters, AMalformedDefinitionEmptiesItsRowOnly)
{
    Rs274x x;
    // D125's row is filled first so the malformed definition can be seen emptying it.
    x.h.table.setShape(ApertureTable::rowOfDCode(125), "丸");
    x.h.table.setSize(ApertureTable::rowOfDCode(125), "1");
    x.params.setUi(&x.h.ui);
    x.h.ui.answerYes = true;
    // "0.03260.326" has two decimal points and cannot be read. The answer yes lets the pass go
    // past the D125 selection on to D126.
    x.run("G04 a board*\n%FSLAX24Y24*%\n%ADD125R,0.03260.326*%\n%ADD126C,0.5*%\n"
          "%AMBOX*\n21,1,$1,$2,0,0,0*%\n%ADD127BOX,1Xabcdefghijklmnopqrstuvwxyz0123456789ABCDEF*%\n"
          "D125*\nX0Y0D03*\nD126*\n");
    EXPECT_EQ(x.row(125), Row("", ""));
    EXPECT_EQ(x.row(126), Row("丸", "0.5"));
    EXPECT_EQ(x.row(127), Row("", ""));
    ASSERT_EQ(x.h.ui.messages.size(), 3u);
    EXPECT_EQ(x.h.ui.messages[0].type, MsgType::Warning);
    EXPECT_EQ(x.h.ui.messages[0].buttons, MsgButtons::Ok);
    EXPECT_NE(x.h.ui.messages[0].text.find(" の 3 行目: "), std::string::npos) << x.h.ui.messages[0].text;
    EXPECT_NE(x.h.ui.messages[0].text.find("「ADD125R,0.03260.326」"), std::string::npos);
    // The text is cut at 40 characters.
    EXPECT_NE(x.h.ui.messages[1].text.find("「ADD127BOX,1Xabcdefghijklmnopqrstuvwxyz01」"), std::string::npos)
        << x.h.ui.messages[1].text;
    // A use of the D code is a use of an aperture that is not set.
    EXPECT_EQ(x.h.ui.messages[2].text, "アパーチャ(D125)がセットされていません。処理を続行しますか？");
}
