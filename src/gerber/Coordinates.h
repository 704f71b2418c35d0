// Coordinates: the format statements (FS, MO, G70/G71/G90/G91) that change
// GerberInFormat, the zero-filling of coordinate texts, and the decoding of X, Y, I and J
// words into millimetres and printer pixels.
#pragma once

#include "gerber/GerberInFormat.h"
#include "platform/Canvas.h"

#include <string>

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
    Point currentPoint;
    int arcOffsetI = 0, arcOffsetJ = 0;
    double rawI = 0, rawJ = 0;  // the latest I and J values as written
    double rawIUnits = 0;       // the latest I in file units (rawI / 10^d, or as written with ".")
};

// Decodes the value text of an X, Y, I or J word. xInBlock / yInBlock say whether the
// current block has had an X / Y word before this one (for the arc start bookkeeping of I
// and J). arcIRaw is the job's integer of the latest I written without ".".
class CoordinateDecoder {
public:
    CoordinateDecoder(const GerberInFormat& format, const NumberFormat& number,
                      const DeviceMapping& mapping)
        : m_format(format), m_number(number), m_mapping(mapping) {}

    void decode(char letter, const std::string& text, CoordinateState& state, int& arcIRaw,
                bool xInBlock, bool yInBlock) const;

    // The millimetres of a value text, as an absolute X or Y word gives them (also I, J).
    double absoluteMm(const std::string& normalised, double* written) const;

private:
    double divide(double value) const;

    const GerberInFormat& m_format;
    const NumberFormat& m_number;
    const DeviceMapping& m_mapping;
};

// The message given when an RS-274X file gives coordinates before its FS.
std::string missingFormatStatementMessage();

}  // namespace perlido
