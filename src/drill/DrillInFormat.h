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
    // "ヘッダの書式を使う": the unit, zero rule and digits that a file's header
    // states take the place of the ones above for that file (kept in the settings file's
    // own section of this program, not among the drill input format's lines).
    bool formatFromHeader = false;

    bool operator==(const DrillInFormat& o) const
    {
        return code == o.code && unit == o.unit && suppress == o.suppress && type == o.type &&
               x0y0 == o.x0y0 && integerDigits == o.integerDigits && decimalDigits == o.decimalDigits &&
               formatFromHeader == o.formatFromHeader;
    }
};

}  // namespace perlido
