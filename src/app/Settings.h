// Settings: the settings file Perlido.INI in the start folder, which keeps the title and
// print mode choices, the 15 file colours of the Gerber tab and both input formats
// between runs. Each of these settings is a line whose place in its section gives its
// meaning. Everything added since (last folders, recent files) lives in one section of
// "Key=Value" lines after them, "[Perlido Extras]", which a reader that knows only the
// first four sections passes over: its lines follow the last setting of
// "[Gerber-In Format]", where such a reader ignores every further line.
#pragma once

#include "drill/DrillInFormat.h"
#include "gerber/GerberInFormat.h"
#include "job/GerberTab.h"
#include "platform/Canvas.h"
#include "platform/Ui.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace perlido {

inline constexpr const char* kSettingsFileName = "Perlido.INI";
inline constexpr int kGerberRows = 15;
inline constexpr const char* kExtrasSection = "[Perlido Extras]";


// What the settings file keeps, with the built-in values of a first run.
struct AppSettings {
    bool drillTitle = true;    // drill tab "ﾀｲﾄﾙ印刷": "有り" (true) or "無し"
    bool gerberTitle = true;   // Gerber tab "ﾀｲﾄﾙ印刷"
    bool colourMode = false;   // Gerber tab "印刷ﾓｰﾄﾞ": "ｶﾗｰ" (true) or "ﾓﾉｸﾛ"
    std::array<Colour, kGerberRows> rowColours = kDefaultRowColours;
    DrillInFormat drillIn;
    GerberInFormat gerberIn;
    // The "[Perlido Extras]" section: key to value. Keys this program does not know are
    // kept as read and written back.
    std::map<std::string, std::string> extras;

    bool operator==(const AppSettings& o) const
    {
        return drillTitle == o.drillTitle && gerberTitle == o.gerberTitle &&
               colourMode == o.colourMode && rowColours == o.rowColours && drillIn == o.drillIn &&
               gerberIn == o.gerberIn && extras == o.extras;
    }
};

// The settings file of a start folder.
std::string settingsPath(const std::string& startFolder);

// Applies the file's lines to settings, line by line; what the file does not set keeps its
// value. A file that cannot be opened shows its file message as an error box and changes
// nothing; a colour line that is no colour shows "'<text>' は整数ではありません" and
// stops there, keeping what was applied before it. Returns true when the whole file was
// applied.
bool readSettings(const std::string& path, AppSettings& settings, Ui& ui);

// The lines of the file, in order: the 41 lines of the four sections, then, when there
// are extras, "[Perlido Extras]" and one "Key=Value" line per extra in key order. An
// extra whose key or value cannot be written as one line of code page 932 text (a line
// break, a character the code page lacks, a key with "=") is left out, so that what is
// read back is never a changed path.
std::vector<std::string> settingsLines(const AppSettings& settings);

// Writes those lines (code page 932, CR LF) through a temporary file; throws
// PerlidoError with the file message when that fails.
void writeSettings(const std::string& path, const AppSettings& settings);

}  // namespace perlido
