// TrueSize: what keeps a printed board true to size on paper: a printer's calibration
// (the factors applied to a job's device mapping, the text the title line gets, the
// calibration page the user measures) and the scale ruler a page may carry.
#pragma once

#include "gerber/GerberInFormat.h"
#include "platform/Canvas.h"
#include "platform/Printer.h"
#include "platform/PrintOptions.h"

#include <optional>
#include <string>

namespace perlido {

// Factors outside this range come from a mis-typed measure, not from a printer.
inline constexpr double kMinCalibration = 0.95;
inline constexpr double kMaxCalibration = 1.05;
bool calibrationInRange(const Calibration& c);

// The mapping of a job's placement stretched by the factors about the page's top-left
// device origin: every device position, and every size drawn through the mapping, grows by
// the factor of its axis. The offsets were computed before, with the unstretched mapping.
DeviceMapping calibratedMapping(const DeviceMapping& mapping, const Calibration& c);

// What the title line of a calibrated page ends with: "  校正 X 1.0022 / Y 0.9968".
std::string calibrationTitle(const Calibration& c);

// The factors as the settings keep them ("1.00223,0.99681"), and back; nothing for a text
// that is not two numbers.
std::string calibrationText(const Calibration& c);
std::optional<Calibration> parseCalibrationText(const std::string& text);

// The frame of the calibration page, whole millimetres: 180 x 250 on A4 and smaller paper,
// on larger paper the largest in whole 10 mm that the printable area holds with room for
// the rulers and the instructions.
struct CalibrationFrame {
    int widthMm = 180;
    int heightMm = 250;
};
CalibrationFrame calibrationFrame(const DeviceCaps& caps);

// The factors from the frame's measured width and height: the printed length over the
// measured one, so that a frame printed short is stretched.
Calibration calibrationFromMeasure(const CalibrationFrame& frame, double measuredWidthMm, double measuredHeightMm);

// "179.6x250.8" (also with "X", "*" or blanks around the numbers); nothing for other texts.
std::optional<std::pair<double, double>> parseMeasure(const std::string& text);

// The message that refuses factors outside the range; empty when they are in it.
std::string calibrationRangeMessage(const Calibration& c);

// Draws the calibration page on the open document: the frame, millimetre rulers along its
// top and left sides and the instructions, at true device size (never calibrated).
void drawCalibrationPage(Canvas& canvas, const DeviceCaps& caps, const std::string& queue);

// Draws a ruler of 100 board millimetres (less when that does not fit the page at its
// scale) along the bottom and the left margin of a board page, through the job's mapping
// (so at the page's scale, and calibrated when the mapping is), labelled with the length
// and the scale. The page is pageWidth x pageHeight device pixels; plainMmPerPixelX/Y are
// the page's own, uncalibrated pixel sizes, which place the rulers in the margins. The
// labels are in the job's face, small and black.
void drawScaleRuler(Canvas& canvas, const Font& face, const DeviceMapping& mapping, int pageWidth, int pageHeight,
                    double plainMmPerPixelX, double plainMmPerPixelY);

// The board length the ruler shows at a scale on a side of that many paper millimetres.
double rulerLengthMm(double scale, double availableMm);

}  // namespace perlido
