// RasterCanvas: printer-canvas operations as scanline spans in a page buffer.
//
// Pixel rules (those of the Qt canvas on a page image, see platform/qt/QtCanvas.cpp):
// - Filled areas and wide strokes are sampled once per pixel: pixel (x, y) is inside when the
//   point (x + 1/64, y + 1/64) of the exact shape is. The Qt canvas moves such geometry by
//   just under half a pixel and samples pixel centres, which is the same point.
// - A filled box covers x1 ... x2 - 1; an outlined box fills x1 ... x2 - 2 with the brush and
//   puts the thin outline on its border pixels.
// - An ellipse with a thin pen is the midpoint ellipse of its box: outline and fill are the
//   same whole-pixel spans, symmetric in both axes.
// - A wide pen is the area within half its width of the path: round ends and joins.
// - A thin line has one pixel per column (per row, when steep), chosen by rounding from its
//   left (top) end; lineTo leaves out the pixel of its end point's column (row).
// - The hatched brush is the 8 x 8 diagonal cross, fixed to the page origin; its gaps keep
//   what is under them.
#include "platform/RasterCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The span helpers run once for every row of every shape: they go into the shapes' loops.
#define ROW_STEP __attribute__((always_inline)) inline

namespace perlido {

namespace {

constexpr double kSample = 1.0 / 64;             // sample point within a pixel, from its corner
constexpr double kThinShift = 0.5 - 1.0 / 64;    // where the Qt canvas puts arc points for thin lines
constexpr double kArcTolerance = 0.2;            // as the Qt canvas flattens arcs
constexpr int kMaxArcSegments = 4096;
constexpr double kPi = 3.14159265358979323846;
// Above this size an ellipse is filled from its equation instead of the midpoint steps.
constexpr long long kMidpointLimit = 32767;

using Box = CanvasBox;

// floor and ceil of values well inside the range of long long, without a library call.
inline long long floorOf(double v)
{
    const long long i = static_cast<long long>(v);
    return i - (v < double(i));
}
inline long long ceilOf(double v)
{
    const long long i = static_cast<long long>(v);
    return i + (v > double(i));
}
// Sets the n pixels from d on to v. Most spans of a page are short (the rows of a track
// across it), so whole groups of four are stored at a time and the last group is placed
// to end on the last pixel, overlapping the one before, instead of a pixel-by-pixel tail.
inline void fillPixels(std::uint32_t* d, std::size_t n, std::uint32_t v)
{
    typedef std::uint32_t Four __attribute__((vector_size(16)));
    if (n < 4) {
        // One to three pixels: the first, the middle and the last cover them.
        if (n == 0) return;
        d[0] = v;
        d[n >> 1] = v;
        d[n - 1] = v;
        return;
    }
    const Four four = {v, v, v, v};
    const std::size_t last = n - 4;
    std::size_t i = 0;
    for (; i + 4 < last; i += 8) {
        std::memcpy(d + i, &four, sizeof four);
        std::memcpy(d + i + 4, &four, sizeof four);
    }
    if (i < last) std::memcpy(d + i, &four, sizeof four);
    std::memcpy(d + last, &four, sizeof four);
}
// The diagonal cross hatch: ink on both diagonals of every 8 x 8 cell of the page.
inline bool hatchInk(long long x, long long y)
{
    const int cx = int(x & 7), cy = int(y & 7);
    return cx == cy || cx == 7 - cy;
}


}  // namespace

RasterCanvas::RasterCanvas(const PageBand& band, TextPainter* text) : m_band(band), m_text(text) {}

// ---------------------------------------------------------------- paints and spans

RasterCanvas::Paint RasterCanvas::solid(Colour c)
{
    const std::uint32_t pixel = pixelOf(c);
    if (pixel != kBlackPixel && pixel != kWhitePixel) m_blackAndWhite = false;
    return {pixel, false};
}

RasterCanvas::Paint RasterCanvas::penPaint() { return solid(pen.color); }

RasterCanvas::Paint RasterCanvas::brushPaint()
{
    Paint p = solid(brush.color);
    p.hatch = brush.style == BrushStyle::DiagCross;
    return p;
}

bool RasterCanvas::missesRows(double y0, double y1) const
{
    return y1 < m_band.top - 1 || y0 > m_band.top + m_band.height;
}

ROW_STEP void RasterCanvas::span(long long y, long long x0, long long x1, Paint p)
{
    if (y < m_band.top || y >= m_band.top + m_band.height) return;
    if (x0 < 0) x0 = 0;
    if (x1 >= m_band.width) x1 = m_band.width - 1;
    if (x0 > x1) return;
    std::uint32_t* row = m_band.row(int(y));
    if (!p.hatch) {
        fillPixels(row + x0, std::size_t(x1 - x0 + 1), p.pixel);
        return;
    }
    for (long long x = x0; x <= x1; ++x)
        if (hatchInk(x, y)) row[x] = p.pixel;
}

ROW_STEP bool RasterCanvas::sampledColumns(double xl, double xr, long long& lo, long long& hi) const
{
    if (!(xl <= xr)) return false;
    lo = ceilOf(std::max(xl - kSample, -1.0));
    hi = floorOf(std::min(xr - kSample, double(m_band.width)));
    return lo <= hi;
}

ROW_STEP void RasterCanvas::sampledSpan(long long y, double xl, double xr, Paint p)
{
    long long lo, hi;
    if (sampledColumns(xl, xr, lo, hi)) span(y, lo, hi, p);
}

// ---------------------------------------------------------------- filled shapes

void RasterCanvas::fillEllipse(double cx, double cy, double rx, double ry, Paint p)
{
    if (rx <= 0 || ry <= 0) return;
    const long long y0 = std::max<long long>(static_cast<long long>(std::ceil(cy - ry - kSample)), m_band.top);
    const long long y1 =
        std::min<long long>(static_cast<long long>(std::floor(cy + ry - kSample)), m_band.top + m_band.height - 1);
    for (long long y = y0; y <= y1; ++y) {
        const double dy = (double(y) + kSample - cy) / ry;
        const double q = 1 - dy * dy;
        if (q < 0) continue;
        const double half = rx * std::sqrt(q);
        sampledSpan(y, cx - half, cx + half, p);
    }
}

void RasterCanvas::fillRing(double cx, double cy, double inner, double outer, Paint p)
{
    if (inner <= 0) {
        fillEllipse(cx, cy, outer, outer, p);
        return;
    }
    const long long y0 = std::max<long long>(static_cast<long long>(std::ceil(cy - outer - kSample)), m_band.top);
    const long long y1 = std::min<long long>(static_cast<long long>(std::floor(cy + outer - kSample)),
                                             m_band.top + m_band.height - 1);
    for (long long y = y0; y <= y1; ++y) {
        const double dy = double(y) + kSample - cy;
        const double qo = outer * outer - dy * dy;
        if (qo < 0) continue;
        const double ho = std::sqrt(qo);
        const double qi = inner * inner - dy * dy;
        if (qi <= 0) {
            sampledSpan(y, cx - ho, cx + ho, p);
            continue;
        }
        // Points exactly on the inner circle belong to the ring.
        const double hi = std::sqrt(qi);
        sampledSpan(y, cx - ho, cx - hi, p);
        sampledSpan(y, cx + hi, cx + ho, p);
    }
}

// The stroke from a to b of radius r: a body, 0 <= (p - a).u <= length and |(p - a).n| <= r
// with u the unit vector from a to b and n = (-uy, ux), and a disc at each end.
struct RasterCanvas::Capsule {
    Capsule(PointF from, PointF to, double radius) : a(from), b(to), r(radius), r2(radius * radius)
    {
        dx = b.x - a.x;
        dy = b.y - a.y;
        length = std::sqrt(dx * dx + dy * dy);
        ux = length > 0 ? dx / length : 1;
        uy = length > 0 ? dy / length : 0;
        alongX = std::fabs(ux) > 1e-12;
        alongY = std::fabs(uy) > 1e-12;
        invUx = alongX ? 1 / ux : 0;
        invUy = alongY ? 1 / uy : 0;
    }

