// Placement: where a print job's board goes on the page. Both print jobs share the fitting
// rule; the Gerber job also turns the page and fits by its own rules.
#pragma once

#include <optional>
#include <string>

namespace perlido {

// Millimetres of the page that are not printable: the printable width and height are the
// page's less this.
inline constexpr int kUnprintableMm = 15;
// The printable area starts this many millimetres from the page's left and top edges.
inline constexpr int kPageOriginMm = 10;
// The device Y of the page's bottom edge lies this many millimetres below the printable
// height (Y is flipped about it).
inline constexpr int kFlipBaseExtraMm = 20;

// The job frame's page metrics and placement, exposed for tests.
struct PagePlacement {
    int printableWidth = 0;   // PW, mm
    int printableHeight = 0;  // PH, mm
    bool turnToLandscape = false;
    float scale = 1.0f;
};

// The fitting rule of both print jobs: with the scale s the spare room of the page in each
// direction is compared, and the board is fitted to the direction with less of it: PW / W
// when PH - H*s >= PW - W*s, else PH / H. Empty when that divides by a width or height of 0.
std::optional<long double> fittedScale(long double width, long double height, long double printableWidth,
                                       long double printableHeight, long double s);

// Scale and orientation from the job's extents (W, H, unscaled) and the page.
PagePlacement choosePlacement(double width, double height, int printableWidth, int printableHeight,
                              bool scaleGiven, float givenScale, bool fixedScale);

}  // namespace perlido
