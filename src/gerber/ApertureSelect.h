// ApertureSelect: resolves a D-code selection against the aperture table: the row's
// definition (read when its texts were set) turned into sizes in printer pixels, and the
// questions for missing or malformed rows.
#pragma once

#include "gerber/GerberContext.h"

#include <string>

namespace perlido {

enum class SelectOutcome { Selected, PageAbandoned };

// dCode is the selection's number, written its text as it stands in the file (without
// the letter D, leading zeros kept).
SelectOutcome selectAperture(int dCode, const std::string& written, GerberContext& ctx);

}  // namespace perlido
