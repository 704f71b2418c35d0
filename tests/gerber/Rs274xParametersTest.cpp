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

struct Rs274x {
    GerberHarness h;
    Rs274xParameters params{h.table, h.format};

    explicit Rs274x(Unit unit = Unit::Mm)
    {
        h.format.format = GerberFormat::RS274X;
        h.format.unit = unit;
        h.table.clearAll();
    }
    void run(const std::string& text)
    {
        CancelPoll poll(h.ui);
        GerberInterpreter interp(h.ctx, h.renderer(), poll, params);
        ByteReader in(text.data(), text.size());
        interp.run(in);
        m_clear = interp.state().polarity;
    }
    std::pair<std::string, std::string> row(int dCode) const
    {
        const int r = ApertureTable::rowOfDCode(dCode);
        return {h.table.shape(r), h.table.size(r)};
    }
    Lines macroLines() const
    {
        Lines out;
        for (int i = 1; i <= h.table.macroCount(); ++i) out.push_back(h.table.macroLine(i));
        return out;
    }
    Polarity m_clear = Polarity::Dark;
};

using Row = std::pair<std::string, std::string>;

}  // namespace

TEST(Rs274xParameters, StandardApertures)
{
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
    for (const Case& c : cases) {
        Rs274x x(c.unit);
        x.run(c.piece);
        EXPECT_EQ(x.row(10), c.row) << c.piece;
        EXPECT_EQ(x.h.table.fileField(), "未保存") << c.piece;
    }
    Rs274x multi;
    multi.run("%ADD10C,0.5*ADD11R,1X2*%");
    EXPECT_EQ(multi.row(11), Row("長方形", "1-2"));
    // A definition that cannot be read defines nothing and stops nothing.
    Rs274x bad;
    bad.h.table.setShape(1, "丸");
    bad.h.table.setSize(1, "1");
    EXPECT_NO_THROW(bad.run("%ADD10O,2*%\n%ADD11C,abc*%\n%ADD12C,1*%"));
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
    x.run("%AMRECT*\n21,1,$1,$2,0,0,0*%\n%AMRECTA*\n1,1,1,0,0*%\n%ADD20RECTA*%\n"
          "%AMTH*7,0,0,1.5,1,0.3,45*%\n%ADD21TH*%\n%AMTP*\n0 a thermal on the axes*\n7,0,0,2,1.5,0.2,0*%\n%ADD22TP*%\n"
          "%LPC*%\n");
    EXPECT_EQ(x.row(20), Row("Macro 4", "**********")) << "the macro of the whole name";
    EXPECT_EQ(x.row(21), Row("サーマル×", "1.5-1-0.3"));
    EXPECT_EQ(x.row(22), Row("サーマル＋", "2-1.5-0.2"));
    EXPECT_EQ(x.macroLines(), Lines({"RECT", "21,1,$1,$2,0,0,0", "END", "RECTA", "1,1,1,0,0", "END"}));
    EXPECT_EQ(x.m_clear, Polarity::Clear);
}

TEST(Rs274xParameters, ParameterCopies)
{
    Rs274x x;
    x.run("%AMCIRC*\n1,1,$1,0,0*%\n%ADD10CIRC,0.8*%\n"
          "%AMBOX*\n21,1,$1,$2,0,0,0*\n1,1,$1+$2,0,0*\n1,1,$1-$2,0,0*%\n%ADD11BOX,1X-0.5*%\n"
          "%AMHALF*$3=$1/2*\n1,1,$3,0,0*\n$4=1+2/4*\n1,1,$4,0,0*%\n%ADD12HALF,1*%\n"
          "%AMPROD*\n1,1,2x$1+1,0,0*%\n%ADD13PROD,3*%\n"
          "%AMNONE*\n1,1,$1,0,0*%\n%ADD14NONE*%\n");
    auto copyOf = [&](int dCode) {
        const std::string shape = x.row(dCode).first;
        int line = std::stoi(shape.substr(6));
        Lines out;
        while (x.h.table.macroLine(line) != "END") out.push_back(x.h.table.macroLine(line++));
        return out;
    };
    EXPECT_EQ(copyOf(10), Lines({"CIRC-D10", "1,1,0.8,0,0"}));
    EXPECT_EQ(copyOf(11), Lines({"BOX-D11", "21,1,1,-0.5,0,0,0", "1,1,0.5,0,0", "1,1,1.5,0,0"}));
    EXPECT_EQ(copyOf(12), Lines({"HALF-D12", "1,1,0.5,0,0", "1,1,0.75,0,0"}));
    EXPECT_EQ(copyOf(13), Lines({"PROD-D13", "1,1,7,0,0"})) << "x multiplies before the sum";
    EXPECT_EQ(copyOf(14), Lines({"NONE", "1,1,$1,0,0"})) << "no parameters: the template itself";
}

