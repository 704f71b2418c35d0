// Canvas: the one drawing surface of a print document, in integer printer pixels, Y down.
// Every shape is drawn with the paint given with it (a pen, a brush, a font): the drawing
// code keeps its colours as its own values, and nothing a shape sets holds for the next one.
// The operations take their meaning from the printer canvas the program was written for (see
// the comments on each operation). Backends implement the protected hooks and read the pen,
// brush and font of the shape being drawn from the canvas's state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace perlido {

// Colours are $00BBGGRR values.
using Colour = std::uint32_t;
constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;

inline int redOf(Colour c) { return int(c & 0xFF); }
inline int greenOf(Colour c) { return int((c >> 8) & 0xFF); }
inline int blueOf(Colour c) { return int((c >> 16) & 0xFF); }

enum class BrushStyle : std::uint8_t { Solid, Clear, DiagCross };
enum class PenMode : std::uint8_t { Copy };

// How filled regions are painted: solid, or cross-hatched in their colour.
enum class RegionFill { Solid, Hatch };

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

struct Pen {
    Colour color = kBlack;
    int width = 1;  // device pixels; 0 and 1 are the thinnest line
    PenMode mode = PenMode::Copy;
};

struct Brush {
    Colour color = kWhite;
    BrushStyle style = BrushStyle::Solid;
};

struct Font {
    Colour color = kBlack;
    std::string name = "IPAPGothic";
    int pointSize = 10;  // in points of the device: pixel height = pointSize * dpi / 72
};

// What a shape is painted with: its outline with the pen, its inside with the brush.
struct Paint {
    Pen pen;
    Brush brush;
};

const char* brushStyleName(BrushStyle style);

class Canvas {
public:
    virtual ~Canvas() = default;

    Point penPos() const { return m_penPos; }
    // Lines, boxes, polygons, arcs and pies drawn so far (not moves, not text).
    std::uint64_t shapesDrawn() const { return m_shapesDrawn; }
    // The pen, brush and font of the last shape drawn (for tests of recording canvases).
    const Pen& lastPen() const { return pen; }
    const Brush& lastBrush() const { return brush; }
    const Font& lastFont() const { return font; }

    // Sets the current position; draws nothing.
    void moveTo(int x, int y);
    // Line from the current position to (x, y) with the pen; the end pixel is not painted.
    // The current position becomes (x, y).
    void lineTo(const Pen& pen, int x, int y);
    // Ellipse inscribed in the box, the box excluding its right and bottom edge; outlined
    // with the pen, filled with the brush.
    void ellipse(const Paint& paint, int x1, int y1, int x2, int y2);
    // Rectangle over the box excluding its right and bottom edge; pen outline, brush fill.
    void rectangle(const Paint& paint, int x1, int y1, int x2, int y2);
    // Closed polygon, alternate (odd-even) fill.
    void polygon(const Paint& paint, const Point* points, int count);
    void polygon(const Paint& paint, const std::vector<Point>& points)
    {
        polygon(paint, points.data(), int(points.size()));
    }
    // Closed polygons painted as one shape with alternate fill: a point inside an even number
    // of them is outside, so a polygon within another is a hole in it. Polygon i has
    // counts[i] points, following those of polygon i - 1; each is outlined with the pen.
    void polyPolygon(const Paint& paint, const Point* points, const int* counts, int polygons);
    void polyPolygon(const Paint& paint, const std::vector<Point>& points, const std::vector<int>& counts)
    {
        polyPolygon(paint, points.data(), counts.data(), int(counts.size()));
    }
    // Part of the ellipse inscribed in the box, counterclockwise on the page from the ray
    // through (x3, y3) to the ray through (x4, y4); the whole ellipse when the rays coincide.
    // The current position does not change.
    void arc(const Pen& pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // The wedge bounded by that arc and the two radii, outlined and filled.
    void pie(const Paint& paint, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // Text in the font with its top-left corner at (x, y); under a solid brush the text box
    // is painted in the brush colour first.
    void textOut(const Font& font, const Brush& brush, int x, int y, const std::string& utf8);

protected:
    // The pen, brush and font of the shape being drawn, set from its paint before a hook is
    // called: the backends read them there.
    Pen pen;
    Brush brush;
    Font font;

    virtual void doLineTo(Point from, Point to) = 0;
    virtual void doEllipse(int x1, int y1, int x2, int y2) = 0;
    virtual void doRectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void doPolygon(const Point* points, int count) = 0;
    // Called with at least one polygon, every count > 0.
    virtual void doPolyPolygon(const Point* points, const int* counts, int polygons) = 0;
    virtual void doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
    virtual void doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
    virtual void doTextOut(int x, int y, const std::string& utf8) = 0;
    // A move is of no interest to a painting backend, but the recording canvas keeps it.
    virtual void doMoveTo(Point) {}
    // An arc whose rays coincide is the whole ellipse, drawn as an outline: the ellipse
    // under a clear brush.
    void outlineWholeEllipse(int x1, int y1, int x2, int y2);

private:
    void use(const Paint& paint);

    Point m_penPos;
    std::uint64_t m_shapesDrawn = 0;
};

// A canvas that takes every drawing and keeps nothing: the page of an output that is left
// out, or the base of a canvas that looks at one kind of operation only.
class NullCanvas : public Canvas {
protected:
    void doLineTo(Point, Point) override {}
    void doEllipse(int, int, int, int) override {}
    void doRectangle(int, int, int, int) override {}
    void doPolygon(const Point*, int) override {}
    void doPolyPolygon(const Point*, const int*, int) override {}
    void doArc(int, int, int, int, int, int, int, int) override {}
    void doPie(int, int, int, int, int, int, int, int) override {}
    void doTextOut(int, int, const std::string&) override {}
};

// The box of two corners in either order, as every canvas device takes them; width and
// height > 0 when it is valid (normalBox's result).
struct CanvasBox {
    long long left, top, width, height;
};
bool normalBox(int x1, int y1, int x2, int y2, CanvasBox& box);

// The arc of the box (x1, y1)-(x2, y2) from the ray through (x3, y3) to the ray through
// (x4, y4), counterclockwise on the page, flattened as every device flattens it (within
// 0.2 pixel): point k of 0 ... segments lies at (x(k), y(k)). The centre is the box's
// pixel centre; a device that draws pixel centres elsewhere adds its own shift.
struct CanvasArc {
    double cx, cy, rx, ry;
    double start, sweep;  // ellipse parameter; y = cy - ry sin t, as Y grows downward
    int segments;
    bool whole;  // the rays coincide: the whole ellipse
    double x(int k, double shift = 0) const;
    double y(int k, double shift = 0) const;
};
CanvasArc canvasArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

}  // namespace perlido