    // The body on the row Y: [bl, bh], or nothing (false). Both bounds are linear in x along
    // the row.
    bool body(double Y, double& bl, double& bh) const
    {
        const double ry = Y - a.y;
        bl = -std::numeric_limits<double>::infinity();
        bh = -bl;
        bool empty = false;
        // t(x) = (x - a.x) ux + ry uy in [0, length]
        if (alongX) {
            double e0 = (0 - ry * uy) * invUx, e1 = (length - ry * uy) * invUx;
            if (e0 > e1) std::swap(e0, e1);
            bl = std::max(bl, a.x + e0);
            bh = std::min(bh, a.x + e1);
        } else if (ry * uy < 0 || ry * uy > length) {
            empty = true;
        }
        // s(x) = -(x - a.x) uy + ry ux in [-r, r]
        if (alongY) {
            double e0 = (ry * ux - r) * invUy, e1 = (ry * ux + r) * invUy;
            if (e0 > e1) std::swap(e0, e1);
            bl = std::max(bl, a.x + e0);
            bh = std::min(bh, a.x + e1);
        } else if (std::fabs(ry * ux) > r) {
            empty = true;
        }
        return !empty && bl <= bh;
    }

    // The row Y's interval: the body's, widened by the two end discs.
    void row(double Y, double& lo, double& hi) const
    {
        lo = std::numeric_limits<double>::infinity();
        hi = -lo;
        for (const PointF& c : {a, b}) {
            const double q = r2 - (Y - c.y) * (Y - c.y);
            if (q < 0) continue;
            const double h = std::sqrt(q);
            lo = std::min(lo, c.x - h);
            hi = std::max(hi, c.x + h);
        }
        double bl, bh;
        if (length > 0 && body(Y, bl, bh)) {
            lo = std::min(lo, bl);
            hi = std::max(hi, bh);
        }
    }

