// Canvas: current-position bookkeeping shared by every backend.
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace perlido {

// Every enumerator has a case; "?" is returned only for a value cast in from outside the enum.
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

void Canvas::lineTo(const Pen& p, int x, int y)
{
    // The pen is stored before the hook runs, because backends read it from the canvas state. The
    // start point is saved before the position moves, so the hook gets both ends.
    pen = p;
    const Point from = m_penPos;
    m_penPos = {x, y};
    ++m_shapesDrawn;
    doLineTo(from, m_penPos);
}

void Canvas::ellipse(const Paint& p, int x1, int y1, int x2, int y2)
{
    use(p);
    ++m_shapesDrawn;
    doEllipse(x1, y1, x2, y2);
}

void Canvas::rectangle(const Paint& p, int x1, int y1, int x2, int y2)
{
    use(p);
    ++m_shapesDrawn;
    doRectangle(x1, y1, x2, y2);
}

void Canvas::polygon(const Paint& p, const Point* points, int count)
{
    use(p);
    // An empty polygon takes the paint but draws nothing and is not counted.
    if (count > 0) {
        ++m_shapesDrawn;
        doPolygon(points, count);
    }
}

void Canvas::polyPolygon(const Paint& p, const Point* points, const int* counts, int polygons)
{
    use(p);
    // Empty polygons are left out; what remains is painted in one operation.
    std::vector<int> kept;
    std::vector<Point> keptPoints;
    bool dropped = false;
    // The first pass only looks; points are copied only when some count is zero or negative. For
    // example, counts {3, 0, 4} keep {3, 4}, and the point pointer steps 3, 0, then 4.
    for (int i = 0; i < polygons; ++i) dropped = dropped || counts[i] <= 0;
    if (dropped) {
        const Point* pt = points;
        for (int i = 0; i < polygons; ++i) {
            if (counts[i] > 0) {
                kept.push_back(counts[i]);
                keptPoints.insert(keptPoints.end(), pt, pt + counts[i]);
            }
            pt += std::max(counts[i], 0);
        }
        points = keptPoints.data();
        counts = kept.data();
        polygons = int(kept.size());
    }
    // When every polygon was dropped, returning here keeps doPolyPolygon's guarantee of at least
    // one polygon.
    if (polygons <= 0) return;
    ++m_shapesDrawn;
    doPolyPolygon(points, counts, polygons);
}

void Canvas::arc(const Pen& p, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    pen = p;
    ++m_shapesDrawn;
    doArc(x1, y1, x2, y2, x3, y3, x4, y4);
}

void Canvas::pie(const Paint& p, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    use(p);
    ++m_shapesDrawn;
    doPie(x1, y1, x2, y2, x3, y3, x4, y4);
}

// Text sets the font and brush but leaves the pen alone and is not counted in shapesDrawn.
void Canvas::textOut(const Font& f, const Brush& b, int x, int y, const std::string& utf8)
{
    font = f;
    brush = b;
    doTextOut(x, y, utf8);
}

void Canvas::use(const Paint& p)
{
    pen = p.pen;
    brush = p.brush;
}

bool normalBox(int x1, int y1, int x2, int y2, CanvasBox& box)
{
    box.left = std::min<long long>(x1, x2);
    box.top = std::min<long long>(y1, y2);
    // The difference is taken in long long so that extreme int corners cannot overflow. For
    // example, (10, 5)-(2, 9) gives left 2, top 5, width 8, height 4.
    box.width = std::llabs(static_cast<long long>(x2) - x1);
    box.height = std::llabs(static_cast<long long>(y2) - y1);
    return box.width > 0 && box.height > 0;
}

namespace {
constexpr double kArcTolerance = 0.2;  // pixels between the arc and its chords
constexpr int kMaxArcSegments = 4096;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

CanvasArc canvasArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    CanvasBox b;
    normalBox(x1, y1, x2, y2, b);
    // Directions of the two rays from the box centre, doubled to stay in whole numbers.
    const long long sx = 2LL * x3 - x1 - x2, sy = 2LL * y3 - y1 - y2;
    const long long ex = 2LL * x4 - x1 - x2, ey = 2LL * y4 - y1 - y2;
    const __int128 cross = static_cast<__int128>(sx) * ey - static_cast<__int128>(sy) * ex;
    const __int128 dot = static_cast<__int128>(sx) * ex + static_cast<__int128>(sy) * ey;

    CanvasArc arc;
    // Rays pointing the same way (cross 0, dot > 0) give the whole ellipse. Opposite rays (dot <
    // 0) give half of it.
    arc.whole = cross == 0 && dot > 0;
    // The radii reach pixel centres: a box of width 11 has rx 5 and cx at left + 5.
    arc.rx = std::max(0.0, (b.width - 1) / 2.0);
    arc.ry = std::max(0.0, (b.height - 1) / 2.0);
    arc.cx = b.left + arc.rx;
    arc.cy = b.top + arc.ry;
    // Where a ray meets the ellipse, as the ellipse's parameter.
    const double ax = std::max(arc.rx, 0.5), ay = std::max(arc.ry, 0.5);
    // The y term is negated because Y grows downward, which makes counterclockwise on the page a
    // rising angle.
    arc.start = std::atan2(-double(sy) / ay, double(sx) / ax);
    const double end = std::atan2(-double(ey) / ay, double(ex) / ax);
    double sweep = end - arc.start;
    while (sweep <= 0) sweep += 2 * kPi;
    if (arc.whole || sweep > 2 * kPi) sweep = 2 * kPi;
    arc.sweep = sweep;

    const double r = std::max(arc.rx, arc.ry);
    // Each chord may sag by at most the tolerance: r (1 - cos(step / 2)) = 0.2. For r = 100 the
    // step is about 0.126, so a full circle takes 50 segments.
    const double step = r > kArcTolerance ? 2 * std::acos(1 - kArcTolerance / r) : kPi / 2;
    arc.segments = int(std::clamp(std::ceil(sweep / step), 2.0, double(kMaxArcSegments)));
    return arc;
}

double CanvasArc::x(int k, double shift) const { return cx + shift + rx * std::cos(start + sweep * k / segments); }
double CanvasArc::y(int k, double shift) const { return cy + shift - ry * std::sin(start + sweep * k / segments); }

void Canvas::outlineWholeEllipse(int x1, int y1, int x2, int y2)
{
    // Only the style is switched to clear, and it is restored afterwards, so the next shape's
    // brush is unchanged.
    const BrushStyle style = brush.style;
    brush.style = BrushStyle::Clear;
    doEllipse(x1, y1, x2, y2);
    brush.style = style;
}

}  // namespace perlido
