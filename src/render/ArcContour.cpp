// ArcContour: region arcs as contour points.
//
// The arc is first sampled every couple of pixels; each sample becomes the corner of its
// pixel cell that lies nearest to the arc (within about half a pixel). From these
// candidates the contour keeps as few as it can: starting at the arc's start it takes the
// farthest candidate whose edge still stays within the tolerance, and so on to the end.
#include "render/ArcContour.h"

#include "platform/Convert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace perlido {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Samples of one arc; a radius large enough to reach this is far off any page, where a
// coarser polygon does no harm.
constexpr int kMaxSamples = 1 << 13;
// Spacing of the samples along the arc, in pixels: a quarter of the square root of the
// radius, at least one pixel. An edge that fits the tolerance is about 2 sqrt(r) long, so
// every edge has some eight candidates to end on, and the arc between two neighbouring
// candidates strays from its chord by at most 1/128 pixel.
double sampleSpacing(double radius) { return std::max(1.0, std::sqrt(radius) / 4); }

struct Candidate {
    Point p;
    double t;  // place along the arc, 0 at the start and 1 at the end
};

class ArcWalk {
public:
    ArcWalk(Point start, Point end, Point centre, bool counterclockwise, ArcSpan span)
        : m_cx(centre.x), m_cy(centre.y)
    {
        const double sx = double(start.x) - m_cx, sy = double(start.y) - m_cy;
        const double ex = double(end.x) - m_cx, ey = double(end.y) - m_cy;
        m_r0 = std::hypot(sx, sy);
        m_r1 = std::hypot(ex, ey);
        // Angles with Y up, so that counterclockwise on the page is a growing angle.
        m_a0 = std::atan2(-sy, sx);
        const double a1 = std::atan2(-ey, ex);
        const std::int64_t isx = std::int64_t(start.x) - centre.x, isy = std::int64_t(start.y) - centre.y;
        const std::int64_t iex = std::int64_t(end.x) - centre.x, iey = std::int64_t(end.y) - centre.y;
        const long double cross = (long double)isx * iey - (long double)isy * iex;
        const long double dot = (long double)isx * iex + (long double)isy * iey;
        m_dir = counterclockwise ? 1.0 : -1.0;
        double sweep = m_dir * (a1 - m_a0);
        while (sweep <= 0) sweep += 2 * kPi;
        while (sweep > 2 * kPi) sweep -= 2 * kPi;
        if (cross == 0 && dot > 0) sweep = 2 * kPi;  // the rays coincide: the whole circle
        // A quarter arc that would turn more than half a circle has its end behind its start.
        if (span == ArcSpan::Quarter && sweep > kPi) m_straight = true;
        m_sweep = sweep;
    }

    bool degenerate() const { return m_straight || m_r0 < 0.5 || m_r1 < 0.5; }

    double radiusAt(double t) const { return m_r0 + (m_r1 - m_r0) * t; }

    // Distance of (x, y) from the arc of radius radiusAt(t).
    double offArc(double x, double y, double t) const
    {
        return std::fabs(std::hypot(x - m_cx, y - m_cy) - radiusAt(t));
    }

    void candidates(Point start, Point end, std::vector<Candidate>& out) const
    {
        out.clear();
        out.push_back({start, 0.0});
        const double radius = std::max(m_r0, m_r1);
        const double n0 = std::ceil(radius * m_sweep / sampleSpacing(radius));
        const int n = int(std::clamp(n0, 1.0, double(kMaxSamples)));
        for (int k = 1; k < n; ++k) {
            const double t = double(k) / n;
            const double a = m_a0 + m_dir * m_sweep * t;
            const double r = radiusAt(t);
            const double qx = m_cx + r * std::cos(a), qy = m_cy - r * std::sin(a);
            const Point p = nearestCorner(qx, qy, t);
            if (p == out.back().p) continue;
            // A corner chosen, left and chosen again: keep the path going forward.
            if (out.size() >= 2 && p == out[out.size() - 2].p) {
                out.pop_back();
                continue;
            }
            out.push_back({p, t});
        }
        if (out.size() >= 2 && out.back().p == end) out.pop_back();
        out.push_back({end, 1.0});
    }

    // Whether the straight edge from a to b stays within the tolerance of the arc. The
    // distance from the centre along an edge is least at the foot of the perpendicular and
    // greatest at an end, so those points and the middle are enough.
    bool edgeFits(const Candidate& a, const Candidate& b) const
    {
        const double ax = a.p.x, ay = a.p.y;
        const double vx = double(b.p.x) - ax, vy = double(b.p.y) - ay;
        const double len2 = vx * vx + vy * vy;
        double foot = len2 > 0 ? ((m_cx - ax) * vx + (m_cy - ay) * vy) / len2 : 0;
        foot = std::clamp(foot, 0.0, 1.0);
        for (double s : {0.0, foot, 0.5, 1.0}) {
            const double t = a.t + (b.t - a.t) * s;
            if (offArc(ax + vx * s, ay + vy * s, t) > kArcContourTolerance) return false;
        }
        return true;
    }

private:
    // Of the four corners of the pixel cell around (x, y), the one nearest to the arc.
    Point nearestCorner(double x, double y, double t) const
    {
        const double fx = std::floor(x), fy = std::floor(y);
        Point best;
        double bestOff = 1e300, bestNear = 1e300;
        for (double cx : {fx, fx + 1})
            for (double cy : {fy, fy + 1}) {
                const double off = offArc(cx, cy, t);
                const double near = std::hypot(cx - x, cy - y);
                if (off < bestOff - 1e-12 || (off <= bestOff + 1e-12 && near < bestNear)) {
                    bestOff = off;
                    bestNear = near;
                    // Held within the device range: an arc of a huge radius reaches past it.
                    best = {clampDevice(std::int64_t(std::clamp(cx, -4e18, 4e18))),
                            clampDevice(std::int64_t(std::clamp(cy, -4e18, 4e18)))};
                }
            }
        return best;
    }

    double m_cx, m_cy;
    double m_r0 = 0, m_r1 = 0;
    double m_a0 = 0;
    double m_dir = 1;
    double m_sweep = 0;
    bool m_straight = false;
};

}  // namespace

void appendArcContour(Point start, Point end, Point centre, bool counterclockwise, std::vector<Point>& out,
                      ArcSpan span)
{
    const ArcWalk walk(start, end, centre, counterclockwise, span);
    if (walk.degenerate()) {
        out.push_back(end);
        return;
    }
    std::vector<Candidate> c;
    walk.candidates(start, end, c);
    std::size_t i = 0;
    const std::size_t last = c.size() - 1;
    while (i < last) {
        std::size_t best = i + 1;  // taken even if it does not fit: the contour must go on
        for (std::size_t j = i + 2; j <= last && walk.edgeFits(c[i], c[j]); ++j) best = j;
        out.push_back(c[best].p);
        i = best;
    }
}

}  // namespace perlido
