// HitMarks: the 36 symbols that tell the tools of a drill file apart. Tool n always gets
// symbol drillMarkOf(n) (n itself for tools 1 ... 36), on the drawing page at every hit and
// once in the tool table, only the size differs.
#pragma once

#include "platform/Canvas.h"

namespace perlido {

// The ink of drill pages: black lines one pixel wide under a clear brush.
inline const Paint kDrillInk{Pen{kBlack, 1, PenMode::Copy}, Brush{kBlack, BrushStyle::Clear}};

// Draws symbol `tool` (1 ... 36; any other number draws nothing) centred on (x, y) in
// device pixels, markSize pixels wide, in the ink given. Circles and squares are outlines
// under the ink's clear brush, except that symbols 35 and 36 fill with a solid black brush.
void drawHitMark(Canvas& canvas, const Paint& ink, int tool, int x, int y, int markSize);

}  // namespace perlido
