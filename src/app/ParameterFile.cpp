// ParameterFile: save and load of the Gerber grid.
#include "app/ParameterFile.h"

#include "platform/Errors.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace perlido {

namespace {

constexpr int kRows = GerberTab::kFileRows;

// Line index (0-based) of a cell: column by column, row by row.
int lineOf(int column, int row) { return (column - 1) * kRows + (row - 1); }

// A name from the file names a file in the parameter file's own folder ...
bool isPlainFileName(const std::string& name)
{
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "." &&
           name != "..";
}

// ... or is a full path, taken as it stands (a Windows drive path too, which is looked for beside
// the parameter file by its last part). A relative path with folders is neither.
bool isFullPath(const std::string& name)
{
    if (!name.empty() && name[0] == '/') return true;
    return name.size() > 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
           (name[2] == '\\' || name[2] == '/');
}

// The last part of a full path, after its last slash or backslash.
std::string lastPart(const std::string& path)
{
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string folderWithSlash(const std::string& path)
{
    const std::string full = fullPath(path);
    return full.substr(0, full.rfind('/') + 1);
}

bool sameBytes(const std::string& a, const std::string& b)
{
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    char ba[65536], bb[65536];
    for (;;) {
        fa.read(ba, sizeof ba);
        fb.read(bb, sizeof bb);
        if (fa.gcount() != fb.gcount() || std::memcmp(ba, bb, std::size_t(fa.gcount())) != 0) return false;
        if (!fa || !fb) return !fa && !fb;
    }
}

// Copies source to target through a temporary beside target, so that target is either
// absent or complete.
void copyBeside(const std::string& source, const std::string& target)
{
    const std::string temp = temporaryNameBeside(target);
    std::error_code ec;
    std::filesystem::copy_file(source, temp, ec);
    if (!ec) std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw PerlidoError(source + " を " + target + " にコピーできません: " + ec.message());
    }
}

}  // namespace

std::vector<std::string> parameterFileLines(const GerberTab& tab)
{
    std::vector<std::string> lines(kParameterLines);
    for (int column = 1; column <= 12; ++column)
        for (int row = 1; row <= kRows; ++row)
            lines[std::size_t(lineOf(column, row))] = tab.cell(row, column);
    return lines;
}

void saveParameterFile(const std::string& path, const GerberTab& tab)
{
    writeTextLines(path, parameterFileLines(tab));
}

std::vector<OutsideFile> filesOutsideFolder(const std::string& prmPath, const GerberTab& tab)
{
    const std::string folder = folderWithSlash(prmPath);
    std::vector<OutsideFile> outside;
    for (int row = 1; row <= kRows; ++row) {
        const std::string& path = tab.paths[std::size_t(row)];
        if (path.empty() || tab.cell(row, GerberTab::ColFileName).empty()) continue;
        const std::string full = fullPath(path);
        if (folderWithSlash(full) != folder) outside.push_back({row, full});
    }
    return outside;
}

std::string outsideFilesQuestion(const std::string& prmPath, const std::vector<OutsideFile>& files)
{
    std::string text = "次のガーバーファイルはパラメータファイル「" + fileNamePart(fullPath(prmPath)) +
                       "」と別のフォルダにあります。\n\n";
    for (const OutsideFile& f : files) text += "  " + f.path + "\n";
    text += "\nパラメータファイルと同じフォルダにコピーしますか？\n"
            "「はい」: コピーして、ファイル名で保存します\n"
            "「いいえ」: コピーせず、フルパスで保存します";
    return text;
}

