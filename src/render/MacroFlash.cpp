// MacroFlash: macro primitives: circle, vector line, centre line, lower-left line, outline,
// polygon and moiré.
#include "render/MacroFlash.h"

#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Strings.h"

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

// Rotation in the page frame (Y down), truncated toward zero.
Point rotate(int u, int v, double degrees)
{
    const double a = degrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return {clampDevice(truncToward0(u * c - v * s)), clampDevice(truncToward0(u * s + v * c))};
}

int count(const std::string& text)
{
    const int n = strToInt(text);
    if (n > MacroFlash::kMaxCount)
        throw PerlidoError("アパーチャマクロの頂点数またはリング数が多すぎます: " + cutForMessage(text));
    return n;
}

}  // namespace

MacroFlash::MacroFlash(GerberContext& ctx, Canvas& canvas, DrawList& list, Point flashPoint)
    : m_table(ctx.table), m_canvas(canvas), m_list(&list), m_points(list.polyPoints()), m_scale(ctx.mapping.scale),
      m_mmPerPixelX(ctx.mapping.mmPerPixelX), m_mmPerPixelY(ctx.mapping.mmPerPixelY), m_preview(false),
      m_colours(ctx.colours), m_centre(flashPoint), m_ctx(&ctx)
{
}

MacroFlash::MacroFlash(const ApertureTable& table, Canvas& canvas, Point origin, const MacroPreviewScale& scale)
    : m_table(table), m_canvas(canvas), m_list(nullptr), m_points(m_ownPoints), m_scale(scale.magnification),
      m_mmPerPixelX(scale.mmPerPixelX), m_mmPerPixelY(scale.mmPerPixelY), m_preview(true), m_centre(origin)
{
}

int MacroFlash::px(const std::string& f) const { return lengthToPixels(number(f), m_scale, m_mmPerPixelX); }

int MacroFlash::py(const std::string& f) const { return lengthToPixels(number(f), m_scale, m_mmPerPixelY); }

