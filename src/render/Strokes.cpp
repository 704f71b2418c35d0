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

// Quarter-circle arcs: the centre from the direction of the move, for clockwise arcs (G02);
// counterclockwise arcs take the opposite signs. Offsets are I and J times the signs.
struct QuarterCentre {
    int moveX, moveY;                // sign of cx - px and of cy - py (device, Y down)
    int unmirroredI, unmirroredJ;    // centre = (px + sI * I, py + sJ * J)
    int mirroredI, mirroredJ;
};

const QuarterCentre kQuarterCentres[] = {
    // move          unmirrored   mirrored
    {+1, +1,         -1, +1,      +1, -1},
    {+1, -1,         +1, +1,      -1, -1},
    {-1, -1,         +1, -1,      -1, +1},
    {-1, +1,         -1, -1,      +1, +1},
};

}  // namespace

// ---------------------------------------------------------------- region contours

// A D02 inside a region starts a contour. The contour before it, if it has an edge, is
// closed by its own paint record, so that every contour is painted as a polygon of its own;
// a contour of a lone start point is replaced.
void Renderer::contourStart()
{
    if (m_contourPoints >= 2) record(OpRegionPaint, 0, 0);  // its colour is set at G37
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
    m_list.add(OpRegionPoint, 0, 0, current(), m_ctx.previousPoint, p.x, 0, p.y, 0);
    ++m_contourPoints;
}

// An edge of the contour from the previous point. A contour whose first move is a D01
// starts at the point where the pen stands.
void Renderer::contourEdgeStart()
{
    if (m_contourPoints == 0) contourPoint(m_ctx.previousPoint);
}

// An arc of the contour: points along it, within half a pixel of the true arc at any radius,
// so the polygon itself follows the arc whether it bulges out of the region or into it.
void Renderer::contourArc(Point centre, bool counterclockwise)
{
    contourEdgeStart();
    m_arcPoints.clear();
    appendArcContour(m_ctx.previousPoint, current(), centre, counterclockwise, m_arcPoints);
    for (const Point& p : m_arcPoints) contourPoint(p);
}

// ---------------------------------------------------------------- straight strokes

void Renderer::straightStroke()
{
    const Point c = current();
    const Point p = m_ctx.previousPoint;
    const int s1 = m_ctx.aperture.sizeX;
    if (inRegion()) {
        contourEdgeStart();
        contourPoint(c);
    } else if (m_ctx.aperture.shape == int(ApertureShapeId::Square) && (c.x == p.x || c.y == p.y)) {
        // An axis-parallel stroke of a square aperture is the rectangle it sweeps.
        const int x1 = sum(std::min(p.x, c.x), -half(s1)), x2 = sum(std::max(p.x, c.x), half(s1));
        const int y1 = sum(std::min(p.y, c.y), -half(s1)), y2 = sum(std::max(p.y, c.y), half(s1));
        if (x2 - x1 == 0 || y2 - y1 == 0) {
            record(OpLine, paint(), s1, c.x, 0, c.y, 0);
        } else {
            record(OpRectangle, paint(), 1, x1, x2, y1, y2);
            recordMove(c);
        }
    } else {
        // From the canvas position the previous record left, which is the start point; the
        // wide pen's round ends make a round aperture's stroke.
        record(OpLine, paint(), s1, c.x, 0, c.y, 0);
    }
    m_ctx.previousPoint = c;
}

// ---------------------------------------------------------------- arcs

void Renderer::arcEnd()
{
    m_state.coords.arcOffsetI = 0;
    m_state.coords.arcOffsetJ = 0;
    m_ctx.previousPoint = current();
}

