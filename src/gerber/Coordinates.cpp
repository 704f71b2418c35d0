// Coordinates: format statements and coordinate decoding.
#include "gerber/Coordinates.h"

#include "platform/Convert.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cstdint>

namespace perlido {

void deriveDigits(const GerberInFormat& format, NumberFormat& number)
{
    static const struct { const char* text; int divisor; } kDivisors[] = {
        {"1", 10}, {"2", 100}, {"3", 1000}, {"4", 10000}, {"5", 100000}, {"6", 1000000},
    };
    // Only a decimal count of exactly "1" to "6" sets the divisor, so "4" gives 10000 and a
    // written 12345 decodes to 1.2345; any other text leaves the divisor as it was, and if it is
    // still 0 divide throws.
    for (const auto& d : kDivisors)
        if (format.decimalDigits == d.text) number.decimalDivisor = d.divisor;
    // The counts come unchecked from the settings file; their sum is formed wide and held
    // within what zero-filling ever uses, so that no count can overflow it.
    const std::int64_t total = std::int64_t(strToInt(format.integerDigits)) + strToInt(format.decimalDigits);
    // Negative sums clamp to 0 and large ones to kMaxFilledDigits; counts "2" and "4" give 6.
    number.totalDigits = int(std::clamp<std::int64_t>(total, 0, kMaxFilledDigits));
}

void deriveNumberFormat(const GerberInFormat& format, NumberFormat& number)
{
    deriveDigits(format, number);
    number.unitCode = format.unit == Unit::Mm ? 1 : 2;
}

void applyFS(const std::string& text, GerberInFormat& format, NumberFormat& number)
{
    // The last character (the parameter's "*") is not scanned.
    const std::size_t end = text.empty() ? 0 : text.size() - 1;
    for (std::size_t i = 0; i < end; ++i) {
        switch (text[i]) {
        case 'L': format.suppress = ZeroSuppress::LZ; break;
        case 'T': format.suppress = ZeroSuppress::TZ; break;
        case 'A': format.type = CoordType::Absolute; break;
        case 'I': format.type = CoordType::Incremental; break;
        // For "LAX24Y24*" the X sets integer digits "2" and decimal digits "4"; a short text such
        // as "X2*" leaves the decimal field empty.
        case 'X':
            // The X digits count for both axes; the digit fields take what is there.
            format.integerDigits = i + 1 < end ? std::string(1, text[i + 1]) : std::string();
            format.decimalDigits = i + 2 < end ? std::string(1, text[i + 2]) : std::string();
            i += 2;
            break;
        default: break;
        }
    }
    deriveDigits(format, number);
}

void applyMO(const std::string& text, GerberInFormat& format, NumberFormat& number)
{
    const std::string unit = text.substr(0, 2);
    // Any other unit text keeps the unit in force; unitCode follows it either way.
    if (unit == "MM") format.unit = Unit::Mm;
    else if (unit == "IN") format.unit = Unit::Inch;
    number.unitCode = format.unit == Unit::Mm ? 1 : 2;
    format.code = GerberCode::Ascii;
}

std::string normaliseCoordinate(const std::string& text, ZeroSuppress suppress, int totalDigits)
{
    std::string out = text;
    // Only texts without "." under trailing-zero suppression are filled: "-12" with 6 total digits
    // wants 7 characters and becomes "-120000".
    if (suppress == ZeroSuppress::TZ && out.find('.') == std::string::npos) {
        const std::size_t want = std::size_t(std::clamp(totalDigits, 0, kMaxFilledDigits)) +
                                 (out.find('-') != std::string::npos ? 1 : 0);
        if (out.size() < want) out.append(want - out.size(), '0');
    }
    if (out.empty()) out = "0";
    return out;
}

std::string missingFormatStatementMessage()
{
    return "座標の桁数が決まっていません（FS パラメータがありません）。フォーマットを確認して下さい。";
}

bool quickInteger(std::string_view text, ZeroSuppress suppress, int totalDigits, int& value)
{
    const std::size_t size = text.size();
    const bool negative = size > 0 && text[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    if (size <= start || size - start > 10) return false;
    std::int64_t v = 0;
    for (std::size_t i = start; i < size; ++i) {
        // Unsigned subtraction turns a character below "0" into a large value, so one comparison
        // rejects characters on both sides of the digits.
        const unsigned d = unsigned(text[i]) - '0';
        if (d > 9) return false;
        v = v * 10 + d;
    }
    return filledInteger(v, size - start, negative, suppress, totalDigits, value);
}

namespace {
bool hasPoint(const std::string& text) { return text.find('.') != std::string::npos; }
}  // namespace

double CoordinateDecoder::divide(double value) const
{
    if (m_number.decimalDivisor == 0) throw PerlidoError(missingFormatStatementMessage());
    return value / m_number.decimalDivisor;
}

double CoordinateDecoder::absoluteMm(const std::string& normalised, double* written) const
{
    double mm;
    if (normalised.find('.') != std::string::npos) {
        mm = strToFloat(normalised);
        if (written) *written = mm;
    } else {
        const int n = strToInt(normalised);
        if (written) *written = n;
        mm = divide(n);
    }
    if (m_number.unitCode == 2) mm *= 25.4;
    return mm;
}

void CoordinateDecoder::decode(char letter, std::string_view text, CoordinateState& s,
                               int& arcIRaw, bool xInBlock, bool yInBlock, const int* known) const
{
    // The usual word: X or Y of an absolute file as a plain integer already decoded. It
    // takes the same steps as the general way below, without the others' branches.
    if (known && (letter == 'X' || letter == 'Y') && m_number.unitCode != 0 &&
        m_format.type != CoordType::Incremental) {
        // With divisor 1000 in an inch file, a known 12345 gives 12.345 file units and 313.563 mm.
        const double written = *known;
        const double units = divide(*known);
        const double mm = m_number.unitCode == 2 ? units * 25.4 : units;
        placeWord(letter, written, units, mm, s);
        return;
    }
    // Most words are plain integers: they are decoded where they stand. The others are
    // zero-filled and converted as texts.
    int quick = 0;
    const bool isQuick = known ? (quick = *known, true) : quickInteger(text, m_format.suppress, m_number.totalDigits, quick);
    std::string t;
    if (!isQuick) t = normaliseCoordinate(std::string(text), m_format.suppress, m_number.totalDigits);
    const bool decimal = !isQuick && hasPoint(t);
    const auto integer = [&] { return isQuick ? quick : strToInt(t); };

    if (letter == 'I' || letter == 'J') {
        double written = 0;
        double mm;
        if (decimal) {
            mm = absoluteMm(t, &written);
        } else {
            const int n = integer();
            written = n;
            mm = divide(n);
            if (m_number.unitCode == 2) mm *= 25.4;
        }
        const double mmPerPixel = letter == 'I' ? m_mapping.mmPerPixelX : m_mapping.mmPerPixelY;
        const int px = clampDevice(
            roundHalfEven((long double)mm * (long double)m_mapping.scale / (long double)mmPerPixel));
        if (letter == 'I') {
            s.arcOffsetI = px;
            s.arcIMm = mm;
            s.rawI = written;
            s.rawIUnits = decimal ? written : divide(written);
            if (!decimal) arcIRaw = int(written);
        } else {
            s.arcOffsetJ = px;
            s.arcJMm = mm;
            s.rawJ = written;
        }
        // The arc starts at the current point.
        if (!xInBlock) {
            // When the block has had an X word, placeWord has already shifted previous X;
            // otherwise previous is set to current here, so the arc starts at the current point
            // without moving it.
            s.previousXRaw = s.currentXRaw;
            s.previousXUnits = s.currentXUnits;
        }
        if (!yInBlock) {
            s.previousYMm = s.currentYMm;
            s.previousYUnits = s.currentYUnits;
        }
        return;
    }

    if (m_number.unitCode == 0) return;  // no MO yet: the word places nothing

    const bool incremental = m_format.type == CoordType::Incremental;
    // In incremental files the accumulator of an integer word holds the undivided sum: X100 then
    // X50 with divisor 100 give divide(100) = 1 and then divide(150) = 1.5.
    double& accum = letter == 'X' ? s.accumX : s.accumY;
    double written;
    double mm;
    if (decimal) {
        written = strToFloat(t);
        mm = incremental ? written + accum : written;
        if (incremental) accum += written;
    } else {
        const int n = integer();
        written = n;
        mm = incremental ? divide(n + accum) : divide(n);
        if (incremental) accum += n;
    }
    const double units = mm;  // file units: before the inch factor (see CoordinateState)
    if (m_number.unitCode == 2) mm *= 25.4;

    placeWord(letter, written, units, mm, s);
}

// An X or Y word's point: the device position, with the value as written and in file units
// (Y also in millimetres) kept beside the previous ones.
void CoordinateDecoder::placeWord(char letter, double written, double units, double mm, CoordinateState& s) const
{
    // Previous values are shifted before the current ones are overwritten, so each pair spans the
    // last two words of its axis; X keeps its written value, Y its millimetres.
    if (letter == 'X') {
        s.currentPoint.x = deviceXOf(m_mapping, mm);
        s.currentXMm = mm;
        s.previousXRaw = s.currentXRaw;
        s.currentXRaw = written;
        s.previousXUnits = s.currentXUnits;
        s.currentXUnits = units;
    } else {
        s.currentPoint.y = deviceYOf(m_mapping, mm);
        s.previousYMm = s.currentYMm;
        s.currentYMm = mm;
        s.previousYUnits = s.currentYUnits;
        s.currentYUnits = units;
    }
}

int deviceXOf(const DeviceMapping& m, double xMm)
{
    // The offset is subtracted in 64 bits, so a large pixel count cannot overflow before
    // clampDevice.
    return clampDevice(std::int64_t(lengthToPixels(xMm, m.scale, m.mmPerPixelX)) - m.offsetX);
}

int deviceYOf(const DeviceMapping& m, double yMm)
{
    const std::int64_t y1 = std::int64_t(lengthToPixels(yMm, m.scale, m.mmPerPixelY)) - m.offsetY;
    // With flipBase 1000, a y1 of 200 lands at 800; a mirrored mapping leaves it at 200.
    return clampDevice(m.mirrored ? y1 : m.flipBase - y1);
}

Point boardToDevice(const DeviceMapping& mapping, double xMm, double yMm)
{
    return {deviceXOf(mapping, xMm), deviceYOf(mapping, yMm)};
}

BoardPoint boardPointOf(const DeviceMapping& mapping, double x, double y)
{
    BoardPoint p;
    // A scale of 0 gives the origin rather than dividing by zero.
    if (mapping.scale == 0) return p;
    const double y1 = mapping.mirrored ? y : mapping.flipBase - y;
    // With offsetX 20, mmPerPixelX 0.1 and scale 1, pixel 100 returns to (100 + 20) × 0.1 = 12 mm.
    p.xMm = (x + mapping.offsetX) * mapping.mmPerPixelX / double(mapping.scale);
    p.yMm = (y1 + mapping.offsetY) * mapping.mmPerPixelY / double(mapping.scale);
    return p;
}

}  // namespace perlido
