// BlockSink: where the interpreter hands every executed block of a Gerber file. The
// interpreter owns the modal state (points, modes, polarity, the arc memory); a sink turns
// blocks into drawing. Each call carries everything the drawing needs, so a sink that
// records the calls can replay them later, for example at other offsets.
#pragma once

#include "gerber/GerberContext.h"
#include "gerber/InterpreterState.h"

namespace perlido {

// The two ends of an operation in device pixels, and the layer polarity it is drawn under.
struct Stroke {
    Point from;  // PreviousPoint
    Point to;    // CurrentPoint
    Polarity polarity = Polarity::Dark;
};

// The words of a circular D01 besides its ends.
struct ArcWords {
    Interpolation mode = Interpolation::ClockwiseCircle;  // one of the four arc modes
    Interpolation previousMode = Interpolation::None;
    int offsetI = 0, offsetJ = 0;  // ArcOffsetI/J, device pixels (signed for full circles)
    double rawI = 0, rawJ = 0;     // I and J as written
    double rawIUnits = 0;          // I in file units
    double fromXUnits = 0, fromYUnits = 0;  // file-unit X and Y of the start
    double toXUnits = 0, toYUnits = 0;      // and of the end
    ArcMemory memory = ArcMemory::None;     // whether the last collapsed arc was skipped
};

// What an arc decided that belongs to the interpreter's state.
struct ArcResult {
    ArcMemory memory = ArcMemory::None;  // ArcSkipped from now on
    bool rawIMadePositive = false;       // I is taken as its magnitude from now on
};

class BlockSink {
public:
    virtual ~BlockSink() = default;

    // A file is opened for drawing.
    virtual void startFile() {}
    // D03: a flash of aperture at stroke.to.
    virtual void flash(const Stroke& stroke, const SelectedAperture& aperture) = 0;
    // D02 outside a region.
    virtual void move(const Stroke& stroke) = 0;
    // Linear D01 outside a region.
    virtual void line(const Stroke& stroke, const SelectedAperture& aperture) = 0;
    // Circular D01 outside a region.
    virtual ArcResult arc(const Stroke& stroke, const SelectedAperture& aperture, const ArcWords& words) = 0;

    // G36.
    virtual void regionBegin() {}
    // D02 inside a region: a new contour starts at stroke.to.
    virtual void contourStart(const Stroke& stroke) = 0;
    // Linear D01 inside a region.
    virtual void contourLine(const Stroke& stroke) = 0;
    // Circular D01 inside a region.
    virtual void contourArc(const Stroke& stroke, const SelectedAperture& aperture, const ArcWords& words) = 0;
    // G37: the region ends under polarity.
    virtual void regionEnd(Polarity polarity) = 0;

    // The first coordinates after an aperture selection and an explicit D03: the pen moves
    // to at, on the page and in the drawing, and neither PreviousPoint nor a region changes.
    virtual void movePen(Point at) = 0;
    // A linear D01 after an arc or a flash: the pen on the page goes back to from, the start
    // of the stroke; nothing is recorded.
    virtual void returnPen(Point from) = 0;

    // The end of the file (or of the part of it that was read).
    virtual void endFile() = 0;
};

}  // namespace perlido
