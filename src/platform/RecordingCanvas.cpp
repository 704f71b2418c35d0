// RecordingCanvas: operation log, text dump and replay.
#include "platform/RecordingCanvas.h"

#include "platform/CancelPoll.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace perlido {

// Empties the operation queue and the point, count and text pools together, since the operations
// hold indices into those pools. The pen, brush and font are not touched.
void RecordingCanvas::clear()
{
    m_ops.clear();
    m_points.clear();
    m_counts.clear();
    m_texts.clear();
}

// The pools are swapped rather than copied, so the indices held by the moved operations still
// point at the same entries in the new canvas. The final clear() leaves this canvas empty whatever
// state the moved-from queue is in.
RecordingCanvas RecordingCanvas::takeDrawing()
{
    RecordingCanvas drawing;
    drawing.m_ops = std::move(m_ops);
    drawing.m_points.swap(m_points);
    drawing.m_counts.swap(m_counts);
    drawing.m_texts.swap(m_texts);
    drawing.m_keepMoves = m_keepMoves;
    clear();
    return drawing;
}

// Each operation keeps the pen colour and width, the brush colour and style, and the font colour
// current at this moment, so a replay needs nothing else from this canvas. The caller fills the
// returned entry at once, before any other push.
CanvasOp& RecordingCanvas::push(CanvasOpKind kind)
{
    CanvasOp op{};
    op.kind = kind;
    op.brushStyle = brush.style;
    op.penColor = pen.color;
    op.penWidth = pen.width;
    op.brushColor = brush.color;
    op.fontColor = font.color;
    m_ops.push_back(op);
    return m_ops.back();
}

void RecordingCanvas::doMoveTo(Point to)
{
    // When moves are not kept, a move leaves no record. Each LineTo keeps its start in a[2], a[3]
    // instead, and paint() recreates the move from it.
    if (!m_keepMoves) return;
    CanvasOp& op = push(CanvasOpKind::MoveTo);
    op.a[0] = to.x;
    op.a[1] = to.y;
}

void RecordingCanvas::doLineTo(Point from, Point to)
{
    // a[0], a[1] hold the end and a[2], a[3] the start, the order in which paint() and rowsOf()
    // read them.
    CanvasOp& op = push(CanvasOpKind::LineTo);
    op.a[0] = to.x;
    op.a[1] = to.y;
    op.a[2] = from.x;
    op.a[3] = from.y;
}

void RecordingCanvas::doEllipse(int x1, int y1, int x2, int y2)
{
    CanvasOp& op = push(CanvasOpKind::Ellipse);
    op.a[0] = x1; op.a[1] = y1; op.a[2] = x2; op.a[3] = y2;
}

void RecordingCanvas::doRectangle(int x1, int y1, int x2, int y2)
{
    CanvasOp& op = push(CanvasOpKind::Rectangle);
    op.a[0] = x1; op.a[1] = y1; op.a[2] = x2; op.a[3] = y2;
}

void RecordingCanvas::doPolygon(const Point* points, int count)
{
    CanvasOp& op = push(CanvasOpKind::Polygon);
    // The points go into the shared pool and the operation keeps only their offset and count. For
    // example, a triangle recorded when the pool already holds 10 points stores a[0] = 10 and a[1]
    // = 3.
    op.a[0] = int(m_points.size());
    op.a[1] = count;
    m_points.insert(m_points.end(), points, points + count);
}

void RecordingCanvas::doPolyPolygon(const Point* points, const int* counts, int polygons)
{
    // The counts are summed so the whole run of points is appended in one go. For counts {4, 3} at
    // pool size 10, this gives a[0] = 10, a[1] = 7 and a[3] = 2, with a[2] being the count pool's
    // size before the append.
    CanvasOp& op = push(CanvasOpKind::PolyPolygon);
    op.a[0] = int(m_points.size());
    op.a[2] = int(m_counts.size());
    op.a[3] = polygons;
    int total = 0;
    for (int i = 0; i < polygons; ++i) total += counts[i];
    op.a[1] = total;
    m_points.insert(m_points.end(), points, points + total);
    m_counts.insert(m_counts.end(), counts, counts + polygons);
}

void RecordingCanvas::doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    // The eight arguments are stored as given; the arc itself is only worked out by the target
    // when replayed.
    CanvasOp& op = push(CanvasOpKind::Arc);
    const int v[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    for (int i = 0; i < 8; ++i) op.a[i] = v[i];
}

void RecordingCanvas::doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    CanvasOp& op = push(CanvasOpKind::Pie);
    const int v[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    for (int i = 0; i < 8; ++i) op.a[i] = v[i];
}

