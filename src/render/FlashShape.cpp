// FlashShape: the area of each canvas operation as polygons, with the geometry the page
// devices give the operation, and the flash combined from them with a polygon clipper.
#include "render/FlashShape.h"

#include "platform/Convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace perlido {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// Curves become chords no further than this from the curve (in pixels), as the page
// devices flatten arcs: well within one device pixel.
constexpr double kArcTolerance = 0.2;
constexpr int kMaxArcSegments = 4096;
const double kPi = std::acos(-1.0);

IntPoint at(double x, double y)
{
    return IntPoint(ClipperLib::cInt(std::llround(x * FlashShape::kUnit)),
                    ClipperLib::cInt(std::llround(y * FlashShape::kUnit)));
}

// The ellipse about (cx, cy) with half axes rx and ry.
Path ellipsePath(double cx, double cy, double rx, double ry)
{
    Path path;
    if (rx <= 0 || ry <= 0) return path;
    const double r = std::max(rx, ry);
    const double step = r > kArcTolerance ? 2 * std::acos(1 - kArcTolerance / r) : kPi / 2;
    const int n = int(std::clamp(std::ceil(2 * kPi / step), 8.0, double(kMaxArcSegments)));
    path.reserve(std::size_t(n));
    for (int k = 0; k < n; ++k) {
        const double t = 2 * kPi * k / n;
        path.push_back(at(cx + rx * std::cos(t), cy - ry * std::sin(t)));
    }
    return path;
}

Path pathOf(const Point* points, int count)
{
    Path path;
    path.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) path.push_back(at(points[i].x, points[i].y));
    return path;
}

// A device pixel from a coordinate of the shape, to the nearest pixel.
std::int64_t pixelOf(ClipperLib::cInt v)
{
    return std::int64_t(std::floor(double(v) / FlashShape::kUnit + 0.5));
}

// Combined flashes, by their operations and paint, as polygons of pixels relative to the
// first point of their first operation. A flash of a pad field or a plane's thermal reliefs
// is the same few shapes thousands of times over; the budget keeps the memory bounded.
struct KeptShape {
    std::vector<std::int64_t> xy;  // x, y of each point
    std::vector<int> counts;
    bool simplified = false;
};

std::size_t pointsOf(const ClipperLib::Paths& paths)
{
    std::size_t n = 0;
    for (const ClipperLib::Path& path : paths) n += path.size();
    return n;
}
constexpr std::size_t kKeptBudget = std::size_t(64) << 20;
struct KeptShapes {
    std::unordered_map<std::string, KeptShape> shapes;
    std::size_t bytes = 0;
};
KeptShapes& keptShapes()
{
    thread_local KeptShapes kept;
    return kept;
}

}  // namespace

void FlashShape::forgetKept()
{
    keptShapes().shapes.clear();
    keptShapes().bytes = 0;
}

void FlashShape::addToKey(const void* data, std::size_t size) { m_key.append(static_cast<const char*>(data), size); }

bool FlashShape::keep(Operation::Kind kind, const int* coords, int n)
{
    if (m_replaying) return false;
    if (!m_hasOrigin && n >= 2) {
        m_origin = {coords[0], coords[1]};
        m_hasOrigin = true;
    }
    Operation op{kind, {}, pen, brush, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i) op.args[i] = coords[i] - (i % 2 == 0 ? m_origin.x : m_origin.y);
    m_operations.push_back(op);
    const std::uint8_t paint[4] = {std::uint8_t(kind), std::uint8_t(brush.style), std::uint8_t(brush.color == kWhite),
                                   std::uint8_t(pen.color == kWhite)};
    addToKey(paint, sizeof paint);
    addToKey(&pen.width, sizeof pen.width);
    addToKey(op.args, sizeof(int) * std::size_t(n));
    return true;
}

void FlashShape::keepPoints(const Point* points, int count)
{
    if (!m_hasOrigin && count > 0) {
        m_origin = points[0];
        m_hasOrigin = true;
    }
    Operation& op = m_operations.back();
    op.firstPoint = m_points.size();
    op.pointCount = std::size_t(std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        const Point p{points[i].x - m_origin.x, points[i].y - m_origin.y};
        m_points.push_back(p);
        addToKey(&p, sizeof p);
    }
}

void FlashShape::beginPrimitive()
{
    if (!m_replaying) {
        keep(Operation::Begin, nullptr, 0);
        return;
    }
    m_primitive.clear();
}

void FlashShape::endPrimitive(bool exposureOn)
{
    if (!m_replaying) {
        const int on = exposureOn ? 1 : 0;
        keep(Operation::End, nullptr, 0);
        m_operations.back().args[0] = on;
        addToKey(&on, sizeof on);
        return;
    }
    if (!m_primitive.empty()) {
        if (!m_pending.empty() && m_pendingOn != exposureOn) applyPending();
        m_pendingOn = exposureOn;
        m_pending.insert(m_pending.end(), m_primitive.begin(), m_primitive.end());
    }
    m_primitive.clear();
}

