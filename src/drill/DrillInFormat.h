// DrillInFormat: how the numbers of an NC drill file are written, one record for the whole
// program, kept in the settings file between runs.
#pragma once

#include "gerber/GerberInFormat.h"

#include <string>

namespace perlido {

enum class DrillCode { Ascii, Eia };
// Whether a hit at X0Y0 is drawn ("ﾋｯﾄ認識あり") or taken as no hit ("ﾋｯﾄ認識なし").
enum class X0Y0Hit { No, Yes };

// The drill input settings: the coordinate format (two decimal digits unless set) and the
// drill file's own choices.
struct DrillInFormat : CoordinateFormat {
    DrillInFormat() { decimalDigits = "2"; }

    DrillCode code = DrillCode::Ascii;
    X0Y0Hit x0y0 = X0Y0Hit::No;
    // "ヘッダの書式を使う": the unit, zero rule and digits that a file's header
    // states take the place of the ones above for that file (kept in the settings file's
    // own section of this program, not among the drill input format's lines).
    bool formatFromHeader = false;

    bool operator==(const DrillInFormat& o) const
    {
        return CoordinateFormat::operator==(o) && code == o.code && x0y0 == o.x0y0 &&
               formatFromHeader == o.formatFromHeader;
    }
    bool operator!=(const DrillInFormat& o) const { return !(*this == o); }
};

}  // namespace perlido
