// GerberJob: the print command of the Gerber tab. It takes the print dialog, reads every
// file once for its extents and number format, chooses one scale and placement for the
// whole job, and prints each printed row as one page with its composite members.
#pragma once

#include "aperture/ApertureTable.h"
#include "gerber/GerberInFormat.h"
#include "gerber/SnapPoints.h"
#include "job/Extents.h"
#include "job/GerberTab.h"
#include "job/JobEnding.h"
#include "job/Placement.h"
#include "platform/Printer.h"
#include "platform/Ui.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace perlido {

class MeasuredFiles;

class ParameterHandler;

struct GerberJobReport {
    using Outcome = JobOutcome;
    Outcome outcome = Outcome::Finished;
    int pagesPrinted = 0;
    int pagesAbandoned = 0;
    std::vector<std::string> printedFiles;    // the files of the pages printed, in order
    std::vector<std::string> abandonedFiles;  // the files of the pages abandoned
    std::vector<std::string> emptyPages;      // files whose page got nothing drawn
    bool stoppedByFormatCheck = false;  // the job's files did not look like RS-274X
    std::string error;          // the message of a failure, as shown
    std::string errorContext;   // the file it concerns, when known
    // The board-to-page mapping of every document begun, in the printer's order (the
    // preview reads board millimetres back from its pages).
    std::vector<DeviceMapping> pageMappings;
    // The grid row (1 ... 15) of every document begun, in the same order.
    std::vector<int> pageRows;
    // With keepSnapPoints, the exact points drawn on every document begun, in the same order.
    std::vector<SnapPoints> pageSnaps;
    // What the job told about its scale (a given scale fitted to the page, a tiny fitted
    // scale), also added to the end message.
    std::vector<std::string> notices;
    // The file field of a loaded table that the job's RS-274X files replaced (empty when
    // the table held no loaded file, or was kept); named in the end message.
    std::string tableReplaced;
};

// The end message's line for a loaded table that a job's RS-274X files replaced.
std::string tableReplacedLine(const std::string& fileField);

class GerberJob {
public:
    GerberJob(GerberTab& tab, GerberInFormat& format, ApertureTable& table, Ui& ui, Printer& printer,
              ParameterHandler& params);

    GerberJobReport run();
    // Keeps every page's exact points for measuring in the report (the preview's job).
    void keepSnapPoints(bool keep) { m_keepSnaps = keep; }
    // Asked before the job's RS-274X files replace the table's contents (after the extents
    // pass, before the first page); false ends the job with nothing printed and no message.
    void setTableGuard(std::function<bool()> guard) { m_tableGuard = std::move(guard); }
    // Files measured before (and kept for later): the extents pass reads again only the
    // files it does not find there.
    void useMeasuredFiles(MeasuredFiles* measured) { m_measured = measured; }

private:
    bool m_keepSnaps = false;
    MeasuredFiles* m_measured = nullptr;
    std::function<bool()> m_tableGuard;
    GerberTab& m_tab;
    GerberInFormat& m_format;
    ApertureTable& m_table;
    Ui& m_ui;
    Printer& m_printer;
    ParameterHandler& m_params;
};

}  // namespace perlido
