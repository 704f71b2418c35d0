// Placement: where a print job's board goes on the page. Both print jobs measure the page,
// choose the scale and orientation and centre the board by the same steps; what differs
// between them is a set of named rules (PlacementRules). The point transforms that use the
// resulting mapping (boardToDevice and its inverse boardPointOf) live beside DeviceMapping in
// gerber/Coordinates.h, because the interpreter decodes every coordinate through them.
#pragma once

#include "gerber/Coordinates.h"
#include "gerber/GerberInFormat.h"

#include <optional>
#include <string>

namespace perlido {

class Printer;

// The printable area starts this many millimetres from the page's left and top edges.
inline constexpr int kPageOriginMm = 10;
// The device Y of the page's bottom edge lies this many millimetres below the printable
// height (Y is flipped about it).
inline constexpr int kFlipBaseExtraMm = 20;

// What sets the two print jobs' placement apart.
struct PlacementRules {
    // Millimetres of the page that are not printable: the printable width and height are
    // the page's less this (15 for Gerber pages, 20 for drill pages).
    int unprintableMm = 15;
    // The page's size in millimetres is rounded half to even (drill) rather than truncated.
    bool roundPageMm = false;
    // A board wider than high that does not fit a page higher than wide is turned to
    // landscape before it is fitted (Gerber); otherwise it is fitted upright.
    bool turnBeforeFitting = true;
    // A fitted or given scale beyond the single-precision range (a drawing a few nanometres
    // wide, a scale text of 1E300) is held at the largest single-precision value (drill).
    bool holdScaleInRange = false;
    // The scaled extents are rounded to doubles before the board is centred, as the Gerber
    // job keeps them (its negative background is painted from them); the drill job centres
    // in long double. The two orders can round a pixel apart at a half.
    bool centreScaledDoubles = true;
};
inline constexpr PlacementRules kGerberPlacement{15, false, true, false, true};
inline constexpr PlacementRules kDrillPlacement{20, true, false, true, false};

// The page as a job measures it once before placing.
struct PageMetrics {
    double mmPerPixelX = 0;   // millimetres per device pixel
    double mmPerPixelY = 0;
    int printableWidth = 0;   // whole mm; exchanged with the height when the page is turned
    int printableHeight = 0;  // whole mm
};
PageMetrics measurePage(const Printer& printer, const PlacementRules& rules);
// One side of the printable area in whole millimetres from the page's side in device pixels.
int printableMm(long double pagePixels, double mmPerPixel, const PlacementRules& rules);

// The board to place: its lower left corner and its size, in millimetres, unscaled.
struct BoardBox {
    double minX = 0;
    double minY = 0;
    double width = 0;
    double height = 0;
};

// The scale and orientation chosen for a board.
struct PagePlacement {
    int printableWidth = 0;   // mm, exchanged when the page is turned to landscape
    int printableHeight = 0;  // mm
    bool turnToLandscape = false;
    float scale = 1.0f;
    // The scale was fitted to the page (automatic scale, or a given scale that did not fit).
    bool fitted = false;
};

// The scale as the single-precision value a job keeps, held in range under the rules.
float singleScale(long double s, const PlacementRules& rules);

// The fitting rule of both print jobs: with the scale s the spare room of the page in each
// direction is compared, and the board is fitted to the direction with less of it: PW / W
// when PH - H*s >= PW - W*s, else PH / H. Empty when that divides by a width or height of 0.
std::optional<long double> fittedScale(long double width, long double height, long double printableWidth,
                                       long double printableHeight, long double s);

// Scale and orientation from the board's width and height (mm, unscaled) and the page.
PagePlacement choosePlacement(double width, double height, int printableWidth, int printableHeight,
                              bool scaleGiven, float givenScale, bool fixedScale, const PlacementRules& rules);

// The board-to-page mapping: offsets (device pixels) that centre the scaled board on the
// printable area, moved by the paper offsets (mm, not scaled; X right, Y up), and FlipBase
// from the printable height in force. Not mirrored; a job sets that per page.
DeviceMapping boardMapping(const BoardBox& box, float scale, const PageMetrics& page, double offsetXMm,
                           double offsetYMm, const PlacementRules& rules);

// The job options placement reads, as the tab holds them.
struct PlacementSettings {
    bool scaleGiven = true;
    std::string scaleText = "1.00";
    bool fixedScale = false;
    std::string offsetXText = "0";  // mm on paper
    std::string offsetYText = "0";
    // A given scale that does not fit is kept, the board printed over several sheets.
    bool tile = false;
};

// A tab's placement options (GerberTab, DrillTab).
template <class Tab>
PlacementSettings placementSettingsOf(const Tab& tab)
{
    return {tab.scaleGiven, tab.scaleText, tab.fixedScale, tab.offsetXText, tab.offsetYText, tab.tilePages};
}

struct TileGrid;

// Places a board for a job: reads the scale, chooses scale and orientation, turns the
// printer to landscape when asked (page's printable sizes are exchanged then), reads the
// paper offsets and returns the mapping. A text that is not a number throws PerlidoError.
// chosen, when given, receives the scale and orientation chosen.
// With tiling asked for and a given scale, a board that does not fit (not even turned,
// unless the scale is fixed) keeps the scale and the page as it is: the mapping is then
// the one over the grid of sheets that tiles receives (one sheet when nothing is tiled).
DeviceMapping placeBoard(const BoardBox& box, const PlacementSettings& settings, PageMetrics& page,
                         Printer& printer, const PlacementRules& rules, PagePlacement* chosen = nullptr,
                         TileGrid* tiles = nullptr);

// What a job tells about the scale it chose: a given scale that the fitting rules changed,
// and a fitted scale so small that the board was probably read with the wrong number
// format. Empty when there is nothing to tell. file is the file whose board the scale was
// fitted to, as the job names it; the given scale is shown as the user wrote it.
std::string scaleNotice(const std::string& file, const PlacementSettings& settings, const PagePlacement& placement);

// Below this a fitted scale is taken for a misread board rather than a big one.
inline constexpr float kTinyFittedScale = 0.01f;

// The title line at the top of a page: the full path, "    Scale:  " and the scale as text.
std::string pageTitle(const std::string& path, float scale);

}  // namespace perlido
