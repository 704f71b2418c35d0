// TintedCanvas: every operation forwarded with its paint, black tinted.
#include "drill/TintedCanvas.h"

namespace perlido {

TintedCanvas::TintedCanvas(Canvas& target, Colour tint) : m_target(target), m_tint(tint)
{
    // Takes over the target's position without drawing or recording a move there.
    moveTo(target.penPos().x, target.penPos().y);
    // Set only after the constructor's moveTo, because doMoveTo forwards nothing until it is true;
    // the initial move therefore updates this canvas's own position alone.
    m_started = true;
}

// Only exact black is swapped: with tint kComposedInk, kBlack draws as 0xA0A0A0, while 0x010101 or
// any other colour passes unchanged.
Colour TintedCanvas::tinted(Colour c) const { return c == kBlack ? m_tint : c; }

Pen TintedCanvas::tintedPen() const
{
    Pen p = pen;
    p.color = tinted(p.color);
    return p;
}

Brush TintedCanvas::tintedBrush() const
{
    Brush b = brush;
    b.color = tinted(b.color);
    return b;
}

Paint TintedCanvas::tintedPaint() const { return Paint{tintedPen(), tintedBrush()}; }

void TintedCanvas::doMoveTo(Point to)
{
    if (m_started) m_target.moveTo(to.x, to.y);
}

void TintedCanvas::doLineTo(Point from, Point to)
{
    // The target's pen may stand elsewhere than this canvas's start point, so it is moved there
    // first; when both already match, no extra move reaches the target.
    if (!(m_target.penPos() == from)) m_target.moveTo(from.x, from.y);
    m_target.lineTo(tintedPen(), to.x, to.y);
}

void TintedCanvas::doEllipse(int x1, int y1, int x2, int y2) { m_target.ellipse(tintedPaint(), x1, y1, x2, y2); }

void TintedCanvas::doRectangle(int x1, int y1, int x2, int y2) { m_target.rectangle(tintedPaint(), x1, y1, x2, y2); }

void TintedCanvas::doPolygon(const Point* points, int count) { m_target.polygon(tintedPaint(), points, count); }

void TintedCanvas::doPolyPolygon(const Point* points, const int* counts, int polygons)
{
    m_target.polyPolygon(tintedPaint(), points, counts, polygons);
}

void TintedCanvas::doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    m_target.arc(tintedPen(), x1, y1, x2, y2, x3, y3, x4, y4);
}

void TintedCanvas::doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    m_target.pie(tintedPaint(), x1, y1, x2, y2, x3, y3, x4, y4);
}

void TintedCanvas::doTextOut(int x, int y, const std::string& utf8)
{
    // A copy, so this canvas's own font keeps its colour; the text's brush is tinted the same way.
    Font f = font;
    f.color = tinted(f.color);
    m_target.textOut(f, tintedBrush(), x, y, utf8);
}

}  // namespace perlido
