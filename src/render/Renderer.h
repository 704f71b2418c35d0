// Renderer: what the interpreter asks of the drawing code at an executed block: flashes,
// moves, strokes and region points, recorded in the file's DrawList or drawn at once.
#pragma once

#include "gerber/GerberContext.h"
#include "gerber/InterpreterState.h"
#include "render/DrawList.h"

namespace perlido {

class Renderer {
public:
    Renderer(GerberContext& ctx, InterpreterState& state, Canvas& canvas, DrawList& list)
        : m_ctx(ctx), m_state(state), m_canvas(canvas), m_list(list) {}

    // D03: the selected aperture at CurrentPoint, then the common end of every flash.
    void flash();
    // D02: a move, or a region point inside a region.
    void move();
    // D01 under the current interpolation mode.
    void draw();
    // G37: the region collected so far is recorded for painting.
    void endRegion();

private:
    Point current() const { return m_state.coords.currentPoint; }
    Colour paint() const;
    void record(int code, Colour colour, int width, int x1 = 0, int x2 = 0, int y1 = 0, int y2 = 0);
    void flashEnd();
    void straightStroke();
    void arcPlaceholder();

    void flashRecordedBox(int op, int halfX, int halfY, bool alsoAtOnce);
    void flashOblong();

    GerberContext& m_ctx;
    InterpreterState& m_state;
    Canvas& m_canvas;
    DrawList& m_list;
};

}  // namespace perlido
