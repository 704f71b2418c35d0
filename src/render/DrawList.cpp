// DrawList: recording and replay of a file's primitives.
#include "render/DrawList.h"

#include "platform/CancelPoll.h"
#include <cstdio>

namespace perlido {

// Every enumerator has its own case, so the fallback "?" is reached only by a value outside the
// enum, such as an unknown code cast to DrawOp.
const char* drawOpName(DrawOp op)
{
    switch (op) {
    case DrawOp::None: return "None";
    case DrawOp::Ellipse: return "Ellipse";
    case DrawOp::Rectangle: return "Rectangle";
    case DrawOp::Move: return "Move";
    case DrawOp::Line: return "Line";
    case DrawOp::Arc: return "Arc";
    case DrawOp::ReversedArc: return "ReversedArc";
    case DrawOp::PolygonPoint: return "PolygonPoint";
    case DrawOp::PolygonPaint: return "PolygonPaint";
    case DrawOp::RegionPoint: return "RegionPoint";
    case DrawOp::RegionPaint: return "RegionPaint";
    case DrawOp::Pie: return "Pie";
    case DrawOp::ReversedPie: return "ReversedPie";
    }
    return "?";
}

namespace {
// Only the point, colour and width are set; X2, Y2 and X3 to Y4 keep their zero defaults.
TDrawRec pointRecord(DrawOp op, Point p, Colour colour, int width)
{
    TDrawRec rec;
    rec.Op = op;
    rec.X1 = p.x;
    rec.Y1 = p.y;
    rec.Colour = colour;
    rec.Width = width;
    return rec;
}
// A paint record carries only its operation and colour; its coordinates and width stay zero.
TDrawRec paintRecord(DrawOp op, Colour colour)
{
    TDrawRec rec;
    rec.Op = op;
    rec.Colour = colour;
    return rec;
}
}  // namespace

// Move and region points carry colour 0 and width 0. Polygon points carry width 0, which
// paintPolygon later turns into a one-pixel pen.
TDrawRec TDrawRec::move(Point p) { return pointRecord(DrawOp::Move, p, 0, 0); }
TDrawRec TDrawRec::line(Point p, ::perlido::Colour colour, int width) { return pointRecord(DrawOp::Line, p, colour, width); }
TDrawRec TDrawRec::polygonPoint(Point p, ::perlido::Colour colour) { return pointRecord(DrawOp::PolygonPoint, p, colour, 0); }
TDrawRec TDrawRec::regionPoint(Point p) { return pointRecord(DrawOp::RegionPoint, p, 0, 0); }
TDrawRec TDrawRec::polygonPaint(::perlido::Colour colour) { return paintRecord(DrawOp::PolygonPaint, colour); }
TDrawRec TDrawRec::regionPaint(::perlido::Colour colour) { return paintRecord(DrawOp::RegionPaint, colour); }

TDrawRec TDrawRec::box(DrawOp op, const Box& b, ::perlido::Colour colour, int width)
{
    TDrawRec rec;
    rec.Op = op;
    rec.X1 = b.x1; rec.Y1 = b.y1; rec.X2 = b.x2; rec.Y2 = b.y2;
    rec.Colour = colour;
    rec.Width = width;
    return rec;
}

TDrawRec TDrawRec::arc(DrawOp op, const Box& b, Point start, Point end, ::perlido::Colour colour, int width)
{
    TDrawRec rec = box(op, b, colour, width);
    // Reversed operations swap the two points. For example, a ReversedArc from (10,0) to (0,10) is
    // stored with X3,Y3 = 0,10 and X4,Y4 = 10,0, so the canvas draws it the other way round.
    const bool reversed = op == DrawOp::ReversedArc || op == DrawOp::ReversedPie;
    const Point first = reversed ? end : start, second = reversed ? start : end;
    rec.X3 = first.x; rec.Y3 = first.y;
    rec.X4 = second.x; rec.Y4 = second.y;
    return rec;
}

std::string describe(const TDrawRec& r)
{
    // Point records return right after their coordinates, with no colour or width suffix. Line
    // adds only its end point. Paints print just the suffix. Every other operation, None included,
    // prints the box, and all but Ellipse and Rectangle also print X3 to Y4.
    std::string s = drawOpName(r.Op);
    auto add = [&](int v) { s += ' ' + std::to_string(v); };
    switch (r.Op) {
    case DrawOp::Move: case DrawOp::RegionPoint: case DrawOp::PolygonPoint:
        add(r.X1); add(r.Y1);
        return s;
    case DrawOp::Line:
        add(r.X1); add(r.Y1);
        break;
    case DrawOp::RegionPaint: case DrawOp::PolygonPaint:
        break;
    default:
        add(r.X1); add(r.Y1); add(r.X2); add(r.Y2);
        if (r.Op != DrawOp::Ellipse && r.Op != DrawOp::Rectangle) { add(r.X3); add(r.Y3); add(r.X4); add(r.Y4); }
        break;
    }
    char buf[32];
    // %06X pads the colour to at least six hex digits. The 32-byte buffer holds the longest
    // suffix: eight hex digits plus an int width.
    std::snprintf(buf, sizeof buf, " c=%06X w=%d", unsigned(r.Colour), r.Width);
    return s + buf;
}

void DrawList::add(const TDrawRec& rec)
{
    // Region records go to regionStore(), which is the shape list while m_regionsInShapeOrder is
    // set, so colourRegionPaints and the drop methods follow the same list.
    const bool region = rec.Op == DrawOp::RegionPoint || rec.Op == DrawOp::RegionPaint;
    if (!region) {
        m_shapes.push_back(rec);
        return;
    }
    TDrawRec stored = rec;
    // In file order a region is painted as the polygon it is.
    if (m_regionsInShapeOrder) stored.Op = rec.Op == DrawOp::RegionPoint ? DrawOp::PolygonPoint : DrawOp::PolygonPaint;
    regionStore().push_back(stored);
}

void DrawList::reset()
{
    // The shape-order flag and the last pen are left as they are.
    m_shapes.clear();
    m_regions.clear();
    m_polyPoints.clear();
}

void DrawList::colourRegionPaints(std::size_t first, Colour c)
{
    RecordList& store = regionStore();
    for (std::size_t k = first; k < store.size(); ++k)
        if (store[k].Op == DrawOp::RegionPaint || store[k].Op == DrawOp::PolygonPaint) store[k].Colour = c;
}

void DrawList::dropRegionRecordsFrom(std::size_t first)
{
    RecordList& store = regionStore();
    // This only shrinks the list; a first at or past the end is a no-op.
    if (first < store.size()) store.resize(first);
}

void DrawList::dropLastRegionRecord()
{
    RecordList& store = regionStore();
    if (!store.empty()) store.pop_back();
}

namespace {
// A record's paint: pen and brush in its colour, the pen of its width.
Paint recordPaint(const TDrawRec& rec, int width, BrushStyle style)
{
    // Pen and brush both take the record's colour; only the pen width varies by caller.
    return Paint{Pen{rec.Colour, width, PenMode::Copy}, Brush{rec.Colour, style}};
}

// Any fill other than Solid paints with a diagonal cross hatch.
BrushStyle regionStyle(RegionFill fill) { return fill == RegionFill::Solid ? BrushStyle::Solid : BrushStyle::DiagCross; }
}  // namespace

void DrawList::paintPolygon(Canvas& canvas, const TDrawRec& rec, RegionFill fill)
{
    // The last point stored closes the contour; the polygon closes itself without it.
    if (!m_polyPoints.empty()) m_polyPoints.pop_back();
    // Polygon and region paints are recorded with width 0, so they are painted with a one-pixel
    // pen.
    const Paint paint = recordPaint(rec, rec.Width == 0 ? 1 : rec.Width, regionStyle(fill));
    m_lastPen = paint.pen;
    canvas.polygon(paint, m_polyPoints);
    // Clearing here starts the next contour from an empty buffer.
    m_polyPoints.clear();
}

void DrawList::paint(Canvas& canvas, const TDrawRec& rec, RegionFill fill)
{
    switch (rec.Op) {
    case DrawOp::Ellipse:
        // m_lastPen mirrors the pen each drawing case uses. Move and the point records leave it
        // unchanged.
        m_lastPen = Pen{rec.Colour, rec.Width, PenMode::Copy};
        canvas.ellipse(recordPaint(rec, rec.Width, BrushStyle::Solid), rec.X1, rec.Y1, rec.X2, rec.Y2);
        break;
    case DrawOp::Rectangle:
        // A rectangle always uses a one-pixel pen, whatever width was recorded.
        m_lastPen = Pen{rec.Colour, 1, PenMode::Copy};
        canvas.rectangle(recordPaint(rec, 1, BrushStyle::Solid), rec.X1, rec.Y1, rec.X2, rec.Y2);
        break;
    case DrawOp::Move:
        canvas.moveTo(rec.X1, rec.Y1);
        break;
    case DrawOp::Line:
        m_lastPen = Pen{rec.Colour, rec.Width, PenMode::Copy};
        canvas.lineTo(Pen{rec.Colour, rec.Width, PenMode::Copy}, rec.X1, rec.Y1);
        break;
    case DrawOp::Arc:
    case DrawOp::ReversedArc:
        m_lastPen = Pen{rec.Colour, rec.Width, PenMode::Copy};
        canvas.arc(Pen{rec.Colour, rec.Width, PenMode::Copy}, rec.X1, rec.Y1, rec.X2, rec.Y2, rec.X3, rec.Y3, rec.X4,
                   rec.Y4);
        break;
    case DrawOp::PolygonPoint:
    case DrawOp::RegionPoint:
        // Points are only buffered; nothing is drawn until the matching paint record arrives.
        m_polyPoints.push_back({rec.X1, rec.Y1});
        break;
    case DrawOp::PolygonPaint:
    case DrawOp::RegionPaint:
        paintPolygon(canvas, rec, fill);
        break;
    case DrawOp::Pie:
    case DrawOp::ReversedPie:
        m_lastPen = Pen{rec.Colour, rec.Width, PenMode::Copy};
        canvas.pie(recordPaint(rec, rec.Width, regionStyle(fill)), rec.X1, rec.Y1, rec.X2, rec.Y2, rec.X3, rec.Y3,
                   rec.X4, rec.Y4);
        break;
    // None, and any other code, paints nothing.
    default:
        break;
    }
}

bool DrawList::replay(Canvas& canvas, RegionFill fill, CancelPoll* poll)
{
    // Clearing the pen first means lastPen() is empty when this replay paints nothing with a pen.
    m_lastPen.reset();
    if (poll) poll->beginPhase(JobProgress::Phase::Painting, m_regions.size() + m_shapes.size(), 256);
    // Each record is freed once painted, so the page's drawing is not held twice.
    for (RecordList* list : {&m_regions, &m_shapes}) {
        while (!list->empty()) {
            // On a cancel, both lists and the point buffer are emptied, but m_lastPen keeps the
            // pen of the last record painted.
            if (poll && poll->cancelled()) {
                m_regions.clear();
                m_shapes.clear();
                m_polyPoints.clear();
                return false;
            }
            paint(canvas, list->front(), fill);
            list->pop_front();
        }
        list->clear();
    }
    // Points of a polygon that never reached its paint are dropped, so they cannot join the next
    // file's first polygon.
    m_polyPoints.clear();
    return true;
}

}  // namespace perlido