    PointF a, b;
    double r, r2;
    double dx = 0, dy = 0, length = 0, ux = 1, uy = 0, invUx = 0, invUy = 0;
    bool alongX = true, alongY = false;
};

void RasterCanvas::fillCapsule(PointF a, PointF b, double r, Paint p)
{
    if (r <= 0) return;
    const double top = std::min(a.y, b.y) - r, bottom = std::max(a.y, b.y) + r;
    const long long y0 = std::max<long long>(ceilOf(top - kSample), m_band.top);
    const long long y1 = std::min<long long>(floorOf(bottom - kSample), m_band.top + m_band.height - 1);
    if (y0 > y1) return;
    const Capsule c(a, b, r);
    if (m_strokeShortcuts && c.length > 0 && c.dx == 0 && c.alongY) return fillColumnCapsule(c, y0, y1, p);
    if (m_strokeShortcuts && c.length > 0 && c.dy == 0 && c.alongX) return fillRowCapsule(c, y0, y1, p);
    fillSlantedCapsule(c, y0, y1, p);
}

// A stroke along a column. The row enters the body's bounds only through ry * ux, a signed
// zero for every row: the bounds are those of any row, worked out once; whether a row has
// the body still depends on the row. Both discs lie about x = a.x and are at most sqrt(r2)
// wide, so where they reach past the body's bounds is known once: when they never do, a row
// of the body is the body's interval alone, and only the rows of the caps need their discs.
// The same operations as Capsule::row, so the same pixels.
void RasterCanvas::fillColumnCapsule(const Capsule& c, long long y0, long long y1, Paint p)
{
    double bl, bh;
    c.body(double(y0) + kSample, bl, bh);
    const bool bodyHasWidth = bl <= bh;
    long long from = 0, to = -1;
    if (bodyHasWidth) sampledColumns(bl, bh, from, to);
    const double widest = std::sqrt(c.r2);
    const bool discsInside = bodyHasWidth && c.a.x - widest >= bl && c.a.x + widest <= bh;
    for (long long y = y0; y <= y1; ++y) {
        const double Y = double(y) + kSample;
        const double ry = Y - c.a.y;
        if (discsInside && !(ry * c.uy < 0 || ry * c.uy > c.length)) {
            span(y, from, to, p);
            continue;
        }
        double lo, hi;
        c.row(Y, lo, hi);
        sampledSpan(y, lo, hi, p);
    }
}

// A stroke along a row. The row enters the body's bounds only through ry * uy, a signed
// zero for every row, so the bounds are worked out once; both discs sit on the same row, so
// one square root serves both.
void RasterCanvas::fillRowCapsule(const Capsule& c, long long y0, long long y1, Paint p)
{
    double bl, bh;
    c.body(double(y0) + kSample, bl, bh);
    const bool bodyHasWidth = bl <= bh;
    for (long long y = y0; y <= y1; ++y) {
        const double Y = double(y) + kSample;
        const double ry = Y - c.a.y;
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        const double q = c.r2 - ry * ry;
        if (q >= 0) {
            const double h = std::sqrt(q);
            lo = std::min(c.a.x - h, c.b.x - h);
            hi = std::max(c.a.x + h, c.b.x + h);
        }
        if (bodyHasWidth && !(std::fabs(ry * c.ux) > c.r)) {
            lo = std::min(lo, bl);
            hi = std::max(hi, bh);
        }
        sampledSpan(y, lo, hi, p);
    }
}

// A slanted stroke. On a row well inside its length, where the ends of the row's piece of
// the strip |s| <= r lie at t from 1 to length - 1, the body's end lines bound the row at
// least a pixel outside its sides, and the row is more than the radius away from both end
// discs: the row is the sides' interval alone. For strokes neither too flat nor too steep
// and of sizes far inside the page's coordinates, the rounding of the bounds is far below
// that pixel, so the maximum and minimum of the full working pick the sides' bounds exactly
// as computed here.
void RasterCanvas::fillSlantedCapsule(const Capsule& c, long long y0, long long y1, Paint p)
{
    const PointF a = c.a, b = c.b;
    const double r = c.r, ux = c.ux, uy = c.uy;
    long long midFrom = 1, midTo = 0;
    constexpr double kLarge = 16777216.0;  // 2^24
    if (m_strokeShortcuts && c.alongX && c.alongY && std::fabs(ux) >= 1.0 / 64 && std::fabs(uy) >= 1.0 / 64 &&
        std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y), r}) < kLarge) {
        const double k = r * std::fabs(ux / uy);
        const double wLo = 1 + k, wHi = c.length - 1 - k;
        if (wLo < wHi) {
            const double ya = a.y + uy * wLo, yb = a.y + uy * wHi;
            const double from = std::max(std::min(ya, yb), std::min(a.y, b.y) + r + 2);
            const double to = std::min(std::max(ya, yb), std::max(a.y, b.y) - r - 2);
            // Rows whose sample row lies a row inside [from, to].
            midFrom = ceilOf(from + 1 - kSample);
            midTo = floorOf(to - 1 - kSample);
        }
    }
    for (long long y = y0; y <= y1; ++y) {
        const double Y = double(y) + kSample;
        if (y >= midFrom && y <= midTo) {
            // The sides, s(x) = -(x - a.x) uy + ry ux in [-r, r], as Capsule::body works them out.
            const double ry = Y - a.y;
            double e0 = (ry * ux - r) * c.invUy, e1 = (ry * ux + r) * c.invUy;
            if (e0 > e1) std::swap(e0, e1);
            sampledSpan(y, a.x + e0, a.x + e1, p);
            continue;
        }
        double lo, hi;
        c.row(Y, lo, hi);
        sampledSpan(y, lo, hi, p);
    }
}

