// MainModel: settings conversion, file selection, picker results and key filters.
#include "app/MainModel.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace perlido {

namespace {

// The extras keys of the last folders.
const std::pair<FileKind, const char*> kFolderKeys[] = {
    {FileKind::Gerber, "LastFolderGerber"},
    {FileKind::Drill, "LastFolderDrill"},
    {FileKind::Table, "LastFolderTable"},
    {FileKind::Parameter, "LastFolderParameter"},
};

// Numbering starts at 1: recentKey(1) is "RecentParameterFile1".
std::string recentKey(std::size_t n) { return "RecentParameterFile" + std::to_string(n); }

// The extras keys of the ruler boxes of the two tabs.
const char* const kGerberRulerKey = "GerberRuler";
const char* const kDrillRulerKey = "DrillRuler";
// The extras keys of the tiling boxes ("分割印刷") of the two tabs.
const char* const kGerberTileKey = "GerberTile";
const char* const kDrillTileKey = "DrillTile";

}  // namespace

// Removes every copy of path, puts it first and trims the list to 10. For example, [b, a, c] with
// a gives [a, b, c].
void rememberRecentFile(std::vector<std::string>& recent, const std::string& path)
{
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > kRecentParameterFiles) recent.resize(kRecentParameterFiles);
}

// Starts from the extras as read, then writes the model's own keys over them. Folder keys are
// written only when the folder is not empty. Ruler and tile keys are written only when on;
// applySettings removes these keys from the extras, so an absent key reads back as off.
AppSettings settingsOf(const MainModel& m)
{
    AppSettings s;
    s.drillTitle = m.drill.printTitle;
    s.gerberTitle = m.gerber.printTitle;
    s.colourMode = m.gerber.colourMode;
    // The model's rows are indexed from 1 and the settings' rows from 0, so row 1 goes to
    // rowColours[0].
    for (int r = 1; r <= kGerberRows; ++r) s.rowColours[std::size_t(r - 1)] = m.gerber.rowColours[std::size_t(r)];
    s.drillIn = m.drillIn;
    s.gerberIn = m.gerberIn;
    // The extras are copied first so that the fields written after them replace any key of the
    // same name.
    s.extras = m.settingsExtras;
    for (const auto& [kind, key] : kFolderKeys) {
        const auto it = m.lastFolders.find(kind);
        if (it != m.lastFolders.end() && !it->second.empty()) s.extras.set(key, it->second);
    }
    for (std::size_t n = 1; n <= kRecentParameterFiles && n <= m.recentParameterFiles.size(); ++n)
        s.extras.set(recentKey(n), m.recentParameterFiles[n - 1]);
    if (m.gerber.printRuler) s.extras.set(kGerberRulerKey, "1");
    if (m.drill.printRuler) s.extras.set(kDrillRulerKey, "1");
    if (m.gerber.tilePages) s.extras.set(kGerberTileKey, "1");
    if (m.drill.tilePages) s.extras.set(kDrillTileKey, "1");
    return s;
}

void applySettings(const AppSettings& s, MainModel& m)
{
    m.drill.printTitle = s.drillTitle;
    m.gerber.printTitle = s.gerberTitle;
    m.gerber.colourMode = s.colourMode;
    for (int r = 1; r <= kGerberRows; ++r) m.gerber.rowColours[std::size_t(r)] = s.rowColours[std::size_t(r - 1)];
    m.drillIn = s.drillIn;
    m.gerberIn = s.gerberIn;

    // The keys of the last folders and the recent files become fields; every other key is
    // kept as it was read.
    m.lastFolders.clear();
    // Everything that comes from extras keys is reset first, so a key missing from the file reads
    // as empty or off.
    m.settingsExtras = SettingsExtras();
    m.gerber.printRuler = false;
    m.drill.printRuler = false;
    m.gerber.tilePages = false;
    m.drill.tilePages = false;
    std::map<std::size_t, std::string> recent;
    for (const auto& [key, value] : s.extras.entries()) {
        const auto folder = std::find_if(std::begin(kFolderKeys), std::end(kFolderKeys),
                                         [&key = key](const auto& entry) { return key == entry.second; });
        if (folder != std::end(kFolderKeys)) {
            if (!value.empty()) m.lastFolders[folder->first] = value;
            continue;
        }
        if (key == kGerberRulerKey || key == kDrillRulerKey) {
            (key == kGerberRulerKey ? m.gerber.printRuler : m.drill.printRuler) = value == "1";
            continue;
        }
        if (key == kGerberTileKey || key == kDrillTileKey) {
            (key == kGerberTileKey ? m.gerber.tilePages : m.drill.tilePages) = value == "1";
            continue;
        }
        // Only RecentParameterFile1 to RecentParameterFile10 are recognised. A key such as
        // RecentParameterFile11 stays among the extras.
        std::size_t n = 0;
        for (std::size_t i = 1; i <= kRecentParameterFiles && n == 0; ++i)
            if (key == recentKey(i)) n = i;
        if (n > 0) recent[n] = value;
        else m.settingsExtras.set(key, value);
    }
    // The map sorts by number, so gaps close up and file 1 comes first. Empty paths and paths
    // already listed are skipped; for example, keys 2 and 5 give a two-entry list in that order.
    m.recentParameterFiles.clear();
    for (const auto& [n, path] : recent)
        if (!path.empty() && std::find(m.recentParameterFiles.begin(), m.recentParameterFiles.end(), path) ==
                                 m.recentParameterFiles.end())
            m.recentParameterFiles.push_back(path);
}

