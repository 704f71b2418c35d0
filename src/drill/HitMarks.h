// HitMarks: the 36 symbols that tell the tools of a drill file apart. Tool n always gets
// symbol n, on the drawing page at every hit and once in the tool table, only the size
// differs.
#pragma once

namespace perlido {

class Canvas;

// Draws the symbol of tool (1 ... 36; any other tool draws nothing) centred on (x, y) in
// device pixels, markSize pixels wide, with the canvas's pen. Circles and squares are
// outlines: the brush style is left clear, except that symbols 35 and 36 fill with a solid
// black brush and set the style back to clear.
void drawHitMark(Canvas& canvas, int tool, int x, int y, int markSize);

}  // namespace perlido
