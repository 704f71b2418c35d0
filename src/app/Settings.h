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
// After the missing settings file's message and its path.
inline constexpr const char* kFirstStartNote = "設定ファイルがないので、初期値で始めます。終了するときに作成します。";
inline constexpr int kGerberRows = 15;
// The section after the four of the settings file that keeps this program's own settings as
// "Key=Value" lines.
inline constexpr const char* kExtrasSection = "[Perlido Extras]";
// Keys of that section.
inline constexpr const char* kDrillFormatFromHeaderKey = "DrillFormatFromHeader";

// The "Key=Value" lines of the extras section that this version does not use, in file
// order: they are kept and written back unchanged after the keys it knows.
class SettingsExtras {
public:
    // The value of key, or nothing.
    const std::string* find(const std::string& key) const;
    // Sets key, keeping its place when it is there, else adding it at the end.
    void set(const std::string& key, const std::string& value);
    void erase(const std::string& key);
    const std::vector<std::pair<std::string, std::string>>& entries() const { return m_entries; }

    bool operator==(const SettingsExtras& o) const { return m_entries == o.m_entries; }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

// What the settings file keeps, with the built-in values of a first run.
struct AppSettings {
    bool drillTitle = true;    // drill tab "ﾀｲﾄﾙ印刷": "有り" (true) or "無し"
    bool gerberTitle = true;   // Gerber tab "ﾀｲﾄﾙ印刷"
    bool colourMode = false;   // Gerber tab "印刷ﾓｰﾄﾞ": "ｶﾗｰ" (true) or "ﾓﾉｸﾛ"
    std::array<Colour, kGerberRows> rowColours = kDefaultRowColours;
    DrillInFormat drillIn;  // formatFromHeader is kept in the extras section
    GerberInFormat gerberIn;
    // The keys of the extras section that this version does not use. The ones it knows
    // (drillIn's formatFromHeader) are read into their fields and written from them.
    SettingsExtras extras;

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

// The lines of the file, in order: the 41 lines of the four sections, then the extras
// section ("[Perlido Extras]", the known keys, the kept ones, an empty line). A reader that
// knows only the four sections passes over the extras: they follow the last setting of
// "[Gerber-In Format]".
std::vector<std::string> settingsLines(const AppSettings& settings);

// Writes the lines (code page 932, CR LF) through a temporary file; throws PerlidoError
// with the file message when that fails.
void writeSettings(const std::string& path, const AppSettings& settings);

}  // namespace perlido
