// Canvas: current-position bookkeeping shared by every backend.
#include "platform/Canvas.h"

namespace perlido {

const char* brushStyleName(BrushStyle style)
{
    switch (style) {
    case BrushStyle::Solid: return "solid";
    case BrushStyle::Clear: return "clear";
    case BrushStyle::DiagCross: return "diagcross";
    }
    return "?";
}

void Canvas::moveTo(int x, int y)
{
    m_penPos = {x, y};
    doMoveTo(m_penPos);
}

void Canvas::lineTo(int x, int y)
{
    const Point from = m_penPos;
    m_penPos = {x, y};
    ++m_shapesDrawn;
    doLineTo(from, m_penPos);
}

void Canvas::ellipse(int x1, int y1, int x2, int y2)
{
    ++m_shapesDrawn;
    doEllipse(x1, y1, x2, y2);
}

void Canvas::rectangle(int x1, int y1, int x2, int y2)
{
    ++m_shapesDrawn;
    doRectangle(x1, y1, x2, y2);
}

void Canvas::polygon(const Point* points, int count)
{
    if (count > 0) {
        ++m_shapesDrawn;
        doPolygon(points, count);
    }
}

void Canvas::arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    ++m_shapesDrawn;
    doArc(x1, y1, x2, y2, x3, y3, x4, y4);
}

void Canvas::pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    ++m_shapesDrawn;
    doPie(x1, y1, x2, y2, x3, y3, x4, y4);
}

void Canvas::textOut(int x, int y, const std::string& utf8) { doTextOut(x, y, utf8); }

}  // namespace perlido
