// DrawList: the deferred drawing list of one Gerber file. Most primitives of a file are
// recorded here while it is read and painted onto the page after its last block: region
// polygons first, then everything else in file order, so a recorded primitive always lies
// on top of the shapes that were drawn at once in the same file.
#pragma once

#include "platform/Canvas.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace perlido {

class CancelPoll;

enum DrawOp : std::int32_t {
    OpEllipse = 11,
    OpRectangle = 12,
    OpMove = 13,
    OpLine = 14,
    OpArc = 15,
    OpReversedArc = 16,
    OpPolygonPoint = 18,
    OpPolygonPaint = 19,
    OpReplay = 20,
    OpRegionPoint = 23,
    OpRegionPaint = 24,
    OpPie = 25,
    OpReversedPie = 26,
};

struct TDrawRec {
    std::int32_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    std::int32_t X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;
    std::int32_t Op = 0;
    ::perlido::Colour Colour = 0;
    std::int32_t Width = 0;
};

enum class RegionFill { Solid, Hatch };

class DrawList {
public:
    // Records one primitive. current and previous are the interpreter's CurrentPoint and
    // PreviousPoint (start and end of arcs and pies); x1, x2, y1, y2 the box or the point.
    // OpReplay paints both lists onto canvas and empties them.
    void add(int code, Colour colour, int width, Point current, Point previous,
             int x1 = 0, int x2 = 0, int y1 = 0, int y2 = 0);

    // Paints RegionList, then ShapeList, onto canvas, then frees both lists. Under a job's
    // poll the records count as the painting phase; a cancel seen stops the painting and
    // frees the rest (false).
    bool replay(Canvas& canvas, RegionFill fill, CancelPoll* poll = nullptr);

    // A new file starts with empty lists and an empty point buffer.
    void reset();

    // Region contours: the region paints recorded from index first of the region list on
    // take colour c (a region's colour is known only at its end); the records from first
    // on are dropped (a region that is never closed); the last region record is dropped
    // (a contour start that a later move replaces).
    void colourRegionPaints(std::size_t first, Colour c);
    // Where region records go: the region list (painted before everything else), or, for a
    // Gerber file composed under a drill print, the shape list in file order with the
    // polygon codes.
    void setRegionsInShapeOrder(bool inShapeOrder) { m_regionsInShapeOrder = inShapeOrder; }
    std::size_t regionRecordCount() const { return regionStore().size(); }
    void dropRegionRecordsFrom(std::size_t first);
    void dropLastRegionRecord();

    const std::deque<TDrawRec>& shapeList() const { return m_shapes; }
    const std::deque<TDrawRec>& regionList() const { return m_regions; }

    // The shared point buffer: region paints and polygon primitives build their polygons
    // here. It grows as needed, so a contour of any length stays within it.
    std::vector<Point>& polyPoints() { return m_polyPoints; }

private:
    void paint(Canvas& canvas, const TDrawRec& rec, RegionFill fill);
    void paintPolygon(Canvas& canvas, const TDrawRec& rec, RegionFill fill);

    // Deques grow without copying and give memory back as the replay goes.
    std::deque<TDrawRec> m_shapes;
    std::deque<TDrawRec> m_regions;
    bool m_regionsInShapeOrder = false;
    std::deque<TDrawRec>& regionStore() { return m_regionsInShapeOrder ? m_shapes : m_regions; }
    const std::deque<TDrawRec>& regionStore() const { return m_regionsInShapeOrder ? m_shapes : m_regions; }
    std::vector<Point> m_polyPoints;
};

}  // namespace perlido
