// Flashes: what a D03 puts on the page for each standard aperture shape, centred on the
// current point. Round, square and rectangle flashes are recorded (squares and rectangles
// also paint a copy at once); every other shape is drawn at once, with a paint of its own
// made from the pass's paint, and leaves the pass's brush solid.
#include "render/Renderer.h"

#include "platform/Convert.h"
#include "render/PaintColour.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace perlido {

namespace {

int half(int v) { return v / 2; }  // toward zero

// A device position a given number of pixels from another one, kept within the device
// limits.
int offset(int base, long long by) { return clampDevice(std::int64_t(base) + by); }

}  // namespace

// ---------------------------------------------------------------- fixed sizes

// Shapes of fixed millimetre size convert the full size and halve the pixel count.
int Renderer::fixedHalfX(double mm) const
{
    return half(lengthToPixels(mm, m_ctx.mapping.scale, m_ctx.mapping.mmPerPixelX));
}

int Renderer::fixedHalfY(double mm) const
{
    return half(lengthToPixels(mm, m_ctx.mapping.scale, m_ctx.mapping.mmPerPixelY));
}

int Renderer::fixedPen(double mm) const
{
    return lengthToPixels(mm, m_ctx.mapping.scale, m_ctx.mapping.mmPerPixelX);
}

// ---------------------------------------------------------------- recorded shapes

// One recorded box in the paint colour; squares and rectangles also paint it at once with
// the pass's paint (the row's drawing), and the recorded copy covers it at the end of the
// file.
void Renderer::recordedBox(DrawOp op, int sizeX, int sizeY, bool alsoAtOnce)
{
    const Point c = current();
    const int halfX = half(sizeX), halfY = half(sizeY);
    int x1 = offset(c.x, -halfX), x2 = offset(c.x, halfX);
    int y1 = offset(c.y, -halfY), y2 = offset(c.y, halfY);
    // A box leaves out its right and bottom edge: a one-pixel aperture keeps one pixel.
    if (x1 == x2 && sizeX > 0) x2 = offset(x1, 1);
    if (y1 == y2 && sizeY > 0) y2 = offset(y1, 1);
    Paint atOnce = m_pass;
    atOnce.pen.width = 1;
    if (m_ctx.rules.boxesDrawnAtOnce || alsoAtOnce) leavePenWidth(1);
    if (m_ctx.rules.boxesDrawnAtOnce) {
        // Under a drill print these shapes are painted at once only, with the pass's brush
        // (made solid by the rectangles), and never again at the end of the file.
        if (op == DrawOp::Ellipse) {
            m_canvas.ellipse(atOnce, x1, y1, x2, y2);
        } else {
            leaveBrushSolid();
            atOnce.brush.style = BrushStyle::Solid;
            m_canvas.rectangle(atOnce, x1, y1, x2, y2);
        }
        return;
    }
    m_list.add(TDrawRec::box(op, {x1, y1, x2, y2}, paint(), 1));
    if (alsoAtOnce) m_canvas.rectangle(atOnce, x1, y1, x2, y2);
}

void Renderer::flashCircle()
{
    const int s1 = aperture().sizeX;
    recordedBox(DrawOp::Ellipse, s1, s1, false);
}

void Renderer::flashSquare()
{
    const int s1 = aperture().sizeX;
    recordedBox(DrawOp::Rectangle, s1, s1, true);
}

void Renderer::flashRectangle()
{
    recordedBox(DrawOp::Rectangle, aperture().sizeX, aperture().sizeY, true);
}

// ---------------------------------------------------------------- oblong

// One wide line with round ends along the longer side, as wide as the shorter side. A
// standing line when the sizes are equal: length 0, a disc.
void Renderer::oblongLine(Colour colour)
{
    const Point c = current();
    const int s1 = aperture().sizeX, s2 = aperture().sizeY;
    Point a, b;
    if (s1 > s2) {
        const long long d = (long long)half(s1) - half(s2);
        a = {offset(c.x, -d), c.y};
        b = {offset(c.x, d), c.y};
    } else {
        const long long d = (long long)half(s2) - half(s1);
        a = {c.x, offset(c.y, -d)};
        b = {c.x, offset(c.y, d)};
    }
    Pen pen = m_pass.pen;
    pen.width = std::min(s1, s2);
    pen.color = colour;
    m_canvas.moveTo(a.x, a.y);
    m_canvas.lineTo(pen, b.x, b.y);
    leavePenWidth(pen.width);
}

void Renderer::leaveBrushSolid() { m_pass.brush.style = BrushStyle::Solid; }

void Renderer::flashOblong() { oblongLine(paint()); }

// ---------------------------------------------------------------- outlined marks