// Each primitive's paths wind once round what it covers (the clipper's output), so under
// the nonzero rule the waiting paths together cover what any of them covers.
bool FlashShape::spend(const Paths& a, const Paths& b, std::size_t limit)
{
    const std::size_t points = pointsOf(a) + pointsOf(b);
    if (m_work + points <= limit) {
        m_work += points;
        return true;
    }
    m_simplified = true;
    return false;
}

void FlashShape::applyPending()
{
    if (!m_pending.empty() && (m_pendingOn || !m_flash.empty()) && spend(m_flash, m_pending, 2 * kWorkBudget)) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(m_flash, ClipperLib::ptSubject, true);
        clipper.AddPaths(m_pending, ClipperLib::ptClip, true);
        clipper.Execute(m_pendingOn ? ClipperLib::ctUnion : ClipperLib::ctDifference, m_flash,
                        ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }
    m_pending.clear();
}

void FlashShape::replay()
{
    const Pen givenPen = pen;
    const Brush givenBrush = brush;
    m_replaying = true;
    for (const Operation& op : m_operations) {
        pen = op.pen;
        brush = op.brush;
        const int* a = op.args;
        switch (op.kind) {
        case Operation::Line: doLineTo({a[0], a[1]}, {a[2], a[3]}); break;
        case Operation::Ellipse: doEllipse(a[0], a[1], a[2], a[3]); break;
        case Operation::Rectangle: doRectangle(a[0], a[1], a[2], a[3]); break;
        case Operation::Polygon: doPolygon(m_points.data() + op.firstPoint, int(op.pointCount)); break;
        case Operation::PolyPolygon:
            doPolyPolygon(m_points.data() + op.firstPoint, m_counts.data() + op.firstCount, int(op.countCount));
            break;
        case Operation::Arc: doArc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
        case Operation::Pie: doPie(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
        case Operation::Begin: beginPrimitive(); break;
        case Operation::End: endPrimitive(a[0] != 0); break;
        }
    }
    applyPending();
    m_replaying = false;
    pen = givenPen;
    brush = givenBrush;
}

void FlashShape::polygons(std::vector<Point>& points, std::vector<int>& counts)
{
    KeptShapes& kept = keptShapes();
    auto found = kept.shapes.find(m_key);
    if (found == kept.shapes.end()) {
        replay();
        KeptShape shape;
        for (const Path& path : m_flash) {
            for (const IntPoint& p : path) {
                shape.xy.push_back(pixelOf(p.X));
                shape.xy.push_back(pixelOf(p.Y));
            }
            shape.counts.push_back(int(path.size()));
        }
        shape.simplified = m_simplified;
        const std::size_t bytes = m_key.size() + shape.xy.size() * sizeof(std::int64_t) + shape.counts.size() * sizeof(int);
        if (kept.bytes + bytes > kKeptBudget) forgetKept();
        kept.bytes += bytes;
        found = kept.shapes.emplace(m_key, std::move(shape)).first;
    }
    const KeptShape& shape = found->second;
    m_simplified = shape.simplified;
    points.clear();
    counts.clear();
    std::size_t at = 0;
    for (const int size : shape.counts) {
        const std::size_t first = points.size();
        for (int i = 0; i < size; ++i, at += 2) {
            const Point q{clampDevice(shape.xy[at] + m_origin.x), clampDevice(shape.xy[at + 1] + m_origin.y)};
            if (points.size() > first && points.back() == q) continue;
            points.push_back(q);
        }
        while (points.size() > first + 1 && points.back() == points[first]) points.pop_back();
        const std::size_t n = points.size() - first;
        if (n < 3) {
            points.resize(first);
            continue;
        }
        counts.push_back(int(n));
    }
}

void FlashShape::take(const Paths& area, Colour colour)
{
    if (!spend(m_primitive, area, kWorkBudget)) return;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(m_primitive, ClipperLib::ptSubject, true);
    clipper.AddPaths(area, ClipperLib::ptClip, true);
    // Canvas polygons fill by the alternate rule; the other areas do not overlap themselves.
    clipper.Execute(colour == kWhite ? ClipperLib::ctDifference : ClipperLib::ctUnion, m_primitive,
                    ClipperLib::pftNonZero, ClipperLib::pftEvenOdd);
}

Paths FlashShape::stroke(const Path& path, bool closed) const
{
    Paths out;
    if (path.empty()) return out;
    ClipperLib::ClipperOffset offset(2.0, kArcTolerance * kUnit);
    offset.AddPath(path, ClipperLib::jtRound, closed ? ClipperLib::etClosedLine : ClipperLib::etOpenRound);
    offset.Execute(out, std::max(pen.width, 1) * double(kUnit) / 2);
    return out;
}

void FlashShape::filled(const Paths& area, const Path& rim)
{
    if (brush.style != BrushStyle::Clear) take(area, brush.color);
    if (brush.style == BrushStyle::Clear || pen.width > 1) take(stroke(rim, true), pen.color);
}

void FlashShape::doLineTo(Point from, Point to)
{
    const int c[4] = {from.x, from.y, to.x, to.y};
    if (keep(Operation::Line, c, 4)) return;
    take(stroke(Path{at(from.x, from.y), at(to.x, to.y)}, false), pen.color);
}

// The box without its right and bottom edge: the fill's pixel rule and the thin outline
// of the painted flash make up the rest.
void FlashShape::doRectangle(int x1, int y1, int x2, int y2)
{
    const int c[4] = {x1, y1, x2, y2};
    if (keep(Operation::Rectangle, c, 4)) return;
    CanvasBox b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    const double l = double(b.left), t = double(b.top), r = double(b.left + b.width - 1), bt = double(b.top + b.height - 1);
    const Path box{at(l, t), at(r, t), at(r, bt), at(l, bt)};
    filled(Paths{box}, box);
}

// The ellipse inscribed in the box without its right and bottom edge; a wide pen is
// centred on its rim, so a hollow ellipse is a ring of the pen's width.
void FlashShape::doEllipse(int x1, int y1, int x2, int y2)
{
    const int c[4] = {x1, y1, x2, y2};
    if (keep(Operation::Ellipse, c, 4)) return;
    CanvasBox b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    const double rx = (b.width - 1) / 2.0, ry = (b.height - 1) / 2.0;
    const double cx = b.left + rx, cy = b.top + ry;
    const double half = std::max(pen.width, 1) / 2.0;
    if (brush.style == BrushStyle::Clear) {
        Paths ring{ellipsePath(cx, cy, rx + half, ry + half)};
        if (rx > half && ry > half) ring.push_back(ellipsePath(cx, cy, rx - half, ry - half));
        take(ring, pen.color);
        return;
    }
    // A thin pen's outline is left to the painted flash; a dot keeps at least a pixel.
    const double grow = pen.width > 1 ? half : 0;
    take(Paths{ellipsePath(cx, cy, std::max(rx, 0.5) + grow, std::max(ry, 0.5) + grow)}, brush.color);
}

void FlashShape::doPolygon(const Point* points, int count)
{
    if (keep(Operation::Polygon, nullptr, 0)) {
        keepPoints(points, count);
        return;
    }
    const Path path = pathOf(points, count);
    filled(Paths{path}, path);
}

void FlashShape::doPolyPolygon(const Point* points, const int* counts, int polygons)
{
    if (keep(Operation::PolyPolygon, nullptr, 0)) {
        int total = 0;
        Operation& op = m_operations.back();
        op.firstCount = m_counts.size();
        op.countCount = std::size_t(std::max(polygons, 0));
        for (int k = 0; k < polygons; ++k) {
            m_counts.push_back(counts[k]);
            total += counts[k];
        }
        addToKey(counts, sizeof(int) * op.countCount);
        keepPoints(points, total);
        return;
    }
    Paths area;
    for (int k = 0; k < polygons; ++k) {
        area.push_back(pathOf(points, counts[k]));
        points += counts[k];
    }
    if (brush.style != BrushStyle::Clear) take(area, brush.color);
    if (brush.style == BrushStyle::Clear || pen.width > 1)
        for (const Path& rim : area) take(stroke(rim, true), pen.color);
}

void FlashShape::doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const int c[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    if (keep(Operation::Arc, c, 8)) return;
    const CanvasArc arc = canvasArc(x1, y1, x2, y2, x3, y3, x4, y4);
    if (arc.whole) {
        outlineWholeEllipse(x1, y1, x2, y2);
        return;
    }
    Path path;
    for (int k = 0; k <= arc.segments; ++k) path.push_back(at(arc.x(k), arc.y(k)));
    take(stroke(path, false), pen.color);
}

void FlashShape::doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const int c[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    if (keep(Operation::Pie, c, 8)) return;
    CanvasBox b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    const CanvasArc arc = canvasArc(x1, y1, x2, y2, x3, y3, x4, y4);
    Path path{at(b.left + (b.width - 1) / 2.0, b.top + (b.height - 1) / 2.0)};
    for (int k = 0; k <= arc.segments; ++k) path.push_back(at(arc.x(k), arc.y(k)));
    filled(Paths{path}, path);
}

}  // namespace perlido