TEST(MacroExpressions, LeftToRightUnlessMultiplied)
{
    struct Case {
        const char* text;
        ExpressionKind kind;
        double value;
    } cases[] = {
        {"1+0.5", ExpressionKind::Field, 1.5},
        {"1--0.5", ExpressionKind::Field, 1.5},
        {"1+-0.5", ExpressionKind::Field, 0.5},
        {"-1+3", ExpressionKind::Field, 2},
        {"1+2/4", ExpressionKind::Assignment, 0.75},
        {"1+2x3", ExpressionKind::Field, 7},
        {"(1+2)x3", ExpressionKind::Field, 9},
        {"1+2+3+4+5+6+7+8+9+10+11+12+13", ExpressionKind::Field, 91},  // more than 11 terms
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(evaluateExpression(c.text, c.kind), c.value) << c.text;
    EXPECT_THROW(evaluateExpression("1+a", ExpressionKind::Field), PerlidoError);
    EXPECT_THROW(evaluateExpression("1/0", ExpressionKind::Assignment), PerlidoError);
    EXPECT_THROW(evaluateExpression("((((", ExpressionKind::Field), PerlidoError);
}

TEST(MacroExpressions, InchLinesBecomeMillimetres)
{
    struct Case {
        const char* inch;
        const char* mm;
    } cases[] = {
        {"1,1,0.1,0,0", "1,1,+2.54,0,0"},
        {"1,1,0.1,0,0,45", "1,1,+2.54,0,0"},
        {"20,1,0.01,0,0,1,0", "20,1,+0.254,0,0,+25.4,0,0"},
        {"2,1,0.01,0,0,1,0,30", "2,1,+0.254,0,0,+25.4,0,30"},
        {"21,1,0.1,0.05,-0.5,0,45", "21,1,+2.54,+1.27,-12.7,0,45"},
        {"4,1,2,0,0,0.1,0,0,0,30", "4,1,2,0,0,+2.54,0,0,0,30"},
        {"5,1,6,0,0,0.1,15", "5,1,6,0,0,+2.54,15"},
        {"6,0,0,0.1,0.01,0.01,3,0.005,0.12,0", "6,0,0,+2.54,+0.254,+0.254,3,+0.127,+3.048,0"},
        {"1,1,$1,$2,0", "1,1,$1,$2,0"},
        {"1,1,$1+0.1,0,0", "1,1,$1+2.54,0,0"},
        {"$3=$1+0.1", "$3=$1+2.54"},
        {"$3=$1/2", "$3=$1/2"},
        {"9,1,2,3", "9,1,2,3"},
    };
    for (const Case& c : cases) EXPECT_EQ(inchMacroLineToMm(c.inch), c.mm) << c.inch;
    EXPECT_THROW(inchMacroLineToMm("1,1,0.1$1,0,0"), PerlidoError);
}

TEST(Rs274xParameters, LimitsStopWithAMessage)
{
    Rs274x x;
    std::string many = "%AMBIG*\n";
    for (int i = 0; i < 1000; ++i) many += "1,1,1,0,0*\n";
    many += "%\n";
    try {
        x.run(many);
        FAIL();
    } catch (const PerlidoError& e) {
        EXPECT_EQ(std::string(e.what()), ApertureTable::macroLinesFullMessage());
    }
    Rs274x y;
    std::string macros;
    for (int i = 0; i < 5000; ++i) macros += "%AMM" + std::to_string(i) + "*7,0,0,1,0.5,0.1,0*%\n";
    EXPECT_THROW(y.run(macros), PerlidoError);
}

// Variables are numbered from $1: an assignment to $0 in a macro is refused with a message
// (it once wrote before the start of the assigned values); the definition defines nothing.
TEST(Rs274xParameters, AssignmentToVariableZeroStopsWithAMessage)
{
    Rs274x x;
    x.params.setUi(&x.h.ui);
    x.run("%AMMAC*\n$0=1*\n1,1,$1,0,0*%\n%ADD10MAC,1*%\n");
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
    EXPECT_EQ(x.row(69), Row("Macro 1", "**********")) << "the D number is the digits after ADD";
    EXPECT_TRUE(x.h.ui.messages.empty());
}

TEST(Rs274xParameters, BlanksAndUpperCaseProducts)
{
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
        x.run(std::string("%ADD10C, 0.2540*%\n") + c.text);
        EXPECT_EQ(x.row(10).first, "丸") << c.text;
        EXPECT_EQ(strToFloat(x.row(10).second), c.unit == Unit::Mm ? 0.254 : 0.254 * 25.4) << c.text;
        int line = std::stoi(x.row(11).first.substr(6));
        Lines copy;
        while (x.h.table.macroLine(line) != "END") copy.push_back(x.h.table.macroLine(line++));
        EXPECT_EQ(copy, c.copy) << c.text;
    }
}

TEST(Rs274xParameters, AMalformedDefinitionEmptiesItsRowOnly)
{
    Rs274x x;
    x.h.table.setShape(ApertureTable::rowOfDCode(125), "丸");
    x.h.table.setSize(ApertureTable::rowOfDCode(125), "1");
    x.params.setUi(&x.h.ui);
    x.h.ui.answerYes = true;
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
