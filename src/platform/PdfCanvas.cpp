// PdfCanvas: printer-canvas operations as PDF path and text operators.
//
// The page's transformation maps device pixel coordinates, moved right and down by half a
// pixel, to points; so a shape whose geometry runs through pixel centres (outlines, lines,
// ellipses, polygons) is written in whole numbers, and a block that covers whole pixels
// (a flash drawn as one block, a text box) is written from its pixel's corner (-0.5).
#include "platform/PdfCanvas.h"

#include "platform/PdfWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace perlido {

namespace {

// Arcs are polylines whose chords stay within this many pixels of the curve.
// Control-point distance of a quarter ellipse drawn as one cubic Bézier curve.
constexpr double kBezierArc = 0.5522847498307936;
constexpr long long kHatchBit = 1LL << 32;

using Box = CanvasBox;

}  // namespace

PdfCanvas::PdfCanvas(PdfWriter& writer, const PdfPageBox& box)
    : m_writer(writer), m_ops(writer.ops()), m_dpi(box.dpi > 0 ? box.dpi : 600),
      m_widthPx(box.widthPx), m_heightPx(box.heightPx)
{
}

// ---------------------------------------------------------------- numbers and state

void PdfCanvas::num(long long v)
{
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = v < 0;
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative) *--p = '-';
    m_ops += ' ';
    m_ops.append(p, std::size_t(end - p));
}

void PdfCanvas::num(double v)
{
    // Hundredths of a pixel: far below what a printer or a viewer shows.
    const long long h = std::llround(v * 100);
    if (h % 100 == 0) {
        num(h / 100);
        return;
    }
    const bool negative = h < 0;
    const long long a = negative ? -h : h;
    if (negative && a < 100) {
        m_ops += " -0";
    } else {
        num(negative ? -(a / 100) : a / 100);
    }
    const long long frac = a % 100;
    m_ops += '.';
    m_ops += char('0' + frac / 10);
    if (frac % 10) m_ops += char('0' + frac % 10);
}

void PdfCanvas::op(const char* s)
{
    m_ops += ' ';
    m_ops += s;
}

void PdfCanvas::done()
{
    m_ops += '\n';
    m_writer.opsAdded();
}

static void colourNumbers(std::string& out, Colour c)
{
    const int parts[3] = {redOf(c), greenOf(c), blueOf(c)};
    for (int v : parts) {
        out += ' ';
        if (v == 0) out += '0';
        else if (v == 255) out += '1';
        else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%.4g", v / 255.0);
            out += buf;
        }
    }
}

// Sets the stroking or filling colour with op ("RG", "rg") unless it is set already.
void PdfCanvas::setColour(long long& current, Colour c, const char* colourOp)
{
    c &= 0xFFFFFF;
    if (current == static_cast<long long>(c)) return;
    current = c;
    colourNumbers(m_ops, c);
    op(colourOp);
}

void PdfCanvas::strokeColour(Colour c) { setColour(m_strokeColour, c, "RG"); }

void PdfCanvas::fillColour(Colour c) { setColour(m_fillColour, c, "rg"); }

void PdfCanvas::hatchColour(Colour c)
{
    c &= 0xFFFFFF;
    if (m_fillColour == (static_cast<long long>(c) | kHatchBit)) return;
    m_fillColour = static_cast<long long>(c) | kHatchBit;
    m_ops += " /Hatch cs";
    colourNumbers(m_ops, c);
    m_ops += " /" + m_writer.hatchPattern() + " scn";
}

void PdfCanvas::lineWidth(int width)
{
    if (m_lineWidth == width) return;
    m_lineWidth = width;
    num(static_cast<long long>(width));
    op("w");
}

PdfCanvas::Fill PdfCanvas::canvasFill() const
{
    switch (brush.style) {
    case BrushStyle::Solid: return Fill::Solid;
    case BrushStyle::Clear: return Fill::None;
    case BrushStyle::DiagCross: return Fill::Hatch;
    }
    return Fill::None;
}

