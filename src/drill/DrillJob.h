// DrillJob: the print command of the drill tab. For every drill file it prints a drawing
// page with a mark at every hit, optionally over a composed Gerber file, and a tool table
// page, and tells the user that the file is done.
#pragma once

#include "drill/DrillInFormat.h"
#include "drill/DrillReader.h"
#include "drill/DrillTab.h"
#include "gerber/GerberInFormat.h"
#include "platform/Canvas.h"

#include <optional>
#include <string>
#include <vector>

namespace perlido {

class DrillComposer;
class Printer;
class Ui;

struct DrillJobReport {
    enum class Outcome {
        Finished,         // every drill file was walked and the output is complete (drawing
                          // pages may have been abandoned)
        DialogCancelled,  // the print dialog was cancelled: nothing printed, no message
        Cancelled,        // a cancel in an extents pass ended the command
        Interrupted,      // the command was stopped (Ctrl+C): nothing was output, no message
        Failed,           // a failure ended the command; its message was shown
    };
    Outcome outcome = Outcome::Finished;
    int filesDone = 0;               // drill files whose end message was shown
    int drawingPagesPrinted = 0;
    int drawingPagesAbandoned = 0;
    int toolTablePagesPrinted = 0;
    std::vector<std::string> printedPages;    // the pages printed, named by their files
    std::vector<std::string> abandonedPages;  // the drawing pages abandoned
    std::vector<std::string> warnings;  // one per file whose header disagrees with the format
    std::string error;               // the message of a failure, as shown
    std::string errorContext;        // the file it concerns, when known
    // For every document begun, in the printer's order, the drill-to-page mapping of a
    // drawing page; none for a tool table page (the preview reads board millimetres back).
    std::vector<std::optional<DeviceMapping>> pageMappings;
};

// The drill job's page metrics: millimetres per pixel, and the printable size in whole
// millimetres, 20 mm less than the rounded page.
struct DrillPageMetrics {
    double mmPerPixelX = 0;
    double mmPerPixelY = 0;
    int printableWidth = 0;
    int printableHeight = 0;
};
DrillPageMetrics measureDrillPage(const Printer& printer);

// Scale and orientation of one drawing from its width and height (mm, unscaled).
struct DrillPlacement {
    int printableWidth = 0;   // after a turn to landscape, the swapped values
    int printableHeight = 0;
    bool turnToLandscape = false;
    float scale = 1.0f;
};
// A fitting rule that would divide by a width or height of 0 (one hole, holes on one line)
// keeps the given scale, 1 in automatic mode.
DrillPlacement chooseDrillPlacement(double width, double height, int printableWidth, int printableHeight,
                                    bool scaleGiven, float givenScale, bool fixedScale);

// The drawing page's mapping: offsets that centre the drawing (moved by the paper offsets in
// mm), FlipBase from the printable height in force. Never mirrored.
DeviceMapping drillMapping(const DrillExtents& extents, float scale, const DrillPageMetrics& page,
                           double offsetXMm, double offsetYMm);
// A point of the board (mm) on the page (device pixels, Y down).
Point drillToDevice(const DeviceMapping& mapping, double xMm, double yMm);
// The width of a hit mark: 1 mm on paper at scale 1.
int drillMarkSize(float scale, double mmPerPixelX);
// The title line: the full path, "    Scale:  " and the scale as text.
std::string drillTitle(const std::string& path, float scale);

class DrillJob {
public:
    // format is read for every drill file; composer draws the Gerber files of the
    // CompositionList (none are drawn without one).
    DrillJob(const DrillTab& tab, const DrillInFormat& format, Ui& ui, Printer& printer,
             DrillComposer* composer);

    DrillJobReport run();

private:
    const DrillTab& m_tab;
    const DrillInFormat& m_format;
    Ui& m_ui;
    Printer& m_printer;
    DrillComposer* m_composer;
};

}  // namespace perlido
