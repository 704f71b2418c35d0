// MacroPreview: the picture of the macro preview window: a title naming the D code and the
// macro, then the macro's primitives seven times their size around the picture's centre,
// built by the same macro flash as the print job's.
#pragma once

#include "aperture/ApertureTable.h"
#include "aperture/MacroPreviewFrame.h"
#include "platform/Canvas.h"

#include <string>

namespace perlido {

inline constexpr float kMacroPreviewMagnification = 7.0f;

// The macro's line number: the shape text from its seventh character on. Throws the
// run-time's conversion message when that is no integer.
int macroPreviewLine(const std::string& shape);

// "D15: Macro 12 (THERM1)": the D code, the shape text and the macro's name line.
std::string macroPreviewTitle(const ApertureTable& table, int row);

// Paints the title at (1, 1) on a white background, then the primitives of the row's macro
// from the picture's centre, in their order, stopping at "END" or at the end of the macro
// lines. A field that is no number stops the drawing with the conversion message; what was
// painted so far stays.
void drawMacroPreview(const ApertureTable& table, int row, Canvas& canvas, const MacroPreviewFrame& frame);

}  // namespace perlido