void RasterCanvas::fillPolygon(const PointF* points, int count, Paint p)
{
    if (count < 3) return;
    fillPolygons(points, &count, 1, p);
}

void RasterCanvas::fillPolygons(const PointF* points, const int* counts, int polygons, Paint p)
{
    m_edges.clear();
    double top = points[0].y, bottom = points[0].y;
    for (int k = 0; k < polygons; ++k) {
        const int count = counts[k];
        for (int i = 0; count >= 3 && i < count; ++i) {
            const PointF& u = points[i];
            const PointF& v = points[(i + 1) % count];
            top = std::min(top, u.y);
            bottom = std::max(bottom, u.y);
            if (u.y == v.y) continue;
            m_edges.push_back(u.y < v.y ? Edge{u.x, u.y, v.x, v.y} : Edge{v.x, v.y, u.x, u.y});
        }
        points += count;
    }
    if (m_edges.empty()) return;
    const long long y0 = std::max<long long>(static_cast<long long>(std::ceil(top - kSample)), m_band.top);
    const long long y1 = std::min<long long>(static_cast<long long>(std::floor(bottom - kSample)),
                                             m_band.top + m_band.height - 1);
    if (y0 > y1) return;
    std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    m_active.clear();
    std::size_t next = 0;
    for (long long y = y0; y <= y1; ++y) {
        const double Y = double(y) + kSample;
        // An edge counts on a row when y0 <= Y < y1.
        while (next < m_edges.size() && m_edges[next].y0 <= Y) m_active.push_back(&m_edges[next++]);
        m_active.erase(std::remove_if(m_active.begin(), m_active.end(), [Y](const Edge* e) { return e->y1 <= Y; }),
                       m_active.end());
        m_crossings.clear();
        for (const Edge* e : m_active)
            if (e->y0 <= Y) m_crossings.push_back(e->x0 + (Y - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0));
        std::sort(m_crossings.begin(), m_crossings.end());
        // Alternate fill: inside between the first and second crossing, the third and fourth ...
        // A sample exactly on a right-hand crossing is outside.
        for (std::size_t i = 0; i + 1 < m_crossings.size(); i += 2) {
            const double width = m_band.width;
            const long long lo = ceilOf(std::clamp(m_crossings[i] - kSample, -1.0, width + 1));
            const long long hi = ceilOf(std::clamp(m_crossings[i + 1] - kSample, -1.0, width + 1)) - 1;
            if (lo <= hi) span(y, lo, hi, p);
        }
    }
}

