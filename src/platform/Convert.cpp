// Convert: strict conversions, general float form, rounding.
#include "platform/Convert.h"

#include "platform/Errors.h"
#include "platform/Strings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace perlido {

static bool isBlank(char c) { return c == ' '; }

bool tryStrToInt(const std::string& text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i >= text.size()) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * base + d;
        if (v > 0x100000000LL) return false;
    }
    if (negative) v = -v;
    if (base == 16) {
        // Hex texts name a 32-bit pattern: $FFFFFFFF is -1.
        if (v > 0xFFFFFFFFLL || v < std::numeric_limits<std::int32_t>::min()) return false;
        value = int(std::int32_t(std::uint32_t(v)));
        return true;
    }
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return false;
    value = int(v);
    return true;
}

int strToInt(const std::string& text)
{
    int v;
    if (!tryStrToInt(text, v)) throw PerlidoError("'" + cutForMessage(text) + "' は整数ではありません");
    return v;
}

bool tryStrToFloat(const std::string& text, double& value)
{
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    // Check the form: sign, digits with at most one point, at least one digit, exponent.
    std::size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < e; ++i) {
        if (text[i] >= '0' && text[i] <= '9') ++digits;
        else if (text[i] == '.' && !point) point = true;
        else break;
    }
    if (digits == 0) return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < e && text[i] >= '0' && text[i] <= '9') { ++i; ++expDigits; }
        if (expDigits == 0) return false;
    }
    if (i != e) return false;
    std::size_t start = b;
    if (text[start] == '+') ++start;
    double v = 0;
    const auto r = std::from_chars(text.data() + start, text.data() + e, v);
    if (r.ec == std::errc::result_out_of_range) return false;
    if (r.ec != std::errc() || r.ptr != text.data() + e) {
        // from_chars takes no form like "5." with a trailing exponent-free point? It does;
        // anything it still refuses is no number.
        return false;
    }
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

double strToFloat(const std::string& text)
{
    double v;
    if (!tryStrToFloat(text, v)) throw PerlidoError("'" + cutForMessage(text) + "' は正しい浮動小数点値ではありません");
    return v;
}

std::string floatToStr(double value)
{
    if (value == 0 || !std::isfinite(value)) return value == 0 ? "0" : (std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF"));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);  // d.dddddddddddddde±XX: 15 digits
    std::string s = buf;
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    const std::size_t ePos = s.find('e');
    int exponent = std::atoi(s.c_str() + ePos + 1);
    std::string digits = s.substr(0, 1) + s.substr(2, ePos - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    if (exponent < -5 || exponent >= 15) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        out = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    } else {
        if (digits.size() <= std::size_t(exponent) + 1) {
            out = digits + std::string(std::size_t(exponent) + 1 - digits.size(), '0');
        } else {
            out = digits.substr(0, std::size_t(exponent) + 1) + "." + digits.substr(std::size_t(exponent) + 1);
        }
    }
    return negative ? "-" + out : out;
}

static std::int64_t clampToInt64(long double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 9.0e18L) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.0e18L) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(v);
}

// The program never changes the rounding mode, so rintl rounds halves to even as nearbyintl
// would; nearbyintl also saves and restores the floating-point environment, which costs
// many times the rounding itself.
std::int64_t roundHalfEven(long double value) { return clampToInt64(std::rintl(value)); }

// The conversion to an integer cuts toward zero by itself.
std::int64_t truncToward0(long double value) { return clampToInt64(value); }

int clampDevice(std::int64_t value)
{
    if (value > kDeviceLimit) return int(kDeviceLimit);
    if (value < -kDeviceLimit) return int(-kDeviceLimit);
    return int(value);
}

int lengthToPixelsExtended(double mm, float scale, double mmPerPixel)
{
    return clampDevice(truncToward0((long double)mm * (long double)scale / (long double)mmPerPixel));
}

// Every coordinate of a file passes through here, and extended precision is slow. The
// quotient formed in double (the length times the pixels a millimetre makes at this scale,
// which a job keeps) lies within a few units in its last place of the extended one, so
// wherever it is not that close to a whole number both cut to the same pixel; only the
// rest (a length on a pixel boundary, NaN, huge values) takes the extended path.
int lengthToPixels(double mm, float scale, double mmPerPixel)
{
    thread_local double knownScale = 0, knownMmPerPixel = 0, pixelsPerMm = 0;
    if (double(scale) != knownScale || mmPerPixel != knownMmPerPixel) {
        knownScale = double(scale);
        knownMmPerPixel = mmPerPixel;
        pixelsPerMm = double(scale) / mmPerPixel;
    }
    const double q = mm * pixelsPerMm;
    const double size = std::fabs(q);
    if (size < 1.0e9) {
        const double whole = std::trunc(q);
        const double fraction = std::fabs(q - whole);
        const double margin = size * 1.0e-12 + 1.0e-300;
        if (fraction > margin && fraction < 1.0 - margin) return int(whole);
    }
    return lengthToPixelsExtended(mm, scale, mmPerPixel);
}

}  // namespace perlido