void MacroFlash::setExposure(bool on, Group group)
{
    if (m_preview) {
        m_canvas.brush.color = m_canvas.pen.color = on ? kBlack : kWhite;
        return;
    }
    const bool positive = !m_colours.negativeImage;
    Colour brush, pen;
    if (on && positive) {
        if (group == Group::CircleOrVector) {
            brush = m_startBrush;
            pen = m_startPen;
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
    m_canvas.brush.color = brush;
    m_canvas.pen.color = pen;
}

int MacroFlash::allowance(int wanted, int simplified)
{
    if (m_recorded + wanted <= kFlashPointBudget) {
        m_recorded += wanted;
        return wanted;
    }
    if (m_ctx && !m_ctx->simplifiedWarned) {
        m_ctx->simplifiedWarned = true;
        m_ctx->ui.messageDlg("アパーチャマクロの図形が細かすぎるため、簡略化して印刷します: " + m_ctx->filePath,
                             MsgType::Warning, MsgButtons::Ok);
    }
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

void MacroFlash::draw(int nameLine)
{
    m_recorded = 0;
    m_startBrush = m_canvas.brush.color;
    m_startPen = m_canvas.pen.color;
    // A definition without "END" stops at the end of the macro lines.
    for (int line = std::max(nameLine, 0) + 1; line <= ApertureTable::kMacroLineCapacity; ++line) {
        const std::string& text = m_table.macroLine(line);
        if (text == "END") break;
        const std::vector<std::string> fields = splitAt(text, ',');
        // Exposure: the first field "0" (with its comma) is off; anything else is on.
        const bool exposureOn = !(fields.size() > 2 && fields[1] == "0");
        primitive(fields, exposureOn);
        m_canvas.moveTo(m_centre.x, m_centre.y);
    }
    m_canvas.brush.color = m_startBrush;
    m_canvas.pen.color = m_startPen;
    m_canvas.brush.style = BrushStyle::Solid;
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
        const int w = px(field(f, 2)), h = py(field(f, 3));
        Point centre{m_centre.x + px(field(f, 4)), m_centre.y + py(field(f, 5))};
        if (code == "22") centre = {centre.x + half(w), centre.y + half(h)};
        rectangle(centre, half(w), half(h), number(field(f, 6)));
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
    const int d = px(field(f, 2));
    const int x = m_centre.x + px(field(f, 3)), y = m_centre.y + py(field(f, 4));
    m_canvas.pen.width = 1;
    m_canvas.ellipse(x - half(d), y - half(d), x + half(d), y + half(d));
}

// A filled rectangle: corners (hx, hy), (hx, -hy), (-hx, -hy), (-hx, hy) turned about the
// centre, painted at once through the polygon buffer.
void MacroFlash::rectangle(Point centre, int hx, int hy, double degrees)
{
    std::vector<Point>& points = m_points;
    points.clear();
    const int corners[4][2] = {{hx, hy}, {hx, -hy}, {-hx, -hy}, {-hx, hy}};
    for (const auto& c : corners) {
        const Point r = rotate(c[0], c[1], degrees);
        points.push_back({centre.x + r.x, centre.y + r.y});
    }
    m_canvas.pen.width = 0;
    m_canvas.polygon(points);
    points.clear();
}

void MacroFlash::vectorLine(const std::vector<std::string>& f)
{
    const int w = px(field(f, 2));
    const double x1mm = number(field(f, 3)), y1mm = number(field(f, 4));
    const double x2mm = number(field(f, 5)), y2mm = number(field(f, 6));
    const int x1 = px(field(f, 3)), y1 = py(field(f, 4)), x2 = px(field(f, 5)), y2 = py(field(f, 6));
    const double rotation = number(field(f, 7));
    if (x1mm == x2mm || y1mm == y2mm) {
        // Parallel to an axis: a rectangle as long as the distance between the ends, as
        // wide as the line, about the midpoint (y taken upward), turned by the rotation.
        const Point centre{m_centre.x + half(x1 + x2), m_centre.y - half(y1 + y2)};
        if (y1mm == y2mm) rectangle(centre, half(std::abs(x2 - x1)), half(w), rotation);
        else rectangle(centre, half(w), half(std::abs(y2 - y1)), rotation);
        return;
    }
    m_canvas.moveTo(m_centre.x + x1, m_centre.y + y1);
    m_canvas.pen.width = w;
    const bool fromOrigin = x1mm == 0 && y1mm == 0 && rotation == 0;
    m_canvas.lineTo(m_centre.x + x2, fromOrigin ? m_centre.y - y2 : m_centre.y + y2);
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
    for (std::size_t i = 3; i + 1 < last; i += 2 * step) {
        const Point r = rotate(px(f[i]), py(f[i + 1]), rotation);
        points.push_back({m_centre.x + r.x, m_centre.y - r.y});
    }
    if (points.empty()) return;
    if (m_preview) {
        // The preview paints the outline at once, in its place among the primitives.
        m_points = points;
        m_canvas.pen.width = 0;
        m_canvas.polygon(m_points);
        m_points.clear();
        return;
    }
    points.push_back(points.front());
    for (const Point& p : points) m_list->add(TDrawRec::polygonPoint(p, c));
    m_list->add(TDrawRec::polygonPaint(c));
}

void MacroFlash::polygon(const std::vector<std::string>& f)
{
    const int n = count(field(f, 2));
    const Point centre{m_centre.x + px(field(f, 3)), m_centre.y + py(field(f, 4))};
    const int r = half(px(field(f, 5)));
    const double rotation = number(field(f, 6));
    std::vector<Point>& points = m_points;
    points.clear();
    // Vertices closer together than the device shows are merged, and the flash's budget
    // may thin them further; of a polygon of that many vertices, a vertex on the pixel of
    // the one before is left out. Polygons of a few vertices are drawn as written.
    const int step = n > 0 ? stepFor(n, allowance(visibleVertices(n, r), kSimplifiedVertices)) : 1;
    const bool merge = n > kSimplifiedVertices;
    for (int k = 0; k < n; k += step) {
        // Vertex 0 straight above the centre, the others clockwise on the page.
        const double theta = (rotation + k * 360.0 / n) * kPi / 180.0;
        const Point p{centre.x + clampDevice(truncToward0(r * std::sin(theta))),
                      centre.y - clampDevice(truncToward0(r * std::cos(theta)))};
        if (!merge || points.empty() || p.x != points.back().x || p.y != points.back().y) points.push_back(p);
    }
    m_canvas.pen.width = 0;
    m_canvas.polygon(points);
    points.clear();
}

void MacroFlash::moire(const std::vector<std::string>& f)
{
    const Point centre{m_centre.x + px(field(f, 1)), m_centre.y + py(field(f, 2))};
    m_canvas.moveTo(centre.x, centre.y);
    m_canvas.brush.style = BrushStyle::Clear;
    int diameter = px(field(f, 3));
    const int thickness = px(field(f, 4)), gap = px(field(f, 5));
    const int rings = count(field(f, 6));
    int previous = diameter;
    m_canvas.pen.width = thickness;
    for (int i = 0; i < rings; ++i) {
        // A ring of no diameter is empty, and so is every ring after it; a ring the size of
        // the one before (the step is below a pixel) covers what that one did.
        if (diameter <= 0 || (i > 0 && diameter == previous)) break;
        if (allowance(kRingPoints, 0) == 0) break;
        previous = diameter;
        const int h = half(diameter - thickness);
        m_canvas.ellipse(centre.x - h, centre.y - h, centre.x + h, centre.y + h);
        diameter = clampDevice(std::int64_t(diameter) - 2 * (std::int64_t(thickness) + gap));
    }
    m_canvas.pen.width = px(field(f, 7));
    const int length = px(field(f, 8));
    const double rotation = number(field(f, 9));
    if (rotation > 0) {
        for (int k = 0; k < 4; ++k) {
            const double psi = (rotation + 90.0 * k) * kPi / 180.0;
            m_canvas.moveTo(centre.x, centre.y);
            m_canvas.lineTo(centre.x + clampDevice(truncToward0(std::cos(psi) * half(length))),
                            centre.y - clampDevice(truncToward0(std::sin(psi) * half(length))));
        }
    } else {
        m_canvas.moveTo(centre.x - half(length), centre.y);
        m_canvas.lineTo(centre.x - half(length) + length, centre.y);
        m_canvas.moveTo(centre.x, centre.y - half(length));
        m_canvas.lineTo(centre.x, centre.y - half(length) + length);
    }
    m_canvas.brush.style = BrushStyle::Solid;
}

}  // namespace perlido
