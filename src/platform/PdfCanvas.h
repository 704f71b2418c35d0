// PdfCanvas: the printer canvas as PDF drawing operators, for the pages of a PdfWriter.
// Every operation has the geometry the Qt canvas gives it on a vector device: device pixel
// p is the square [p, p + 1), a thin pen is the device's thinnest line, a wide pen has round
// ends and joins, boxes exclude their right and bottom edge, arcs are polylines within 0.2
// pixel of the curve, the cross-hatch is Qt's 8-pixel diagonal cross in the page's pixel
// grid. Coordinates are written in device pixels (the page's transformation maps them to
// points), moved by half a pixel once in that transformation.
#pragma once

#include "platform/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace perlido {

class PdfWriter;
struct PdfPageBox;

class PdfCanvas : public Canvas {
public:
    // Draws into writer's open page, whose device is box.
    PdfCanvas(PdfWriter& writer, const PdfPageBox& box);

protected:
    void doLineTo(Point from, Point to) override;
    void doEllipse(int x1, int y1, int x2, int y2) override;
    void doRectangle(int x1, int y1, int x2, int y2) override;
    void doPolygon(const Point* points, int count) override;
    void doPolyPolygon(const Point* points, const int* counts, int polygons) override;
    void doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doTextOut(int x, int y, const std::string& utf8) override;

private:
    enum class Fill : std::uint8_t { None, Solid, Hatch };
    enum class Stroke : std::uint8_t { None, Thin, Wide };

    // Sets what the next path is painted with; returns the painting operator ("f", "S",
    // "B", with "*" for the odd-even rule), or nullptr when nothing would be painted.
    const char* paint(Stroke stroke, Fill fill, bool oddEven);
    Stroke canvasStroke() const { return pen.width <= 1 ? Stroke::Thin : Stroke::Wide; }
    Fill canvasFill() const;
    void setColour(long long& current, Colour c, const char* colourOp);
    void fillPixels(const CanvasBox& b, Colour c);
    void strokeColour(Colour c);
    void fillColour(Colour c);
    void hatchColour(Colour c);
    void lineWidth(int width);
    void done();  // the operation is complete: hand the operators to the writer

    // Path pieces, in shifted device pixels.
    void ellipsePath(double left, double top, double width, double height);
    void rectPath(double left, double top, double width, double height);
    bool arcPoints(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    bool offDevice(long long left, long long top, long long right, long long bottom) const;

    void num(double v);
    void num(long long v);
    void op(const char* s);

    PdfWriter& m_writer;
    std::string& m_ops;
    int m_dpi;
    double m_widthPx, m_heightPx;
    // What the page's graphics state holds (-1: not set yet).
    long long m_strokeColour = -1;
    long long m_fillColour = -1;  // with kHatchBit for the hatch pattern in that colour
    int m_lineWidth = -1;
    std::vector<double> m_points;  // x, y pairs
};

}  // namespace perlido
