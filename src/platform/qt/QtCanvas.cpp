// QtCanvas: printer-canvas operations on a QPainter.
//
// Device model: pixel p is the sample point at integer coordinate p. A box (x1, y1, x2, y2)
// covers pixels x1 ... x2 - 1; the thin outline of a shape runs through the border pixels,
// so its geometry is the box shrunk by one pixel on the right and bottom. Qt's raster engine
// without antialiasing maps a thin (cosmetic) line point c to pixel round(c), but samples
// fills at pixel centres (p + 0.5); filled and wide-stroked shapes are therefore moved right
// and down by just under half a pixel on raster devices, which makes both agree with the model (and keeps the
// fill of an outlined shape flush with its outline). On vector devices (PDF, printer) pixel p
// is the square [p, p + 1) as on a page image, so all geometry moves to pixel centres (+0.5).
#include "platform/qt/QtCanvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace perlido {

namespace {

// See the file comment: shift of filled geometry on raster devices, in x and y, and of all
// geometry on vector devices.
constexpr double kFillShift = 0.5 - 1.0 / 64;
constexpr double kVectorShift = 0.5;
// Arcs are drawn as polylines whose chords stay within this many pixels of the curve, so
// that fill and outline of a pie use the same edges and meet without gaps.

using Box = CanvasBox;

}  // namespace

QString qtFontFamily(const std::string& name)
{
    struct Alias {
        const char* name;
        const char* family;
    };
    static const Alias kAliases[] = {
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"MS Pゴシック", "IPAPGothic"},
        {"IPAPGothic", "IPAPGothic"},
        {"MS ゴシック", "IPAGothic"},
        {"ＭＳ ゴシック", "IPAGothic"},
        {"IPAGothic", "IPAGothic"},
    };
    if (name.empty()) return QStringLiteral("IPAPGothic");
    for (const Alias& a : kAliases)
        if (name == a.name) return QString::fromUtf8(a.family);
    return QString::fromUtf8(name.c_str());
}

