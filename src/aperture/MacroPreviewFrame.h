// MacroPreviewFrame: what the macro preview window hands the drawing code: the picture's
// size and the screen's pixel size, and the painter that draws a row's macro into it. The
// painter comes from the drawing code (drawMacroPreview), so the aperture windows need no
// drawing code of their own.
#pragma once

#include "aperture/ApertureTable.h"
#include "platform/Canvas.h"

namespace perlido {

inline constexpr const char* kMacroPreviewCaption = "マクロアパーチャ形状";

struct MacroPreviewFrame {
    int width = 0;   // the picture's size in pixels
    int height = 0;
    double mmPerPixelX = 0.25;  // the screen's millimetres per pixel
    double mmPerPixelY = 0.25;
};

// Paints the preview of row's macro onto canvas; throws PerlidoError when a field does not
// convert, leaving what was painted so far.
using MacroPreviewPainter = void (*)(const ApertureTable& table, int row, Canvas& canvas,
                                     const MacroPreviewFrame& frame);

}  // namespace perlido
