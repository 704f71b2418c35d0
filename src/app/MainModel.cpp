// MainModel: settings conversion, file selection, picker results and key filters.
#include "app/MainModel.h"


#include <algorithm>

namespace perlido {

AppSettings settingsOf(const MainModel& m)
{
    AppSettings s;
    s.drillTitle = m.drill.printTitle;
    s.gerberTitle = m.gerber.printTitle;
    s.colourMode = m.gerber.colourMode;
    for (int r = 1; r <= kGerberRows; ++r) s.rowColours[std::size_t(r - 1)] = m.gerber.rowColours[std::size_t(r)];
    s.drillIn = m.drillIn;
    s.gerberIn = m.gerberIn;
    s.extras = m.settingsExtras;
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
    m.settingsExtras = s.extras;
}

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
    default: return PickerKind::None;
    }
}

std::string yesNoPickerCaption(int column)
{
    return column == GerberTab::ColMirror ? "ミラー" : "単独出力";
}

const std::vector<std::string>& pickerEntries(PickerKind kind)
{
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
    model.gerber.cell(row, column) = model.pickerResult;
    model.pickerResult.clear();
}

bool scaleBoxAccepts(char32_t c) { return (c >= U'0' && c <= U'9') || c == U'.'; }

bool offsetBoxAccepts(char32_t c) { return scaleBoxAccepts(c) || c == U'-' || c == U'\b'; }

void selectDrillFiles(DrillTab& tab, const std::vector<std::string>& chosen)
{
    tab.drillFiles = chosen;
    tab.compositionList.assign(chosen.size(), std::string());
}

bool setComposition(DrillTab& tab, int index, const std::string& gerberPath)
{
    if (index < 0 || std::size_t(index) >= tab.drillFiles.size()) return false;
    // The two lists are kept the same length whatever happened before.
    tab.compositionList.resize(tab.drillFiles.size());
    tab.compositionList[std::size_t(index)] = gerberPath;
    tab.compositionButtonsEnabled = true;
    return true;
}

}  // namespace perlido
