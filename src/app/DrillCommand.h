// DrillCommand: "perlido-print drill": its options and usage text, and the command that fills
// the drill tab's model from them and runs the drill print job.
#pragma once

#include "app/PrintCommand.h"
#include "drill/DrillInFormat.h"
#include "drill/DrillJob.h"

#include <optional>
#include <string>
#include <vector>

namespace perlido {

struct DrillCommandOptions : PageOptions {
    // DRILL or DRILL=GERBER, in the order given: the part before the first "=" is the drill
    // file, the rest the Gerber file composed under it (none when empty).
    struct File {
        std::string drill;
        std::string gerber;
    };
    std::vector<File> files;
    // A package's drill files are drawn over the copper layer their holes start from.
    bool compose = false;

    // Drill input format: what the settings file (or the built-in values) give, changed by these.
    std::optional<Unit> unit;
    std::optional<ZeroSuppress> suppress;
    std::optional<CoordType> type;
    std::optional<std::string> integerDigits;
    std::optional<std::string> decimalDigits;
    bool x0y0Hit = false;
    // --drill-format header|settings: whether a file's header gives the unit, zeros and digits.
    std::optional<bool> formatFromHeader;

    // For the composed Gerber files: the Gerber input format choices, --apt, --hatch and the
    // answer to aperture questions, as "perlido-print gerber" takes them.
    GerberInputOptions gerber;

    OutputSpec output;
};

struct DrillCommandLine {
    enum class Action { Help, Drill, Invalid };
    Action action = Action::Invalid;
    std::string error;  // for Invalid
    DrillCommandOptions drill;
};

// args are the words after "drill".
DrillCommandLine parseDrillCommandLine(const std::vector<std::string>& args);
std::string drillUsageText();

// The drill input format: the settings' one with the command's own choices.
DrillInFormat drillCommandInputFormat(const DrillCommandOptions& options, const AppSettings& settings);

// Loads the aperture table when asked, fills the drill tab and runs the job on printer.
// Messages go through ui; returns the exit code.
int runDrillCommand(const DrillCommandOptions& options, const std::string& startFolder, Printer& printer, Ui& ui,
                    DrillJobReport* reportOut = nullptr);

}  // namespace perlido
