// Extents: the pass that reads every file of a Gerber job once before the first page, to
// learn the first-read file's number format and polarity and the size of every board.
#pragma once

#include "gerber/GerberInFormat.h"

#include <array>
#include <cstdint>
#include <string>

namespace perlido {

class CancelPoll;

struct Extents {
    double width = 0, height = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
};

struct ExtentsInput {
    std::array<std::string, 17> paths;  // slots 1 ... 15 are read
    bool firstRowPositive = false;      // the first printed row's polarity cell reads "●"
    // One Gerber file composed under a drill print (slot 1): every "%" starts a parameter
    // that runs to the next "*" and only FS and MO count; texts of exactly "0" count.
    bool compositionExtents = false;
    // Files of at least this many bytes are read in two halves at once, on two threads.
    std::uint64_t halvesFrom = 8 * 1024 * 1024;
    // Where the second half starts; 0 picks the first line after the middle that follows
    // an ended block. It is started from the first block ended at or after
    // secondHalfStartedAfter, which 0 puts at 1/64 of the file, or 256 KiB in.
    std::uint64_t secondHalfAt = 0;
    std::uint64_t secondHalfStartedAfter = 0;
};

struct ExtentsResult {
    enum class Outcome { Done, Cancelled, NotRs274x };
    Outcome outcome = Outcome::Done;
    std::array<Extents, 16> fileExtents;  // FileExtents, slots 1 ... 15
    Extents job;                          // JobExtents (not yet scaled)
    int firstReadSlot = 0;
    bool decimalPointSeen = false;
    bool parameterSeen = false;
    bool imageNegative = false;           // set by IP NEG; kept as given otherwise
    // RS-274X files (by slot) that declare no number format (%FS) or no unit (%MO): they
    // are read with the job's, which the user is told.
    std::array<bool, 16> missingFormat{};
    std::array<bool, 16> missingUnit{};
    // RS-274X files (by slot) with a %KO (knockout) parameter, which is not drawn.
    std::array<bool, 16> knockout{};
    // Files whose two halves were read at once and joined.
    int filesReadInHalves = 0;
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

// Runs the pass. format and number are updated by the first-read file's declarations.
ExtentsResult runExtentsPass(const ExtentsInput& input, GerberInFormat& format, NumberFormat& number,
                             bool imageNegative, CancelPoll& poll);

}  // namespace perlido
