// ColourNames: colour texts as the settings file keeps them. A colour is a $00BBGGRR value;
// twenty standard colours and the system colours of the platform also have names. A
// system colour is a value $FF0000nn (nn the system colour index) and stands for "the
// colour the desktop uses for that element", and clNone/clDefault are markers rather
// than colours; printing maps all of them to concrete colours with printableColour().
#pragma once

#include "platform/Canvas.h"

#include <optional>
#include <string>
#include <vector>

namespace perlido {

struct NamedColour {
    const char* name;
    Colour value;
};

inline constexpr Colour kSystemColourFlag = 0xFF000000;
inline constexpr Colour kColourNone = 0x1FFFFFFF;
inline constexpr Colour kColourDefault = 0x20000000;

// All 51 names: the 20 standard colours first, then the system colours.
const std::vector<NamedColour>& colourNames();

// The standard name of a value that is one of the 20 standard colours, else "$" and eight
// upper-case hex digits ("$00C08040"). System colours are written as numbers too.
std::string colourToText(Colour value);

// A name (any of the 51, case-insensitive) or an integer text (decimal or "$" hex, as
// strToInt reads it); anything else throws "'<text>' は整数ではありません".
Colour textToColour(const std::string& text);
std::optional<Colour> tryTextToColour(const std::string& text);

// A concrete $00BBGGRR colour for drawing: system colours become the classic desktop
// scheme's colour of that element (button face light grey, window white, window text
// black, ...), clNone and clDefault become black, and other values keep their low
// 24 bits.
Colour printableColour(Colour value);

}  // namespace perlido
