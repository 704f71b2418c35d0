// PrintCommand: the command line of perlido-print: its options, its usage text, and the
// Gerber command that fills the Gerber tab's model from them and runs the print job.
#pragma once

#include "app/CommandOptions.h"
#include "app/Settings.h"
#include "gerber/GerberInFormat.h"
#include "job/GerberJob.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace perlido {

// A grid option of one file on the command line: --mirror FILE, --negative FILE,
// --row-colour FILE=COLOUR, --add FILE=MEMBER, --subtract FILE=MEMBER.
struct FileOption {
    enum class Kind { Mirror, Negative, Colour, Add, Subtract };
    Kind kind = Kind::Mirror;
    std::string file;
    std::string value;  // the colour's text, or the member file
};

struct GerberCommandOptions : PageOptions, GerberInputOptions {
    // Gerber files, or one package (a folder, a .zip archive or a .gbrjob job file).
    std::vector<std::string> files;
    std::vector<FileOption> fileOptions;  // in the order given
    bool mirrorBottom = false;            // a package's bottom layers are printed mirrored
    std::string prm;                      // a print parameter file instead of files
    bool colourMode = false;              // "ｶﾗｰ" print mode
    std::optional<std::vector<Colour>> rowColours;  // rows 1 ... n; the rest keep theirs
    OutputSpec output;
};

struct CommandLine {
    enum class Action { Help, Gerber, Table, Invalid };
    Action action = Action::Invalid;
    std::string error;  // for Invalid
    GerberCommandOptions gerber;
};

// args are the words after the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

// Exit codes of perlido-print: every page printed, a failure, a wrong command line, pages
// abandoned (a cancel, an aperture question answered No), stopped by Ctrl+C.
enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitPagesAbandoned = 3, ExitInterrupted = 130 };

// The exit code of a print job that ended so, with that many pages abandoned.
int jobExitCode(JobOutcome outcome, int pagesAbandoned);

// What a command starts from: Perlido.INI of startFolder when it exists (its input format
// and row colours), else the built-in values.
AppSettings commandSettings(const std::string& startFolder, Ui& ui);

// A colour of --colours: a colour name or number as the settings file writes them
// ("clRed", "$000000FF") or "#RRGGBB".
std::optional<Colour> parseColourArgument(const std::string& text);

// Applies the per-file options to the tab's rows. A FILE names a row by its path as given,
// its file name, or (for a package) its layer's short name ("B.Cu"); a member likewise.
// Returns the message for an option that names no row or cannot be taken, else empty.
std::string applyFileOptions(const std::vector<FileOption>& options, GerberTab& tab);

// Loads the table, fills the tab and runs the job on printer. Messages go through ui;
// returns the exit code.
int runGerberCommand(const GerberCommandOptions& options, const std::string& startFolder, Printer& printer,
                     Ui& ui, GerberJobReport* reportOut = nullptr);

}  // namespace perlido
