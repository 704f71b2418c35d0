// RecordingCanvas: keeps every canvas operation with the pen, brush and font it was drawn
// with. It serves two ends: op-log tests compare its dump() lines, and the PDF and system
// printer backends record a document with it and replay it onto the device at EndDoc.
#pragma once

#include "platform/Canvas.h"
#include "platform/ChunkedQueue.h"
#include "platform/LargeMemory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace perlido {

class CancelPoll;

enum class CanvasOpKind : std::uint8_t { MoveTo, LineTo, Ellipse, Rectangle, Polygon, Arc, Pie, TextOut, PolyPolygon };

struct CanvasOp {
    CanvasOpKind kind;
    BrushStyle brushStyle;
    std::int32_t a[8];      // coordinates; LineTo: a[2], a[3] = its start;
                            // Polygon: a[0] = first point index, a[1] = count;
                            // PolyPolygon: a[0] = first point index, a[1] = points in
                            // all, a[2] = first count index, a[3] = polygons (counts);
                            // TextOut: a[2] = text index, a[3] = font size, a[4] = font
                            // name index (texts), so a replay draws each text in its font
    Colour penColor;
    std::int32_t penWidth;
    Colour brushColor;
    Colour fontColor;
};

class RecordingCanvas : public Canvas {
public:
    const ChunkedQueue<CanvasOp>& ops() const { return m_ops; }
    std::size_t size() const { return m_ops.size(); }
    bool empty() const { return m_ops.empty(); }
    void clear();
    // Moves what is recorded into a canvas of its own, for a replay elsewhere; this canvas is
    // left empty with its pen, brush and font, as a printer's canvas goes on to the next page.
    RecordingCanvas takeDrawing();
    // Whether moves are kept as operations of their own (the default, as op logs show
    // them). Without them a page takes far less memory and replays to the same drawing:
    // each line keeps its start.
    void keepMoves(bool keep) { m_keepMoves = keep; }

    // One line per operation, e.g. "Ellipse 10 20 30 40 pen=000000/1 brush=000000/solid".
    std::string dump(const CanvasOp& op) const;
    std::vector<std::string> dumpLines() const;

    // Paints every recorded operation onto target with the state it was recorded with.
    void replay(Canvas& target) const;
    // Paints the operations at indices (count of them, in that order) onto target.
    void replay(Canvas& target, const std::uint32_t* indices, std::size_t count) const;
    // The rows (inclusive) that op may paint on a page: its bounds, widened by the reach of
    // its pen and a row to spare. False for an operation that paints nothing (a move); text
    // may reach every row.
    bool rowsOf(const CanvasOp& op, long long& top, long long& bottom) const;
    // The same, giving back the memory of each operation once it is painted; the canvas is
    // empty afterwards. Printers use it, so a large page is not held twice.
    void drainInto(Canvas& target);
    // The same under a job's watch (one unit per operation). With mayCancel, a cancel seen
    // stops the painting and drops the rest: false is returned, the canvas is empty.
    bool drainInto(Canvas& target, CancelPoll* watch, bool mayCancel);

protected:
    void doMoveTo(Point to) override;
    void doLineTo(Point from, Point to) override;
    void doEllipse(int x1, int y1, int x2, int y2) override;
    void doRectangle(int x1, int y1, int x2, int y2) override;
    void doPolygon(const Point* points, int count) override;
    void doPolyPolygon(const Point* points, const int* counts, int polygons) override;
    void doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doTextOut(int x, int y, const std::string& utf8) override;

private:
    CanvasOp& push(CanvasOpKind kind);

    void paint(const CanvasOp& op, Canvas& target) const;

    // Grows without copying what it holds and gives memory back from the front.
    ChunkedQueue<CanvasOp> m_ops;
    std::vector<Point, LargeAllocator<Point>> m_points;  // of a page: often many megabytes
    std::vector<int> m_counts;  // PolyPolygon's points per polygon
    std::vector<std::string> m_texts;
    bool m_keepMoves = true;
};

}  // namespace perlido
