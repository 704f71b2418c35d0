// DiffCommand: perlido-print diff: compares two revisions of a board (two packages or
// folders, two files, or two lists of files) and prints the pages of what changed.
#pragma once

#include "app/CommandOptions.h"
#include "job/DiffJob.h"

#include <string>
#include <vector>

namespace perlido {

struct DiffCommandOptions : PageOptions, GerberInputOptions {
    std::vector<std::string> oldFiles;  // a package alone, or Gerber files
    std::vector<std::string> newFiles;
    int tolerance = 0;
    bool diffPages = false;
    bool allLayers = false;
    OutputSpec output;
};

struct DiffCommandLine {
    enum class Action { Help, Diff, Invalid };
    Action action = Action::Invalid;
    std::string error;
    DiffCommandOptions diff;
};

// args are the words after "diff".
DiffCommandLine parseDiffCommandLine(const std::vector<std::string>& args);
std::string diffUsageText();

// The exit status of perlido-print diff when the revisions differ.
inline constexpr int ExitRevisionsDiffer = 4;

// The exit status of a comparison that ended so: 0 the same, 4 they differ, 3 layers
// abandoned, 1 a failure, 130 stopped.
int diffExitCode(const DiffReport& report);

// Loads the table, opens both revisions and runs the comparison on printer; returns the
// exit code.
int runDiffCommand(const DiffCommandOptions& options, const std::string& startFolder, Printer& printer, Ui& ui,
                   DiffReport* reportOut = nullptr);

}  // namespace perlido
