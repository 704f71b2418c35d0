// Renderer: flashes, moves, straight strokes and region points.
#include "render/Renderer.h"

#include "gerber/ApertureSelect.h"
#include "render/MacroFlash.h"
#include "render/PaintColour.h"
#include "platform/Convert.h"

#include <algorithm>

namespace perlido {

static int half(int v) { return v / 2; }  // toward zero

Colour Renderer::paint() const { return paintColour(m_canvas, m_ctx.colours, m_state.clearPolarity); }

void Renderer::record(int code, Colour colour, int width, int x1, int x2, int y1, int y2)
{
    m_list.add(code, colour, width, current(), m_ctx.previousPoint, x1, x2, y1, y2);
}

void Renderer::flashEnd()
{
    const Point c = current();
    m_canvas.moveTo(c.x, c.y);
    record(OpMove, 0, 0, c.x, 0, c.y, 0);
    m_ctx.previousPoint = c;
}

// Circle, square and rectangle: one recorded box; squares and rectangles also paint a
// copy at once with the canvas's current pen and brush.
void Renderer::flashRecordedBox(int op, int halfX, int halfY, bool alsoAtOnce)
{
    const Point c = current();
    const int x1 = c.x - halfX, x2 = c.x + halfX, y1 = c.y - halfY, y2 = c.y + halfY;
    record(op, paint(), 1, x1, x2, y1, y2);
    if (alsoAtOnce) {
        m_canvas.pen.width = 1;
        m_canvas.rectangle(x1, y1, x2, y2);
    }
}

// Oblong: one wide line with round ends along the longer side, drawn at once.
void Renderer::flashOblong()
{
    const Point c = current();
    const int s1 = m_ctx.aperture.sizeX, s2 = m_ctx.aperture.sizeY;
    Point a, b;
    if (s1 > s2) {
        const int d = half(s1) - half(s2);
        a = {c.x - d, c.y};
        b = {c.x + d, c.y};
    } else {
        const int d = half(s2) - half(s1);
        a = {c.x, c.y - d};
        b = {c.x, c.y + d};
    }
    const Colour saved = m_canvas.pen.color;
    m_canvas.pen.width = s1 < s2 ? s1 : s2;
    m_canvas.pen.color = paint();
    m_canvas.moveTo(a.x, a.y);
    m_canvas.lineTo(b.x, b.y);
    m_canvas.pen.color = saved;
}

void Renderer::flash()
{
    const SelectedAperture& ap = m_ctx.aperture;
    switch (ApertureShapeId(ap.shape)) {
    case ApertureShapeId::Circle:
        flashRecordedBox(OpEllipse, half(ap.sizeX), half(ap.sizeX), false);
        break;
    case ApertureShapeId::Square:
        flashRecordedBox(OpRectangle, half(ap.sizeX), half(ap.sizeX), true);
        break;
    case ApertureShapeId::Rectangle:
        flashRecordedBox(OpRectangle, half(ap.sizeX), half(ap.sizeY), true);
        break;
    case ApertureShapeId::Oblong:
        flashOblong();
        break;
    case ApertureShapeId::Macro:
        // The macro's name line is the number after "Macro ".
        MacroFlash(m_ctx, m_canvas, m_list, current(), m_ctx.previousPoint)
            .draw(strToInt(ap.shapeText.size() > 6 ? ap.shapeText.substr(6) : std::string()));
        break;
    default:
        // FIXME: the compound shapes and macro flashes draw nothing yet.
        break;
    }
    flashEnd();
}

void Renderer::move()
{
    const Point c = current();
    if (m_state.regionMode == 1) record(OpRegionPoint, 0, 0, c.x, 0, c.y, 0);
    else record(OpMove, 0, 0, c.x, 0, c.y, 0);
    m_ctx.previousPoint = c;
}

void Renderer::straightStroke()
{
    const Point c = current();
    const Point p = m_ctx.previousPoint;
    const int s1 = m_ctx.aperture.sizeX;
    if (m_state.regionMode == 1) {
        record(OpRegionPoint, 0, 0, c.x, 0, c.y, 0);
    } else if (m_ctx.aperture.shape == int(ApertureShapeId::Square) && (c.x == p.x || c.y == p.y)) {
        // An axis-parallel stroke of a square aperture is the rectangle it sweeps.
        const int x1 = std::min(p.x, c.x) - half(s1), x2 = std::max(p.x, c.x) + half(s1);
        const int y1 = std::min(p.y, c.y) - half(s1), y2 = std::max(p.y, c.y) + half(s1);
        if (x2 - x1 == 0 || y2 - y1 == 0) {
            record(OpLine, paint(), s1, c.x, 0, c.y, 0);
        } else {
            record(OpRectangle, paint(), 1, x1, x2, y1, y2);
            record(OpMove, 0, 0, c.x, 0, c.y, 0);
        }
    } else {
        record(OpLine, paint(), s1, c.x, 0, c.y, 0);
    }
    m_ctx.previousPoint = c;
}

void Renderer::arcPlaceholder()
{
    // FIXME: circular interpolation is not drawn yet; the pen moves to the arc's end.
    const Point c = current();
    if (m_state.regionMode == 1) record(OpRegionPoint, 0, 0, c.x, 0, c.y, 0);
    else record(OpMove, 0, 0, c.x, 0, c.y, 0);
    m_state.coords.arcOffsetI = 0;
    m_state.coords.arcOffsetJ = 0;
    m_ctx.previousPoint = c;
}

void Renderer::draw()
{
    switch (m_state.interpolationMode) {
    case 1: straightStroke(); break;
    case 2: case 3: case 4: case 5: arcPlaceholder(); break;
    default: break;  // inside a comment: nothing
    }
}

void Renderer::endRegion()
{
    record(OpRegionPaint, paint(), 0);
    m_canvas.brush.style = BrushStyle::Solid;
}

}  // namespace perlido