void RasterCanvas::midpointEllipse(long long left, long long top, long long w, long long h, const Paint* penP,
                                   const Paint* brushP)
{
    // Semi-axes of the box and its middle pixel; the steps walk the upper right quarter from
    // the top, and every step gives the spans of one row there and of its mirror rows.
    const double a = double(w) / 2, b = double(h) / 2;
    const long long midx = left + (w + 1) / 2;
    const long long midy = top + (h + 1) / 2;
    const long long oddW = w & 1, oddH = h & 1;
    auto rows = [&](long long qx, long long qy, long long length) {
        if (length == 0) return;
        const long long x = qx + midx;
        const long long y = midy - qy;
        const long long leftX = 2 * midx - x - (length - 1) - oddW;
        const long long leftLen = std::min(length, x - leftX);
        const long long lowY = 2 * midy - y - oddH;
        if (brushP && leftX + leftLen < x) {
            const long long from = leftX + leftLen - 1;
            span(y, from, x - 1, *brushP);
            if (lowY > y) span(lowY, from, x - 1, *brushP);
        }
        if (penP) {
            span(y, leftX, leftX + leftLen - 1, *penP);
            span(y, x, x + length - 1, *penP);
            if (lowY > y) {
                span(lowY, leftX, leftX + leftLen - 1, *penP);
                span(lowY, x, x + length - 1, *penP);
            }
        }
    };
    const double a2 = a * a, b2 = b * b;
    double d = b2 - a2 * b + 0.25 * a2;
    long long x = 0, y = (h + 1) / 2, startX = 0;
    // The flat part: x steps, y steps down now and then.
    while (a2 * double(2 * y - 1) > 2 * b2 * double(x + 1)) {
        if (d < 0) {
            d += b2 * double(2 * x + 3);
            ++x;
        } else {
            d += b2 * double(2 * x + 3) + a2 * double(-2 * y + 2);
            rows(startX, y, x - startX + 1);
            startX = ++x;
            --y;
        }
    }
    rows(startX, y, x - startX + 1);
    // The steep part: y steps, x steps now and then.
    d = b2 * (double(x) + 0.5) * (double(x) + 0.5) + a2 * (double(y - 1) * double(y - 1) - b2);
    const long long lastY = h & 1;
    while (y > lastY) {
        if (d < 0) {
            d += b2 * double(2 * x + 2) + a2 * double(-2 * y + 3);
            ++x;
        } else {
            d += a2 * double(-2 * y + 3);
        }
        --y;
        rows(x, y, 1);
    }
}

