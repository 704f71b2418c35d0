// GerberContext: what lives for a whole Gerber print job and is shared by every file pass:
// the program's input format and aperture table, the job's number format and device
// mapping, the selected aperture and the end point of the last file, the page colours set
// for the current pass and the region fill choice.
#pragma once

#include "aperture/ApertureTable.h"
#include "gerber/GerberInFormat.h"
#include "platform/Canvas.h"
#include "platform/Ui.h"
#include "render/DrawList.h"

#include <string>

namespace perlido {

struct SelectedAperture {
    int shape = 0;  // ApertureShape: 0 none yet, 1 ... 13
    int sizeX = 0;  // ApertureSizeX
    int sizeY = 0;  // ApertureSizeY
    int inner1 = 0; // ApertureInner1
    int inner2 = 0; // ApertureInner2
    int thermalGap = 0;
    std::string shapeText;  // the row's shape text ("Macro 12" names the macro's first line)
};

// Colours of the pass being drawn.
struct PageColours {
    Colour rowColour = kBlack;  // RowColour
    bool negativeImage = false; // NegativeImage
    // The brush colour the pass started with, before a negative page turns the canvas
    // white: what donut holes are filled with on a negative page.
    Colour rowBrushColour = kBlack;
};

struct GerberContext {
    GerberContext(GerberInFormat& f, ApertureTable& t, Ui& u) : format(f), table(t), ui(u) {}

    GerberInFormat& format;
    ApertureTable& table;
    Ui& ui;

    NumberFormat number;
    DeviceMapping mapping;

    SelectedAperture aperture;
    Point previousPoint;  // PreviousPoint: kept from file to file
    int arcIRaw = 0;

    PageColours colours;
    // The file is a Gerber file composed under a drill print, which draws a few things its
    // own way (see the renderer, the aperture questions and the macro lines).
    bool composition = false;
    RegionFill regionFill = RegionFill::Solid;

    // The file being drawn, for the messages that name it, and whether its pass has said
    // once that a shape too detailed for one flash was simplified.
    std::string filePath;
    bool simplifiedWarned = false;
};

}  // namespace perlido
