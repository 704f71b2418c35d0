// ImageTransform: reading the image and object parameters, and placing points, arcs and
// apertures under them.
#include "gerber/ImageTransform.h"

#include "gerber/Coordinates.h"
#include "platform/Convert.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace perlido {

namespace {

// Pi from acos(-1), used only for the degree and radian conversions and the arc sweep limits
// below.
const double kPi = std::acos(-1.0);

// Treats anything within 1e-9 of zero as zero, so that frames built through cos and sin still
// count as upright or quarter-turned.
bool nearZero(double v) { return std::fabs(v) < 1e-9; }

// The value after letter in text ("A1.5B-2" gives 1.5 for 'A'); false when the letter is
// not there or its value cannot be read.
bool valueAfter(const std::string& text, char letter, double& out)
{
    // Only the first occurrence of the letter is read. Its value runs over digits, '.', '-' and
    // '+' up to the next other character, so in "A1.5B-2" the value for 'B' is "-2".
    const std::size_t at = text.find(letter);
    if (at == std::string::npos) return false;
    std::size_t end = at + 1;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                 text[end] == '-' || text[end] == '+'))
        ++end;
    double v;
    // A letter with nothing readable after it, or a value that is infinite or NaN, leaves out
    // untouched and returns false.
    if (!tryStrToFloat(text.substr(at + 1, end - at - 1), v) || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool wholeValue(const std::string& text, double& out)
{
    double v;
    if (!tryStrToFloat(text, v) || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Scales a pixel size by a factor. A size of 0 stays 0, but any other size is rounded to at least
// one pixel: size 3 with factor 0.1 gives 0.3, which rounds to 0 and is raised to 1.
int pixels(int size, double factor)
{
    if (size == 0) return 0;
    const long long v = std::llround(double(size) * factor);
    return clampDevice(v == 0 ? 1 : v);  // a size that is not 0 stays at least one pixel
}

}  // namespace

// The result maps a point through this transform first and through n after it (x' = a x + b y + e,
// y' = c x + d y + f). In matrix terms it is n times this, with n's shift added at the end.
BoardAffine BoardAffine::then(const BoardAffine& n) const
{
    return {n.a * a + n.b * c, n.a * b + n.b * d, n.c * a + n.d * c,
            n.c * b + n.d * d, n.a * e + n.b * f + n.e, n.c * e + n.d * f + n.f};
}

BoardAffine BoardAffine::rotation(double degrees)
{
    // The angle is brought into 0 to 360 first. For example, -90 gives fmod -90, plus 360 is 270,
    // which takes the exact c = 0, s = -1 branch.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360;
    double c, s;
    // Quarter turns are exact, so that a turned board keeps its pixels.
    if (turn == 0) c = 1, s = 0;
    else if (turn == 90) c = 0, s = 1;
    else if (turn == 180) c = -1, s = 0;
    else if (turn == 270) c = 0, s = -1;
    else c = std::cos(turn * kPi / 180), s = std::sin(turn * kPi / 180);
    // A counterclockwise turn with Y up and no shift.
    return {c, -s, s, c, 0, 0};
}

ApertureFrame operator*(const ApertureFrame& o, const ApertureFrame& i)
{
    // The frame that applies i first and o after it.
    return {o.a * i.a + o.b * i.c, o.a * i.b + o.b * i.d, o.c * i.a + o.d * i.c, o.c * i.b + o.d * i.d};
}

ImageParameters::Kind ImageParameters::read(const std::string& written)
{
    // Spaces, tabs, '%' and '*' are dropped anywhere in the text, so "%OFA1.5B-2*%" is read as
    // name "OF" and rest "A1.5B-2".
    std::string text;
    for (char ch : written)
        if (ch != ' ' && ch != '\t' && ch != '%' && ch != '*') text += ch;
    if (text.size() < 2) return Kind::None;
    const std::string name = text.substr(0, 2), rest = text.substr(2);
    double v;
    // KO only reports its kind and changes no stored parameter.
    if (name == "KO") return Kind::Knockout;
    if (name == "OF") {
        // A missing or unreadable A or B offset is set to 0, not kept from an earlier OF.
        offsetA = valueAfter(rest, 'A', v) ? v : 0;
        offsetB = valueAfter(rest, 'B', v) ? v : 0;
        return Kind::Image;
    }
    if (name == "SF") {
        // A scale of 0 would put the whole image on one point: such a factor is not taken.
        scaleA = valueAfter(rest, 'A', v) && !nearZero(v) ? v : 1;
        scaleB = valueAfter(rest, 'B', v) && !nearZero(v) ? v : 1;
        return Kind::Image;
    }
    if (name == "MI") {
        // Only a value of exactly 1 mirrors the axis; 0, any other number or a missing letter
        // turns the mirror off.
        mirrorA = valueAfter(rest, 'A', v) && v == 1;
        mirrorB = valueAfter(rest, 'B', v) && v == 1;
        return Kind::Image;
    }
    if (name == "IR") {
        // Only a rotation that is a multiple of 90 degrees is taken; any other value keeps the
        // previous rotation. A negative value is brought into range: -90 gives 270.
        if (wholeValue(rest, v) && std::fmod(v, 90) == 0) {
            const int turn = int(std::fmod(v, 360));
            imageRotation = turn < 0 ? turn + 360 : turn;
        }
        return Kind::Image;
    }
    if (name == "LM") {
        // A rest other than the listed texts leaves both object mirror flags as they were.
        if (rest == "N" || rest.empty()) objectMirrorX = objectMirrorY = false;
        else if (rest == "X") objectMirrorX = true, objectMirrorY = false;
        else if (rest == "Y") objectMirrorX = false, objectMirrorY = true;
        else if (rest == "XY" || rest == "YX") objectMirrorX = objectMirrorY = true;
        return Kind::Object;
    }
    if (name == "LR") {
        if (wholeValue(rest, v)) objectRotation = v;
        return Kind::Object;
    }
    if (name == "LS") {
        // A scale of 0 or below, or an unreadable one, keeps the previous object scale.
        if (wholeValue(rest, v) && v > 0) objectScale = v;
        return Kind::Object;
    }
    return Kind::None;
}

BoardAffine ImageParameters::image(double unitMm) const
{
    // Applied in the order scale, mirror, rotate, shift. Because the offset comes last it is not
    // scaled or turned. It is in file units times unitMm, so OFA1 in inches shifts by 25.4 mm.
    return BoardAffine::scaling(scaleA, scaleB)
        .then(BoardAffine::scaling(mirrorA ? -1 : 1, mirrorB ? -1 : 1))
        .then(BoardAffine::rotation(imageRotation))
        .then(BoardAffine::shift(offsetA * unitMm, offsetB * unitMm));
}

ApertureFrame ImageParameters::object() const
{
    // Only the linear part is kept, because an aperture frame has no shift.
    return BoardAffine::scaling(objectMirrorX ? -1 : 1, objectMirrorY ? -1 : 1)
        .then(BoardAffine::rotation(objectRotation))
        .then(BoardAffine::scaling(objectScale, objectScale))
        .linear();
}

SelectedAperture placedAperture(const SelectedAperture& ap, const ApertureFrame& f)
{
    if (f.identity()) return ap;
    SelectedAperture out = ap;
    // The square root of the frame's area factor is the one uniform scale used for round sizes. A
    // 90 degree turn with scale 2 gives a determinant of 4 and s = 2.
    const double s = std::sqrt(std::fabs(f.a * f.d - f.b * f.c));
    const bool upright = nearZero(f.b) && nearZero(f.c);
    const bool swapped = nearZero(f.a) && nearZero(f.d);
    switch (ap.shape) {
    case ApertureShapeId::Macro:
        out.frame = f * ap.frame;
        break;
    case ApertureShapeId::Circle:
    case ApertureShapeId::DrillHole:
    case ApertureShapeId::CircleDonut:
        out.sizeX = pixels(ap.sizeX, s);
        out.sizeY = pixels(ap.sizeY, s);
        out.inner1 = pixels(ap.inner1, s);
        out.inner2 = pixels(ap.inner2, s);
        break;
    case ApertureShapeId::ThermalX:
    case ApertureShapeId::ThermalPlus: {
        out.sizeX = pixels(ap.sizeX, s);
        out.sizeY = pixels(ap.sizeY, s);
        out.thermalGap = pixels(ap.thermalGap, s);
        // The spokes turn with the frame: an odd number of eighth turns makes a "+" an "x".
        const double degrees = std::atan2(f.c, f.a) * 180 / kPi;
        const long eighths = std::lround(degrees / 45);
        if (eighths % 2 != 0) {
            out.shape = ap.shape == ApertureShapeId::ThermalX ? ApertureShapeId::ThermalPlus : ApertureShapeId::ThermalX;
            out.shapeText = out.shape == ApertureShapeId::ThermalX ? "サーマル×" : "サーマル＋";
        }
        break;
    }
    case ApertureShapeId::Square:
    case ApertureShapeId::Rectangle:
    case ApertureShapeId::Oblong:
    case ApertureShapeId::RectangleDonut:
    case ApertureShapeId::OblongDonut: {
        // A box turned by an angle that is not a right angle keeps its sizes and carries the
        // combined frame instead.
        if (!upright && !swapped) {
            out.frame = f * ap.frame;  // drawn turned
            break;
        }
        const int w = ap.sizeX, h = ap.shape == ApertureShapeId::Square ? ap.sizeX : ap.sizeY;
        // Upright frames scale width by |a| and height by |d|. Quarter-turned frames exchange the
        // sides: the new width is the old height times |b|. For the frame {0,-1,1,0} a 4 by 2 box
        // becomes 2 by 4.
        const int w2 = upright ? pixels(w, std::fabs(f.a)) : pixels(h, std::fabs(f.b));
        const int h2 = upright ? pixels(h, std::fabs(f.d)) : pixels(w, std::fabs(f.c));
        if (ap.shape == ApertureShapeId::Square && w2 != h2) {
            out.shape = ApertureShapeId::Rectangle;
            out.shapeText = "長方形";
        }
        out.sizeX = w2;
        // A square that stays square keeps its original sizeY. One whose sides now differ becomes
        // a rectangle.
        out.sizeY = ap.shape == ApertureShapeId::Square && w2 == h2 ? ap.sizeY : h2;
        // Two inner sizes are scaled and exchanged like the outer sides; a single inner size takes
        // the uniform scale.
        if (ap.inner2 > 0) {
            out.inner1 = upright ? pixels(ap.inner1, std::fabs(f.a)) : pixels(ap.inner2, std::fabs(f.b));
            out.inner2 = upright ? pixels(ap.inner2, std::fabs(f.d)) : pixels(ap.inner1, std::fabs(f.c));
        } else {
            out.inner1 = pixels(ap.inner1, s);
        }
        break;
    }
    default:
        break;  // shapes of fixed size, or none
    }
    return out;
}

Point TransformSink::point(Point p) const
{
    // With no placement the device point is returned as it stands.
    if (m_placement.place.identity()) return p;
    const DeviceMapping& m = m_ctx.mapping;
    const BoardPoint b = boardPointOf(m, p.x, p.y);
    double x = b.xMm, y = b.yMm;
    m_placement.place.apply(x, y);
    // Back to device pixels as board millimetres times scale over millimetres per pixel, less the
    // offset. For example, 10 mm at scale 1, 0.1 mm per pixel and offset 20 gives 100 - 20 = 80. Y
    // is then flipped about flipBase unless the page is mirrored.
    const long long px = std::llround((long double)x * m.scale / m.mmPerPixelX) - m.offsetX;
    const long long y1 = std::llround((long double)y * m.scale / m.mmPerPixelY) - m.offsetY;
    return {clampDevice(px), clampDevice(m.mirrored ? y1 : m.flipBase - y1)};
}

Stroke TransformSink::stroke(const Stroke& s) const
{
    Stroke out = s;
    out.from = point(s.from);
    out.to = point(s.to);
    return out;
}

ArcWords TransformSink::arcWords(const Stroke& s, const ArcWords& w) const
{
    const BoardAffine& t = m_placement.place;
    if (t.identity()) return w;
    const DeviceMapping& m = m_ctx.mapping;
    // On a flipped page a positive J points to smaller device Y, so the J offset is subtracted in
    // device space.
    const double up = m.mirrored ? 1 : -1;  // device Y of one pixel of J
    // The centre on the page before the placement. Quarter-circle arcs give I and J as
    // magnitudes: the centre is the one of the four candidates from which the arc runs at
    // most a quarter turn in its direction, with its ends nearest to one radius.
    double cx = s.from.x + w.offsetI, cy = s.from.y + up * w.offsetJ;
    const bool clockwise = isClockwise(w.mode);
    if (isQuarterArc(w.mode)) {
        double best = -1;
        for (int si = -1; si <= 1; si += 2)
            for (int sj = -1; sj <= 1; sj += 2) {
                const double x = s.from.x + si * std::abs(w.offsetI), y = s.from.y + sj * std::abs(w.offsetJ);
                // Board-oriented vectors (Y up) from the candidate to both ends.
                const double ax = s.from.x - x, ay = (s.from.y - y) * up;
                const double bx = s.to.x - x, by = (s.to.y - y) * up;
                double sweep = std::atan2(ax * by - ay * bx, ax * bx + ay * by);  // counterclockwise
                if (sweep < 0) sweep += 2 * kPi;
                if (clockwise) sweep = sweep == 0 ? 0 : 2 * kPi - sweep;
                // Candidates are ranked by how far their two radii differ. Any candidate whose
                // sweep exceeds a quarter turn (with a small tolerance) gets a penalty of 1e12, so
                // it is chosen only when all four exceed it.
                const double misfit = std::fabs(std::hypot(ax, ay) - std::hypot(bx, by)) + (sweep > kPi / 2 + 1e-3 ? 1e12 : 0);
                if (best < 0 || misfit < best) {
                    best = misfit;
                    cx = x;
                    cy = y;
                }
            }
    }
    // The centre, both ends and the offsets under the placement, in board millimetres.
    const BoardPoint cb = boardPointOf(m, cx, cy), fb = boardPointOf(m, s.from.x, s.from.y);
    double centreX = cb.xMm, centreY = cb.yMm, fromX = fb.xMm, fromY = fb.yMm;
    t.apply(centreX, centreY);
    t.apply(fromX, fromY);
    ArcWords out = w;
    // A placement with a negative determinant mirrors the board and so reverses the arc's
    // direction. The result is always a full-circle mode with a signed centre offset, even for a
    // quarter-circle input.
    const bool flips = t.a * t.d - t.b * t.c < 0;
    out.mode = clockwise != flips ? Interpolation::ClockwiseCircle : Interpolation::CounterclockwiseCircle;
    out.offsetI = clampDevice(std::llround((long double)(centreX - fromX) * m.scale / m.mmPerPixelX));
    out.offsetJ = clampDevice(std::llround((long double)(centreY - fromY) * m.scale / m.mmPerPixelY));
    const double unit = m_ctx.format.unit == Unit::Inch ? 25.4 : 1.0;
    // The file-unit end points are converted to millimetres, put through the placement and
    // converted back.
    auto units = [&](double& x, double& y) {
        x *= unit;
        y *= unit;
        t.apply(x, y);
        x /= unit;
        y /= unit;
    };
    units(out.fromXUnits, out.fromYUnits);
    units(out.toXUnits, out.toYUnits);
    const double written = w.rawIUnits != 0 ? w.rawI / w.rawIUnits : 1;
    out.rawIUnits = (centreX - fromX) / unit;
    out.rawI = out.rawIUnits * written;
    out.rawJ = (centreY - fromY) / unit * written;
    return out;
}

void TransformSink::flash(const Stroke& s, const SelectedAperture& a)
{
    // Only a placement that is the identity as a whole passes the aperture and stroke on
    // unchanged.
    if (m_placement.identity()) return m_target.flash(s, a);
    m_target.flash(stroke(s), placedAperture(a, m_placement.aperture));
}

void TransformSink::move(const Stroke& s) { m_target.move(stroke(s)); }

void TransformSink::line(const Stroke& s, const SelectedAperture& a)
{
    if (m_placement.identity()) return m_target.line(s, a);
    m_target.line(stroke(s), placedAperture(a, m_placement.aperture));
}

ArcResult TransformSink::arc(const Stroke& s, const SelectedAperture& a, const ArcWords& w)
{
    if (m_placement.identity()) return m_target.arc(s, a, w);
    return m_target.arc(stroke(s), placedAperture(a, m_placement.aperture), arcWords(s, w));
}

void TransformSink::contourStart(const Stroke& s) { m_target.contourStart(stroke(s)); }
void TransformSink::contourLine(const Stroke& s) { m_target.contourLine(stroke(s)); }

void TransformSink::contourArc(const Stroke& s, const SelectedAperture& a, const ArcWords& w)
{
    // Contour arcs check only the point placement and hand the aperture on unplaced.
    if (m_placement.place.identity()) return m_target.contourArc(s, a, w);
    m_target.contourArc(stroke(s), a, arcWords(s, w));
}

void TransformSink::movePen(Point at) { m_target.movePen(point(at)); }
void TransformSink::returnPen(Point from) { m_target.returnPen(point(from)); }

}  // namespace perlido
