// DrillInFormat: how the numbers of an NC drill file are written, one record for the whole
// program, kept in the settings file between runs.
#pragma once

#include "gerber/GerberInFormat.h"

#include <string>

namespace perlido {

enum class DrillCode { Ascii, Eia };
// Whether a hit at X0Y0 is drawn ("ﾋｯﾄ認識あり") or taken as no hit ("ﾋｯﾄ認識なし").
enum class X0Y0Hit { No, Yes };

// The drill input settings. The digit counts are kept as the texts of their pick lists
// and converted strictly wherever they are used.
struct DrillInFormat {
    DrillCode code = DrillCode::Ascii;
    Unit unit = Unit::Mm;
    ZeroSuppress suppress = ZeroSuppress::LZ;
    CoordType type = CoordType::Absolute;
    X0Y0Hit x0y0 = X0Y0Hit::No;
    std::string integerDigits = "3";
    std::string decimalDigits = "2";

    bool operator==(const DrillInFormat& o) const
    {
        return code == o.code && unit == o.unit && suppress == o.suppress && type == o.type &&
               x0y0 == o.x0y0 && integerDigits == o.integerDigits && decimalDigits == o.decimalDigits;
    }
};

}  // namespace perlido
