// Colour names of the settings file: the 51 names, colour texts both ways, and the
// concrete colours that printing uses for system colours.
#include "platform/ColourNames.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>
#include <set>

using namespace perlido;

// The round trip goes through colourToText, so every named value must come back to itself, whether
// it is written as a name or as a $ number.
TEST(ColourNames, FiftyOneDistinctNamesEachReadBackToItsValue)
{
    const auto& names = colourNames();
    ASSERT_EQ(names.size(), 51u);
    std::set<std::string> seen;
    for (const auto& c : names) {
        EXPECT_TRUE(seen.insert(c.name).second) << c.name;
        EXPECT_EQ(textToColour(c.name), c.value) << c.name;
        EXPECT_EQ(textToColour(colourToText(c.value)), c.value) << c.name;
    }
}

TEST(ColourNames, ColourToText)
{
    // Exact name matches are written as names, and any other value as $ and eight hex digits,
    // system colours and kColourNone included; clRed is 0x0000FF, so red sits in the low byte.
    struct Case { Colour value; const char* text; } cases[] = {
        {0x000000, "clBlack"}, {0x0000FF, "clRed"}, {0xFF0000, "clBlue"}, {0x008080, "clOlive"},
        {0xA4A0A0, "clMedGray"}, {0xF0FBFF, "clCream"}, {0xFFFFFF, "clWhite"},
        {0x00C08040, "$00C08040"}, {0x000001, "$00000001"},
        {0xFF00000F, "$FF00000F"},  // system colours are written as numbers
        {kColourNone, "$1FFFFFFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(colourToText(c.value), c.text);
}

TEST(ColourNames, TextToColour)
{
    // Names match regardless of case, $ hex takes either case, and plain decimal is read too, with
    // -1 wrapping to 0xFFFFFFFF.
    struct Case { const char* text; Colour value; } cases[] = {
        {"clLime", 0x00FF00}, {"CLLIME", 0x00FF00}, {"clbtnface", 0xFF00000F},
        {"clInfoBk", 0xFF000018}, {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
        {"$00FF00", 0x00FF00}, {"$ff00000f", 0xFF00000F}, {"255", 255}, {"-1", 0xFFFFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(textToColour(c.text), c.value) << c.text;

    // An unknown name, empty text, an inner or trailing space, a # prefix or a name with extra
    // characters is refused, and the message quotes the text as given.
    for (const char* text : {"clPink", "", "cl Lime", "12 ", "#FF0000", "clLime2"}) {
        try {
            textToColour(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const PerlidoError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' は整数ではありません");
        }
    }
}

// System colours map to concrete ones; none, default and unknown system colours print black, and
// any other value keeps its low 24 bits, so 0x02123456 gives 0x123456.
TEST(ColourNames, PrintableColourOfSystemColours)
{
    EXPECT_EQ(printableColour(textToColour("clBtnFace")), 0xC8D0D4u);
    EXPECT_EQ(printableColour(textToColour("clWindow")), kWhite);
    EXPECT_EQ(printableColour(textToColour("clWindowText")), kBlack);
    EXPECT_EQ(printableColour(kColourNone), kBlack);
    EXPECT_EQ(printableColour(kColourDefault), kBlack);
    EXPECT_EQ(printableColour(0xFF0000FF), kBlack);  // no such system colour
    EXPECT_EQ(printableColour(0x00123456), 0x123456u);
    EXPECT_EQ(printableColour(0x02123456), 0x123456u);
}
