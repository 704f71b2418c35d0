// MacroFlash: macro primitives: circle, vector line, centre line, lower-left line, outline,
// polygon and moiré.
#include "render/MacroFlash.h"

#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Strings.h"
#include "render/FlashShape.h"

#include <algorithm>
#include <cmath>

namespace perlido {

namespace {

int half(int v) { return v / 2; }

const double kPi = std::acos(-1.0);

const std::string& field(const std::vector<std::string>& f, std::size_t i)
{
    static const std::string empty;
    return i < f.size() ? f[i] : empty;
}

double number(const std::string& text) { return text.empty() ? 0.0 : strToFloat(text); }

// Exposure: the first field "0" (with its comma) is off; anything else is on. The moiré and
// the thermal have no exposure field: they are on.
bool exposureOn(const std::vector<std::string>& fields)
{
    if (fields[0] == "6" || fields[0] == "7") return true;
    return !(fields.size() > 2 && fields[1] == "0");
}

int count(const std::string& text)
{
    const int n = strToInt(text);
    if (n > MacroFlash::kMaxCount)
        throw PerlidoError("アパーチャマクロの頂点数またはリング数が多すぎます: " + cutForMessage(text));
    return n;
}

}  // namespace

MacroFlash::MacroFlash(GerberContext& ctx, Canvas& canvas, DrawList& list, Point flashPoint, const Paint& pass)
    : m_table(ctx.table), m_canvas(canvas), m_list(&list), m_points(list.polyPoints()), m_scale(ctx.mapping.scale),
      m_mmPerPixelX(ctx.mapping.mmPerPixelX), m_mmPerPixelY(ctx.mapping.mmPerPixelY), m_preview(false),
      m_colours(ctx.colours), m_centre(flashPoint), m_yDown(ctx.mapping.mirrored), m_start(pass), m_paint(pass),
      m_ctx(&ctx)
{
}

MacroFlash::MacroFlash(const ApertureTable& table, Canvas& canvas, Point origin, const MacroPreviewScale& scale)
    : m_table(table), m_canvas(canvas), m_list(nullptr), m_points(m_ownPoints), m_scale(scale.magnification),
      m_mmPerPixelX(scale.mmPerPixelX), m_mmPerPixelY(scale.mmPerPixelY), m_preview(true), m_centre(origin),
      m_yDown(false), m_start{Pen{kBlack, 1, PenMode::Copy}, Brush{kBlack, BrushStyle::Solid}}, m_paint(m_start)
{
}

MacroFlash::MacroFlash(const MacroFlash& from, Canvas& shape)
    : m_table(from.m_table), m_canvas(shape), m_list(nullptr), m_points(m_ownPoints), m_scale(from.m_scale),
      m_mmPerPixelX(from.m_mmPerPixelX), m_mmPerPixelY(from.m_mmPerPixelY), m_preview(true), m_colours(from.m_colours),
      m_centre(from.m_centre), m_frame(from.m_frame), m_yDown(from.m_yDown), m_ctx(from.m_ctx)
{
}

int MacroFlash::px(const std::string& f) const { return lengthToPixels(number(f), m_scale, m_mmPerPixelX); }

int MacroFlash::py(const std::string& f) const { return lengthToPixels(number(f), m_scale, m_mmPerPixelY); }

// Every primitive is laid out in the macro's own frame: millimetres, Y up, turned
// counterclockwise about the macro origin (the flash point). On a mirrored row the page
// shows the file with Y down, and the macro is mirrored with it.
Point MacroFlash::place(double xMm, double yMm, double degrees) const
{
    const double a = degrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double u0 = xMm * c - yMm * s, v0 = xMm * s + yMm * c;
    const double u = m_frame.a * u0 + m_frame.b * v0, v = m_frame.c * u0 + m_frame.d * v0;
    const int dx = lengthToPixels(u, m_scale, m_mmPerPixelX), dy = lengthToPixels(v, m_scale, m_mmPerPixelY);
    return {clampDevice(std::int64_t(m_centre.x) + dx),
            clampDevice(std::int64_t(m_centre.y) + (m_yDown ? dy : -std::int64_t(dy)))};
}

// A filled polygon through corners given in the macro frame, painted at once.
void MacroFlash::fill(const std::vector<std::pair<double, double>>& corners, double degrees)
{
    std::vector<Point>& points = m_points;
    points.clear();
    for (const auto& c : corners) points.push_back(place(c.first, c.second, degrees));
    m_paint.pen.width = 0;
    m_canvas.polygon(m_paint, points);
    points.clear();
}

// A rectangle of the macro frame, by its centre and size, turned about the macro origin.
void MacroFlash::box(double cx, double cy, double w, double h, double degrees)
{
    fill({{cx + w / 2, cy + h / 2}, {cx + w / 2, cy - h / 2}, {cx - w / 2, cy - h / 2}, {cx - w / 2, cy + h / 2}},
         degrees);
}

void MacroFlash::setExposure(bool on, Group group)
{
    if (m_preview) {
        m_paint.brush.color = m_paint.pen.color = on ? kBlack : kWhite;
        return;
    }
    const bool positive = !m_colours.negativeImage;
    Colour brush, pen;
    if (on && positive) {
        if (group == Group::CircleOrVector) {
            brush = m_start.brush.color;
            pen = m_start.pen.color;
        } else {
            brush = m_colours.rowBrushColour;
            pen = m_colours.rowColour;
        }
    } else if (on || positive) {
        brush = pen = kWhite;
    } else {
        brush = m_colours.rowBrushColour;
        pen = m_colours.rowColour;
    }
    m_paint.brush.color = brush;
    m_paint.pen.color = pen;
}

void MacroFlash::warnSimplified()
{
    if (m_ctx && !m_ctx->simplifiedWarned) {
        m_ctx->simplifiedWarned = true;
        m_ctx->ui.messageDlg("アパーチャマクロの図形が細かすぎるため、簡略化して印刷します: " + m_ctx->filePath,
                             MsgType::Warning, MsgButtons::Ok);
    }
}

int MacroFlash::allowance(int wanted, int simplified)
{
    if (m_recorded + wanted <= kFlashPointBudget) {
        m_recorded += wanted;
        return wanted;
    }
    warnSimplified();
    const int allowed = std::min(wanted, simplified);
    m_recorded += allowed;
    return allowed;
}

// How many vertices of a regular n-gon of the given radius (pixels) the device can tell
// apart: about one every two pixels along its rim, and never fewer than the simplified
// count. A polygon drawn a few pixels across needs no thousands of vertices.
static int visibleVertices(int n, int radius)
{
    const double rim = std::ceil(kPi * std::abs(double(radius)));
    return int(std::min(double(n), std::max(double(MacroFlash::kSimplifiedVertices), rim)));
}

// Every step-th of n vertices, from the first, keeps at most `allowed` of them.
static int stepFor(int n, int allowed)
{
    return allowed <= 0 ? std::max(n, 1) : int((std::int64_t(n) + allowed - 1) / allowed);
}

bool MacroFlash::hasClearPrimitive(const ApertureTable& table, int nameLine)
{
    for (int line = std::max(nameLine, 0) + 1; line <= ApertureTable::kMacroLineCapacity; ++line) {
        const std::string& text = table.macroLine(line);
        if (text == "END") break;
        // An exposure field "0" with a field after it, on a code other than the moiré's, the
        // thermal's and a comment's (read without taking the line apart: every flash asks).
        const std::size_t code = text.find(',');
        if (code == std::string::npos || text.find(',', code + 1) != code + 2 || text[code + 1] != '0') continue;
        if (code == 1 && (text[0] == '6' || text[0] == '7' || text[0] == '0')) continue;
        return true;
    }
    return false;
}

void MacroFlash::begin()
{
    m_recorded = 0;
    m_paint = m_start;
}

void MacroFlash::drawLine(const std::string& text)
{
    const std::vector<std::string> fields = splitAt(text, ',');
    primitive(fields, exposureOn(fields));
    m_canvas.moveTo(m_centre.x, m_centre.y);
}

void MacroFlash::draw(int nameLine)
{
    if (hasClearPrimitive(m_table, nameLine)) {
        drawCombined(nameLine);
        return;
    }
    begin();
    // A definition without "END" stops at the end of the macro lines.
    for (int line = std::max(nameLine, 0) + 1; line <= ApertureTable::kMacroLineCapacity; ++line) {
        const std::string& text = m_table.macroLine(line);
        if (text == "END") break;
        drawLine(text);
    }
}

// Exposure off takes away from the flash itself, not from what lies under it: the primitives
// are combined first, in order, each added to the shape the ones before it make (exposure
// on) or taken out of it (off), and the result is painted once, in the flash's colour. A
// moiré is added like any primitive of exposure on.
void MacroFlash::drawCombined(int nameLine)
{
    begin();
    FlashShape shape;
    MacroFlash maker(*this, shape);
    try {
        for (int line = std::max(nameLine, 0) + 1; line <= ApertureTable::kMacroLineCapacity; ++line) {
            const std::string& text = m_table.macroLine(line);
            if (text == "END") break;
            const std::vector<std::string> fields = splitAt(text, ',');
            shape.beginPrimitive();
            maker.primitive(fields, true);
            shape.endPrimitive(exposureOn(fields));
        }
    } catch (...) {
        // A field that stops the drawing leaves what was combined before it painted.
        paintCombined(shape);
        throw;
    }
    paintCombined(shape);
    m_canvas.moveTo(m_centre.x, m_centre.y);
}

// The combined shape in the colour of the whole flash: the dark paint the flash started
// with, clear under clear polarity (white on a positive page, the background on a negative
// one), white on a negative page.
void MacroFlash::paintCombined(FlashShape& shape)
{
    std::vector<Point> points;
    std::vector<int> counts;
    shape.polygons(points, counts);
    if (shape.simplified()) warnSimplified();
    if (counts.empty()) return;
    const bool positive = !m_colours.negativeImage, clear = m_polarity == Polarity::Clear;
    Paint paint = m_start;
    if (positive && !clear) {
        // the dark paint the flash started with
    } else if (positive || !clear) {
        paint.brush.color = paint.pen.color = kWhite;
    } else {
        paint.brush.color = m_colours.rowBrushColour;
        paint.pen.color = m_colours.rowColour;
    }
    paint.brush.style = BrushStyle::Solid;
    paint.pen.width = 0;
    m_canvas.polyPolygon(paint, points, counts);
    m_paint.pen.width = 0;
}

void MacroFlash::drawLines(const std::vector<std::string>& lines)
{
    begin();
    for (const std::string& text : lines) drawLine(text);
}

int MacroFlash::scaled(int pixels) const
{
    if (m_frame.identity()) return pixels;
    const double s = std::sqrt(std::fabs(m_frame.a * m_frame.d - m_frame.b * m_frame.c));
    return clampDevice(std::llround(pixels * s));
}

void MacroFlash::primitive(const std::vector<std::string>& f, bool exposureOn)
{
    const std::string& code = f[0];
    if (code == "1") {
        setExposure(exposureOn, Group::CircleOrVector);
        circle(f);
    } else if (code == "20" || code == "2") {
        setExposure(exposureOn, Group::CircleOrVector);
        vectorLine(f);
    } else if (code == "21" || code == "22") {
        setExposure(exposureOn, Group::Filled);
        const double w = number(field(f, 2)), h = number(field(f, 3));
        double x = number(field(f, 4)), y = number(field(f, 5));
        if (code == "22") {  // by its lower-left corner
            x += w / 2;
            y += h / 2;
        }
        box(x, y, w, h, number(field(f, 6)));
    } else if (code == "4") {
        outline(f, exposureOn);
    } else if (code == "5") {
        setExposure(exposureOn, Group::Filled);
        polygon(f);
    } else if (code == "6") {
        setExposure(true, Group::Moire);
        moire(f);
    }
    // Every other code (thermal 7, comments) is skipped.
}

void MacroFlash::circle(const std::vector<std::string>& f)
{
    const int d = scaled(px(field(f, 2)));
    const Point c = place(number(field(f, 3)), number(field(f, 4)), number(field(f, 5)));
    m_paint.pen.width = 1;
    m_canvas.ellipse(m_paint, c.x - half(d), c.y - half(d), c.x + half(d), c.y + half(d));
}

// A line of the given width between two points, with square ends at the points.
void MacroFlash::vectorLine(const std::vector<std::string>& f)
{
    const double w = number(field(f, 2));
    const double x1 = number(field(f, 3)), y1 = number(field(f, 4));
    const double x2 = number(field(f, 5)), y2 = number(field(f, 6));
    const double length = std::hypot(x2 - x1, y2 - y1);
    if (length == 0) return;
    const double nx = -(y2 - y1) / length * w / 2, ny = (x2 - x1) / length * w / 2;
    fill({{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}}, number(field(f, 7)));
}

void MacroFlash::outline(const std::vector<std::string>& f, bool exposureOn)
{
    if (m_preview) setExposure(exposureOn, Group::Filled);
    const bool positive = !m_colours.negativeImage;
    const Colour c = exposureOn == positive ? m_colours.rowColour : kWhite;
    // The rotation is the whole last field.
    const double rotation = number(f.back());
    const std::size_t last = f.size() - 1;
    std::vector<Point> points;
    const int written = last > 4 ? int((last - 3) / 2) : 0;
    const std::size_t step = std::size_t(stepFor(written, allowance(written, kSimplifiedVertices)));
    for (std::size_t i = 3; i + 1 < last; i += 2 * step) points.push_back(place(number(f[i]), number(f[i + 1]), rotation));
    if (points.empty()) return;
    if (m_preview) {
        // The preview paints the outline at once, in its place among the primitives.
        m_points = points;
        m_paint.pen.width = 0;
        m_canvas.polygon(m_paint, m_points);
        m_points.clear();
        return;
    }
    if (m_outlinesAtOnce) {
        m_points = points;
        Paint region = m_paint;
        region.brush.style = m_fill == RegionFill::Solid ? BrushStyle::Solid : BrushStyle::DiagCross;
        region.brush.color = region.pen.color = c;
        region.pen.width = 1;
        m_canvas.polygon(region, m_points);
        m_points.clear();
        // The primitives after it start from its colours, with a solid brush.
        m_paint = region;
        m_paint.brush.style = BrushStyle::Solid;
        return;
    }
    points.push_back(points.front());
    for (const Point& p : points) m_list->add(TDrawRec::polygonPoint(p, c));
    m_list->add(TDrawRec::polygonPaint(c));
}

// Vertex 0 lies on the +X axis of the polygon's centre before the rotation; the others
// follow counterclockwise.
void MacroFlash::polygon(const std::vector<std::string>& f)
{
    const int n = count(field(f, 2));
    const double cx = number(field(f, 3)), cy = number(field(f, 4)), r = number(field(f, 5)) / 2;
    const double rotation = number(field(f, 6));
    // Vertices closer together than the device shows are merged, and the flash's budget
    // may thin them further. Polygons of a few vertices are drawn as written.
    const int step = n > 0 ? stepFor(n, allowance(visibleVertices(n, half(px(field(f, 5)))), kSimplifiedVertices)) : 1;
    std::vector<std::pair<double, double>> corners;
    for (int k = 0; k < n; k += step) {
        const double theta = k * 2 * kPi / n;
        corners.push_back({cx + r * std::cos(theta), cy + r * std::sin(theta)});
    }
    fill(corners, rotation);
}

// Rings about the centre, and a cross hair of two bars through it, turned with the macro.
void MacroFlash::moire(const std::vector<std::string>& f)
{
    const double cx = number(field(f, 1)), cy = number(field(f, 2));
    const double rotation = number(field(f, 9));
    const Point centre = place(cx, cy, rotation);
    m_canvas.moveTo(centre.x, centre.y);
    m_paint.brush.style = BrushStyle::Clear;
    int diameter = scaled(px(field(f, 3)));
    const int thickness = scaled(px(field(f, 4))), gap = scaled(px(field(f, 5)));
    const int rings = count(field(f, 6));
    int previous = diameter;
    m_paint.pen.width = thickness;
    for (int i = 0; i < rings; ++i) {
        // A ring of no diameter is empty, and so is every ring after it; a ring the size of
        // the one before (the step is below a pixel) covers what that one did.
        if (diameter <= 0 || (i > 0 && diameter == previous)) break;
        if (allowance(kRingPoints, 0) == 0) break;
        previous = diameter;
        const int h = half(diameter - thickness);
        m_canvas.ellipse(m_paint, centre.x - h, centre.y - h, centre.x + h, centre.y + h);
        diameter = clampDevice(std::int64_t(diameter) - 2 * (std::int64_t(thickness) + gap));
    }
    m_paint.brush.style = BrushStyle::Solid;
    const double thick = number(field(f, 7)), length = number(field(f, 8));
    if (thick > 0 && length > 0) {
        box(cx, cy, length, thick, rotation);
        box(cx, cy, thick, length, rotation);
    }
}

}  // namespace perlido
