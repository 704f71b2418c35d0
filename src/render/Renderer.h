// Renderer: the block sink that draws a Gerber file: flashes of the standard aperture
// shapes, moves, straight strokes, arcs and region contours, recorded in the file's
// DrawList or drawn on the canvas at once. The list is painted by flush() at the file's end.
// Shapes drawn at once take the pass's paint, which the job gives for the file; recorded
// shapes keep their own colour.
#pragma once

#include "gerber/BlockSink.h"
#include "gerber/GerberContext.h"
#include "render/ArcRules.h"
#include "render/DrawList.h"

#include <cstddef>
#include <vector>

namespace perlido {

class CancelPoll;

class Renderer : public BlockSink {
public:
    // pass: the row's drawing (or a composite member's) the job draws the file with.
    Renderer(GerberContext& ctx, Canvas& canvas, const Paint& pass) : m_ctx(ctx), m_canvas(canvas), m_pass(pass) {}
    // The pass's paint as it stands (shapes may leave its brush solid, its pen's width and,
    // on a positive page, its pen in the row colour), and a new one for the next file.
    const Paint& passPaint() const { return m_pass; }
    void setPassPaint(const Paint& pass) { m_pass = pass; }

    // A new file starts with an empty drawing list.
    void startFile() override;
    // D03: the aperture at stroke.to, then the common end of every flash.
    void flash(const Stroke& stroke, const SelectedAperture& aperture) override;
    void move(const Stroke& stroke) override;
    void line(const Stroke& stroke, const SelectedAperture& aperture) override;
    ArcResult arc(const Stroke& stroke, const SelectedAperture& aperture, const ArcWords& words) override;
    void contourStart(const Stroke& stroke) override;
    void contourLine(const Stroke& stroke) override;
    void contourArc(const Stroke& stroke, const SelectedAperture& aperture, const ArcWords& words) override;
    // G37: the region collected so far is recorded for painting.
    void regionEnd(Polarity polarity) override;
    void movePen(Point at) override;
    void returnPen(Point from) override;
    // The end of the file: a region still open is never painted.
    void endFile() override;

    // Paints the file's drawing list onto the canvas and frees it.
    // Paints the drawing list; under a job's poll a cancel stops it (false).
    bool flush(CancelPoll* poll = nullptr);
    DrawList& drawList() { return m_list; }
    const DrawList& drawList() const { return m_list; }

private:
    // File order. A file that uses clear polarity is painted in the order of its objects,
    // so that what the file draws after a clear object covers it again: from its first
    // clear object on, what is recorded is painted at the end of every block (a region at
    // its end), after everything recorded before it.
    void beginFileOrder();
    void paintRecorded();
    struct InOrder {
        Renderer& r;
        ~InOrder()
        {
            if (r.m_fileOrder && !r.m_regionOpen) r.paintRecorded();
        }
    };
    bool m_fileOrder = false;

    // The block being drawn: every call starts by taking its stroke and aperture.
    void take(const Stroke& stroke, const SelectedAperture* aperture = nullptr);
    Point current() const { return m_stroke.to; }
    Point previous() const { return m_stroke.from; }
    const SelectedAperture& aperture() const { return *m_aperture; }
    Colour paint() const;
    void recordMove(Point p);
    void flashEnd();

    // Flashes, one per aperture shape (Flashes.cpp).
    void flashCircle();
    void flashSquare();
    void flashRectangle();
    void flashOblong();
    void flashDrillHole();
    void flashRegisterMark();
    void flashCounterbore();
    void flashThermalX();
    void flashThermalPlus();
    void flashMacro();
    void flashTurned();
    void flashCircleDonut();
    void flashRectangleDonut();
    void flashOblongDonut();
    // Parts shared by several shapes.
    void recordedBox(DrawOp op, int sizeX, int sizeY, bool alsoAtOnce);
    void oblongLine(Colour colour);
    void leaveBrushSolid();
    void leavePenWidth(int width) { m_pass.pen.width = width; }
    void markCircles(double penMm, const double* diametersMm, int count, double armMm);
    Pen thermalRing();
    void clearThermal(bool diagonal);
    void thermalEnd();
    void donut(void (Renderer::*body)(const Paint&));
    void circleBody(const Paint& paint);
    void rectangleBody(const Paint& paint);
    void oblongBody(const Paint& paint);
    int fixedHalfX(double mm) const;
    int fixedHalfY(double mm) const;
    int fixedPen(double mm) const;

    // Arcs (Strokes.cpp): the circle of the arc on the page, and the arc itself.
    struct Circle {
        Point centre;
        int r = 0;
        Box box() const;
    };
    Circle fullCircle(const ArcWords& w) const;
    QuarterArc quarterArc(const ArcWords& w) const;
    void clockwiseArcAtOnce(const Circle& circle, const ArcWords& w);
    ArcFacts arcFacts(const Circle& circle, const ArcWords& w) const;
    ArcResult fullCircleArc(const ArcWords& w);
    void quarterCircleArc(const ArcWords& w);

    // Region contours (Strokes.cpp).
    void contourEdgeStart();
    void contourLineTo();
    void contourPoint(Point p);
    void contourArcPoints(Point centre, bool counterclockwise);

    GerberContext& m_ctx;
    Canvas& m_canvas;
    // The pass's paint, as the shapes drawn at once find it: the job's colours for the file,
    // a brush made solid by the shapes that fill with a brush of their own (a pass begun with
    // a clear brush, as under a drill print, fills its later boxes), after a thermal on a
    // positive page the row colour's pen, and the pen width the last shape painted left (the
    // job outlines a later negative page's background with it).
    Paint m_pass;
    DrawList m_list;
    Stroke m_stroke;
    const SelectedAperture* m_aperture = nullptr;

    // The contour being collected inside a region: how many points it has, and where in
    // the region list the region's first record stands (its paints take the region's
    // colour when it ends).
    int m_contourPoints = 0;
    bool m_regionOpen = false;
    std::size_t m_regionFirst = 0;
    std::vector<Point> m_arcPoints;
};

}  // namespace perlido
