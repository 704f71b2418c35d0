// InterpreterState: the modal state of one Gerber file pass, reset whenever a file is
// opened for drawing. The interpreter is its only writer.
#pragma once

#include "gerber/Coordinates.h"

#include <string>

namespace perlido {

enum class Operation { None, D01, D02, D03 };

// The interpolation mode set by G01, G02, G03 (and G74); G04 sets Comment until the block
// ends. The numbers are the G codes' own (the quarter-circle modes follow the full ones).
enum class Interpolation {
    Comment = -1,
    None = 0,  // before any mode was set (only as the previous mode)
    Linear = 1,
    ClockwiseCircle = 2,
    CounterclockwiseCircle = 3,
    ClockwiseQuarter = 4,
    CounterclockwiseQuarter = 5,
};

inline bool isArc(Interpolation m) { return m != Interpolation::Comment && m != Interpolation::None && m != Interpolation::Linear; }
inline bool isClockwise(Interpolation m)
{
    return m == Interpolation::ClockwiseCircle || m == Interpolation::ClockwiseQuarter;
}
inline bool isQuarterArc(Interpolation m)
{
    return m == Interpolation::ClockwiseQuarter || m == Interpolation::CounterclockwiseQuarter;
}

enum class RegionMode { Off, On };  // G37 / G36

// The layer polarity (%LPD / %LPC).
enum class Polarity { Dark, Clear };

// Whether an aperture was selected in a block and no coordinates have followed yet: the
// first coordinates after it with an explicit D03 only move the pen.
enum class SelectionMove { None, Pending };

// Whether the last collapsed full-circle arc was skipped (ArcSkipped).
enum class ArcMemory { None, Skipped };

enum class BlockWords { None, OperationOnly, Coordinates };

struct InterpreterState {
    Operation currentOperation = Operation::D02;
    Operation previousOperation = Operation::None;
    Interpolation interpolationMode = Interpolation::Linear;
    Interpolation previousInterpolationMode = Interpolation::None;
    RegionMode regionMode = RegionMode::Off;
    Polarity polarity = Polarity::Dark;
    // What the block has had so far: nothing, an operation as its last word (which stands
    // for the whole block), or a coordinate word after it.
    BlockWords blockWords = BlockWords::None;
    bool xInBlock = false;              // the block has had an X word
    bool yInBlock = false;
    bool centreInBlock = false;         // the block has had an I or J word
    SelectionMove selectionMove = SelectionMove::None;
    bool xSeen = false;
    bool ySeen = false;
    bool inParameterBlock = false;
    bool inMacroDefinition = false;
    bool adBlockOpen = false;
    ArcMemory arcMemory = ArcMemory::None;
    // The file has stated its own number format (%FS) and unit (%MO): from then on G90/G91
    // (G70/G71) no longer change them.
    bool fsSeen = false;
    bool moSeen = false;
    bool quarterArcs = false;           // G02/G03 are quarter-circle arcs (from the input
                                        // format; in RS-274X files G74 and G75 change it)
    int line = 1;                       // the line of the file being read
    int pieceLine = 1;                  // the line on which the latest parameter piece began
    CoordinateState coords;
};

}  // namespace perlido
