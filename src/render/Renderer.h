// Renderer: what the interpreter asks of the drawing code at an executed block: flashes of
// the standard aperture shapes, moves, straight strokes, arcs and region contours, recorded
// in the file's DrawList or drawn on the canvas at once.
#pragma once

#include "gerber/GerberContext.h"
#include "gerber/InterpreterState.h"
#include "render/DrawList.h"

#include <cstddef>
#include <vector>

namespace perlido {

class Renderer {
public:
    Renderer(GerberContext& ctx, InterpreterState& state, Canvas& canvas, DrawList& list)
        : m_ctx(ctx), m_state(state), m_canvas(canvas), m_list(list) {}

    // D03: the selected aperture at CurrentPoint, then the common end of every flash.
    void flash();
    // D02: a move, or inside a region the start of a contour.
    void move();
    // D01 under the current interpolation mode.
    void draw();
    // G37: the region collected so far is recorded for painting.
    void endRegion();
    // The end of the file: a region still open is never painted.
    void endFile();

private:
    Point current() const { return m_state.coords.currentPoint; }
    bool inRegion() const { return m_state.regionMode == 1; }
    Colour paint() const;
    void record(int code, Colour colour, int width, int x1 = 0, int x2 = 0, int y1 = 0, int y2 = 0);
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
    void flashCircleDonut();
    void flashRectangleDonut();
    void flashOblongDonut();
    // Parts shared by several shapes.
    void recordedBox(int op, int sizeX, int sizeY, bool alsoAtOnce);
    void oblongLine(Colour colour);
    void markCircles(double penMm, const double* diametersMm, int count, double armMm);
    void thermalRing();
    void clearThermal(bool diagonal);
    void thermalEnd(Colour savedBrush, Colour savedPen);
    void donut(void (Renderer::*body)());
    void circleBody();
    void rectangleBody();
    void oblongBody();
    int fixedHalfX(double mm) const;
    int fixedHalfY(double mm) const;
    int fixedPen(double mm) const;

    // Strokes and arcs (Strokes.cpp).
    void straightStroke();
    void fullCircleArc();
    void quarterCircleArc();
    void arcEnd();

    // Region contours (Strokes.cpp).
    void contourStart();
    void contourEdgeStart();
    void contourPoint(Point p);
    void contourArc(Point centre, bool counterclockwise);

    GerberContext& m_ctx;
    InterpreterState& m_state;
    Canvas& m_canvas;
    DrawList& m_list;

    // The contour being collected inside a region: how many points it has, and where in
    // the region list the region's first record stands (its paints take the region's
    // colour when it ends).
    int m_contourPoints = 0;
    bool m_regionOpen = false;
    std::size_t m_regionFirst = 0;
    // The centre of the last quarter-circle arc, for a move that fits no row of the centre
    // table.
    Point m_quarterCentre;
    std::vector<Point> m_arcPoints;
};

}  // namespace perlido
