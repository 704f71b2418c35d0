// HitMarks: the 36 symbols that tell the tools of a drill file apart. Tool n always gets
// symbol drillMarkOf(n) (n itself for tools 1 ... 36), on the drawing page at every hit and
// once in the tool table, only the size differs.
#pragma once

namespace perlido {

class Canvas;

// Draws symbol `tool` (1 ... 36; any other number draws nothing) centred on (x, y) in
// device pixels, markSize pixels wide, with the canvas's pen. Circles and squares are
// outlines: the brush style is left clear, except that symbols 35 and 36 fill with a solid
// black brush and set the style back to clear.
void drawHitMark(Canvas& canvas, int tool, int x, int y, int markSize);

}  // namespace perlido
