// ArcRules: when an arc whose two ends fall on one device row or column is drawn. The
// printer canvas draws a whole circle when an arc's two ends lie on one ray from the centre,
// so such "collapsed" arcs are sorted by rules on their file-unit sizes and offsets: drawn,
// skipped (and remembered as skipped), or passed over.
#pragma once

#include "gerber/InterpreterState.h"
#include "platform/Canvas.h"

namespace perlido {

// What is known about one arc when it is decided; positions in device pixels, x/y values
// in file units.
struct ArcFacts {
    Point start;           // PreviousPoint
    Point end;             // CurrentPoint
    int top = 0;           // the circle's box: centre Y - r
    int bottom = 0;        // centre Y + r
    double xs = 0, xe = 0; // file-unit X of start and end
    double ys = 0, ye = 0; // file-unit Y of start and end
    int i = 0, j = 0;      // ArcOffsetI, ArcOffsetJ (device pixels, signed)
    double rawI = 0;       // I as written (signed)
    double rawJ = 0;       // J as written (signed)
    double rawIUnits = 0;  // I in file units (signed)
    bool clockwise = false;        // G02
    ArcMemory memory = ArcMemory::None;          // ArcSkipped
    Interpolation previousMode = Interpolation::None;

    double dx() const;
    double dy() const;
    bool samePoint() const { return start == end; }
    // The ends fall on one device column (row) although their file X (Y) differ.
    bool collapsed() const;
    // One end at the top of the circle's box and the other at its bottom.
    bool onVerticalDiameter() const;
};

enum class ArcOutcome {
    Draw,  // record the arc; the memory of a skipped arc is cleared
    Skip,  // record only the move; the arc is remembered as skipped
    Pass,  // record only the move; the memory stays
};

struct ArcDecision {
    ArcOutcome outcome = ArcOutcome::Draw;
    // The G03 rules of table B take the stored I value as its magnitude from then on.
    bool rawIMadePositive = false;
    const char* rule = nullptr;  // the rule that decided, for tests and debugging
};

// The decision for a collapsed full-circle arc of an unmirrored row.
ArcDecision decideCollapsedArc(const ArcFacts& arc);

// The circle of a single-quadrant arc (G74). Its I and J are magnitudes, so the centre is
// one of the four points start + (±I, ±J): the one whose arc, run from start to end in the
// given direction, spans at most a quarter circle, and of those the one whose distances to
// start and to end agree best (a writer's rounded I and J leave them a little apart).
struct QuarterArc {
    Point centre;
    int r = 0;                 // round(sqrt(I^2 + J^2)): the distance from start to centre
    double sweep = 0;          // radians along the arc, 0 when the ends lie on one ray
    bool withinQuarter = false;  // false: no centre gives an arc of a quarter or less
};

// clockwiseOnPage: the direction as the arc runs on the page (device Y down).
QuarterArc quarterArcOf(Point start, Point end, int i, int j, bool clockwiseOnPage);

}  // namespace perlido