// Two rings of the aperture's two diameters, in the row's drawing.
void Renderer::flashDrillHole()
{
    const Point c = current();
    const int h1 = half(aperture().sizeX), h2 = half(aperture().sizeY);
    Paint rings = m_pass;
    rings.pen.width = fixedPen(0.2);
    rings.brush.style = BrushStyle::Clear;
    m_canvas.ellipse(rings, offset(c.x, -h1), offset(c.y, -h1), offset(c.x, h1), offset(c.y, h1));
    m_canvas.ellipse(rings, offset(c.x, -h2), offset(c.y, -h2), offset(c.x, h2), offset(c.y, h2));
    leaveBrushSolid();
    leavePenWidth(rings.pen.width);
}

// Rings of fixed diameters (in this order) and a cross of fixed arm length, in the row's
// drawing: the register mark and the counterbore.
void Renderer::markCircles(double penMm, const double* diametersMm, int count, double armMm)
{
    const Point c = current();
    Paint mark = m_pass;
    mark.pen.width = fixedPen(penMm);
    mark.brush.style = BrushStyle::Clear;
    for (int k = 0; k < count; ++k) {
        const int hx = fixedHalfX(diametersMm[k]), hy = fixedHalfY(diametersMm[k]);
        m_canvas.ellipse(mark, offset(c.x, -hx), offset(c.y, -hy), offset(c.x, hx), offset(c.y, hy));
    }
    const int ax = fixedHalfX(armMm), ay = fixedHalfY(armMm);
    m_canvas.moveTo(offset(c.x, -ax), c.y);
    m_canvas.lineTo(mark.pen, offset(c.x, ax), c.y);
    m_canvas.moveTo(c.x, offset(c.y, -ay));
    m_canvas.lineTo(mark.pen, c.x, offset(c.y, ay));
    leaveBrushSolid();
    leavePenWidth(mark.pen.width);
}

void Renderer::flashRegisterMark()
{
    static const double kCircles[] = {3.5, 1.0};
    markCircles(0.25, kCircles, 2, 7.0);
}

void Renderer::flashCounterbore()
{
    static const double kCircles[] = {8.0, 6.0, 3.0, 1.0};
    markCircles(0.3, kCircles, 4, 8.0);
}

// ---------------------------------------------------------------- thermals

// The ring of a thermal spans from the inner diameter d to the outer diameter D: a wide
// outline of width (D - d) / 2 centred on the circle of diameter (D + d) / 2, in the row's
// drawing. Gives the pen of the gaps: the gap width, in the background colour.
Pen Renderer::thermalRing()
{
    const Point c = current();
    const SelectedAperture& ap = aperture();
    const long long middle = ((long long)ap.sizeX + ap.sizeY) / 4;  // radius of the pen's path
    Paint ring = m_pass;
    ring.pen.color = rowDrawingColour(m_ctx.colours);
    ring.brush.style = BrushStyle::Clear;
    ring.pen.width = clampDevice(roundHalfEven(((long double)ap.sizeX - ap.sizeY) / 2));
    m_canvas.ellipse(ring, offset(c.x, -middle), offset(c.y, -middle), offset(c.x, middle), offset(c.y, middle));
    Pen gaps = ring.pen;
    gaps.width = ap.thermalGap;
    gaps.color = backgroundColour(m_ctx.colours);
    leavePenWidth(gaps.width);
    return gaps;
}

// After a thermal the pass's brush is solid, and on a positive page its pen is the row
// colour, for the shapes after it.
void Renderer::thermalEnd()
{
    leaveBrushSolid();
    if (!m_ctx.colours.negativeImage) m_pass.pen.color = m_ctx.colours.rowColour;
}

// A thermal under clear polarity: the ring the dark thermal paints, less its gaps, in the
// background colour, so that the spokes keep what lies under them (a pour stays connected
// to its pad). The four ring pieces are polygons between the gap edges; diagonal gaps
// turn them by 45 degrees.
void Renderer::clearThermal(bool diagonal)
{
    const Point c = current();
    const SelectedAperture& ap = aperture();
    // The ring the dark thermal paints: from the inner to the outer diameter.
    const double outer = half(ap.sizeX), inner = std::max(0.0, double(half(ap.sizeY)));
    const double gap = ap.thermalGap / 2.0;
    if (outer <= gap * std::sqrt(2.0) || outer <= 0) return;  // the gaps take the whole ring

    const double pi = std::acos(-1.0);
    // Points along an arc of radius r from the gap edge at angle a0 to the one at a0 + 90
    // degrees (in a quadrant frame whose gap edges run at distance gap from its axes).
    auto arcPoints = [&](double r, bool forward, std::vector<std::pair<double, double>>& out) {
        if (r <= gap * std::sqrt(2.0)) {
            out.push_back({gap, gap});  // the gap edges meet inside this radius
            return;
        }
        const double from = std::asin(gap / r), to = pi / 2 - from;
        const int steps = std::clamp(int(r * (to - from) / 2), 4, 90);
        for (int k = 0; k <= steps; ++k) {
            const double t = forward ? from + (to - from) * k / steps : to - (to - from) * k / steps;
            out.push_back({r * std::cos(t), r * std::sin(t)});
        }
    };
    std::vector<std::pair<double, double>> quadrant;
    arcPoints(outer, true, quadrant);
    arcPoints(inner, false, quadrant);

    const Colour background = backgroundColour(m_ctx.colours);
    Paint pieces = m_pass;
    pieces.brush.color = pieces.pen.color = background;
    pieces.brush.style = BrushStyle::Solid;
    pieces.pen.width = 1;
    leaveBrushSolid();
    leavePenWidth(1);
    std::vector<Point> points;
    for (int q = 0; q < 4; ++q) {
        const double turn = (q * 90.0 + (diagonal ? 45.0 : 0.0)) * pi / 180.0;
        const double cs = std::cos(turn), sn = std::sin(turn);
        points.clear();
        for (const auto& p : quadrant) {
            const double x = p.first * cs - p.second * sn, y = p.first * sn + p.second * cs;
            points.push_back({offset(c.x, std::llround(x)), offset(c.y, std::llround(y))});
        }
        m_canvas.polygon(pieces, points);
    }
}