void RecordingCanvas::doTextOut(int x, int y, const std::string& utf8)
{
    // Each text adds two pool strings: the text at a[2] and the font name at a[4], which equals
    // a[2] + 1. Together with the size in a[3], a replay can rebuild the font from the operation
    // alone.
    CanvasOp& op = push(CanvasOpKind::TextOut);
    op.a[0] = x;
    op.a[1] = y;
    op.a[2] = int(m_texts.size());
    m_texts.push_back(utf8);
    op.a[3] = font.pointSize;
    op.a[4] = int(m_texts.size());
    m_texts.push_back(font.name);
}

static std::string hex6(Colour c)
{
    char buf[8];
    // Masks to the low 24 bits and prints six upper-case hex digits with leading zeros, so 0xFF
    // gives "0000FF".
    std::snprintf(buf, sizeof buf, "%06X", unsigned(c & 0xFFFFFF));
    return buf;
}

std::string RecordingCanvas::dump(const CanvasOp& op) const
{
    std::string s;
    auto nums = [&](int n) {
        for (int i = 0; i < n; ++i) s += ' ' + std::to_string(op.a[i]);
    };
    const std::string penText = " pen=" + hex6(op.penColor) + "/" + std::to_string(op.penWidth);
    const std::string brushText = " brush=" + hex6(op.brushColor) + "/" + brushStyleName(op.brushStyle);
    switch (op.kind) {
    case CanvasOpKind::MoveTo: s = "MoveTo"; nums(2); break;
    case CanvasOpKind::LineTo: s = "LineTo"; nums(2); s += penText; break;
    case CanvasOpKind::Ellipse: s = "Ellipse"; nums(4); s += penText + brushText; break;
    case CanvasOpKind::Rectangle: s = "Rectangle"; nums(4); s += penText + brushText; break;
    case CanvasOpKind::Arc: s = "Arc"; nums(8); s += penText; break;
    case CanvasOpKind::Pie: s = "Pie"; nums(8); s += penText + brushText; break;
    case CanvasOpKind::Polygon:
        s = "Polygon";
        for (int i = 0; i < op.a[1]; ++i) {
            const Point& p = m_points[std::size_t(op.a[0] + i)];
            s += ' ' + std::to_string(p.x) + ',' + std::to_string(p.y);
        }
        s += penText + brushText;
        break;
    case CanvasOpKind::PolyPolygon: {
        // The polygons one after the other, separated by " |".
        s = "PolyPolygon";
        // at walks through the pool across all the polygons, advancing by each polygon's count
        // taken from m_counts.
        std::size_t at = std::size_t(op.a[0]);
        for (int k = 0; k < op.a[3]; ++k) {
            if (k > 0) s += " |";
            for (int i = 0; i < m_counts[std::size_t(op.a[2] + k)]; ++i, ++at)
                s += ' ' + std::to_string(m_points[at].x) + ',' + std::to_string(m_points[at].y);
        }
        s += penText + brushText;
        break;
    }
    case CanvasOpKind::TextOut:
        s = "TextOut";
        nums(2);
        // The dump shows the text, the font colour and the brush; the font name and size kept in
        // the operation are left out.
        s += " \"" + m_texts[std::size_t(op.a[2])] + "\" font=" + hex6(op.fontColor) + brushText;
        break;
    }
    return s;
}

std::vector<std::string> RecordingCanvas::dumpLines() const
{
    std::vector<std::string> lines;
    lines.reserve(m_ops.size());
    for (const CanvasOp& op : m_ops) lines.push_back(dump(op));
    return lines;
}

void RecordingCanvas::replay(Canvas& target) const
{
    for (const CanvasOp& op : m_ops) paint(op, target);
}

void RecordingCanvas::replay(Canvas& target, const std::uint32_t* indices, std::size_t count) const
{
    // The operations of a band lie scattered through a large page; each is asked for from
    // memory a few operations before it is painted, so that painting seldom waits for it.
    constexpr std::size_t kAhead = 8;
    // The first kAhead operations are prefetched before painting starts. Inside the loop, each
    // step prefetches the operation kAhead places ahead, and the bound check keeps it from reading
    // past the end of indices.
    for (std::size_t i = 0; i < std::min(kAhead, count); ++i) __builtin_prefetch(&m_ops[indices[i]]);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(&m_ops[indices[i + kAhead]]);
        paint(m_ops[indices[i]], target);
    }
}

