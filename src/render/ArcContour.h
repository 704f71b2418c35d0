// ArcContour: an arc of a region contour as a run of device points. A region is painted as
// a polygon, so an arc inside it is followed by straight edges between whole pixels, close
// enough that no point of an edge lies more than half a pixel off the arc.
#pragma once

#include "platform/Canvas.h"

#include <vector>

namespace perlido {

// How far an edge of the contour may stray from the arc, in device pixels.
inline constexpr double kArcContourTolerance = 0.5;

// Appends to out the points that lead a contour from start along the arc around centre to
// end: the points between them and end itself (start is already in the contour).
// counterclockwise is the direction on the page (Y down). When the rays from the centre
// through start and end coincide the arc is the whole circle, as the canvas draws it.
// When start and end lie at different distances from the centre the radius goes over
// evenly from the one to the other, so the contour passes through both.
// A single-quadrant arc (ArcSpan::Quarter) never turns further than half a circle: ends on
// one ray, or an end a little behind the start, are a straight edge to end.
enum class ArcSpan { UpToWholeCircle, Quarter };

void appendArcContour(Point start, Point end, Point centre, bool counterclockwise, std::vector<Point>& out,
                      ArcSpan span = ArcSpan::UpToWholeCircle);

}  // namespace perlido
