// GerberInFormat: how the numbers of a Gerber file are written, the number format a job
// derives from it, and the mapping from board millimetres to printer pixels.
#pragma once

#include <string>

namespace perlido {

enum class GerberFormat { RS274D, RS274X };
enum class GerberCode { Ascii, Ebcdic };
enum class Unit { Mm, Inch };
enum class ZeroSuppress { LZ, TZ };
enum class CoordType { Absolute, Incremental };
enum class ArcMode { FullCircle, QuarterCircle };

// How the coordinates of a Gerber or drill file are written: what the two input format
// records share. The digit counts are kept as the texts of their pick lists and converted
// strictly wherever they are used.
struct CoordinateFormat {
    Unit unit = Unit::Mm;
    ZeroSuppress suppress = ZeroSuppress::LZ;
    CoordType type = CoordType::Absolute;
    std::string integerDigits = "3";
    std::string decimalDigits = "3";

    bool operator==(const CoordinateFormat& o) const
    {
        return unit == o.unit && suppress == o.suppress && type == o.type && integerDigits == o.integerDigits &&
               decimalDigits == o.decimalDigits;
    }
};

// The Gerber input settings, one record for the whole program.
struct GerberInFormat : CoordinateFormat {
    GerberFormat format = GerberFormat::RS274D;
    GerberCode code = GerberCode::Ascii;
    ArcMode arc = ArcMode::FullCircle;

    bool operator==(const GerberInFormat& o) const
    {
        return CoordinateFormat::operator==(o) && format == o.format && code == o.code && arc == o.arc;
    }
    bool operator!=(const GerberInFormat& o) const { return !(*this == o); }
};

// The number format of a job: derived from GerberInFormat when an RS-274D job starts and
// after every FS.
struct NumberFormat {
    int decimalDivisor = 0;  // 0 while unknown (an RS-274X job before its FS)
    int totalDigits = 0;
    int unitCode = 0;        // 1 mm, 2 inch, 0 unknown
};

// Board millimetres to printer pixels for one job (job/Placement.h chooses it; the point
// transforms are in gerber/Coordinates.h).
struct DeviceMapping {
    float scale = 1.0f;      // paper millimetres per board millimetre
    double mmPerPixelX = 0;  // millimetres per device pixel
    double mmPerPixelY = 0;
    int offsetX = 0;         // device pixels subtracted from the scaled board X
    int offsetY = 0;         // device pixels subtracted from the scaled board Y
    int flipBase = 0;        // device Y about which board Y is flipped (Y runs up on the board)
    bool mirrored = false;   // Y not flipped: the page is printed mirror-wise
};

}  // namespace perlido
