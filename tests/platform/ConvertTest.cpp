// Strict conversions and the general float form, as the program's files rely on them.
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <limits>

using namespace perlido;

TEST(Convert, StrToIntAcceptsWhatTheRunTimeAccepts)
{
    // Leading blanks, signs, "$" hex and both ends of the int range are taken; "010" is read as
    // decimal 10, and "$FFFFFFFF" gives -1, so hex text wraps into the signed range instead of
    // being refused.
    struct Case { const char* text; int value; } cases[] = {
        {"0", 0}, {"  12", 12}, {"-5", -5}, {"+7", 7}, {"010", 10}, {"$1F", 31},
        {"$FFFFFFFF", -1}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(strToInt(c.text), c.value) << c.text;
}

TEST(Convert, StrToIntRefusesEverythingElseWithTheRunTimeMessage)
{
    // Trailing blanks, fractions, a lone sign or "$", and decimal values past the int range are
    // refused; each must throw PerlidoError quoting the text, and a normal return counts as a
    // failure.
    for (const char* text : {"", "-", "--5", "12 ", "1.5", "12a", "2147483648", "$", "99999999999"}) {
        try {
            strToInt(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const PerlidoError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' は整数ではありません");
        }
    }
}

TEST(Convert, StrToFloat)
{
    // Unlike strToInt, strToFloat lets blanks through on both sides.
    EXPECT_DOUBLE_EQ(strToFloat(" 1.5 "), 1.5);
    EXPECT_DOUBLE_EQ(strToFloat("-0.25"), -0.25);
    EXPECT_DOUBLE_EQ(strToFloat(".5"), 0.5);
    EXPECT_DOUBLE_EQ(strToFloat("5."), 5.0);
    EXPECT_DOUBLE_EQ(strToFloat("1e3"), 1000.0);
    // Comma decimals, a second point, an exponent without digits, hex and "nan" must all throw.
    for (const char* text : {"", "-", "1,5", "1.2.3", "abc", "1e", "0x10", "nan"})
        EXPECT_THROW(strToFloat(text), PerlidoError) << text;
}

TEST(Convert, FloatToStrGeneralForm)
{
    // Plain digits go down to 0.00001, and 1E-6 switches to "E" with no leading zeros; 15 integer
    // digits print plainly but 1e15 takes the exponent, double(1.36f) shows its float error, and
    // 25.4*0.01 prints as 0.254.
    struct Case { double value; const char* text; } cases[] = {
        {1.0, "1"}, {0.5, "0.5"}, {-2.25, "-2.25"}, {0.00001, "0.00001"}, {0.000001, "1E-6"},
        {1.5e20, "1.5E20"}, {double(1.36f), "1.36000001430511"}, {25.4 * 0.01, "0.254"},
        {123456789012345.0, "123456789012345"}, {1e15, "1E15"}, {100.0, "100"},
    };
    for (const auto& c : cases) EXPECT_EQ(floatToStr(c.value), c.text) << c.value;
}

TEST(Convert, RoundingAndTruncation)
{
    // Exact halves go to the even neighbour, so 2.5 and -2.5 give 2 and -2 while 3.5 gives 4.
    EXPECT_EQ(roundHalfEven(2.5L), 2);
    EXPECT_EQ(roundHalfEven(3.5L), 4);
    EXPECT_EQ(roundHalfEven(-2.5L), -2);
    EXPECT_EQ(truncToward0(-2.7L), -2);
    // Scale 2.0, 0.125 mm per pixel: 10 mm is 160 pixels.
    EXPECT_EQ(lengthToPixels(10.0, 2.0f, 0.125), 160);
    // Huge lengths stay within the device limit instead of overflowing.
    EXPECT_EQ(lengthToPixels(1e30, 1.0f, 0.0423), kDeviceLimit);
}

// The quick double-precision path gives the pixel of the extended-precision one for the
// lengths files hold: metric and inch grids, pixel boundaries (0.127 mm is 3 pixels at 600
// dpi), odd scales, negative and huge values.
TEST(Convert, QuickLengthToPixelsAgreesWithExtendedPrecision)
{
    // 6 dpis, 6 scales, 7 steps and 40001 multiples make 10,080,252 comparisons; ASSERT_EQ stops
    // at the first disagreement rather than flooding the output.
    const double dpis[] = {96, 300, 360, 600, 1200, 2400};
    const float scales[] = {1.0f, 2.0f, 0.5f, 1.36f, 0.3f, 3.7f};
    const double steps[] = {0.001, 0.0001, 0.0254, 0.00254, 0.127, 25.4 / 600, 0.1};
    for (double dpi : dpis) {
        const double mmPerPixel = 25.4 / dpi;
        for (float scale : scales) {
            for (double step : steps) {
                for (long long k = -20000; k <= 20000; ++k) {
                    // Multiples of grid steps land on or next to pixel boundaries, where the
                    // rounding of this product decides the pixel.
                    const double mm = double(k) * step;
                    ASSERT_EQ(lengthToPixels(mm, scale, mmPerPixel), lengthToPixelsExtended(mm, scale, mmPerPixel))
                        << mm << " mm, scale " << scale << ", " << dpi << " dpi";
                }
            }
        }
    }
    // Signed zeros, subnormals, huge values, infinity and NaN must also give the same pixel on
    // both paths.
    const double odd[] = {0.0, -0.0, 1e-310, -1e-310, 1e8, -1e8, 4.2e11, 1e30, -1e30,
                          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (double mm : odd) EXPECT_EQ(lengthToPixels(mm, 1.0f, 25.4 / 600), lengthToPixelsExtended(mm, 1.0f, 25.4 / 600)) << mm;
}

// A text from a file is quoted by a message cut at 40 characters, never inside a character.
TEST(Convert, MessagesQuoteAtMostFortyCharacters)
{
    // The limit counts characters, not bytes: exactly 40 is left alone, and 45 three-byte "桁" are
    // cut after the 40th with "…" added.
    EXPECT_EQ(cutForMessage(std::string(40, '7')), std::string(40, '7'));
    EXPECT_EQ(cutForMessage(std::string(41, '7')), std::string(40, '7') + "…");
    std::string wide;
    for (int i = 0; i < 45; ++i) wide += "桁";
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "桁";
    EXPECT_EQ(cutForMessage(wide), forty + "…");

    // A million-digit text shows that both conversion messages quote only the cut text; the
    // appended "x" makes it invalid as a float.
    const std::string runaway(1000000, '9');
    try {
        strToInt(runaway);
        ADD_FAILURE();
    } catch (const PerlidoError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + std::string(40, '9') + "…' は整数ではありません");
    }
    try {
        strToFloat(runaway + "x");
        ADD_FAILURE();
    } catch (const PerlidoError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + std::string(40, '9') + "…' は正しい浮動小数点値ではありません");
    }
}
