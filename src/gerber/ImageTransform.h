// ImageTransform: the image and object parameters of an RS-274X file and the sink that
// applies them. The image parameters (%OF offset, %SF scale factor, %MI mirror image, %IR
// image rotation) move, scale, mirror and turn everything the file draws from where they
// stand; the object parameters (%LM mirroring, %LR rotation, %LS scaling) mirror, turn and
// scale the aperture of every flash and stroke that follows about its own origin, and leave
// the points where the file puts them. %KO (knockout, withdrawn from the format) is known
// only so that the file can be named in a warning.
#pragma once

#include "gerber/BlockSink.h"

#include <string>

namespace perlido {

// An affine map of the board plane, in millimetres with Y up:
// x' = a x + b y + e, y' = c x + d y + f.
struct BoardAffine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
    void apply(double& x, double& y) const
    {
        const double u = a * x + b * y + e, v = c * x + d * y + f;
        x = u;
        y = v;
    }
    // This map followed by next.
    BoardAffine then(const BoardAffine& next) const;
    ApertureFrame linear() const { return {a, b, c, d}; }

    static BoardAffine shift(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static BoardAffine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static BoardAffine rotation(double degrees);  // counterclockwise about the origin
};

// A frame followed by another.
ApertureFrame operator*(const ApertureFrame& outer, const ApertureFrame& inner);

// The image and object parameters read so far in one file.
struct ImageParameters {
    enum class Kind { None, Image, Object, Knockout };

    double offsetA = 0, offsetB = 0;  // OF, in the file's unit
    double scaleA = 1, scaleB = 1;    // SF
    bool mirrorA = false, mirrorB = false;  // MI: A1 mirrors X, B1 mirrors Y
    int imageRotation = 0;            // IR: 0, 90, 180 or 270 degrees counterclockwise
    bool objectMirrorX = false, objectMirrorY = false;  // LM: X negates x, Y negates y
    double objectRotation = 0;        // LR, degrees counterclockwise
    double objectScale = 1;           // LS

    // Reads one parameter (its text after "%" and up to "*", as written); says which kind
    // it was. A value that cannot be read leaves the parameter as it was.
    Kind read(const std::string& text);

    // The image map: scaled (SF), mirrored (MI) and turned (IR) about the origin, then
    // moved by the offset (OF). unitMm is the millimetres of one file unit.
    BoardAffine image(double unitMm) const;
    // The aperture map of the objects: mirrored (LM), then turned (LR) and scaled (LS).
    ApertureFrame object() const;
};

// Where the objects of a file go: the map of their points and the frame of their
// apertures (the points' linear part followed by the object parameters).
struct ObjectPlacement {
    BoardAffine place;
    ApertureFrame aperture;
    bool identity() const { return place.identity() && aperture.identity(); }
};

// An aperture as it is flashed or stroked under frame: sizes of shapes that stay upright
// are mirrored, swapped and scaled in place; macros and shapes turned by other angles keep
// the frame for the drawing.
SelectedAperture placedAperture(const SelectedAperture& aperture, const ApertureFrame& frame);

// Passes every block on to its target with the points and apertures placed. The
// placement identity passes the calls on untouched.
class TransformSink : public BlockSink {
public:
    TransformSink(BlockSink& target, const GerberContext& ctx) : m_target(target), m_ctx(ctx) {}

    void setPlacement(const ObjectPlacement& placement) { m_placement = placement; }
    const ObjectPlacement& placement() const { return m_placement; }

    void startFile() override { m_target.startFile(); }
    void flash(const Stroke& s, const SelectedAperture& a) override;
    void move(const Stroke& s) override;
    void line(const Stroke& s, const SelectedAperture& a) override;
    ArcResult arc(const Stroke& s, const SelectedAperture& a, const ArcWords& w) override;
    void regionBegin() override { m_target.regionBegin(); }
    void contourStart(const Stroke& s) override;
    void contourLine(const Stroke& s) override;
    void contourArc(const Stroke& s, const SelectedAperture& a, const ArcWords& w) override;
    void regionEnd(Polarity polarity) override { m_target.regionEnd(polarity); }
    void movePen(Point at) override;
    void returnPen(Point from) override;
    void endFile() override { m_target.endFile(); }

private:
    Point point(Point p) const;
    Stroke stroke(const Stroke& s) const;
    // The arc's words under the placement; its ends are those of the placed stroke.
    ArcWords arcWords(const Stroke& s, const ArcWords& w) const;

    BlockSink& m_target;
    const GerberContext& m_ctx;
    ObjectPlacement m_placement;
};

}  // namespace perlido
