// ApertureSelect: resolves a D-code selection against the aperture table: shape number,
// sizes in printer pixels, and the questions for missing or malformed rows.
#pragma once

#include "gerber/GerberContext.h"

#include <string>

namespace perlido {

// Shape number of a shape text: 1 ... 13, 10 for any text containing "Macro", 0 for
// every text the drawing code does not know.
int apertureShapeOf(const std::string& shapeText);

enum class SelectOutcome { Selected, PageAbandoned };

// dCode is the selection's number, written its text as it stands in the file (without
// the letter D, leading zeros kept).
SelectOutcome selectAperture(int dCode, const std::string& written, GerberContext& ctx);

}  // namespace perlido