// Diagonal gaps. Their half length L(E) = E div 4 + (E - d) div 2 + (E - d) div 4 puts the
// arm ends near the ring; when the end computed for D would lie more than 16 pixels inside
// the ring's box, the arms are lengthened by computing L for D widened by the excess.
void Renderer::flashThermalX()
{
    if (m_stroke.polarity == Polarity::Clear) return clearThermal(true);
    const Pen gaps = thermalRing();
    const Point c = current();
    const long long D = aperture().sizeX, d = aperture().sizeY;
    auto armOf = [d](long long E) { return E / 4 + (E - d) / 2 + (E - d) / 4; };
    const long long left = (long long)c.x - D / 2;
    const long long inside = ((long long)c.x - armOf(D)) - left;
    const long long ext = inside > 16 ? inside - 16 : 0;
    const long long L = armOf(D + ext);
    m_canvas.moveTo(offset(c.x, -L), offset(c.y, -L));
    m_canvas.lineTo(gaps, offset(c.x, L), offset(c.y, L));
    m_canvas.moveTo(offset(c.x, -L), offset(c.y, L));
    m_canvas.lineTo(gaps, offset(c.x, L), offset(c.y, -L));
    thermalEnd();
}

// Gaps along the axes, of half length M = h(D) + h(D - d) + (D - d) div 4.
void Renderer::flashThermalPlus()
{
    if (m_stroke.polarity == Polarity::Clear) return clearThermal(false);
    const Pen gaps = thermalRing();
    const Point c = current();
    const long long D = aperture().sizeX, d = aperture().sizeY;
    const long long M = D / 2 + (D - d) / 2 + (D - d) / 4;
    m_canvas.moveTo(offset(c.x, -M), c.y);
    m_canvas.lineTo(gaps, offset(c.x, M), c.y);
    m_canvas.moveTo(c.x, offset(c.y, -M));
    m_canvas.lineTo(gaps, c.x, offset(c.y, M));
    thermalEnd();
}

// ---------------------------------------------------------------- donuts

// A filled body with a hole: the body in the row's drawing (white on a negative page), the
// hole in white (on a negative page the pass's starting brush colour, outlined in the row
// colour), a rectangle when the size text gives a hole height, else a circle.
void Renderer::donut(void (Renderer::*body)(const Paint&))
{
    const PageColours& page = m_ctx.colours;
    Paint paint = m_pass;
    paint.pen.width = 1;
    if (page.negativeImage) paint.brush.color = paint.pen.color = kWhite;
    (this->*body)(paint);

    if (page.negativeImage) {
        paint.brush.color = page.rowBrushColour;
        paint.pen.color = page.rowColour;
    } else {
        paint.brush.color = paint.pen.color = kWhite;
    }
    const Point c = current();
    const int h3 = half(aperture().inner1), h4 = half(aperture().inner2);
    if (aperture().inner2 > 0)
        m_canvas.rectangle(paint, offset(c.x, -h3), offset(c.y, -h4), offset(c.x, h3), offset(c.y, h4));
    else
        m_canvas.ellipse(paint, offset(c.x, -h3), offset(c.y, -h3), offset(c.x, h3), offset(c.y, h3));
    leavePenWidth(1);
}

void Renderer::circleBody(const Paint& paint)
{
    const Point c = current();
    const int h1 = half(aperture().sizeX);
    m_canvas.ellipse(paint, offset(c.x, -h1), offset(c.y, -h1), offset(c.x, h1), offset(c.y, h1));
}

void Renderer::rectangleBody(const Paint& paint)
{
    const Point c = current();
    const int h1 = half(aperture().sizeX), h2 = half(aperture().sizeY);
    m_canvas.rectangle(paint, offset(c.x, -h1), offset(c.y, -h2), offset(c.x, h1), offset(c.y, h2));
}

void Renderer::oblongBody(const Paint& paint) { oblongLine(paint.pen.color); }

void Renderer::flashCircleDonut() { donut(&Renderer::circleBody); }
void Renderer::flashRectangleDonut() { donut(&Renderer::rectangleBody); }
void Renderer::flashOblongDonut() { donut(&Renderer::oblongBody); }

}  // namespace perlido
