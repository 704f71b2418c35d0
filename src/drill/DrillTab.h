// DrillTab: the drill tab of the main window as plain data: the drill files with the Gerber
// file composed under each, and the job options. The desktop program's window shows and
// edits it; the drill print job and perlido-print read it.
#pragma once

#include <string>
#include <vector>

namespace perlido {

struct DrillTab {
    // The drill file list (full paths, printed in this order) and the CompositionList: entry
    // i is the Gerber file drawn under drill file i, or empty. Both lists keep equal lengths;
    // a missing composition entry counts as empty.
    std::vector<std::string> drillFiles;
    std::vector<std::string> compositionList;

    // How drill file i's pages are named (as the Gerber tab's pageNames and pageLabels);
    // a missing or empty entry: its path and file name.
    std::vector<std::string> pageNames;
    std::vector<std::string> pageLabels;

    bool scaleGiven = true;         // "ｽｹｰﾙ指定" / "自動ｽｹｰﾙ"
    std::string scaleText = "1.00";
    bool fixedScale = false;        // the tick box beside the scale value
    bool printTitle = true;         // "ﾀｲﾄﾙ印刷": "有り" / "無し"
    bool printRuler = false;        // the scale ruler along the bottom and left margins
    bool tilePages = false;        // "分割印刷": a board that does not fit at the given scale is tiled
    std::string offsetXText = "0";  // "ｵﾌｾｯﾄ印刷", mm on paper
    std::string offsetYText = "0";
    // The composition buttons ("ｱﾊﾟｰﾁｬﾃｰﾌﾞﾙ", "ﾌｫｰﾏｯﾄ") are enabled once a Gerber file has
    // been chosen for composition, and stay so.
    bool compositionButtonsEnabled = false;

    static const std::string& entry(const std::vector<std::string>& list, std::size_t i)
    {
        static const std::string none;
        return i < list.size() ? list[i] : none;
    }

    const std::string& composition(std::size_t i) const
    {
        static const std::string none;
        return i < compositionList.size() ? compositionList[i] : none;
    }
};

}  // namespace perlido
