// ParameterFile: print parameter files (.prm): the cells of the Gerber grid's columns 1 ...
// 12 for rows 1 ... 15, column by column, one cell per line (180 lines). A Gerber file in
// the parameter file's folder is named by its file name alone; one elsewhere by its full
// path, unless the user has it copied beside the parameter file when saving. On loading, a
// file is looked for beside the parameter file first, then at a full path the line gives.
#pragma once

#include "job/GerberTab.h"
#include "platform/Ui.h"

#include <string>
#include <vector>

namespace perlido {

inline constexpr const char* kParameterFilter = "印刷パラメータファイル (*.prm)|*.prm|すべてのファイル (*)|*";
inline constexpr const char* kSaveParametersTitle = "印刷ﾊﾟﾗﾒｰﾀの保存";
inline constexpr const char* kLoadParametersTitle = "印刷ﾊﾟﾗﾒｰﾀの選択";
inline constexpr const char* kMissingGerberFileMessage =
    "のファイルがありません。ロードしたパラメータファイルと同じフォルダ内にこのファイルが必要です。"
    "処理を中止します。";
// A full path in the file whose file is neither there nor beside the parameter file.
inline constexpr const char* kMissingStoredFileMessage =
    "のファイルがありません。パラメータファイルと同じフォルダにも同じ名前のファイルがありません。処理を中止します。";
inline constexpr int kParameterLines = 180;

// A row whose Gerber file lies outside the parameter file's folder.
struct OutsideFile {
    int row = 0;
    std::string path;  // full path
};
// The rows of tab whose files do not lie in the folder of the parameter file prmPath.
std::vector<OutsideFile> filesOutsideFolder(const std::string& prmPath, const GerberTab& tab);

// The question asked before saving when files lie elsewhere: Yes copies them beside the
// parameter file, No keeps their full paths, Cancel saves nothing.
std::string outsideFilesQuestion(const std::string& prmPath, const std::vector<OutsideFile>& files);

// The 180 lines of a grid, in file order.
std::vector<std::string> parameterFileLines(const GerberTab& tab);

// Writes the grid to path (code page 932, CR LF, through a temporary file), the names of
// column 1 as the cells hold them.
void saveParameterFile(const std::string& path, const GerberTab& tab);

// Writes the grid to path; files that lie in other folders are first, as the user answers,
// copied beside it (a different file of the same name there is never replaced: that row
// keeps its full path, and the user is told) or named by their full paths. False when the
// user cancels; nothing is written then.
bool saveParameterFileAsking(const std::string& path, const GerberTab& tab, Ui& ui);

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