// ---------------------------------------------------------------- thin lines

void RasterCanvas::fixedLine(long long x1, long long y1, long long x2, long long y2, bool capped, long long skip,
                             Paint p)
{
    const bool steep = std::llabs(x2 - x1) < std::llabs(y2 - y1);
    // Work on (major, minor) coordinates: x for a shallow line, y for a steep one.
    long long a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
    long long a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
    if (a1 == a2) return;
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    // The minor coordinate in 16.16 and its step per pixel, truncated as a fixed-point
    // division does.
    const long long step = (b2 - b1) * 65536 / (a2 - a1);
    long long minor = b1 * 1024;
    if (capped) {
        // Both end pixels: half a pixel more at either end.
        a1 -= 32;
        a2 += 32;
        minor -= step >> 1;
    }
    long long first = (a1 + 32) >> 6;
    const long long end = (a2 + 32) >> 6;
    if (first == end) return;
    // The first pixel is sampled at its centre going down (right), at its near edge going up.
    minor += ((first * 64 + (step > 0 ? 32 : 0) - a1) * step) >> 6;
    long long last = end - 1;
    // Only the pixels within the band (steep) or the page width (shallow).
    const long long lo = steep ? m_band.top : 0;
    const long long hi = steep ? m_band.top + m_band.height - 1 : m_band.width - 1;
    if (first < lo) {
        minor += (lo - first) * step;
        first = lo;
    }
    last = std::min(last, hi);
    for (long long k = first; k <= last; ++k, minor += step) {
        if (k == skip) continue;
        const long long m = minor >> 16;
        if (steep)
            span(k, m, m, p);
        else
            span(m, k, k, p);
    }
}

void RasterCanvas::thinLine(Point a, Point b, bool withEnd, Paint p)
{
    const long long dx = static_cast<long long>(b.x) - a.x;
    const long long dy = static_cast<long long>(b.y) - a.y;
    if (dx == 0 && dy == 0) return;
    const bool steep = std::llabs(dx) < std::llabs(dy);
    const long long none = std::numeric_limits<long long>::min();
    if (steep ? dy > 0 : dx > 0) {
        // Running down (right), the line leaves out its end pixel by itself.
        fixedLine(a.x * 64LL, a.y * 64LL, b.x * 64LL, b.y * 64LL, withEnd, none, p);
        return;
    }
    // Running up (left): drawn with both ends from its far end, less the end point's row
    // (column), as the Qt canvas does.
    fixedLine(a.x * 64LL, a.y * 64LL, b.x * 64LL, b.y * 64LL, true, withEnd ? none : (steep ? b.y : b.x), p);
}

void RasterCanvas::thinLineF(PointF a, PointF b, Paint p)
{
    // 26.6 fixed point, truncated toward zero.
    const auto fixed = [](double v) { return static_cast<long long>(v * 64.0); };
    fixedLine(fixed(a.x), fixed(a.y), fixed(b.x), fixed(b.y), false, std::numeric_limits<long long>::min(), p);
}

void RasterCanvas::outline(const PointF* points, int count, bool closed)
{
    if (count < 2) return;
    const Paint p = penPaint();
    const int segments = closed ? count : count - 1;
    if (thinPen()) {
        for (int i = 0; i < segments; ++i)
            thinLineF({points[i].x + kThinShift, points[i].y + kThinShift},
                      {points[(i + 1) % count].x + kThinShift, points[(i + 1) % count].y + kThinShift}, p);
        return;
    }
    const double r = pen.width / 2.0;
    for (int i = 0; i < segments; ++i) fillCapsule(points[i], points[(i + 1) % count], r, p);
}

