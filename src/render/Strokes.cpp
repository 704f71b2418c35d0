// Strokes: D01 from the previous point to the current one: straight strokes, full-circle and
// quarter-circle arcs (centre, radius, direction, and the rules for arcs whose ends collapse
// onto one device row or column), and inside a region the contour points instead.
#include "render/Renderer.h"

#include "gerber/ApertureSelect.h"
#include "platform/Convert.h"
#include "render/ArcContour.h"
#include "render/ArcRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace perlido {

namespace {

int half(int v) { return v / 2; }  // toward zero

int sum(long long a, long long b) { return clampDevice(std::int64_t(a + b)); }

// round(sqrt(I^2 + J^2)), halves to the even neighbour.
int radiusOf(int i, int j)
{
    const long double r = std::sqrt((long double)i * i + (long double)j * j);
    return clampDevice(roundHalfEven(r));
}

}  // namespace

// ---------------------------------------------------------------- region contours

// A D02 inside a region starts a contour. The contour before it, if it has an edge, is
// closed by its own paint record, so that every contour is painted as a polygon of its own;
// a contour of a lone start point is replaced.
void Renderer::contourStart(const Stroke& stroke)
{
    take(stroke);
    if (m_contourPoints >= 2) m_list.add(TDrawRec::regionPaint(0));  // its colour is set at G37
    else if (m_contourPoints == 1) m_list.dropLastRegionRecord();
    m_contourPoints = 0;
    contourPoint(current());
}

void Renderer::contourPoint(Point p)
{
    if (!m_regionOpen) {
        m_regionOpen = true;
        m_regionFirst = m_list.regionRecordCount();
    }
    m_list.add(TDrawRec::regionPoint(p));
    ++m_contourPoints;
}

// An edge of the contour from the previous point. A contour whose first move is a D01
// starts at the point where the pen stands.
void Renderer::contourEdgeStart()
{
    if (m_contourPoints == 0) contourPoint(previous());
}

void Renderer::contourLine(const Stroke& stroke)
{
    take(stroke);
    contourLineTo();
}

void Renderer::contourLineTo()
{
    contourEdgeStart();
    contourPoint(current());
}

// An arc of the contour: points along it, within half a pixel of the true arc at any radius,
// so the polygon itself follows the arc whether it bulges out of the region or into it.
void Renderer::contourArcPoints(Point centre, bool counterclockwise)
{
    contourEdgeStart();
    m_arcPoints.clear();
    appendArcContour(previous(), current(), centre, counterclockwise, m_arcPoints);
    for (const Point& p : m_arcPoints) contourPoint(p);
}

void Renderer::contourArc(const Stroke& stroke, const SelectedAperture& ap, const ArcWords& w)
{
    take(stroke, &ap);
    const bool mirrored = m_ctx.mapping.mirrored;
    const bool clockwise = isClockwise(w.mode);
    if (isQuarterArc(w.mode)) {
        const QuarterArc q = quarterArc(w);
        // An arc that turns through no whole step of the page (its ends on one ray), or one
        // that no centre makes a quarter circle, is a straight edge of the contour.
        if (!q.withinQuarter || q.sweep == 0) return contourLineTo();
        contourEdgeStart();
        m_arcPoints.clear();
        appendArcContour(previous(), current(), q.centre, clockwise == mirrored, m_arcPoints, ArcSpan::Quarter);
        for (const Point& p : m_arcPoints) contourPoint(p);
        return;
    }
    const Circle circle = fullCircle(w);
    clockwiseArcAtOnce(circle, w);
    // The contour follows the arc as it runs on the page: a clockwise arc of the file is
    // clockwise on an unmirrored page and counterclockwise on a mirrored one.
    contourArcPoints(circle.centre, clockwise == mirrored);
}

// ---------------------------------------------------------------- straight strokes

void Renderer::line(const Stroke& stroke, const SelectedAperture& ap)
{
    take(stroke, &ap);
    const InOrder inOrder{*this};
    const Point c = current();
    const Point p = previous();
    const int s1 = ap.sizeX;
    if (ap.shape == ApertureShapeId::Square && (c.x == p.x || c.y == p.y)) {
        // An axis-parallel stroke of a square aperture is the rectangle it sweeps.
        const int x1 = sum(std::min(p.x, c.x), -half(s1)), x2 = sum(std::max(p.x, c.x), half(s1));
        const int y1 = sum(std::min(p.y, c.y), -half(s1)), y2 = sum(std::max(p.y, c.y), half(s1));
        if (x2 - x1 == 0 || y2 - y1 == 0) {
            m_list.add(TDrawRec::line(c, paint(), s1));
        } else {
            m_list.add(TDrawRec::box(DrawOp::Rectangle, {x1, y1, x2, y2}, paint(), 1));
            recordMove(c);
        }
    } else {
        // From the canvas position the previous record left, which is the start point; the
        // wide pen's round ends make a round aperture's stroke.
        m_list.add(TDrawRec::line(c, paint(), s1));
    }
}

// ---------------------------------------------------------------- arcs

Box Renderer::Circle::box() const
{
    return {sum(centre.x, -r), sum(centre.y, -r), sum(centre.x, r), sum(centre.y, r)};
}

// A full-circle arc's centre is the start point plus I and J.
Renderer::Circle Renderer::fullCircle(const ArcWords& w) const
{
    const Point p = previous();
    const int I = w.offsetI, J = w.offsetJ;
    // The file's J points up; on an unmirrored page device Y points down.
    const long long jDown = m_ctx.mapping.mirrored ? J : -(long long)J;
    Circle circle;
    if (I == 0 && J != 0) {
        circle.centre = {p.x, sum(p.y, jDown)};
        circle.r = std::abs(J);
    } else if (J == 0 && I != 0) {
        circle.centre = {sum(p.x, I), p.y};
        circle.r = std::abs(I);
    } else {
        circle.centre = {sum(p.x, I), sum(p.y, jDown)};
        circle.r = radiusOf(I, J);
    }
    return circle;
}

