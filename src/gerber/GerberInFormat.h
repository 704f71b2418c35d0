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

// The Gerber input settings, one record for the whole program. The digit counts are kept
// as the texts of their pick lists and converted strictly wherever they are used.
struct GerberInFormat {
    GerberFormat format = GerberFormat::RS274D;
    GerberCode code = GerberCode::Ascii;
    Unit unit = Unit::Mm;
    ZeroSuppress suppress = ZeroSuppress::LZ;
    std::string integerDigits = "3";
    std::string decimalDigits = "3";
    CoordType type = CoordType::Absolute;
    ArcMode arc = ArcMode::FullCircle;

    bool operator==(const GerberInFormat& o) const
    {
        return format == o.format && code == o.code && unit == o.unit && suppress == o.suppress &&
               integerDigits == o.integerDigits && decimalDigits == o.decimalDigits &&
               type == o.type && arc == o.arc;
    }
};

// The number format of a job: derived from GerberInFormat when an RS-274D job starts and
// after every FS.
struct NumberFormat {
    int decimalDivisor = 0;  // 0 while unknown (an RS-274X job before its FS)
    int totalDigits = 0;
    int unitCode = 0;        // 1 mm, 2 inch, 0 unknown
};

// Board millimetres to printer pixels for one job.
struct DeviceMapping {
    float scale = 1.0f;
    double mmPerPixelX = 0;
    double mmPerPixelY = 0;
    int offsetX = 0;
    int offsetY = 0;
    int flipBase = 0;
    bool mirrored = false;
};

}  // namespace perlido