const char* PdfCanvas::paint(Stroke stroke, Fill fill, bool oddEven)
{
    if (stroke == Stroke::None && fill == Fill::None) return nullptr;
    if (stroke != Stroke::None) {
        strokeColour(pen.color);
        // Width 0 is the device's thinnest line, as the Qt canvas's cosmetic pen.
        lineWidth(stroke == Stroke::Thin ? 0 : pen.width);
    }
    if (fill == Fill::Solid) fillColour(brush.color);
    else if (fill == Fill::Hatch) hatchColour(brush.color);
    if (fill == Fill::None) return "S";
    if (stroke == Stroke::None) return oddEven ? "f*" : "f";
    return oddEven ? "B*" : "B";
}

bool PdfCanvas::offDevice(long long left, long long top, long long right, long long bottom) const
{
    const double margin = std::max(pen.width, 1) / 2.0 + 2.0;
    return right < -margin || bottom < -margin || left > m_widthPx + margin || top > m_heightPx + margin;
}

// ---------------------------------------------------------------- paths

void PdfCanvas::rectPath(double left, double top, double width, double height)
{
    num(left);
    num(top);
    num(width);
    num(height);
    op("re");
}

void PdfCanvas::ellipsePath(double left, double top, double width, double height)
{
    const double rx = width / 2, ry = height / 2;
    const double cx = left + rx, cy = top + ry;
    const double kx = rx * kBezierArc, ky = ry * kBezierArc;
    num(cx + rx); num(cy); op("m");
    num(cx + rx); num(cy + ky); num(cx + kx); num(cy + ry); num(cx); num(cy + ry); op("c");
    num(cx - kx); num(cy + ry); num(cx - rx); num(cy + ky); num(cx - rx); num(cy); op("c");
    num(cx - rx); num(cy - ky); num(cx - kx); num(cy - ry); num(cx); num(cy - ry); op("c");
    num(cx + kx); num(cy - ry); num(cx + rx); num(cy - ky); num(cx + rx); num(cy); op("c");
    op("h");
}

// ---------------------------------------------------------------- lines

void PdfCanvas::doLineTo(Point from, Point to)
{
    if (from == to) {
        // A thin line of no length has no pixel; a wide one is its round end, a dot of
        // the pen's width filled and outlined in the pen's colour.
        if (pen.width <= 1) return;
        const int w = pen.width;
        strokeColour(pen.color);
        lineWidth(0);
        fillColour(pen.color);
        ellipsePath(double(to.x - w / 2), double(to.y - w / 2), w - 1, w - 1);
        op("B");
        done();
        return;
    }
    paint(canvasStroke(), Fill::None, false);
    num(static_cast<long long>(from.x));
    num(static_cast<long long>(from.y));
    op("m");
    num(static_cast<long long>(to.x));
    num(static_cast<long long>(to.y));
    op("l S");
    done();
}

// ---------------------------------------------------------------- boxes

// The whole pixels of box b filled in colour c.
void PdfCanvas::fillPixels(const Box& b, Colour c)
{
    fillColour(c);
    rectPath(b.left - 0.5, b.top - 0.5, double(b.width), double(b.height));
    op("f");
    done();
}

void PdfCanvas::doRectangle(int x1, int y1, int x2, int y2)
{
    Box b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    if (offDevice(b.left, b.top, b.left + b.width, b.top + b.height)) return;
    if (pen.width <= 1 && brush.style == BrushStyle::Solid && (brush.color & 0xFFFFFF) == (pen.color & 0xFFFFFF)) {
        // Outline and fill in one colour are one block of whole pixels.
        fillPixels(b, brush.color);
        return;
    }
    const char* how = paint(canvasStroke(), canvasFill(), false);
    if (!how) return;
    rectPath(double(b.left), double(b.top), double(b.width - 1), double(b.height - 1));
    op(how);
    done();
}

void PdfCanvas::doEllipse(int x1, int y1, int x2, int y2)
{
    Box b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    if (offDevice(b.left, b.top, b.left + b.width, b.top + b.height)) return;
    if (pen.width <= 1 && (b.width == 1 || b.height == 1)) {
        // An ellipse one pixel across is the line of its box.
        fillPixels(b, pen.color);
        return;
    }
    const char* how = paint(canvasStroke(), canvasFill(), false);
    if (!how) return;
    ellipsePath(double(b.left), double(b.top), double(b.width - 1), double(b.height - 1));
    op(how);
    done();
}

// ---------------------------------------------------------------- polygon