bool saveParameterFileAsking(const std::string& path, const GerberTab& tab, Ui& ui)
{
    const std::vector<OutsideFile> outside = filesOutsideFolder(path, tab);
    if (outside.empty()) {
        saveParameterFile(path, tab);
        return true;
    }
    const MsgResult answer = ui.messageDlg(outsideFilesQuestion(path, outside), MsgType::Confirmation,
                                           MsgButtons::YesNoCancel);
    if (answer == MsgResult::Cancel) return false;

    GerberTab written = tab;
    std::vector<std::string> keptFullPaths;  // copies refused: another file has the name
    const std::string folder = folderWithSlash(path);
    for (const OutsideFile& f : outside) {
        std::string& name = written.cell(f.row, GerberTab::ColFileName);
        if (answer == MsgResult::Yes) {
            const std::string target = folder + fileNamePart(f.path);
            if (!fileExists(target)) {
                copyBeside(f.path, target);
                name = fileNamePart(f.path);
                continue;
            }
            if (sameBytes(f.path, target)) {
                name = fileNamePart(f.path);
                continue;
            }
            keptFullPaths.push_back(f.path);
        }
        name = f.path;
    }
    saveParameterFile(path, written);
    if (!keptFullPaths.empty()) {
        std::string text = "次のファイルは、パラメータファイルのフォルダに同じ名前の別のファイルがあるため、"
                           "コピーせずフルパスで保存しました。\n";
        for (const std::string& p : keptFullPaths) text += "\n  " + p;
        ui.messageDlg(text, MsgType::Information, MsgButtons::Ok);
    }
    return true;
}

ParameterLoadResult loadParameterFile(const std::string& path, GerberTab& tab, Ui& ui)
{
    ui.setBusy(true);
    struct BusyEnd {
        Ui& ui;
        ~BusyEnd() { ui.setBusy(false); }
    } busyEnd{ui};

    TextFileReader reader(path);  // a file that cannot be opened changes nothing
    // Blocks of 180 lines fill the grid in file order; a block that runs past the end of
    // the file leaves empty texts in the cells it has no lines for.
    std::string line;
    bool more = reader.readLine(line);
    while (more) {
        for (int column = 1; column <= 12; ++column)
            for (int row = 1; row <= kRows; ++row) {
                if (more) {
                    tab.cell(row, column) = line;
                    more = reader.readLine(line);
                } else {
                    tab.cell(row, column).clear();
                }
            }
    }

    const std::string full = fullPath(path);
    const std::string folder = full.substr(0, full.rfind('/') + 1);
    for (int row = 1; row <= kRows; ++row) {
        const std::string& name = tab.cell(row, GerberTab::ColFileName);
        std::string& slot = tab.paths[std::size_t(row)];
        if (name.empty()) {
            slot.clear();
            continue;
        }
        if (isFullPath(name)) {
            // Beside the parameter file first (a folder moved with its files), then where
            // the line says.
            const std::string beside = folder + lastPart(name);
            if (!lastPart(name).empty() && isPlainFileName(lastPart(name)) && fileExists(beside)) {
                slot = beside;
            } else if (name[0] == '/' && fileExists(name)) {
                slot = fullPath(name);
            } else {
                ui.messageDlg(name + kMissingStoredFileMessage, MsgType::Error, MsgButtons::Ok);
                tab.clearFiles();
                return ParameterLoadResult::MissingGerberFile;
            }
            tab.cell(row, GerberTab::ColFileName) = fileNamePart(slot);
            continue;
        }
        const std::string candidate = folder + name;
        if (isPlainFileName(name) && fileExists(candidate)) {
            slot = candidate;
            continue;
        }
        ui.messageDlg(candidate + kMissingGerberFileMessage, MsgType::Error, MsgButtons::Ok);
        tab.clearFiles();
        return ParameterLoadResult::MissingGerberFile;
    }
    return ParameterLoadResult::Loaded;
}

bool saveParametersWithDialog(const GerberTab& tab, Ui& ui, std::string* chosenPath)
{
    FileDialogRequest request;
    request.title = kSaveParametersTitle;
    request.filter = kParameterFilter;
    request.defaultExtension = "prm";
    request.fileName = "*.prm";
    request.kind = FileKind::Parameter;
    const std::optional<std::string> path = ui.saveFileDialog(request);
    if (!path) return false;
    if (!saveParameterFileAsking(*path, tab, ui)) return false;
    if (chosenPath) *chosenPath = *path;
    return true;
}

bool loadParametersWithDialog(GerberTab& tab, Ui& ui, std::string* chosenPath)
{
    FileDialogRequest request;
    request.title = kLoadParametersTitle;
    request.filter = kParameterFilter;
    request.defaultExtension = "prm";
    request.kind = FileKind::Parameter;
    const std::optional<std::string> path = ui.openFileDialog(request);
    if (!path) return false;
    loadParameterFile(*path, tab, ui);
    if (chosenPath) *chosenPath = *path;
    return true;
}

}  // namespace perlido