void Renderer::fullCircleArc()
{
    const Point p = m_ctx.previousPoint, c = current();
    const CoordinateState& k = m_state.coords;
    const int I = k.arcOffsetI, J = k.arcOffsetJ;
    const bool mirrored = m_ctx.mapping.mirrored;
    const bool clockwise = m_state.interpolationMode == 2;

    // The file's J points up; on an unmirrored page device Y points down.
    const long long jDown = mirrored ? J : -(long long)J;
    Point centre;
    int r;
    if (I == 0 && J != 0) {
        centre = {p.x, sum(p.y, jDown)};
        r = std::abs(J);
    } else if (J == 0 && I != 0) {
        centre = {sum(p.x, I), p.y};
        r = std::abs(I);
    } else {
        centre = {sum(p.x, I), sum(p.y, jDown)};
        r = radiusOf(I, J);
    }

    const int x1 = sum(centre.x, -r), x2 = sum(centre.x, r);
    if (m_ctx.composition && clockwise) {
        // Under a drill print a clockwise arc is also drawn at once, inside regions too.
        m_canvas.pen.width = m_ctx.aperture.sizeX;
        m_canvas.arc(x1, sum(centre.y, -r), x2, sum(centre.y, r), c.x, c.y, p.x, p.y);
    }

    if (inRegion()) {
        // A clockwise arc of the file is clockwise on an unmirrored page and
        // counterclockwise on a mirrored one.
        contourArc(centre, clockwise == mirrored);
        arcEnd();
        return;
    }

    ArcFacts arc;
    arc.start = p;
    arc.end = c;
    arc.top = sum(centre.y, -r);
    arc.bottom = sum(centre.y, r);
    arc.xs = k.previousXUnits;
    arc.xe = k.currentXUnits;
    arc.ys = k.previousYUnits;
    arc.ye = k.currentYUnits;
    arc.i = I;
    arc.j = J;
    arc.rawI = k.rawI;
    arc.rawJ = k.rawJ;
    arc.rawIUnits = k.rawIUnits;
    arc.clockwise = clockwise;
    arc.arcSkipped = m_state.arcSkipped;
    arc.previousInterpolationMode = m_state.previousInterpolationMode;

    auto recordArc = [&](int op) { record(op, paint(), m_ctx.aperture.sizeX, x1, x2, arc.top, arc.bottom); };

    if (mirrored || m_ctx.composition) {
        // A collapsed arc is kept only when its ends lie on the vertical diameter (under a
        // drill print too, with no memory of skipped arcs).
        if (!arc.collapsed() || arc.onVerticalDiameter())
            recordArc(clockwise != mirrored ? OpReversedArc : OpArc);
        recordMove(c);
    } else if (!arc.collapsed()) {
        recordArc(clockwise ? OpReversedArc : OpArc);
        recordMove(c);
        m_state.arcSkipped = 0;
    } else {
        const ArcDecision d = decideCollapsedArc(arc);
        if (d.rawIMadePositive) {
            m_state.coords.rawI = std::fabs(k.rawI);
            m_state.coords.rawIUnits = std::fabs(k.rawIUnits);
        }
        if (d.outcome == ArcOutcome::Draw) recordArc(clockwise ? OpReversedArc : OpArc);
        recordMove(c);
        if (d.outcome == ArcOutcome::Draw) m_state.arcSkipped = 0;
        if (d.outcome == ArcOutcome::Skip) m_state.arcSkipped = 1;
    }
    arcEnd();
}

void Renderer::quarterCircleArc()
{
    const Point p = m_ctx.previousPoint, c = current();
    const CoordinateState& k = m_state.coords;
    const int I = k.arcOffsetI, J = k.arcOffsetJ;
    const bool mirrored = m_ctx.mapping.mirrored;
    const bool clockwise = m_state.interpolationMode == 4;

    // I and J are magnitudes; the quadrant comes from the direction of the move.
    int r;
    if (I == 0) {
        m_quarterCentre = {p.x, p.y < c.y ? sum(p.y, J) : sum(p.y, -(long long)J)};
        r = std::abs(J);
    } else if (J == 0) {
        m_quarterCentre = {c.x < p.x ? sum(p.x, -(long long)I) : sum(p.x, I), p.y};
        r = std::abs(I);
    } else {
        r = radiusOf(I, J);
        const int moveX = c.x > p.x ? 1 : c.x < p.x ? -1 : 0;
        const int moveY = c.y > p.y ? 1 : c.y < p.y ? -1 : 0;
        const int turn = clockwise ? 1 : -1;
        // A move along an axis fits no row: the last centre stays.
        for (const QuarterCentre& q : kQuarterCentres) {
            if (q.moveX != moveX || q.moveY != moveY) continue;
            const int sI = (mirrored ? q.mirroredI : q.unmirroredI) * turn;
            const int sJ = (mirrored ? q.mirroredJ : q.unmirroredJ) * turn;
            m_quarterCentre = {sum(p.x, (long long)sI * I), sum(p.y, (long long)sJ * J)};
        }
    }
    const Point centre = m_quarterCentre;

    if (inRegion()) {
        // The contour follows the arc as it runs on the page, so on a mirrored page a
        // clockwise arc of the file turns counterclockwise here too (the stroke record below
        // keeps the direction of its G code on either page).
        contourArc(centre, clockwise == mirrored);
        arcEnd();
        return;
    }

    ArcFacts arc;
    arc.start = p;
    arc.end = c;
    arc.xs = k.previousXUnits;
    arc.xe = k.currentXUnits;
    arc.ys = k.previousYUnits;
    arc.ye = k.currentYUnits;
    // A small collapsed arc is left out. A mirrored page runs the arc the other way round
    // on the page, as full-circle arcs do; kept in its G code's direction it would draw the
    // other three quarters of the circle.
    arc.top = sum(centre.y, -r);
    arc.bottom = sum(centre.y, r);
    const bool leftOut = m_ctx.composition ? arc.collapsed() && !arc.onVerticalDiameter()
                                           : arc.collapsed() && arc.dx() < 0.04 && arc.dy() < 0.04;
    if (!leftOut) {
        record(clockwise != mirrored ? OpReversedArc : OpArc, paint(), m_ctx.aperture.sizeX, sum(centre.x, -r),
               sum(centre.x, r), sum(centre.y, -r), sum(centre.y, r));
    }
    recordMove(c);
    arcEnd();
}

}  // namespace perlido