void PdfCanvas::doPolygon(const Point* points, int count)
{
    const char* how = paint(canvasStroke(), canvasFill(), true);
    if (!how) return;
    for (int i = 0; i < count; ++i) {
        num(static_cast<long long>(points[i].x));
        num(static_cast<long long>(points[i].y));
        op(i == 0 ? "m" : "l");
    }
    op("h");
    op(how);
    done();
}

// One path of every polygon, filled by the odd-even rule, so inner polygons are holes.
void PdfCanvas::doPolyPolygon(const Point* points, const int* counts, int polygons)
{
    const char* how = paint(canvasStroke(), canvasFill(), true);
    if (!how) return;
    for (int k = 0; k < polygons; ++k) {
        for (int i = 0; i < counts[k]; ++i) {
            num(static_cast<long long>(points[i].x));
            num(static_cast<long long>(points[i].y));
            op(i == 0 ? "m" : "l");
        }
        op("h");
        points += counts[k];
    }
    op(how);
    done();
}

// ---------------------------------------------------------------- arcs

bool PdfCanvas::arcPoints(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const CanvasArc arc = canvasArc(x1, y1, x2, y2, x3, y3, x4, y4);
    m_points.clear();
    m_points.reserve(std::size_t(arc.segments + 2) * 2);
    for (int k = 0; k <= arc.segments; ++k) {
        m_points.push_back(arc.x(k));
        m_points.push_back(arc.y(k));
    }
    return !arc.whole;
}

void PdfCanvas::doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Box b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    if (offDevice(b.left, b.top, b.left + b.width, b.top + b.height)) return;
    if (!arcPoints(x1, y1, x2, y2, x3, y3, x4, y4)) {
        outlineWholeEllipse(x1, y1, x2, y2);
        return;
    }
    paint(canvasStroke(), Fill::None, false);
    for (std::size_t i = 0; i < m_points.size(); i += 2) {
        num(m_points[i]);
        num(m_points[i + 1]);
        op(i == 0 ? "m" : "l");
    }
    op("S");
    done();
}

void PdfCanvas::doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Box b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    if (offDevice(b.left, b.top, b.left + b.width, b.top + b.height)) return;
    const char* how = paint(canvasStroke(), canvasFill(), true);
    if (!how) return;
    arcPoints(x1, y1, x2, y2, x3, y3, x4, y4);
    // The wedge: centre, the arc, back to the centre. When the rays coincide this is the
    // whole ellipse with one radius drawn.
    num(b.left + (b.width - 1) / 2.0);
    num(b.top + (b.height - 1) / 2.0);
    op("m");
    for (std::size_t i = 0; i < m_points.size(); i += 2) {
        num(m_points[i]);
        num(m_points[i + 1]);
        op("l");
    }
    op("h");
    op(how);
    done();
}

// ---------------------------------------------------------------- text

void PdfCanvas::doTextOut(int x, int y, const std::string& utf8)
{
    PdfFontSource* fonts = m_writer.fontSource();
    if (!fonts || utf8.empty()) return;
    const PdfTextLine line = fonts->layout(font, m_dpi, utf8);
    // The text's corner is a pixel's corner, half a pixel before the shifted grid.
    const double left = x - 0.5, top = y - 0.5;
    if (brush.style != BrushStyle::Clear && line.width > 0 && line.height > 0) {
        // An opaque background in the brush colour, as the canvas sets it for any brush but
        // a clear one.
        fillColour(brush.color);
        rectPath(left, top, line.width, line.height);
        op("f");
    }
    bool any = false;
    for (const PdfGlyphRun& run : line.runs) {
        if (run.glyphs.empty()) continue;
        if (!any) {
            fillColour(font.color);
            op("BT");
            any = true;
        }
        m_ops += " /" + m_writer.fontName(run.face);
        num(line.pixelSize);
        op("Tf");
        for (const PdfGlyph& g : run.glyphs) {
            m_writer.useGlyph(run.face, g);
            // The text space turned upright again, as the page's Y runs down.
            m_ops += " 1 0 0 -1";
            num(left + g.x);
            num(top + g.y);
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", unsigned(g.id));
            m_ops += " Tm <";
            m_ops += hex;
            m_ops += "> Tj";
        }
    }
    if (any) op("ET");
    done();
}

}  // namespace perlido
