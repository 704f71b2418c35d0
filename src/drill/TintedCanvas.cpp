// TintedCanvas: every operation forwarded with the current state, black tinted.
#include "drill/TintedCanvas.h"

namespace perlido {

TintedCanvas::TintedCanvas(Canvas& target, Colour tint) : m_target(target), m_tint(tint)
{
    pen = target.pen;
    brush = target.brush;
    font = target.font;
    // Takes over the target's position without drawing or recording a move there.
    moveTo(target.penPos().x, target.penPos().y);
    m_started = true;
}

Canvas& TintedCanvas::prepared()
{
    const auto tinted = [this](Colour c) { return c == kBlack ? m_tint : c; };
    m_target.pen = pen;
    m_target.pen.color = tinted(pen.color);
    m_target.brush = brush;
    m_target.brush.color = tinted(brush.color);
    m_target.font = font;
    m_target.font.color = tinted(font.color);
    return m_target;
}

void TintedCanvas::doMoveTo(Point to)
{
    if (m_started) m_target.moveTo(to.x, to.y);
}

void TintedCanvas::doLineTo(Point from, Point to)
{
    if (!(m_target.penPos() == from)) m_target.moveTo(from.x, from.y);
    prepared().lineTo(to.x, to.y);
}

void TintedCanvas::doEllipse(int x1, int y1, int x2, int y2) { prepared().ellipse(x1, y1, x2, y2); }

void TintedCanvas::doRectangle(int x1, int y1, int x2, int y2) { prepared().rectangle(x1, y1, x2, y2); }

void TintedCanvas::doPolygon(const Point* points, int count) { prepared().polygon(points, count); }

void TintedCanvas::doPolyPolygon(const Point* points, const int* counts, int polygons)
{
    prepared().polyPolygon(points, counts, polygons);
}

void TintedCanvas::doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    prepared().arc(x1, y1, x2, y2, x3, y3, x4, y4);
}

void TintedCanvas::doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    prepared().pie(x1, y1, x2, y2, x3, y3, x4, y4);
}

void TintedCanvas::doTextOut(int x, int y, const std::string& utf8) { prepared().textOut(x, y, utf8); }

}  // namespace perlido
