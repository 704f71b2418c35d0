// Convert: the strict number conversions and number texts that the program's files and
// settings rely on, with the run-time's conventions and messages.
#pragma once

#include <cstdint>
#include <string>

namespace perlido {

// Optional leading blanks, optional sign, decimal digits or "$" and hex digits; the
// value must fit 32 bits. Anything else throws "'<text>' は整数ではありません" (the text cut
// at 40 characters, as every conversion message quotes it).
int strToInt(const std::string& text);
bool tryStrToInt(const std::string& text, int& value);

// Leading and trailing blanks, optional sign, digits with "." as decimal point, optional
// exponent. Anything else throws "'<text>' は正しい浮動小数点値ではありません".
double strToFloat(const std::string& text);
bool tryStrToFloat(const std::string& text, double& value);

// General float-to-text form: at most 15 significant digits, no trailing zeros or point,
// exponent form ("1E-6", "1.5E20") only when the decimal exponent is below -5 or at least 15.
std::string floatToStr(double value);

// Round to the nearest integer, halves to the even neighbour.
std::int64_t roundHalfEven(long double value);
// Cut toward zero.
std::int64_t truncToward0(long double value);

// Device coordinates are kept within this many pixels of the origin, so that sums and
// differences of two of them never overflow.
inline constexpr std::int64_t kDeviceLimit = 1000000000;
int clampDevice(std::int64_t value);

// Pixel count of a length in mm at a print scale: trunc(mm * scale / mmPerPixel), formed
// in extended precision from the single-precision scale and the double pixel size.
int lengthToPixels(double mm, float scale, double mmPerPixel);
// The same, always formed in extended precision (what the quick path must agree with).
int lengthToPixelsExtended(double mm, float scale, double mmPerPixel);

}  // namespace perlido
