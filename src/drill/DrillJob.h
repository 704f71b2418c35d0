// DrillJob: the print command of the drill tab. For every drill file it prints a drawing
// page with a mark at every hit, optionally over a composed Gerber file, and a tool table
// page, and tells the user that the file is done.
#pragma once

#include "drill/DrillInFormat.h"
#include "drill/DrillReader.h"
#include "drill/DrillTab.h"
#include "gerber/GerberInFormat.h"
#include "gerber/SnapPoints.h"
#include "job/JobEnding.h"
#include "job/Placement.h"
#include "platform/Canvas.h"

#include <optional>
#include <string>
#include <vector>

namespace perlido {

class DrillComposer;
class Printer;
class Ui;

struct DrillJobReport {
    using Outcome = JobOutcome;  // Finished: every drill file was walked
    Outcome outcome = Outcome::Finished;
    int filesDone = 0;               // drill files whose end message was shown
    int drawingPagesPrinted = 0;
    int drawingPagesAbandoned = 0;
    int toolTablePagesPrinted = 0;
    std::vector<std::string> printedPages;    // the pages printed, named by their files
    std::vector<std::string> abandonedPages;  // the drawing pages abandoned
    // One per file whose header disagrees with the format, and one per drawing page on
    // which nothing was drawn.
    std::vector<std::string> warnings;
    std::string error;               // the message of a failure, as shown
    std::string errorContext;        // the file it concerns, when known
    // For every document begun, in the printer's order, the drill-to-page mapping of a
    // drawing page; none for a tool table page (the preview reads board millimetres back).
    std::vector<std::optional<DeviceMapping>> pageMappings;
    // With keepSnapPoints, the hits of every document begun, in the same order (none on a
    // tool table page).
    std::vector<SnapPoints> pageSnaps;
    // The file field of a loaded table that a composed RS-274X file replaced (empty when
    // none was); named in that drill file's end message.
    std::string tableReplaced;
};

// The drawing's extents as the box placement centres.
BoardBox boardBoxOf(const DrillExtents& extents);

// The width of a hit mark in device pixels: 1 mm on paper at scale 1.
int drillMarkSize(float scale, double mmPerPixelX);

// Draws the tool's mark at every hit, and slots and routed paths as thin lines along the
// tool's path, in the job's ink (black, width 1, a clear brush).
class DrillMarkSink : public DrillHitSink {
public:
    // snaps, when given, keeps every hit's centre and tool.
    DrillMarkSink(Canvas& canvas, const Paint& ink, const DeviceMapping& map, int markSize,
                  SnapPoints* snaps = nullptr);
    void hit(int tool, double xMm, double yMm) override;
    void cut(int tool, double x1, double y1, double x2, double y2) override;
    // Hits and cuts drawn so far.
    long long drawn() const { return m_drawn; }

private:
    long long m_drawn = 0;
    Canvas& m_canvas;
    Paint m_ink;
    const DeviceMapping& m_map;
    int m_markSize;  // device pixels
    SnapPoints* m_snaps;
};

class DrillJob {
public:
    // format is read for every drill file; composer draws the Gerber files of the
    // CompositionList (none are drawn without one).
    DrillJob(const DrillTab& tab, const DrillInFormat& format, Ui& ui, Printer& printer,
             DrillComposer* composer);

    DrillJobReport run();
    // Keeps every drawing page's hits for measuring in the report (the preview's job).
    void keepSnapPoints(bool keep) { m_keepSnaps = keep; }

private:
    bool m_keepSnaps = false;
    const DrillTab& m_tab;
    const DrillInFormat& m_format;
    Ui& m_ui;
    Printer& m_printer;
    DrillComposer* m_composer;
};

}  // namespace perlido
