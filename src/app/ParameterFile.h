// ParameterFile: print parameter files (.prm): the cells of the Gerber grid's columns 1 ...
// 12 for rows 1 ... 15, column by column, one cell per line (180 lines). On loading, the
// named Gerber files must lie in the parameter file's folder.
#pragma once

#include "job/GerberTab.h"
#include "platform/Ui.h"

#include <string>
#include <vector>

namespace perlido {

inline constexpr const char* kParameterFilter = "Parameter Files(*.prm)|*.prm|All Files(*.*)|*.*";
inline constexpr const char* kSaveParametersTitle = "印刷ﾊﾟﾗﾒｰﾀの保存";
inline constexpr const char* kLoadParametersTitle = "印刷ﾊﾟﾗﾒｰﾀの選択";
inline constexpr const char* kMissingGerberFileMessage =
    "のファイルがありません。ロードしたパラメータファイルと同じフォルダ内にこのファイルが必要です。"
    "処理を中止します。";
inline constexpr int kParameterLines = 180;

// The 180 lines of a grid, in file order.
std::vector<std::string> parameterFileLines(const GerberTab& tab);

// Writes the grid to path (code page 932, CR LF, through a temporary file).
void saveParameterFile(const std::string& path, const GerberTab& tab);

enum class ParameterLoadResult {
    Loaded,
    MissingGerberFile,  // the message was shown; the grid and the paths are empty
};

// Reads path into the grid and sets the path slots from the parameter file's folder.
// File failures throw PerlidoError before anything changes.
ParameterLoadResult loadParameterFile(const std::string& path, GerberTab& tab, Ui& ui);

// "ﾊﾟﾗﾒｰﾀｾｰﾌﾞ" and "ﾊﾟﾗﾒｰﾀﾛｰﾄﾞ": the dialogs, then the file. False when cancelled;
// once the file was written or read, chosenPath (when given) receives its path.
bool saveParametersWithDialog(const GerberTab& tab, Ui& ui, std::string* chosenPath = nullptr);
bool loadParametersWithDialog(GerberTab& tab, Ui& ui, std::string* chosenPath = nullptr);

}  // namespace perlido
