// ColourNames: the name table, colour texts and the concrete colours of system colours.
#include "platform/ColourNames.h"

#include "platform/Convert.h"
#include "platform/Errors.h"

#include <cstdio>

namespace perlido {

namespace {

constexpr int kStandardCount = 20;

constexpr Colour systemColour(int index) { return kSystemColourFlag | Colour(index); }

// The classic desktop scheme, $00BBGGRR by system colour index (0 ... 30). Indexes
// without an entry of their own (25) fall back to black.
constexpr Colour kClassicScheme[] = {
    0xC8D0D4,  //  0 scroll bar
    0xA56E3A,  //  1 desktop background
    0x6A240A,  //  2 active caption
    0x808080,  //  3 inactive caption
    0xC8D0D4,  //  4 menu
    0xFFFFFF,  //  5 window
    0x000000,  //  6 window frame
    0x000000,  //  7 menu text
    0x000000,  //  8 window text
    0xFFFFFF,  //  9 caption text
    0xC8D0D4,  // 10 active border
    0xC8D0D4,  // 11 inactive border
    0x808080,  // 12 application workspace
    0x6A240A,  // 13 highlight
    0xFFFFFF,  // 14 highlighted text
    0xC8D0D4,  // 15 button face
    0x808080,  // 16 button shadow
    0x808080,  // 17 grey text
    0x000000,  // 18 button text
    0xC8D0D4,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x404040,  // 21 3D dark shadow
    0xC8D0D4,  // 22 3D light
    0x000000,  // 23 tooltip text
    0xE1FFFF,  // 24 tooltip background
    0x000000,  // 25 (unused index)
    0x800000,  // 26 hot-tracked item
    0xF0CAA6,  // 27 active caption gradient
    0xC0C0C0,  // 28 inactive caption gradient
    0x6A240A,  // 29 highlighted menu item
    0xC8D0D4,  // 30 menu bar
};

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

const std::vector<NamedColour>& colourNames()
{
    // Built once; the table itself is constant.
    static const std::vector<NamedColour> names = {
        {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000},
        {"clOlive", 0x008080}, {"clNavy", 0x800000}, {"clPurple", 0x800080},
        {"clTeal", 0x808000}, {"clGray", 0x808080}, {"clSilver", 0xC0C0C0},
        {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
        {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
        // System colours, by system colour index.
        {"clScrollBar", systemColour(0)}, {"clBackground", systemColour(1)},
        {"clActiveCaption", systemColour(2)}, {"clInactiveCaption", systemColour(3)},
        {"clMenu", systemColour(4)}, {"clWindow", systemColour(5)},
        {"clWindowFrame", systemColour(6)}, {"clMenuText", systemColour(7)},
        {"clWindowText", systemColour(8)}, {"clCaptionText", systemColour(9)},
        {"clActiveBorder", systemColour(10)}, {"clInactiveBorder", systemColour(11)},
        {"clAppWorkSpace", systemColour(12)}, {"clHighlight", systemColour(13)},
        {"clHighlightText", systemColour(14)}, {"clBtnFace", systemColour(15)},
        {"clBtnShadow", systemColour(16)}, {"clGrayText", systemColour(17)},
        {"clBtnText", systemColour(18)}, {"clInactiveCaptionText", systemColour(19)},
        {"clBtnHighlight", systemColour(20)}, {"cl3DDkShadow", systemColour(21)},
        {"cl3DLight", systemColour(22)}, {"clInfoText", systemColour(23)},
        {"clInfoBk", systemColour(24)}, {"clHotLight", systemColour(26)},
        {"clGradientActiveCaption", systemColour(27)},
        {"clGradientInactiveCaption", systemColour(28)},
        {"clMenuHighlight", systemColour(29)},
        {"clNone", kColourNone}, {"clDefault", kColourDefault},
    };
    return names;
}

std::string colourToText(Colour value)
{
    const auto& names = colourNames();
    for (int i = 0; i < kStandardCount; ++i)
        if (names[std::size_t(i)].value == value) return names[std::size_t(i)].name;
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", unsigned(value));
    return text;
}

std::optional<Colour> tryTextToColour(const std::string& text)
{
    for (const NamedColour& c : colourNames())
        if (equalsIgnoringCase(text, c.name)) return c.value;
    int value;
    if (tryStrToInt(text, value)) return Colour(std::uint32_t(value));
    return std::nullopt;
}

Colour textToColour(const std::string& text)
{
    if (const auto value = tryTextToColour(text)) return *value;
    return Colour(std::uint32_t(strToInt(text)));  // throws the conversion message
}

Colour printableColour(Colour value)
{
    if ((value & kSystemColourFlag) == kSystemColourFlag) {
        const std::size_t index = value & 0xFF;
        return index < std::size(kClassicScheme) ? kClassicScheme[index] : kBlack;
    }
    if (value == kColourNone || value == kColourDefault) return kBlack;
    return value & 0xFFFFFF;
}

}  // namespace perlido
