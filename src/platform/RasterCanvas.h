// RasterCanvas: the page device for images. It draws the canvas operations straight into a
// page buffer of 32-bit pixels by scanline spans, with the pixel rules of the printer canvas
// as the Qt canvas gives them on a page image (see RasterCanvas.cpp), without a painter.
// Text is the one thing it cannot draw itself: a TextPainter draws it into the same buffer,
// in its place among the other operations.
//
// A canvas can draw a whole page or one band of its rows; a band skips every operation
// whose bounds miss it, and the pixels of a band are those of the same rows of the whole
// page, so a page can be drawn in bands side by side.
#pragma once

#include "platform/Canvas.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace perlido {

// The pixel word of a colour: 0xFFRRGGBB, the layout of a 32-bit RGB page image.
inline std::uint32_t pixelOf(Colour c)
{
    return 0xFF000000u | (std::uint32_t(redOf(c)) << 16) | (std::uint32_t(greenOf(c)) << 8) |
           std::uint32_t(blueOf(c));
}
constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;
constexpr std::uint32_t kBlackPixel = 0xFF000000u;

// Rows top ... top + height - 1 of a page image `width` pixels wide and `pageHeight` rows
// high, one pixel word each, rows one after another.
struct PageBand {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int top = 0;
    int height = 0;
    int pageHeight = 0;

    std::uint32_t* row(int y) const { return pixels + std::size_t(y - top) * std::size_t(width); }
};

// Draws the text operations of a raster page into its pixels.
class TextPainter {
public:
    virtual ~TextPainter() = default;
    // Paints utf8 with its top-left corner at (x, y), as Canvas::textOut does with the
    // brush and font of `state`, into the rows of band.
    virtual void textOut(const PageBand& band, const Canvas& state, int x, int y, const std::string& utf8) = 0;
    // The rows that text of pointSize with its top at row y can reach, with room to spare for
    // marks above and below the line; false when the painter cannot tell (then every row).
    virtual bool rowsOfText(int y, int pointSize, long long& top, long long& bottom) const
    {
        (void)y, (void)pointSize, (void)top, (void)bottom;
        return false;
    }
};

class RasterCanvas : public Canvas {
public:
    // Draws into band (which the caller owns and has filled with the page's background).
    // Text goes to text; without one, text operations paint nothing.
    RasterCanvas(const PageBand& band, TextPainter* text);

    const PageBand& band() const { return m_band; }
    // True while every colour drawn so far is black or white: the page can be stored with
    // one bit per pixel.
    bool blackAndWhite() const { return m_blackAndWhite; }
    // Wide strokes take shorter ways to the same pixels where they can (along a row or a
    // column, and the rows of a slanted stroke away from its ends); on by default. Off,
    // every wide stroke is worked out row by row in full, which tests compare against.
    void setStrokeShortcuts(bool on) { m_strokeShortcuts = on; }

protected:
    void doLineTo(Point from, Point to) override;
    void doEllipse(int x1, int y1, int x2, int y2) override;
    void doRectangle(int x1, int y1, int x2, int y2) override;
    void doPolygon(const Point* points, int count) override;
    void doPolyPolygon(const Point* points, const int* counts, int polygons) override;
    void doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doTextOut(int x, int y, const std::string& utf8) override;

public:
    struct PointF {
        double x, y;
    };

private:
    // What a span is painted with: a solid colour, or the diagonal cross hatch in a colour
    // whose gaps keep what is under them.
    struct Paint {
        std::uint32_t pixel;
        bool hatch;
    };

    Paint penPaint();
    Paint brushPaint();  // only when the brush is not clear
    Paint solid(Colour c);
    bool thinPen() const { return pen.width <= 1; }
    // Whether rows y0 ... y1 (inclusive) miss the band.
    bool missesRows(double y0, double y1) const;

    // Pixels x0 ... x1 of row y (inclusive), clipped to the band.
    void span(long long y, long long x0, long long x1, Paint p);
    // The pixels of row y whose sample points lie in [xl, xr].
    void sampledSpan(long long y, double xl, double xr, Paint p);
    // The columns lo ... hi that sampledSpan paints for [xl, xr]; false when none.
    bool sampledColumns(double xl, double xr, long long& lo, long long& hi) const;

    // Filled shapes; geometry in page coordinates, sampled as RasterCanvas.cpp explains.
    void fillEllipse(double cx, double cy, double rx, double ry, Paint p);
    void fillRing(double cx, double cy, double inner, double outer, Paint p);
    // A wide stroke with round ends: its rows filled along a column, along a row or
    // slanted (the shape's geometry is RasterCanvas.cpp's Capsule).
    struct Capsule;
    void fillCapsule(PointF a, PointF b, double radius, Paint p);
    void fillColumnCapsule(const Capsule& c, long long y0, long long y1, Paint p);
    void fillRowCapsule(const Capsule& c, long long y0, long long y1, Paint p);
    void fillSlantedCapsule(const Capsule& c, long long y0, long long y1, Paint p);
    void fillPolygon(const PointF* points, int count, Paint p);
    // Polygons filled together by the alternate rule: polygon i has counts[i] points.
    void fillPolygons(const PointF* points, const int* counts, int polygons, Paint p);
    // The midpoint ellipse of the box (x, y, w + 1, h + 1): outline spans in pen, the inside
    // in brush (either may be null).
    void midpointEllipse(long long x, long long y, long long w, long long h, const Paint* pen, const Paint* brush);
    // A one-pixel line from a to b; the pixel of b's column (row, for a steep line) is left
    // out unless withEnd.
    void thinLine(Point a, Point b, bool withEnd, Paint p);
    // A one-pixel line between points of the page that need not be whole pixels.
    void thinLineF(PointF a, PointF b, Paint p);
    // The one-pixel line between two points in 26.6 fixed point: one pixel per column (row,
    // when steep) from the rounded start to before the rounded end, or both ends when
    // capped; the column (row) `skip` is left out.
    void fixedLine(long long x1, long long y1, long long x2, long long y2, bool capped, long long skip, Paint p);
    // The ellipse around (cx, cy) as a closed polygon fine enough for outlines, in m_points.
    void ellipsePolygon(double cx, double cy, double rx, double ry);
    // The outline of a closed or open polyline with the canvas pen.
    void outline(const PointF* points, int count, bool closed);

    // The points of the arc of the box (as the Qt canvas makes them) into m_points; returns
    // false when the rays coincide.
    bool arcPoints(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

    PageBand m_band;
    TextPainter* m_text;
    bool m_blackAndWhite = true;
    bool m_strokeShortcuts = true;
    std::vector<PointF> m_points;
    std::vector<double> m_crossings;
    struct Edge {
        double x0, y0, x1, y1;  // y0 < y1
    };
    std::vector<Edge> m_edges;
    std::vector<const Edge*> m_active;
};

}  // namespace perlido