QFont qtFont(const Font& font, int dpi)
{
    QFont f(qtFontFamily(font.name));
    // Points at the device's resolution, rounded as the printer canvas rounds its height.
    const long long px = (static_cast<long long>(font.pointSize) * dpi + 36) / 72;
    f.setPixelSize(int(std::clamp<long long>(px, 1, 20000)));
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

QtCanvas::QtCanvas(QPainter& painter, int dpi)
    : m_painter(painter), m_dpi(dpi > 0 ? dpi : 600)
{
    QPaintEngine* engine = painter.paintEngine();
    m_raster = engine && engine->type() == QPaintEngine::Raster;
    m_shift = m_raster ? kFillShift : kVectorShift;
    m_thinShift = m_raster ? 0.0 : kVectorShift;
    const QPaintDevice* device = painter.device();
    m_deviceWidth = device ? device->width() : 0;
    m_deviceHeight = device ? device->height() : 0;

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Hatch gaps keep what is under them.
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);

    // Width 0 is Qt's cosmetic pen: one device pixel on raster, the device's thinnest line
    // (PDF hairline) elsewhere. Flat caps leave out one end pixel (see doLineTo).
    m_thinPen = QPen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    m_inclusivePen = QPen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    m_widePen = QPen(QBrush(Qt::black), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QtCanvas::QtCanvas(QPainter& painter, int dpi, QSizeF extent) : QtCanvas(painter, dpi)
{
    m_raster = false;
    m_shift = kVectorShift;
    m_thinShift = kVectorShift;
    m_deviceWidth = extent.width();
    m_deviceHeight = extent.height();
    // A wide line thinner than a screen pixel is still shown a pixel wide, in full colour.
    const double zoom = std::abs(painter.worldTransform().m11());
    m_minWideWidth = zoom > 0 ? 1.0 / zoom : 0.0;
}

// ---------------------------------------------------------------- pen and brush state

void QtCanvas::usePen(PenKind kind, Colour colour, int width)
{
    const PenKey key{kind, colour & 0xFFFFFF, kind == PenKind::Wide ? width : 0};
    if (key == m_penKey) return;
    m_penKey = key;
    switch (kind) {
    case PenKind::None:
        m_painter.setPen(Qt::NoPen);
        break;
    case PenKind::Thin:
        m_thinPen.setColor(qtColour(colour));
        m_painter.setPen(m_thinPen);
        break;
    case PenKind::Wide:
        m_widePen.setColor(qtColour(colour));
        m_widePen.setWidthF(std::max<double>(width, m_minWideWidth));
        m_painter.setPen(m_widePen);
        break;
    }
}

void QtCanvas::useCanvasPen()
{
    if (thinPen())
        usePen(PenKind::Thin, pen.color, 0);
    else
        usePen(PenKind::Wide, pen.color, pen.width);
}

void QtCanvas::useBrush(BrushKind kind, Colour colour)
{
    const BrushKey key{kind, kind == BrushKind::None ? 0 : (colour & 0xFFFFFF)};
    if (key == m_brushKey) return;
    m_brushKey = key;
    switch (kind) {
    case BrushKind::None: m_painter.setBrush(Qt::NoBrush); break;
    case BrushKind::Solid: m_painter.setBrush(QBrush(qtColour(colour))); break;
    case BrushKind::Hatch: m_painter.setBrush(QBrush(qtColour(colour), Qt::DiagCrossPattern)); break;
    }
}

void QtCanvas::useCanvasBrush()
{
    switch (brush.style) {
    case BrushStyle::Solid: useBrush(BrushKind::Solid, brush.color); break;
    case BrushStyle::Clear: useNoBrush(); break;
    case BrushStyle::DiagCross: useBrush(BrushKind::Hatch, brush.color); break;
    }
}

bool QtCanvas::offDevice(double x1, double y1, double x2, double y2) const
{
    const double margin = std::max(pen.width, 1) / 2.0 + 2.0;
    return x2 < -margin || y2 < -margin || x1 > m_deviceWidth + margin || y1 > m_deviceHeight + margin;
}

// ---------------------------------------------------------------- lines

void QtCanvas::dot(Point p)
{
    const int w = pen.width;
    const double left = p.x - w / 2 + m_thinShift;
    const double top = p.y - w / 2 + m_thinShift;
    usePen(PenKind::Thin, pen.color, 0);
    useBrush(BrushKind::Solid, pen.color);
    m_painter.drawEllipse(QRectF(left, top, w - 1, w - 1));
}

void QtCanvas::doLineTo(Point from, Point to)
{
    if (from == to) {
        // A thin line leaves out its end pixel, which is all it has; a wide one has its
        // round ends.
        if (!thinPen()) dot(to);
        return;
    }
    if (!thinPen()) {
        usePen(PenKind::Wide, pen.color, pen.width);
        m_painter.drawLine(QPointF(from.x + m_shift, from.y + m_shift), QPointF(to.x + m_shift, to.y + m_shift));
        return;
    }
    usePen(PenKind::Thin, pen.color, 0);
    const QPointF a(from.x + m_thinShift, from.y + m_thinShift);
    const QPointF b(to.x + m_thinShift, to.y + m_thinShift);
    if (!m_raster) {
        m_painter.drawLine(a, b);
        return;
    }
    // Qt's flat-capped thin line leaves out the pixel at the larger end of its major axis,
    // whichever way it runs. When that end is the line's end, that is exactly the rule; else
    // the line is drawn with both ends and the end pixel's column (or row, for a steep line)
    // is clipped away: a line has one pixel per column (row) of its major axis.
    const long long dx = static_cast<long long>(to.x) - from.x;
    const long long dy = static_cast<long long>(to.y) - from.y;
    const bool steep = std::llabs(dy) > std::llabs(dx);
    const bool shallow = std::llabs(dx) > std::llabs(dy);
    if ((steep && dy > 0) || (shallow && dx > 0)) {
        m_painter.drawLine(a, b);
        return;
    }
    long long left = -1, top = -1;
    long long right = static_cast<long long>(m_deviceWidth) + 1;
    long long bottom = static_cast<long long>(m_deviceHeight) + 1;
    if (steep) {
        if (dy < 0) top = std::max(top, static_cast<long long>(to.y) + 1);
        else bottom = std::min(bottom, static_cast<long long>(to.y) - 1);
    } else {
        if (dx < 0) left = std::max(left, static_cast<long long>(to.x) + 1);
        else right = std::min(right, static_cast<long long>(to.x) - 1);
    }
    if (left > right || top > bottom) return;
    m_painter.setClipRect(QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom))));
    if (m_inclusivePen.color() != m_thinPen.color()) m_inclusivePen.setColor(m_thinPen.color());
    m_painter.setPen(m_inclusivePen);
    m_painter.drawLine(a, b);
    m_painter.setPen(m_thinPen);
    m_painter.setClipping(false);
}

// ---------------------------------------------------------------- boxes

void QtCanvas::doRectangle(int x1, int y1, int x2, int y2)
{
    Box b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    if (offDevice(b.left, b.top, b.left + b.width, b.top + b.height)) return;
    if (thinPen() && brush.style == BrushStyle::Solid && (brush.color & 0xFFFFFF) == (pen.color & 0xFFFFFF)) {
        // The common filled flash: outline and fill are one block of pixels.
        useNoPen();
        useBrush(BrushKind::Solid, brush.color);
        m_painter.drawRect(QRectF(b.left, b.top, b.width, b.height));
        return;
    }
    useCanvasPen();
    useCanvasBrush();
    m_painter.drawRect(QRectF(b.left + m_shift, b.top + m_shift, b.width - 1, b.height - 1));
}

