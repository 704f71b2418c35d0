// GerberJob: the print command of the Gerber tab. It takes the print dialog, reads every
// file once for its extents and number format, chooses one scale and placement for the
// whole job, and prints each printed row as one page with its composite members.
#pragma once

#include "aperture/ApertureTable.h"
#include "gerber/GerberInFormat.h"
#include "job/Extents.h"
#include "job/GerberTab.h"
#include "platform/Printer.h"
#include "platform/Ui.h"

#include <optional>
#include <string>

namespace perlido {

class ParameterHandler;

struct GerberJobReport {
    enum class Outcome {
        Finished,         // the end message was shown (pages may have been cancelled)
        DialogCancelled,  // the print dialog was cancelled: nothing printed, no message
        Failed,           // a failure ended the job; its message was shown
    };
    Outcome outcome = Outcome::Finished;
    int pagesPrinted = 0;
    int pagesAbandoned = 0;
    bool stoppedByFormatCheck = false;  // the job's files did not look like RS-274X
    std::string error;          // the message of a failure
    std::string errorContext;   // the file it concerns, when known
};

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

class GerberJob {
public:
    GerberJob(GerberTab& tab, GerberInFormat& format, ApertureTable& table, Ui& ui, Printer& printer,
              ParameterHandler& params);

    GerberJobReport run();

private:
    GerberTab& m_tab;
    GerberInFormat& m_format;
    ApertureTable& m_table;
    Ui& m_ui;
    Printer& m_printer;
    ParameterHandler& m_params;
};

}  // namespace perlido
