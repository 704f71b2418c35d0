// ParameterFile: save and load of the Gerber grid.
#include "app/ParameterFile.h"

#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace perlido {

namespace {

constexpr int kRows = GerberTab::kFileRows;

// Line index (0-based) of a cell: column by column, row by row.
int lineOf(int column, int row) { return (column - 1) * kRows + (row - 1); }

// A name from the file may only name a file in the parameter file's own folder.
bool isPlainFileName(const std::string& name)
{
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "." &&
           name != "..";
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
    saveParameterFile(*path, tab);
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
