// DrillComposer: draws the Gerber file that the drill tab composes under a drill file, so
// that holes can be compared with the copper. The drill job owns the page (placement,
// document, title, hit marks); the composer owns the Gerber file: it measures it before the
// page is placed and draws it first on the page, before the marks.
//
// Contract for the Gerber side:
//  - measure() runs the Gerber extents pass over this one file with the job's GerberInFormat
//    (the number format derived as the Gerber job derives it), with the composition's own
//    rules: when the format is RS-274X every "%" starts a parameter that runs to the next
//    "*" (line breaks and "%" dropped), only parameters beginning with FS or MO are applied
//    and count as seen, and coordinate texts of exactly "0" take part in the extents. When
//    the format is RS-274X and no FS or MO was seen, it throws PerlidoError with
//    "拡張ガーバー（RS274X）と思われないので処理を中止します。フォーマットを確認して下さい。"
//    (the job's failure path shows it and ends the command); a cancel seen during the pass
//    returns EndCommand (no message of its own). When a parameter was seen it empties the
//    aperture table as the Gerber job does, once its table guard allowed it (Declined when
//    not), and names a loaded table it replaced in takeTableReplaced(). Otherwise it returns the file's extents in millimetres, unscaled.
//  - draw() is called with the drawing page open and the title printed, the canvas holding a
//    solid black brush, a black pen of width 1 in copy mode. It opens the file, runs the
//    Gerber drawing pass with the given mapping (Scale, MmPerPixelX/Y, OffsetX/Y, FlipBase;
//    never mirrored) as one positive page in black whatever the Gerber tab's colours,
//    polarity or mirror say, with the composition's drawing differences (immediate flashes
//    of the round, square and rectangle shapes, region contours as polygon records, its arc
//    rules, comment lines of macros kept, the table's file field left alone, its own
//    aperture question text) and the Gerber tab's G36/G37 fill mode, and replays the drawing
//    list at the end. It returns false when the page is to be abandoned: a cancel seen
//    during the pass or an aperture question answered No. The drill job then aborts the
//    page and resets the canvas (black clear brush, black pen of width 1, black font).
//  - A real composer is made with what it reads besides the file: the program's
//    GerberInFormat (which FS and MO of the composed file change), the ApertureTable with its
//    MacroLines (RS-274D apertures, or rebuilt from %ADD), the Ui for its messages and
//    questions, and the Gerber tab's G36/G37 mode. perlido-print fills these from --format,
//    --unit, --zeros, --coords, --arcs, --digits, --apt, --hatch and --no.
//  - Failures that end the command (a file that cannot be opened, a number that does not
//    convert) are thrown as PerlidoError, as everywhere else.
#pragma once

#include "drill/DrillReader.h"
#include "gerber/GerberContext.h"
#include "gerber/GerberInFormat.h"
#include "job/GerberTab.h"
#include "platform/Canvas.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace perlido {

class ApertureTable;
class Canvas;
class CancelPoll;
class Ui;

struct ComposeMeasure {
    enum class Outcome {
        Ready,       // extents hold the Gerber file's extents; draw() follows
        EndCommand,  // the whole print command ends now, without the end message
        Skip,        // nothing is composed: the drill file is printed on its own
        Declined,    // the user kept the aperture table: the command ends, with no message
    };
    Outcome outcome = Outcome::Skip;
    DrillExtents extents;
};

class DrillComposer {
public:
    virtual ~DrillComposer() = default;

    virtual ComposeMeasure measure(const std::string& gerberPath, CancelPoll& poll) = 0;
    virtual bool draw(const std::string& gerberPath, Canvas& canvas, const DeviceMapping& mapping,
                      CancelPoll& poll) = 0;
    // The file field of a loaded table that a composed RS-274X file replaced since the last
    // call (empty when none), for the end message of the drill file.
    virtual std::string takeTableReplaced() { return {}; }
};

// How a composed Gerber file is drawn: every difference of the composition way.
CompositionRules drillCompositionRules();

// Draws the composed Gerber file with the Gerber interpreter and renderer, in their
// composition way (GerberContext::rules), black on a positive unmirrored page.
class GerberDrillComposer : public DrillComposer {
public:
    // choice says how each composed file's format is chosen (the format's own being the one
    // chosen); the format holds the chosen one again when the composer goes.
    GerberDrillComposer(Ui& ui, GerberInFormat& format, ApertureTable& table, RegionFill regionFill,
                        FormatChoice choice = FormatChoice::AsChosen);
    ~GerberDrillComposer() override;

    ComposeMeasure measure(const std::string& gerberPath, CancelPoll& poll) override;
    bool draw(const std::string& gerberPath, Canvas& canvas, const DeviceMapping& mapping,
              CancelPoll& poll) override;
    std::string takeTableReplaced() override { return std::exchange(m_tableReplaced, {}); }
    // Asked before a composed RS-274X file replaces the table's contents (after its extents
    // pass); false ends the command (measure() gives Declined) with the table as it was.
    void setTableGuard(std::function<bool()> guard) { m_tableGuard = std::move(guard); }

private:
    Ui& m_ui;
    GerberInFormat& m_format;
    ApertureTable& m_table;
    RegionFill m_regionFill;
    FormatChoice m_choice;
    GerberFormat m_chosenFormat;
    // The format decided for each composed file, so that a file is asked about once.
    std::map<std::string, GerberFormat> m_fileFormats;
    std::function<bool()> m_tableGuard;
    std::string m_tableReplaced;
    // Lives for the command, as a Gerber job's state lives for the job: the selected
    // aperture and the end point carry over from one composed file to the next.
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace perlido
