// DrawList: the deferred drawing list of one Gerber file. Most primitives of a file are
// recorded here while it is read and painted onto the page after its last block: region
// polygons first, then everything else in file order, so a recorded primitive always lies
// on top of the shapes that were drawn at once in the same file.
#pragma once

#include "platform/Canvas.h"
#include "platform/ChunkedQueue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace perlido {

class CancelPoll;

// What a record paints. The numbers are the operation codes of the drawing list.
enum class DrawOp : std::int32_t {
    None = 0,
    Ellipse = 11,
    Rectangle = 12,
    Move = 13,
    Line = 14,
    Arc = 15,
    ReversedArc = 16,
    PolygonPoint = 18,
    PolygonPaint = 19,
    RegionPoint = 23,
    RegionPaint = 24,
    Pie = 25,
    ReversedPie = 26,
};

// The operation's name as the dumps print it ("Move", "Ellipse", ...).
const char* drawOpName(DrawOp op);

// A box in device pixels: left, top, right, bottom.
struct Box {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TDrawRec {
    std::int32_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;  // the box, or X1/Y1 the point
    std::int32_t X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;  // arcs and pies: where they start and end
    DrawOp Op = DrawOp::None;
    ::perlido::Colour Colour = 0;
    std::int32_t Width = 0;                       // pen width, device pixels

    // A move of the pen to p.
    static TDrawRec move(Point p);
    // A straight stroke from where the pen stands to p.
    static TDrawRec line(Point p, ::perlido::Colour colour, int width);
    // A filled ellipse or rectangle (op) in box.
    static TDrawRec box(DrawOp op, const Box& box, ::perlido::Colour colour, int width);
    // An arc or pie (op) of the circle in box, from start to end; a reversed one is kept
    // from end to start, so that it runs the other way round.
    static TDrawRec arc(DrawOp op, const Box& box, Point start, Point end, ::perlido::Colour colour, int width);
    // A point of a polygon (in the colour of its paint) or of a region contour, and the
    // paint that closes it.
    static TDrawRec polygonPoint(Point p, ::perlido::Colour colour);
    static TDrawRec polygonPaint(::perlido::Colour colour);
    static TDrawRec regionPoint(Point p);
    static TDrawRec regionPaint(::perlido::Colour colour);
};

// One line per record, e.g. "Move 0 0" or "Ellipse 4950 4950 5050 5050 c=0000FF w=1".
std::string describe(const TDrawRec& rec);

using RecordList = ChunkedQueue<TDrawRec>;

class DrawList {
public:
    // Records one primitive; region points and paints go to the region list.
    void add(const TDrawRec& rec);

    // Paints RegionList, then ShapeList, onto canvas, then frees both lists. Under a job's
    // poll the records count as the painting phase; a cancel seen stops the painting and
    // frees the rest (false).
    bool replay(Canvas& canvas, RegionFill fill, CancelPoll* poll = nullptr);
    // The pen of the last record the latest replay painted; none when it painted nothing
    // with a pen.
    const std::optional<Pen>& lastPen() const { return m_lastPen; }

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

    const RecordList& shapeList() const { return m_shapes; }
    const RecordList& regionList() const { return m_regions; }

    // The shared point buffer: region paints and polygon primitives build their polygons
    // here. It grows as needed, so a contour of any length stays within it.
    std::vector<Point>& polyPoints() { return m_polyPoints; }

private:
    void paint(Canvas& canvas, const TDrawRec& rec, RegionFill fill);
    void paintPolygon(Canvas& canvas, const TDrawRec& rec, RegionFill fill);

    // The lists grow without copying and give memory back as the replay goes.
    RecordList m_shapes;
    RecordList m_regions;
    bool m_regionsInShapeOrder = false;
    RecordList& regionStore() { return m_regionsInShapeOrder ? m_shapes : m_regions; }
    const RecordList& regionStore() const { return m_regionsInShapeOrder ? m_shapes : m_regions; }
    std::vector<Point> m_polyPoints;
    std::optional<Pen> m_lastPen;
};

}  // namespace perlido