void QtCanvas::doEllipse(int x1, int y1, int x2, int y2)
{
    Box b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    if (offDevice(b.left, b.top, b.left + b.width, b.top + b.height)) return;
    if (thinPen() && (b.width == 1 || b.height == 1)) {
        // An ellipse one pixel across is the line of its box.
        useNoPen();
        useBrush(BrushKind::Solid, pen.color);
        m_painter.drawRect(QRectF(b.left, b.top, b.width, b.height));
        return;
    }
    useCanvasPen();
    useCanvasBrush();
    // A thin ellipse on a whole-pixel box goes to Qt's midpoint ellipse, which fills and
    // outlines the same pixels; a wide outline is a filled stroke.
    const double shift = thinPen() ? m_thinShift : m_shift;
    m_painter.drawEllipse(QRectF(b.left + shift, b.top + shift, b.width - 1, b.height - 1));
}

// ---------------------------------------------------------------- polygon

void QtCanvas::doPolygon(const Point* points, int count)
{
    m_points.clear();
    m_points.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) m_points.emplace_back(points[i].x + m_shift, points[i].y + m_shift);
    useCanvasPen();
    useCanvasBrush();
    m_painter.drawPolygon(m_points.data(), count, Qt::OddEvenFill);
}

// One path of every polygon under the odd-even rule, so inner polygons are holes.
void QtCanvas::doPolyPolygon(const Point* points, const int* counts, int polygons)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (int k = 0; k < polygons; ++k) {
        m_points.clear();
        for (int i = 0; i < counts[k]; ++i) m_points.emplace_back(points[i].x + m_shift, points[i].y + m_shift);
        path.addPolygon(QPolygonF(QList<QPointF>(m_points.begin(), m_points.end())));
        path.closeSubpath();
        points += counts[k];
    }
    useCanvasPen();
    useCanvasBrush();
    m_painter.drawPath(path);
}

// ---------------------------------------------------------------- arcs

bool QtCanvas::arcPoints(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const CanvasArc arc = canvasArc(x1, y1, x2, y2, x3, y3, x4, y4);
    m_points.clear();
    m_points.reserve(std::size_t(arc.segments) + 2);
    for (int k = 0; k <= arc.segments; ++k) m_points.emplace_back(arc.x(k, m_shift), arc.y(k, m_shift));
    return !arc.whole;
}

void QtCanvas::doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Box b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    if (offDevice(b.left, b.top, b.left + b.width, b.top + b.height)) return;
    if (!arcPoints(x1, y1, x2, y2, x3, y3, x4, y4)) {
        outlineWholeEllipse(x1, y1, x2, y2);
        return;
    }
    useCanvasPen();
    useNoBrush();
    m_painter.drawPolyline(m_points.data(), int(m_points.size()));
}

void QtCanvas::doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Box b;
    if (!normalBox(x1, y1, x2, y2, b)) return;
    if (offDevice(b.left, b.top, b.left + b.width, b.top + b.height)) return;
    arcPoints(x1, y1, x2, y2, x3, y3, x4, y4);
    // The wedge: centre, the arc, back to the centre. When the rays coincide this is the
    // whole ellipse with one radius drawn.
    m_points.insert(m_points.begin(),
                    QPointF(b.left + (b.width - 1) / 2.0 + m_shift, b.top + (b.height - 1) / 2.0 + m_shift));
    useCanvasPen();
    useCanvasBrush();
    m_painter.drawPolygon(m_points.data(), int(m_points.size()), Qt::OddEvenFill);
}

// ---------------------------------------------------------------- text

void QtCanvas::doTextOut(int x, int y, const std::string& utf8)
{
    if (font.name != m_fontName || font.pointSize != m_fontSize) {
        m_fontName = font.name;
        m_fontSize = font.pointSize;
        m_qfont = qtFont(font, m_dpi);
        m_painter.setFont(m_qfont);
    }
    const QString text = QString::fromUtf8(utf8.data(), int(utf8.size()));
    const QFontMetrics metrics = m_painter.fontMetrics();
    if (brush.style != BrushStyle::Clear) {
        // An opaque text background in the brush colour, as the canvas sets it for any brush
        // but a clear one.
        useNoPen();
        useBrush(BrushKind::Solid, brush.color);
        m_painter.drawRect(QRectF(x, y, metrics.horizontalAdvance(text), metrics.height()));
    }
    usePen(PenKind::Thin, font.color, 0);
    m_painter.drawText(QPointF(x, y + metrics.ascent()), text);
}

}  // namespace perlido
