// FlashShape: a canvas that paints nothing but keeps, as polygons, the area its operations
// would cover, and combines the primitives of one macro flash into one shape. Each
// primitive is added to the shape or taken out of it, in order; the result, with its holes,
// is then painted as one polygon set, so a hole of the flash shows what lay under it.
//
// The operations are kept, relative to the first point given, and combined only when the
// polygons are asked for; a flash whose operations and paint are those of an earlier one
// (the same aperture at another place) takes that one's result, moved to its own place.
// The combination works on the relative coordinates, so a result does not depend on where
// on the page the flash lies and a kept one is exactly the one a new combination gives.
#pragma once

#include "platform/Canvas.h"

#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace perlido {

class FlashShape : public Canvas {
public:
    // Fractions of a device pixel the shape is kept in.
    static constexpr int kUnit = 256;

    // What is drawn from here to endPrimitive makes one primitive: operations in any colour
    // but white add to it, white ones (the colour exposure off takes) take away from it.
    void beginPrimitive();
    // The primitive is added to the flash (exposure on) or taken out of it (off).
    void endPrimitive(bool exposureOn);

    // The flash as closed polygons in device pixels, outer edges and holes, to be painted
    // with alternate fill; polygon i has counts[i] points.
    void polygons(std::vector<Point>& points, std::vector<int>& counts);

    // Forgets the results kept for later flashes (for tests; each thread keeps its own).
    static void forgetKept();

    // The points the clipper may work through for one flash, counted over every step of
    // the combination: a macro of thousands of moiré rings or huge outlines would otherwise
    // take minutes. Beyond it no further area is taken into a primitive, and the flash
    // says so; the primitives made are still combined, up to twice the budget.
    static constexpr std::size_t kWorkBudget = 1000000;
    // Whether steps were left out (after polygons()).
    bool simplified() const { return m_simplified; }

protected:
    void doLineTo(Point from, Point to) override;
    void doEllipse(int x1, int y1, int x2, int y2) override;
    void doRectangle(int x1, int y1, int x2, int y2) override;
    void doPolygon(const Point* points, int count) override;
    void doPolyPolygon(const Point* points, const int* counts, int polygons) override;
    void doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doTextOut(int, int, const std::string&) override {}

private:
    // One operation as given, its points relative to the origin, with the paint it was
    // given with.
    struct Operation {
        enum Kind : std::uint8_t { Line, Ellipse, Rectangle, Polygon, PolyPolygon, Arc, Pie, Begin, End } kind;
        int args[8];
        Pen pen;
        Brush brush;
        std::size_t firstPoint, pointCount;  // Polygon, PolyPolygon: in m_points
        std::size_t firstCount, countCount;  // PolyPolygon: in m_counts
    };
    // Keeps an operation (replaying: runs it), its points made relative to the origin.
    bool keep(Operation::Kind kind, const int* coords, int n);
    void keepPoints(const Point* points, int count);
    void addToKey(const void* data, std::size_t size);
    void replay();

    // Adds area to the primitive, or takes it away when painted in white.
    void take(const ClipperLib::Paths& area, Colour colour);
    // The pen's line along path (open or closed): round ends and joins, the pen's width,
    // a thin pen one pixel wide.
    ClipperLib::Paths stroke(const ClipperLib::Path& path, bool closed) const;
    // Fills with the brush and outlines with the pen; a thin pen's outline is left to the
    // painting of the whole flash.
    void filled(const ClipperLib::Paths& area, const ClipperLib::Path& rim);

    // Primitives of one exposure in a row are added to the flash, or taken from it, in one
    // go: a flash of many primitives is not worked through once for each of them.
    void applyPending();

    std::vector<Operation> m_operations;
    std::vector<Point> m_points;
    std::vector<int> m_counts;
    std::string m_key;  // the operations and their paint, as bytes
    bool m_replaying = false;
    bool m_simplified = false;
    std::size_t m_work = 0;  // points given to the clipper so far
    // Counts the points of a step of the clipper; false when they take the work past limit.
    bool spend(const ClipperLib::Paths& a, const ClipperLib::Paths& b, std::size_t limit);
    bool m_hasOrigin = false;
    Point m_origin;

    ClipperLib::Paths m_flash;
    ClipperLib::Paths m_primitive;
    ClipperLib::Paths m_pending;  // primitives waiting, all of exposure m_pendingOn
    bool m_pendingOn = true;
};

}  // namespace perlido