bool RecordingCanvas::rowsOf(const CanvasOp& op, long long& top, long long& bottom) const
{
    const auto* a = op.a;
    long long y0 = 0, y1 = 0;
    switch (op.kind) {
    case CanvasOpKind::MoveTo: return false;
    case CanvasOpKind::TextOut:
        // Text gets a range wide enough to meet every band. The limits are halved, leaving room to
        // add to or subtract from them without overflow.
        top = std::numeric_limits<long long>::min() / 2;
        bottom = std::numeric_limits<long long>::max() / 2;
        return true;
    case CanvasOpKind::LineTo:
        y0 = std::min(a[1], a[3]);
        y1 = std::max(a[1], a[3]);
        break;
    case CanvasOpKind::Polygon:
    case CanvasOpKind::PolyPolygon: {
        // An empty polygon paints nothing, just like a move. For a PolyPolygon, a[1] is the total
        // point count, so this one scan covers every polygon.
        if (a[1] <= 0) return false;
        const Point* p = &m_points[std::size_t(a[0])];
        y0 = y1 = p[0].y;
        for (int i = 1; i < a[1]; ++i) {
            y0 = std::min<long long>(y0, p[i].y);
            y1 = std::max<long long>(y1, p[i].y);
        }
        break;
    }
    default:  // boxes, arcs and pies: the box
        y0 = std::min(a[1], a[3]);
        y1 = std::max(a[1], a[3]);
        break;
    }
    // Half the pen's width and a row beyond it, as a page device reaches, and a row more.
    const long long reach = std::max<long long>(op.penWidth, 1) / 2 + 3;
    // The reach is half the pen width plus 3, with a width of 0 counted as 1. For example, a
    // width-5 line from row 100 to row 120 gives 5/2 + 3 = 5, so rows 95 to 125.
    top = y0 - reach;
    bottom = y1 + reach;
    return true;
}

void RecordingCanvas::drainInto(Canvas& target)
{
    // Each operation is popped right after it is painted, so the queue gives memory back as it
    // goes. The pools stay whole until the final clear(), because operations further on still
    // index into them.
    while (!m_ops.empty()) {
        paint(m_ops.front(), target);
        m_ops.pop_front();
    }
    clear();
}

bool RecordingCanvas::drainInto(Canvas& target, CancelPoll* watch, bool mayCancel)
{
    // Without a watch there is nothing to poll, so the drain runs without cancel checks and always
    // succeeds.
    if (!watch) {
        drainInto(target);
        return true;
    }
    watch->beginPhase(JobProgress::Phase::Writing, m_ops.size(), 256);
    while (!m_ops.empty()) {
        // A cancel only counts when mayCancel is set. The operations already painted stay on the
        // target; the rest, and all the pools, are dropped.
        if (watch->cancelled() && mayCancel) {
            clear();
            return false;
        }
        paint(m_ops.front(), target);
        m_ops.pop_front();
    }
    clear();
    return true;
}

void RecordingCanvas::paint(const CanvasOp& op, Canvas& target) const
{
    {
        // The pen is always rebuilt in Copy mode, whatever mode it was recorded with. The public
        // Canvas method for each kind is called, so the target handles its own state as it would
        // when drawing live.
        const Pen pen{op.penColor, op.penWidth, PenMode::Copy};
        const Paint paint{pen, Brush{op.brushColor, op.brushStyle}};
        const auto* a = op.a;
        switch (op.kind) {
        case CanvasOpKind::MoveTo: target.moveTo(a[0], a[1]); break;
        case CanvasOpKind::LineTo:
            // Without the moves kept, the line's start is where it must move first.
            if (!(target.penPos() == Point{a[2], a[3]})) target.moveTo(a[2], a[3]);
            target.lineTo(pen, a[0], a[1]);
            break;
        case CanvasOpKind::Ellipse: target.ellipse(paint, a[0], a[1], a[2], a[3]); break;
        case CanvasOpKind::Rectangle: target.rectangle(paint, a[0], a[1], a[2], a[3]); break;
        case CanvasOpKind::Arc: target.arc(pen, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
        case CanvasOpKind::Pie: target.pie(paint, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
        case CanvasOpKind::Polygon: target.polygon(paint, &m_points[std::size_t(a[0])], a[1]); break;
        case CanvasOpKind::PolyPolygon:
            target.polyPolygon(paint, &m_points[std::size_t(a[0])], &m_counts[std::size_t(a[2])], a[3]);
            break;
        case CanvasOpKind::TextOut: {
            // The font is rebuilt from its colour, the pooled name and the size. Text is drawn
            // with the brush only, not the pen.
            const Font font{op.fontColor, m_texts[std::size_t(a[4])], a[3]};
            target.textOut(font, paint.brush, a[0], a[1], m_texts[std::size_t(a[2])]);
            break;
        }
        }
    }
}

}  // namespace perlido
