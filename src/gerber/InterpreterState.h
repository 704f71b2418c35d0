// InterpreterState: the modal state of one Gerber file pass, reset whenever a file is
// opened for drawing.
#pragma once

#include "gerber/Coordinates.h"

#include <string>

namespace perlido {

enum class Operation { None, D01, D02, D03 };

struct InterpreterState {
    Operation currentOperation = Operation::D02;
    Operation previousOperation = Operation::None;
    int interpolationMode = 1;          // 1 linear, 2/3 full-circle cw/ccw, 4/5 quarter, -1 comment
    int previousInterpolationMode = 0;
    int regionMode = 0;
    int clearPolarity = 0;
    std::string blockLetters;           // X, Y, I, J of the block; "A" once it has an operation
    bool xInBlock = false;              // the block has had an X word
    bool yInBlock = false;
    bool centreInBlock = false;         // the block has had an I or J word
    int flashPending = 0;
    bool xSeen = false;
    bool ySeen = false;
    bool inParameterBlock = false;
    bool inMacroDefinition = false;
    bool adBlockOpen = false;
    int arcSkipped = 0;                 // ArcSkipped
    bool quarterArcs = false;           // G02/G03 are quarter-circle arcs (from the input
                                        // format; in RS-274X files G74 and G75 change it)
    int line = 1;                       // the line of the file being read
    int pieceLine = 1;                  // the line on which the latest parameter piece began
    CoordinateState coords;
};

}  // namespace perlido
