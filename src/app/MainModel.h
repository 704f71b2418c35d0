// MainModel: everything the main window shows and edits, as plain data owned by one
// application object: the Gerber tab, the drill tab, both input formats, the aperture table
// and the start folder. The windows display it; jobs, files and the settings read it.
#pragma once

#include "job/FabPackage.h"
#include <memory>

#include "aperture/ApertureTable.h"
#include "app/Settings.h"
#include "drill/DrillInFormat.h"
#include "drill/DrillTab.h"
#include "gerber/GerberInFormat.h"
#include "job/GerberTab.h"
#include "platform/Ui.h"

#include <string>
#include <vector>

namespace perlido {

struct MainModel {
    std::string startFolder;
    GerberTab gerber;
    DrillTab drill;
    GerberInFormat gerberIn;
    DrillInFormat drillIn;
    ApertureTable apertures;
    // The extras section of the settings file as read, so that keys this version does not
    // use are written back.
    SettingsExtras settingsExtras;
    // The hidden field through which a picker hands back its choice; empty meaning none.
    std::string pickerResult;
    // The folder where a file of each kind was last chosen, offered first by the dialogs.
    LastFolders lastFolders;
    // The parameter files last loaded or saved, the latest first (at most 10).
    std::vector<std::string> recentParameterFiles;
    // The board package whose files are on the tabs (an archive's unpacked files live as
    // long as it does); none when the files were chosen one by one.
    std::shared_ptr<FabPackage> package;
};

inline constexpr std::size_t kRecentParameterFiles = 10;

// The desktop program's jobs read every file in the format of the format window, but ask
// before reading a file that holds RS-274X parameter blocks as RS-274D.
inline constexpr FormatChoice kDesktopFormatChoice = FormatChoice::Ask;

// A grid filled from a package reads each file in the format its content shows, as a
// package mixes files of both formats; any other grid as above.
inline FormatChoice desktopFormatChoice(const GerberTab& tab)
{
    return tab.jobName.empty() ? kDesktopFormatChoice : FormatChoice::Auto;
}

// Puts path at the front of a recent-files list, once, keeping at most 10 entries.
void rememberRecentFile(std::vector<std::string>& recent, const std::string& path);

// The settings file's view of the model, and back.
AppSettings settingsOf(const MainModel& model);
void applySettings(const AppSettings& settings, MainModel& model);

// Gerber file selection: empties every row and path slot, sorts the chosen full paths by
// their bytes (unsigned, stable) and puts the first 15 into rows 1 ... 15. Returns how many
// chosen files did not fit.
int selectGerberFiles(GerberTab& tab, std::vector<std::string> chosen);
// Files dropped on the grid: appended after the last row holding a file, in the order
// given (not sorted), each with its name and every option empty; the rows already filled
// stay as they are. Returns how many did not fit in the 15 rows.
int appendGerberFiles(GerberTab& tab, const std::vector<std::string>& files);

// The grid's pickers by column: which list a cell of that column picks from.
enum class PickerKind { None, Composite, YesNo, Polarity, Sign };
PickerKind pickerForColumn(int column);
// The caption of the yes/no picker for column 2 or 3.
std::string yesNoPickerCaption(int column);
// The entries of each picker, in order.
const std::vector<std::string>& pickerEntries(PickerKind kind);
// After a picker closed: the cell takes the hidden field's text (empty when nothing was
// chosen) and the field is emptied again.
void applyPickerResult(MainModel& model, int row, int column);

// Key filters of the number boxes: may a key producing character c reach the box?
// Scale boxes: "0" ... "9" and "."; offset boxes also "-" and backspace.
bool scaleBoxAccepts(char32_t c);
bool offsetBoxAccepts(char32_t c);

// Drill file selection: both lists emptied, then one drill entry and one empty composition
// entry per chosen file, in the order given.
void selectDrillFiles(DrillTab& tab, const std::vector<std::string>& chosen);
// Drill files dropped on the list: appended in the order given, each with an empty
// composition entry; the entries already there stay.
void appendDrillFiles(DrillTab& tab, const std::vector<std::string>& files);
// The Gerber file to compose with drill file index (0-based); an index outside the list
// changes nothing and returns false.
bool setComposition(DrillTab& tab, int index, const std::string& gerberPath);

}  // namespace perlido
