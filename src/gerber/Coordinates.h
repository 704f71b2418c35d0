// Coordinates: the format statements (FS, MO, G70/G71/G90/G91) that change
// GerberInFormat, the zero-filling of coordinate texts, and the decoding of X, Y, I and J
// words into millimetres and printer pixels.
#pragma once

#include "gerber/GerberInFormat.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace perlido {

// DecimalDivisor, TotalDigits and UnitCode from the format record.
void deriveNumberFormat(const GerberInFormat& format, NumberFormat& number);
// Only the divisor and the total digits, as an FS recomputes them.
void deriveDigits(const GerberInFormat& format, NumberFormat& number);

// FS: text is what follows "FS" in the parameter, including its last character (which is
// not scanned).
void applyFS(const std::string& text, GerberInFormat& format, NumberFormat& number);
// MO: text is what follows "MO".
void applyMO(const std::string& text, GerberInFormat& format, NumberFormat& number);

// A board point (mm) on the page under a job's mapping (device pixels, Y down): scaled and
// truncated to whole pixels, moved by the offsets, Y flipped about FlipBase unless mirrored.
// Both print jobs place through it; the interpreter decodes X and Y words one axis at a time.
int deviceXOf(const DeviceMapping& mapping, double xMm);
int deviceYOf(const DeviceMapping& mapping, double yMm);
Point boardToDevice(const DeviceMapping& mapping, double xMm, double yMm);

// A page pixel back in board millimetres under a job's mapping: the scale, the offsets and
// the flip (or the mirror) undone. The inverse of boardToDevice up to its truncation to
// whole pixels.
struct BoardPoint {
    double xMm = 0;
    double yMm = 0;
};
BoardPoint boardPointOf(const DeviceMapping& mapping, double x, double y);

// Zero-filling never makes a coordinate text longer than this many digits (and its sign).
// Every value of that length is out of range, so a larger digit count gives the
// conversion message for the value rather than a text of a billion zeros.
inline constexpr int kMaxFilledDigits = 20;

// Zero-filling of a coordinate text without "." under trailing-zero suppression; an empty
// text becomes "0".
std::string normaliseCoordinate(const std::string& text, ZeroSuppress suppress, int totalDigits);

// The integer of a coordinate text without ".", as zero-filling and strToInt give it,
// decoded in place: an optional "-" and digits, the zeros of trailing-zero suppression
// multiplied in. False for every other text and for values that may not fit 32 bits: those
// take the general way (normaliseCoordinate, strToInt), which also words the message.
bool quickInteger(std::string_view text, ZeroSuppress suppress, int totalDigits, int& value);

