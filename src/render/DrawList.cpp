// DrawList: recording and replay of a file's primitives.
#include "render/DrawList.h"

#include "platform/CancelPoll.h"

namespace perlido {

void DrawList::add(int code, Colour colour, int width, Point current, Point previous,
                   int x1, int x2, int y1, int y2)
{
    TDrawRec rec;
    rec.Op = code;
    rec.Colour = colour;
    rec.Width = width;
    switch (code) {
    case OpEllipse:
    case OpRectangle:
    case OpArc:
    case OpReversedArc:
    case OpPie:
    case OpReversedPie:
        rec.X1 = x1; rec.X2 = x2; rec.Y1 = y1; rec.Y2 = y2;
        break;
    case OpMove:
    case OpLine:
    case OpPolygonPoint:
    case OpRegionPoint:
        rec.X1 = x1; rec.Y1 = y1;
        break;
    default:
        break;
    }
    if (code == OpArc || code == OpPie) {
        rec.X3 = previous.x; rec.Y3 = previous.y;  // start = previous point
        rec.X4 = current.x; rec.Y4 = current.y;    // end = current point
    } else if (code == OpReversedArc || code == OpReversedPie) {
        rec.X3 = current.x; rec.Y3 = current.y;
        rec.X4 = previous.x; rec.Y4 = previous.y;
    }
    if (code == OpRegionPoint || code == OpRegionPaint) {
        if (m_regionsInShapeOrder) rec.Op = code == OpRegionPoint ? OpPolygonPoint : OpPolygonPaint;
        regionStore().push_back(rec);
    } else {
        m_shapes.push_back(rec);
    }
}

void DrawList::reset()
{
    m_shapes.clear();
    m_regions.clear();
    m_polyPoints.clear();
}

void DrawList::colourRegionPaints(std::size_t first, Colour c)
{
    std::deque<TDrawRec>& store = regionStore();
    for (std::size_t k = first; k < store.size(); ++k)
        if (store[k].Op == OpRegionPaint || store[k].Op == OpPolygonPaint) store[k].Colour = c;
}

void DrawList::dropRegionRecordsFrom(std::size_t first)
{
    std::deque<TDrawRec>& store = regionStore();
    if (first < store.size()) store.resize(first);
}

void DrawList::dropLastRegionRecord()
{
    std::deque<TDrawRec>& store = regionStore();
    if (!store.empty()) store.pop_back();
}

void DrawList::paintPolygon(Canvas& canvas, const TDrawRec& rec, RegionFill fill)
{
    canvas.brush.style = fill == RegionFill::Solid ? BrushStyle::Solid : BrushStyle::DiagCross;
    canvas.pen.color = rec.Colour;
    canvas.brush.color = rec.Colour;
    canvas.pen.width = rec.Width == 0 ? 1 : rec.Width;
    // The last point stored closes the contour; the polygon closes itself without it.
    if (!m_polyPoints.empty()) m_polyPoints.pop_back();
    canvas.polygon(m_polyPoints);
    m_polyPoints.clear();
}

void DrawList::paint(Canvas& canvas, const TDrawRec& rec, RegionFill fill)
{
    switch (rec.Op) {
    case OpEllipse:
        canvas.pen.color = rec.Colour;
        canvas.brush.color = rec.Colour;
        canvas.brush.style = BrushStyle::Solid;
        canvas.pen.width = rec.Width;
        canvas.ellipse(rec.X1, rec.Y1, rec.X2, rec.Y2);
        break;
    case OpRectangle:
        canvas.pen.color = rec.Colour;
        canvas.brush.color = rec.Colour;
        canvas.brush.style = BrushStyle::Solid;
        canvas.pen.width = 1;
        canvas.rectangle(rec.X1, rec.Y1, rec.X2, rec.Y2);
        break;
    case OpMove:
        canvas.moveTo(rec.X1, rec.Y1);
        break;
    case OpLine:
        canvas.pen.color = rec.Colour;
        canvas.brush.color = rec.Colour;
        canvas.pen.width = rec.Width;
        canvas.lineTo(rec.X1, rec.Y1);
        break;
    case OpArc:
    case OpReversedArc:
        canvas.pen.color = rec.Colour;
        canvas.brush.color = rec.Colour;
        canvas.pen.width = rec.Width;
        canvas.arc(rec.X1, rec.Y1, rec.X2, rec.Y2, rec.X3, rec.Y3, rec.X4, rec.Y4);
        break;
    case OpPolygonPoint:
    case OpRegionPoint:
        m_polyPoints.push_back({rec.X1, rec.Y1});
        break;
    case OpPolygonPaint:
    case OpRegionPaint:
        paintPolygon(canvas, rec, fill);
        break;
    case OpPie:
    case OpReversedPie:
        canvas.brush.style = fill == RegionFill::Solid ? BrushStyle::Solid : BrushStyle::DiagCross;
        canvas.pen.color = rec.Colour;
        canvas.brush.color = rec.Colour;
        canvas.pen.width = rec.Width;
        canvas.pie(rec.X1, rec.Y1, rec.X2, rec.Y2, rec.X3, rec.Y3, rec.X4, rec.Y4);
        break;
    default:
        break;
    }
}

bool DrawList::replay(Canvas& canvas, RegionFill fill, CancelPoll* poll)
{
    if (poll) poll->beginPhase(JobProgress::Phase::Painting, m_regions.size() + m_shapes.size(), 256);
    // Each record is freed once painted, so the page's drawing is not held twice.
    for (std::deque<TDrawRec>* list : {&m_regions, &m_shapes}) {
        while (!list->empty()) {
            if (poll && poll->cancelled()) {
                std::deque<TDrawRec>().swap(m_regions);
                std::deque<TDrawRec>().swap(m_shapes);
                m_polyPoints.clear();
                return false;
            }
            paint(canvas, list->front(), fill);
            list->pop_front();
        }
        std::deque<TDrawRec>().swap(*list);
    }
    m_polyPoints.clear();
    return true;
}

}  // namespace perlido
