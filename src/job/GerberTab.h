// GerberTab: the Gerber tab of the main window as plain data: the file grid with its cell
// texts and path slots, the row colours and the job options. The desktop program's window
// shows and edits it; print jobs and parameter files read it.
#pragma once

#include "platform/Canvas.h"
#include "platform/Paths.h"

#include <array>
#include <string>

namespace perlido {

// The built-in file colours of Gerber rows 1 ... 15 ($00BBGGRR): lime, red, blue,
// purple, silver, olive, fuchsia, yellow, aqua, white, green, maroon, white, green, maroon.
inline constexpr std::array<Colour, 15> kDefaultRowColours = {
    0x00FF00, 0x0000FF, 0xFF0000, 0x800080, 0xC0C0C0, 0x008080, 0xFF00FF, 0x00FFFF,
    0xFFFF00, 0xFFFFFF, 0x008000, 0x000080, 0xFFFFFF, 0x008000, 0x000080,
};

// How a job chooses the format (RS-274D or RS-274X) each of its files is read in.
enum class FormatChoice {
    Auto,      // by the file's content (perlido-print's --format auto)
    Ask,       // the chosen format, but a file that holds RS-274X parameter blocks while
               // RS274D is chosen is read as RS-274X when the user says so (the desktop)
    AsChosen,  // the chosen format for every file
};

struct GerberTab {
    static constexpr int kFileRows = 15;
    static constexpr int kColumns = 13;

    // Grid columns.
    enum Column {
        ColNumber = 0, ColFileName = 1, ColSingleOutput = 2, ColMirror = 3, ColPolarity = 4,
        ColSign1 = 5, ColMember1 = 6, ColSign2 = 7, ColMember2 = 8, ColSign3 = 9, ColMember3 = 10,
        ColSign4 = 11, ColMember4 = 12,
    };

    // The cell texts the jobs compare.
    static constexpr const char* kYes = " 要";
    static constexpr const char* kNo = "不要";
    static constexpr const char* kPositive = "●";
    static constexpr const char* kNegative = "○";
    static constexpr const char* kPlus = "＋";
    static constexpr const char* kMinus = "－";

    GerberTab();

    // cells[row][column]; row 0 is the header row.
    std::array<std::array<std::string, kColumns>, kFileRows + 1> cells;
    // GerberFilePaths: slot r for row r (1 ... 15); slot 16 is never shown.
    std::array<std::string, 17> paths;
    // How a row's page is named, index 1 ... 15: pageNames in the title line and the PDF's
    // outline in place of the file's path ("F.Cu (Copper,L1,Top) board-F_Cu.gbr"),
    // pageLabels as the PDF's page label ("F.Cu"). Empty: the path and the file name, as
    // for files chosen one by one. A package of files names its pages so.
    std::array<std::string, 17> pageNames;
    std::array<std::string, 17> pageLabels;
    // The job's name as a PDF's title (a package's name); empty: the first page's.
    std::string jobName;
    // Row colours $00BBGGRR, index 1 ... 15.
    std::array<Colour, kFileRows + 1> rowColours{};

    bool scaleGiven = true;        // "ｽｹｰﾙ指定" / "自動ｽｹｰﾙ"
    std::string scaleText = "1.00";
    bool fixedScale = false;       // the check box beside the scale
    bool printTitle = true;        // "有り" / "無し"
    bool printRuler = false;       // the scale ruler along the bottom and left margins
    bool tilePages = false;        // "分割印刷": a board that does not fit at the given scale is tiled
    bool colourMode = false;       // "ﾓﾉｸﾛ" / "ｶﾗｰ"
    std::string offsetXText = "0";
    std::string offsetYText = "0";
    RegionFill regionFill = RegionFill::Solid;  // "塗潰し" / "ﾊｯﾁﾝｸﾞ"
    FormatChoice formatChoice = FormatChoice::AsChosen;

    std::string& cell(int row, int column) { return cells[std::size_t(row)][std::size_t(column)]; }
    const std::string& cell(int row, int column) const { return cells[std::size_t(row)][std::size_t(column)]; }

    // Empties every path slot and every cell of columns 1 ... 12 of the file rows.
    void clearFiles();
    // Puts files into rows 1 ... n in the given order with their names in column 1 and
    // every option empty; at most 15 files are taken.
    void setFiles(const std::array<std::string, 15>& paths, int count);
};

}  // namespace perlido