// The same for a text already scanned: an optional "-" (negative) and digitCount digits of
// the given magnitude.
inline bool filledInteger(std::int64_t magnitude, std::size_t digitCount, bool negative, ZeroSuppress suppress,
                          int totalDigits, int& value)
{
    std::int64_t v = magnitude;
    if (suppress == ZeroSuppress::TZ) {
        const std::size_t size = digitCount + (negative ? 1 : 0);
        const std::size_t want = std::size_t(std::clamp(totalDigits, 0, kMaxFilledDigits)) + (negative ? 1 : 0);
        for (std::size_t n = size; n < want; ++n) {
            if (v > 0x100000000LL) return false;
            v *= 10;
        }
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = int(v);
    return true;
}

// A run of a value's characters (digits, "-", "." and "+") as it stands in a buffer, with
// what the decoding needs to know of it, found in one pass.
struct ValueRun {
    std::size_t length = 0;      // characters in the run
    bool plus = false;           // a "+" among them
    bool point = false;          // a "." among them
    bool plainInteger = false;   // an optional leading "-" and 1 ... 10 digits, nothing else
    bool negative = false;       // the leading "-" of a plain integer
    std::size_t digits = 0;
    std::int64_t magnitude = 0;  // the digits' value when there are at most ten
};

// The digits at the start of eight bytes, taken as one 64-bit word (first byte lowest):
// how many there are (0 ... 8), with value their value. A byte is a digit when it lies
// 0 ... 9 above "0"; the digits are then shifted to the top of the word, so that the
// places they leave read as leading zeros, and added in pairs, fours and eights.
inline unsigned leadingDigits8(const unsigned char* p, std::uint64_t& value)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    // A byte below "0" borrows from the bytes after it, which are past the first non-digit
    // and not looked at; one above "9" sets its top bit here or once 0x76 is added.
    const std::uint64_t x = word - 0x3030303030303030ULL;
    const std::uint64_t above = (x | (x + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
    const unsigned n = above == 0 ? 8u : unsigned(__builtin_ctzll(above)) / 8;
    if (n == 0) return 0;
    std::uint64_t d = x << (8 * (8 - n));
    d = ((d * 10) + (d >> 8)) & 0x00FF00FF00FF00FFULL;     // two digits in each 16 bits
    d = ((d * 100) + (d >> 16)) & 0x0000FFFF0000FFFFULL;   // four in each 32 bits
    value = (d & 0xFFFFFFFFULL) * 10000 + (d >> 32);
    return n;
#else
    unsigned n = 0;
    value = 0;
    for (unsigned d; n < 8 && (d = unsigned(p[n]) - '0') <= 9; ++n) value = value * 10 + d;
    return n;
#endif
}

inline ValueRun scanValueRun(const unsigned char* p, std::size_t size)
{
    ValueRun r;
    const unsigned char* const end = p + size;
    const unsigned char* q = p;
    if (q < end && *q == '-') {
        r.negative = true;
        ++q;
    }
    // The digits first: most values are nothing else.
    const unsigned char* const first = q;
    std::uint64_t magnitude = 0;  // wraps past 19 digits; only read for ten or fewer
    unsigned inWord = 8;  // digits among eight bytes taken at once; fewer than 8 end them
    if (end - q >= 8) {
        inWord = leadingDigits8(q, magnitude);
        q += inWord;
    }
    if (inWord == 8)
        for (unsigned d; q < end && (d = unsigned(*q) - '0') <= 9; ++q) magnitude = magnitude * 10 + d;
    r.digits = std::size_t(q - first);
    r.magnitude = std::int64_t(magnitude);
    bool other = false;
    for (; q < end; ++q) {
        const unsigned char c = *q;
        if (c >= '0' && c <= '9') ++r.digits;
        else if (c == '-') other = true;
        else if (c == '.') other = r.point = true;
        else if (c == '+') other = r.plus = true;
        else break;
    }
    r.length = std::size_t(q - p);
    r.plainInteger = !other && r.digits >= 1 && r.digits <= 10;
    return r;
}

// The usual coordinate value where it stands in a read buffer of size bytes: an optional
// "-" and one to eight digits, ended within the buffer by a character that neither belongs
// to it nor lets it go on (a digit, "-", ".", "+", a line break). Returns its length, with
// the integer it fills to; 0 for any other value, which the general rules then take.
inline std::size_t plainValue(const unsigned char* p, std::size_t size, ZeroSuppress suppress, int totalDigits,
                              int& quick)
{
    if (size < 10) return 0;
    const bool negative = p[0] == '-';
    std::uint64_t magnitude = 0;
    const unsigned digits = leadingDigits8(p + (negative ? 1 : 0), magnitude);
    if (digits == 0) return 0;
    const std::size_t length = digits + (negative ? 1 : 0);
    const unsigned char after = p[length];
    if ((after >= '0' && after <= '9') || after == '-' || after == '.' || after == '+' || after == '\r' ||
        after == '\n')
        return 0;
    if (!filledInteger(std::int64_t(magnitude), digits, negative, suppress, totalDigits, quick)) return 0;
    return length;
}

// Whether word (a short text) is exactly lit.
template <std::size_t N>
inline bool wordIs(std::string_view word, const char (&lit)[N])
{
    return word.size() == N - 1 && std::char_traits<char>::compare(word.data(), lit, N - 1) == 0;
}

// The coordinate state of one file pass.
//
// The arc code compares the start and end of an arc in file units: the coordinate value
// divided by 10^d (d decimal digits), before inch conversion, scale and offsets. For a
// value written without "." that is CurrentXRaw / 10^d on X, and on Y it is CurrentYMm
// itself (the millimetres are already the divided value). The two forms part ways for a
// value written with "." (already in file units, so it must not be divided again), in
// inch files (CurrentYMm is multiplied by 25.4) and in incremental files (CurrentYMm is
// accumulated, CurrentXRaw is not). So the decoder also keeps the positions in file units
// directly, with the same bookkeeping as the raw and millimetre values: the value as the
// millimetre formula forms it (accumulated where the coordinates are incremental) before
// the factor 25.4. In an absolute millimetre file written without "." they are exactly
// CurrentXRaw / 10^d and CurrentYMm.
struct CoordinateState {
    double accumX = 0, accumY = 0;
    double currentXRaw = 0, previousXRaw = 0;
    double currentYMm = 0, previousYMm = 0;
    double currentXUnits = 0, previousXUnits = 0;  // xe, xs of an arc
    double currentYUnits = 0, previousYUnits = 0;  // ye, ys of an arc
    double currentXMm = 0;  // the point in board millimetres (Y: currentYMm)
    Point currentPoint;
    int arcOffsetI = 0, arcOffsetJ = 0;
    double rawI = 0, rawJ = 0;  // the latest I and J values as written
    double rawIUnits = 0;       // the latest I in file units (rawI / 10^d, or as written with ".")
    double arcIMm = 0, arcJMm = 0;  // the latest I and J in board millimetres
};

// Decodes the value text of an X, Y, I or J word. xInBlock / yInBlock say whether the
// current block has had an X / Y word before this one (for the arc start bookkeeping of I
// and J). arcIRaw is the job's integer of the latest I written without ".".
class CoordinateDecoder {
public:
    CoordinateDecoder(const GerberInFormat& format, const NumberFormat& number,
                      const DeviceMapping& mapping)
        : m_format(format), m_number(number), m_mapping(mapping) {}

    // quick, when given, is the text's integer as quickInteger gives it.
    void decode(char letter, std::string_view text, CoordinateState& state, int& arcIRaw,
                bool xInBlock, bool yInBlock, const int* quick = nullptr) const;

    // The millimetres of a value text, as an absolute X or Y word gives them (also I, J).
    double absoluteMm(const std::string& normalised, double* written) const;

private:
    double divide(double value) const;
    void placeWord(char letter, double written, double units, double mm, CoordinateState& s) const;

    const GerberInFormat& m_format;
    const NumberFormat& m_number;
    const DeviceMapping& m_mapping;
};

// The message given when an RS-274X file gives coordinates before its FS.
std::string missingFormatStatementMessage();

}  // namespace perlido