// ---------------------------------------------------------------- operations

void RasterCanvas::doLineTo(Point from, Point to)
{
    const double reach = std::max(pen.width, 1) / 2.0 + 1;
    if (missesRows(std::min(from.y, to.y) - reach, std::max(from.y, to.y) + reach)) return;
    if (!thinPen()) {
        const Paint p = penPaint();
        if (from == to) {
            // A round dot: the thin-pen ellipse of the pen's width around the point.
            const long long w = pen.width;
            midpointEllipse(to.x - w / 2, to.y - w / 2, w - 1, w - 1, &p, &p);
            return;
        }
        fillCapsule({double(from.x), double(from.y)}, {double(to.x), double(to.y)}, pen.width / 2.0, p);
        return;
    }
    if (from == to) return;
    thinLine(from, to, false, penPaint());
}

void RasterCanvas::doRectangle(int x1, int y1, int x2, int y2)
{
    Box b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    const double reach = std::max(pen.width, 1) / 2.0 + 1;
    if (missesRows(double(b.top) - reach, double(b.top + b.height) + reach)) return;
    const long long right = b.left + b.width - 1, bottom = b.top + b.height - 1;
    const auto fillBox = [&](long long x0, long long y0, long long xe, long long ye, Paint p) {
        const long long from = std::max<long long>(y0, m_band.top);
        const long long to = std::min<long long>(ye, m_band.top + m_band.height - 1);
        for (long long y = from; y <= to; ++y) span(y, x0, xe, p);
    };
    if (thinPen() && brush.style == BrushStyle::Solid && (brush.color & 0xFFFFFF) == (pen.color & 0xFFFFFF)) {
        fillBox(b.left, b.top, right, bottom, solid(brush.color));
        return;
    }
    if (brush.style != BrushStyle::Clear) fillBox(b.left, b.top, right - 1, bottom - 1, brushPaint());
    const Paint p = penPaint();
    if (thinPen()) {
        span(b.top, b.left, right, p);
        span(bottom, b.left, right, p);
        fillBox(b.left, b.top, b.left, bottom, p);
        fillBox(right, b.top, right, bottom, p);
        return;
    }
    const PointF corners[4] = {{double(b.left), double(b.top)},
                               {double(right), double(b.top)},
                               {double(right), double(bottom)},
                               {double(b.left), double(bottom)}};
    outline(corners, 4, true);
}

void RasterCanvas::doEllipse(int x1, int y1, int x2, int y2)
{
    Box b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    const double reach = std::max(pen.width, 1) / 2.0 + 1;
    if (missesRows(double(b.top) - reach, double(b.top + b.height) + reach)) return;
    if (thinPen()) {
        if (b.width == 1 || b.height == 1) {
            // An ellipse one pixel across is the line of its box.
            const Paint p = penPaint();
            for (long long y = std::max<long long>(b.top, m_band.top);
                 y < std::min<long long>(b.top + b.height, m_band.top + m_band.height); ++y)
                span(y, b.left, b.left + b.width - 1, p);
            return;
        }
        const Paint p = penPaint();
        Paint f{};
        const bool filled = brush.style != BrushStyle::Clear;
        if (filled) f = brushPaint();
        if (std::max(b.width, b.height) < kMidpointLimit) {
            midpointEllipse(b.left, b.top, b.width - 1, b.height - 1, &p, filled ? &f : nullptr);
            return;
        }
        // Too large for the steps: the same shape from its equation, outline over fill.
        const double rx = (b.width - 1) / 2.0, ry = (b.height - 1) / 2.0;
        if (filled) fillEllipse(b.left + rx, b.top + ry, rx, ry, f);
        ellipsePolygon(b.left + rx, b.top + ry, rx, ry);
        outline(m_points.data(), int(m_points.size()), true);
        return;
    }
    const double rx = (b.width - 1) / 2.0, ry = (b.height - 1) / 2.0;
    const double cx = b.left + rx, cy = b.top + ry;
    if (brush.style != BrushStyle::Clear) fillEllipse(cx, cy, rx, ry, brushPaint());
    const double half = pen.width / 2.0;
    if (rx == ry) {
        fillRing(cx, cy, rx - half, rx + half, penPaint());
        return;
    }
    // An oval outline: the wide pen along a fine polygon of the ellipse.
    ellipsePolygon(cx, cy, rx, ry);
    outline(m_points.data(), int(m_points.size()), true);
}

