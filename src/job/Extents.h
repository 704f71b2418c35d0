// Extents: the pass that reads every file of a Gerber job once before the first page, to
// learn the size of every board (and the first-read file's polarity and, in an RS-274D job,
// its unit and coordinate type). Each file is read by the same interpreter that draws it,
// with a sink that keeps the box of every point where something is drawn, so what is
// measured and what is drawn are one reading of the file.
#pragma once

#include "gerber/GerberInFormat.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace perlido {

class CancelPoll;
struct CompositionRules;

struct Extents {
    double width = 0, height = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Files measured once, kept for a later pass over the same files (the comparison measures
// both revisions before the Gerber job that draws them measures them again): a pass given
// them takes a file's measurement from them when the file is read as it was then (the same
// format, rules and first-read role), and keeps every file it measures.
class MeasuredFiles {
public:
    MeasuredFiles();
    ~MeasuredFiles();
    MeasuredFiles(const MeasuredFiles&) = delete;
    MeasuredFiles& operator=(const MeasuredFiles&) = delete;

    struct Kept;
    std::vector<std::unique_ptr<Kept>>& kept() { return m_kept; }

private:
    std::vector<std::unique_ptr<Kept>> m_kept;
};

struct ExtentsInput {
    std::array<std::string, 17> paths;  // slots 1 ... 15 are read
    bool firstRowPositive = false;      // the first printed row's polarity cell reads "●"
    // The format each file is read as (slots 1 ... 15); where none is given, the job's.
    std::array<std::optional<GerberFormat>, 17> formats;
    // How the files are drawn (a Gerber file composed under a drill print has rules of its
    // own); the measuring reads them the same way. Null: the Gerber job's.
    const CompositionRules* rules = nullptr;
    MeasuredFiles* measured = nullptr;  // files measured before, and where to keep these
};

struct ExtentsResult {
    enum class Outcome { Done, Cancelled, NotRs274x };
    Outcome outcome = Outcome::Done;
    std::array<Extents, 16> fileExtents;  // FileExtents, slots 1 ... 15, board millimetres
    Extents job;                          // JobExtents (not yet scaled)
    int jobSlot = 0;                      // the slot JobExtents were taken from
    int firstReadSlot = 0;
    bool parameterSeen = false;           // the first-read file has FS, MO, IP or MI
    bool imageNegative = false;           // set by IP NEG; kept as given otherwise
    // RS-274X files (by slot) that declare no number format (%FS) or no unit (%MO): they
    // are read with the job's, which the user is told.
    std::array<bool, 16> missingFormat{};
    std::array<bool, 16> missingUnit{};
    // RS-274X files (by slot) with a %KO (knockout) parameter, which is not drawn.
    std::array<bool, 16> knockout{};
};

// The warning for a file with a %KO parameter.
std::string knockoutWarning(const std::string& path);

// The warning for an RS-274X file read without its own %FS or %MO: the file, and the unit
// and digits it is read with.
std::string missingDeclarationsWarning(const std::string& path, bool noFormat, bool noUnit,
                                      const GerberInFormat& format);

// The slot of the smallest non-empty file (by size), the lower slot on equal sizes; 0
// when every slot is empty. Throws the run-time's file message when a file is missing.
int firstReadSlot(const std::array<std::string, 17>& paths);

// The pixel of the measuring: board millimetres are measured in steps of 2^-14 mm (about
// 0.06 micrometres), which reach 131 metres either way in 32 bits.
inline constexpr double kMeasuringStepMm = 1.0 / 16384;

// Runs the pass. Every file starts from format (with its number format derived from it)
// and is read under its own FS, MO and G70/G71/G90/G91; format itself is changed only by
// the G70/G71/G90/G91 of an RS-274D job's first-read file, which hold for the whole job,
// and number is derived from it.
ExtentsResult runExtentsPass(const ExtentsInput& input, GerberInFormat& format, NumberFormat& number,
                             bool imageNegative, CancelPoll& poll);

}  // namespace perlido