// Sorts a copy of the chosen paths, fills rows from the first ones and returns how many were left
// out. For example, 20 chosen into 15 rows returns 5.
int selectGerberFiles(GerberTab& tab, std::vector<std::string> chosen)
{
    // std::string compares its bytes as unsigned char; equal paths keep their order.
    std::stable_sort(chosen.begin(), chosen.end());
    std::array<std::string, GerberTab::kFileRows> files;
    const int taken = int(std::min<std::size_t>(chosen.size(), GerberTab::kFileRows));
    for (int i = 0; i < taken; ++i) files[std::size_t(i)] = chosen[std::size_t(i)];
    tab.setFiles(files, taken);
    return int(chosen.size()) - taken;
}

int appendGerberFiles(GerberTab& tab, const std::vector<std::string>& files)
{
    // Finds the last row holding a path. Empty rows before it stay empty, because new files go
    // only after it.
    int last = 0;
    for (int row = 1; row <= GerberTab::kFileRows; ++row)
        if (!tab.paths[std::size_t(row)].empty()) last = row;
    int row = last;
    std::size_t taken = 0;
    for (; taken < files.size() && row < GerberTab::kFileRows; ++taken) {
        ++row;
        // Column 1 onwards is cleared so that no option of a previous file remains; the file name
        // is set just after.
        for (int c = 1; c < GerberTab::kColumns; ++c) tab.cell(row, c).clear();
        tab.pageNames[std::size_t(row)].clear();
        tab.pageLabels[std::size_t(row)].clear();
        tab.paths[std::size_t(row)] = files[taken];
        tab.cell(row, GerberTab::ColFileName) = fileNamePart(files[taken]);
    }
    // For example, with row 13 the last one filled, 4 files fill rows 14 and 15 and the function
    // returns 2.
    return int(files.size() - taken);
}

PickerKind pickerForColumn(int column)
{
    switch (column) {
    case GerberTab::ColSingleOutput:
    case GerberTab::ColMirror: return PickerKind::YesNo;
    case GerberTab::ColPolarity: return PickerKind::Polarity;
    case GerberTab::ColSign1:
    case GerberTab::ColSign2:
    case GerberTab::ColSign3:
    case GerberTab::ColSign4: return PickerKind::Sign;
    case GerberTab::ColMember1:
    case GerberTab::ColMember2:
    case GerberTab::ColMember3:
    case GerberTab::ColMember4: return PickerKind::Composite;
    // Any column not listed, including the file name column, has no picker.
    default: return PickerKind::None;
    }
}

std::string yesNoPickerCaption(int column)
{
    // Every column other than the mirror column gets the single-output caption.
    return column == GerberTab::ColMirror ? "ミラー" : "単独出力";
}

const std::vector<std::string>& pickerEntries(PickerKind kind)
{
    // Each list starts with an empty entry. The composite numbers are two characters wide, " 1" to
    // "15".
    static const std::vector<std::string> kComposite = {
        "", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10", "11", "12", "13", "14", "15"};
    static const std::vector<std::string> kYesNo = {"", GerberTab::kYes, GerberTab::kNo};
    static const std::vector<std::string> kPolarity = {"", GerberTab::kPositive, GerberTab::kNegative};
    static const std::vector<std::string> kSign = {"", GerberTab::kPlus, GerberTab::kMinus};
    static const std::vector<std::string> kNone;
    switch (kind) {
    case PickerKind::Composite: return kComposite;
    case PickerKind::YesNo: return kYesNo;
    case PickerKind::Polarity: return kPolarity;
    case PickerKind::Sign: return kSign;
    default: return kNone;
    }
}

void applyPickerResult(MainModel& model, int row, int column)
{
    // An empty result empties the cell, so closing a picker without a choice clears it.
    model.gerber.cell(row, column) = model.pickerResult;
    model.pickerResult.clear();
}

// Only digits and "."; nothing here stops a second ".".
bool scaleBoxAccepts(char32_t c) { return (c >= U'0' && c <= U'9') || c == U'.'; }

// Only the offset boxes let "-" and backspace through.
bool offsetBoxAccepts(char32_t c) { return scaleBoxAccepts(c) || c == U'-' || c == U'\b'; }

void selectDrillFiles(DrillTab& tab, const std::vector<std::string>& chosen)
{
    tab.drillFiles = chosen;
    tab.compositionList.assign(chosen.size(), std::string());
    // Page names and labels are dropped as well, because they describe the files set before.
    tab.pageNames.clear();
    tab.pageLabels.clear();
}

void appendDrillFiles(DrillTab& tab, const std::vector<std::string>& files)
{
    // The composition list is first brought to the drill list's length, so the entries appended
    // next line up with their drill files.
    tab.compositionList.resize(tab.drillFiles.size());
    for (const std::string& f : files) {
        tab.drillFiles.push_back(f);
        tab.compositionList.emplace_back();
    }
}

bool setComposition(DrillTab& tab, int index, const std::string& gerberPath)
{
    // Nothing changes when the index is out of range, not even the button state.
    if (index < 0 || std::size_t(index) >= tab.drillFiles.size()) return false;
    // The two lists are kept the same length whatever happened before.
    tab.compositionList.resize(tab.drillFiles.size());
    tab.compositionList[std::size_t(index)] = gerberPath;
    // The buttons are enabled once any composition has been set; nothing here disables them again.
    tab.compositionButtonsEnabled = true;
    return true;
}

}  // namespace perlido
