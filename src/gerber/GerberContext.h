// GerberContext: what lives for a whole Gerber print job and is shared by every file pass:
// the program's input format and aperture table, the job's number format and device
// mapping, the selected aperture and the end point of the last file, the page colours set
// for the current pass and the region fill choice.
#pragma once

#include "aperture/ApertureTable.h"
#include "gerber/GerberInFormat.h"
#include "gerber/SnapPoints.h"
#include "platform/Canvas.h"
#include "platform/Ui.h"

#include <string>
#include <vector>

namespace perlido {

// A linear map of an aperture's own frame (board millimetres, Y up) onto the board: the
// mirroring, rotation and scaling an aperture is flashed with. Sizes of shapes that stay
// upright under it are changed in place; a frame that is not the identity is left only on
// macros and on shapes turned by an angle that is not a multiple of 90 degrees.
struct ApertureFrame {
    double a = 1, b = 0, c = 0, d = 1;  // x' = a x + b y, y' = c x + d y
    bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1; }
};

// The aperture of the last selection. Sizes are in device pixels.
struct SelectedAperture {
    ApertureShapeId shape = ApertureShapeId::None;  // None until the first selection
    int sizeX = 0;   // outer width (the diameter of round shapes)
    int sizeY = 0;   // outer height
    int inner1 = 0;  // donut hole or thermal inner width
    int inner2 = 0;  // donut hole or thermal inner height
    int thermalGap = 0;
    std::string shapeText;  // the row's shape text ("Macro 12" names the macro's first line)
    ApertureFrame frame;
};

// Colours of the pass being drawn.
struct PageColours {
    Colour rowColour = kBlack;  // RowColour
    bool negativeImage = false; // NegativeImage
    // The brush colour the pass started with, before a negative page turns the canvas
    // white: what donut holes are filled with on a negative page.
    Colour rowBrushColour = kBlack;
};

// How a Gerber file composed under a drill print is drawn differently from a page of the
// Gerber job. Every field is false for the Gerber job; the drill composer sets them.
struct CompositionRules {
    // Round, square and rectangle flashes are painted at once only, never recorded.
    bool boxesDrawnAtOnce = false;
    // A clockwise full-circle arc is also drawn at once (inside regions too).
    bool clockwiseArcAlsoAtOnce = false;
    // A collapsed arc is kept only when its ends lie on the vertical diameter, with no
    // memory of skipped arcs (full and quarter circles alike).
    bool collapsedArcsOnVerticalDiameter = false;
    // Regions are painted in file order among the other shapes, as polygons.
    bool regionsInFileOrder = false;
    // Macro comment lines ("0 ...") stay among the macro's lines.
    bool keepMacroCommentLines = false;
    // Aperture definitions leave the table's file field as it is.
    bool leaveTableFileField = false;
    // The question about a missing second size also says that nothing of it will show.
    bool sizeQuestionSaysNothingShows = false;
};

struct GerberContext {
    GerberContext(GerberInFormat& f, ApertureTable& t, Ui& u) : format(f), table(t), ui(u) {}

    GerberInFormat& format;
    ApertureTable& table;
    Ui& ui;

    NumberFormat number;
    DeviceMapping mapping;

    SelectedAperture aperture;
    Point previousPoint;  // PreviousPoint, device pixels: kept from file to file
    int arcIRaw = 0;

    PageColours colours;
    CompositionRules rules;
    RegionFill regionFill = RegionFill::Solid;

    // The file being drawn, for the messages that name it, and whether its pass has said
    // once that a shape too detailed for one flash was simplified.
    std::string filePath;
    bool simplifiedWarned = false;
    // The pass measures the board instead of drawing it: aperture selections are not looked
    // up in the table (no question is asked), only the points matter.
    bool measuring = false;
    // G70/G71/G90/G91 change the unit and the coordinate type of the pass. RS-274X files
    // always act on them; an RS-274D job lets its first-read file's codes set them for
    // every file while that file is measured.
    bool rs274dFormatCodes = false;

    // Where the pass keeps the exact points of what it draws for measuring; none when
    // nobody measures the page.
    SnapPoints* snaps = nullptr;

    // A file that uses clear polarity is painted in the order of its objects from its first
    // clear object on (off only where the recording itself is looked at).
    bool fileOrderUnderClear = true;
};

}  // namespace perlido