void RasterCanvas::ellipsePolygon(double cx, double cy, double rx, double ry)
{
    const double r = std::max(rx, ry);
    const double step = r > kArcTolerance ? 2 * std::acos(1 - kArcTolerance / r) : kPi / 2;
    const int n = int(std::clamp(std::ceil(2 * kPi / step), 8.0, double(kMaxArcSegments)));
    m_points.clear();
    for (int k = 0; k < n; ++k) {
        const double t = 2 * kPi * k / n;
        m_points.push_back({cx + rx * std::cos(t), cy - ry * std::sin(t)});
    }
}

void RasterCanvas::doPolygon(const Point* points, int count)
{
    if (count <= 0) return;
    int top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    const double reach = std::max(pen.width, 1) / 2.0 + 1;
    if (missesRows(top - reach, bottom + reach)) return;
    m_points.clear();
    m_points.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) m_points.push_back({double(points[i].x), double(points[i].y)});
    if (brush.style != BrushStyle::Clear) fillPolygon(m_points.data(), count, brushPaint());
    outline(m_points.data(), count, true);
}

void RasterCanvas::doPolyPolygon(const Point* points, const int* counts, int polygons)
{
    int total = 0;
    for (int k = 0; k < polygons; ++k) total += counts[k];
    int top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < total; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    const double reach = std::max(pen.width, 1) / 2.0 + 1;
    if (missesRows(top - reach, bottom + reach)) return;
    m_points.clear();
    m_points.reserve(std::size_t(total));
    for (int i = 0; i < total; ++i) m_points.push_back({double(points[i].x), double(points[i].y)});
    if (brush.style != BrushStyle::Clear) fillPolygons(m_points.data(), counts, polygons, brushPaint());
    const PointF* polygon = m_points.data();
    for (int k = 0; k < polygons; ++k) {
        outline(polygon, counts[k], true);
        polygon += counts[k];
    }
}

bool RasterCanvas::arcPoints(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const CanvasArc arc = canvasArc(x1, y1, x2, y2, x3, y3, x4, y4);
    m_points.clear();
    m_points.reserve(std::size_t(arc.segments) + 2);
    for (int k = 0; k <= arc.segments; ++k) m_points.push_back({arc.x(k), arc.y(k)});
    return !arc.whole;
}

void RasterCanvas::doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Box b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    const double reach = std::max(pen.width, 1) / 2.0 + 1;
    if (missesRows(double(b.top) - reach, double(b.top + b.height) + reach)) return;
    if (!arcPoints(x1, y1, x2, y2, x3, y3, x4, y4)) {
        outlineWholeEllipse(x1, y1, x2, y2);
        return;
    }
    outline(m_points.data(), int(m_points.size()), false);
}

void RasterCanvas::doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Box b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    const double reach = std::max(pen.width, 1) / 2.0 + 1;
    if (missesRows(double(b.top) - reach, double(b.top + b.height) + reach)) return;
    arcPoints(x1, y1, x2, y2, x3, y3, x4, y4);
    m_points.insert(m_points.begin(), PointF{b.left + (b.width - 1) / 2.0, b.top + (b.height - 1) / 2.0});
    if (brush.style != BrushStyle::Clear) fillPolygon(m_points.data(), int(m_points.size()), brushPaint());
    outline(m_points.data(), int(m_points.size()), true);
}

void RasterCanvas::doTextOut(int x, int y, const std::string& utf8)
{
    solid(font.color);
    if (brush.style != BrushStyle::Clear) solid(brush.color);
    if (m_text) m_text->textOut(m_band, *this, x, y, utf8);
}

}  // namespace perlido
