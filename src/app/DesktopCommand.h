// DesktopCommand: the command line of the desktop program, `perlido [OPTIONS] [FILE...]`.
// The files go where the program's own dialogs would put them (Gerber files into the grid
// in the order given, a print parameter file into the grid, drill files onto the drill
// tab); the job options are perlido-print gerber's, read by the same option groups, and
// apply on top of the settings file; --preview opens the preview of the job at start,
// --stacked the same in the stacked view.
#pragma once

#include "app/CommandOptions.h"

#include <set>
#include <string>
#include <vector>

namespace perlido {

struct MainModel;
class Ui;

struct DesktopCommandLine {
    enum class Action { Run, Help, Invalid };
    Action action = Action::Run;
    std::string error;  // for Invalid
    bool preview = false;
    bool stacked = false;  // the preview opens in the stacked view
    PageOptions page;
    GerberInputOptions input;
    bool colourMode = false;
    std::vector<std::string> gerberFiles;
    std::vector<std::string> drillFiles;
    std::string prm;
    std::string package;  // a board package (folder, .zip, .gbrjob), opened once the window is up
    std::set<std::string> given;  // the option names given, so that only they override
};

// args are the words after the program name.
DesktopCommandLine parseDesktopCommandLine(const std::vector<std::string>& args);
std::string desktopUsageText();

// The extensions (lower case, with the dot) that make a file a drill file, wherever files
// are sorted by name: the command line and files dropped onto the Gerber grid.
const std::vector<std::string>& drillFileExtensions();
// Is path a drill file by its extension (case ignored)?
bool isDrillFileName(const std::string& path);

// Puts the command line into the model (after the settings file was read): the table
// files, the grid or parameter file, the drill files and the options given. Problems are
// shown through ui (a file that cannot be read, more than 15 Gerber files); the rest is
// still taken.
void applyDesktopCommandLine(const DesktopCommandLine& line, MainModel& model, Ui& ui);

}  // namespace perlido
