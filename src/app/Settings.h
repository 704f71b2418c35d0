// Settings: the settings file Perlido.INI in the start folder, which keeps the title and
// print mode choices, the 15 file colours of the Gerber tab and both input formats
// between runs. Each setting is a line whose place in its section gives its meaning.
#pragma once

#include "drill/DrillInFormat.h"
#include "gerber/GerberInFormat.h"
#include "job/GerberTab.h"
#include "platform/Canvas.h"
#include "platform/Ui.h"

#include <array>
#include <string>
#include <vector>

namespace perlido {

inline constexpr const char* kSettingsFileName = "Perlido.INI";
inline constexpr int kGerberRows = 15;


// What the settings file keeps, with the built-in values of a first run.
struct AppSettings {
    bool drillTitle = true;    // drill tab "ﾀｲﾄﾙ印刷": "有り" (true) or "無し"
    bool gerberTitle = true;   // Gerber tab "ﾀｲﾄﾙ印刷"
    bool colourMode = false;   // Gerber tab "印刷ﾓｰﾄﾞ": "ｶﾗｰ" (true) or "ﾓﾉｸﾛ"
    std::array<Colour, kGerberRows> rowColours = kDefaultRowColours;
    DrillInFormat drillIn;
    GerberInFormat gerberIn;

    bool operator==(const AppSettings& o) const
    {
        return drillTitle == o.drillTitle && gerberTitle == o.gerberTitle &&
               colourMode == o.colourMode && rowColours == o.rowColours && drillIn == o.drillIn &&
               gerberIn == o.gerberIn;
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

// The 41 lines of the file, in order.
std::vector<std::string> settingsLines(const AppSettings& settings);

// Writes the 41 lines (code page 932, CR LF) through a temporary file; throws
// PerlidoError with the file message when that fails.
void writeSettings(const std::string& path, const AppSettings& settings);

}  // namespace perlido