// A quarter-circle arc's I and J are magnitudes: of the four centres they allow, the one
// that makes the arc a quarter circle or less in its direction on the page.
QuarterArc Renderer::quarterArc(const ArcWords& w) const
{
    // A clockwise arc of the file is clockwise on an unmirrored page.
    const bool clockwiseOnPage = isClockwise(w.mode) != m_ctx.mapping.mirrored;
    return quarterArcOf(previous(), current(), w.offsetI, w.offsetJ, clockwiseOnPage);
}

void Renderer::clockwiseArcAtOnce(const Circle& circle, const ArcWords& w)
{
    if (!m_ctx.rules.clockwiseArcAlsoAtOnce || !isClockwise(w.mode)) return;
    const Box b = circle.box();
    const Point p = previous(), c = current();
    Pen pen = m_pass.pen;
    pen.width = aperture().sizeX;
    leavePenWidth(pen.width);
    m_canvas.arc(pen, b.x1, b.y1, b.x2, b.y2, c.x, c.y, p.x, p.y);
}

ArcFacts Renderer::arcFacts(const Circle& circle, const ArcWords& w) const
{
    ArcFacts arc;
    arc.start = previous();
    arc.end = current();
    arc.top = sum(circle.centre.y, -circle.r);
    arc.bottom = sum(circle.centre.y, circle.r);
    arc.xs = w.fromXUnits;
    arc.xe = w.toXUnits;
    arc.ys = w.fromYUnits;
    arc.ye = w.toYUnits;
    arc.i = w.offsetI;
    arc.j = w.offsetJ;
    arc.rawI = w.rawI;
    arc.rawJ = w.rawJ;
    arc.rawIUnits = w.rawIUnits;
    arc.clockwise = isClockwise(w.mode);
    arc.memory = w.memory;
    arc.previousMode = w.previousMode;
    return arc;
}

ArcResult Renderer::arc(const Stroke& stroke, const SelectedAperture& ap, const ArcWords& w)
{
    take(stroke, &ap);
    const InOrder inOrder{*this};
    if (isQuarterArc(w.mode)) {
        quarterCircleArc(w);
        return {w.memory, false};
    }
    return fullCircleArc(w);
}

ArcResult Renderer::fullCircleArc(const ArcWords& w)
{
    const Point c = current();
    const bool mirrored = m_ctx.mapping.mirrored;
    const bool clockwise = isClockwise(w.mode);
    const Circle circle = fullCircle(w);
    clockwiseArcAtOnce(circle, w);

    const ArcFacts arc = arcFacts(circle, w);
    auto recordArc = [&](DrawOp op) {
        m_list.add(TDrawRec::arc(op, circle.box(), previous(), c, paint(), aperture().sizeX));
    };

    ArcResult result{w.memory, false};
    if (mirrored || m_ctx.rules.collapsedArcsOnVerticalDiameter) {
        // A collapsed arc is kept only when its ends lie on the vertical diameter (under a
        // drill print too, with no memory of skipped arcs).
        if (!arc.collapsed() || arc.onVerticalDiameter())
            recordArc(clockwise != mirrored ? DrawOp::ReversedArc : DrawOp::Arc);
        recordMove(c);
    } else if (!arc.collapsed()) {
        recordArc(clockwise ? DrawOp::ReversedArc : DrawOp::Arc);
        recordMove(c);
        result.memory = ArcMemory::None;
    } else {
        const ArcDecision d = decideCollapsedArc(arc);
        result.rawIMadePositive = d.rawIMadePositive;
        if (d.outcome == ArcOutcome::Draw) recordArc(clockwise ? DrawOp::ReversedArc : DrawOp::Arc);
        recordMove(c);
        if (d.outcome == ArcOutcome::Draw) result.memory = ArcMemory::None;
        if (d.outcome == ArcOutcome::Skip) result.memory = ArcMemory::Skipped;
    }
    return result;
}

void Renderer::quarterCircleArc(const ArcWords& w)
{
    const Point c = current();
    const bool mirrored = m_ctx.mapping.mirrored;
    const bool clockwise = isClockwise(w.mode);
    const QuarterArc q = quarterArc(w);
    if (!q.withinQuarter || q.sweep == 0) {
        // Ends on one ray would make the canvas draw the whole circle; an arc that no centre
        // makes a quarter circle is taken as the straight stroke between its ends.
        m_list.add(TDrawRec::line(c, paint(), aperture().sizeX));
        return;
    }
    const Circle circle{q.centre, q.r};
    const ArcFacts arc = arcFacts(circle, w);
    // A small collapsed arc is left out. A mirrored page runs the arc the other way round
    // on the page, as full-circle arcs do; kept in its G code's direction it would draw the
    // other three quarters of the circle.
    const bool leftOut = m_ctx.rules.collapsedArcsOnVerticalDiameter
                             ? arc.collapsed() && !arc.onVerticalDiameter()
                             : arc.collapsed() && arc.dx() < 0.04 && arc.dy() < 0.04;
    if (!leftOut) {
        m_list.add(TDrawRec::arc(clockwise != mirrored ? DrawOp::ReversedArc : DrawOp::Arc, circle.box(), previous(),
                                 c, paint(), aperture().sizeX));
    }
    recordMove(c);
}

}  // namespace perlido
