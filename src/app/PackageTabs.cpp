// PackageTabs: a package's files onto the tabs.
#include "app/PackageTabs.h"

#include "drill/DrillTab.h"
#include "job/GerberTab.h"
#include "platform/Paths.h"

namespace perlido {

// Every Gerber file is taken, in the package's own order, and every drill file is taken.
PackageLayout defaultLayout(const FabPackage& package)
{
    PackageLayout layout;
    for (std::size_t i = 0; i < package.gerberFiles().size(); ++i) layout.gerberOrder.push_back(i);
    layout.gerberTaken.assign(package.gerberFiles().size(), true);
    layout.drillTaken.assign(package.drillFiles().size(), true);
    return layout;
}

// Gives each order position its grid row: taken positions are numbered from 1 in order, and 0
// marks a position that is not taken or does not fit. For example, taken [yes, no, yes] gives [1,
// 0, 2]. With 17 files taken, the last two get 0.
std::vector<int> layoutRows(const PackageLayout& layout)
{
    std::vector<int> rows(layout.gerberOrder.size(), 0);
    int row = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i < layout.gerberTaken.size() && layout.gerberTaken[i] && row < GerberTab::kFileRows) rows[i] = ++row;
    return rows;
}

// Returns how many taken Gerber files did not fit in the grid. Positions that are not taken, or
// that point past the package's list, are skipped without being counted.
int fillTabsFromPackage(const FabPackage& package, const PackageLayout& layout, GerberTab& gerber, DrillTab& drill)
{
    const std::vector<PackageMember>& gerbers = package.gerberFiles();
    gerber.clearFiles();
    const std::vector<int> rows = layoutRows(layout);
    int left = 0;
    for (std::size_t i = 0; i < layout.gerberOrder.size(); ++i) {
        if (i >= layout.gerberTaken.size() || !layout.gerberTaken[i] || layout.gerberOrder[i] >= gerbers.size()) continue;
        if (rows[i] == 0) {
            ++left;
            continue;
        }
        const PackageMember& m = gerbers[layout.gerberOrder[i]];
        const int row = rows[i];
        gerber.paths[std::size_t(row)] = m.path;
        gerber.cell(row, GerberTab::ColFileName) = m.fileName();
        gerber.pageNames[std::size_t(row)] = m.pageName();
        // The label is the layer function's short name when the function is known, otherwise the
        // file name.
        gerber.pageLabels[std::size_t(row)] = m.function.known() ? m.function.shortName() : m.fileName();
        if (m.function.negative) gerber.cell(row, GerberTab::ColPolarity) = GerberTab::kNegative;
        // Bottom-side layers are mirrored only when the layout asks for it.
        if (layout.mirrorBottom && m.function.side == LayerSide::Bottom)
            gerber.cell(row, GerberTab::ColMirror) = GerberTab::kYes;
    }
    gerber.jobName = package.name();
    // Each file is read in the format its content shows: a package mixes no choices.
    gerber.formatChoice = FormatChoice::Auto;

    drill.drillFiles.clear();
    drill.compositionList.clear();
    drill.pageNames.clear();
    drill.pageLabels.clear();
    const std::vector<PackageMember>& drills = package.drillFiles();
    for (std::size_t i = 0; i < drills.size(); ++i) {
        // A drill file beyond the end of drillTaken counts as taken.
        if (i < layout.drillTaken.size() && !layout.drillTaken[i]) continue;
        const PackageMember& d = drills[i];
        drill.drillFiles.push_back(d.path);
        drill.pageNames.push_back(d.pageName());
        drill.pageLabels.push_back(d.function.known() ? d.function.shortName() : d.fileName());
        // copperFor gives an index into the Gerber files, or a negative value for no copper layer.
        // Without --compose, every composition entry stays empty.
        const int copper = layout.composeDrills ? package.copperFor(d) : -1;
        drill.compositionList.push_back(copper >= 0 ? gerbers[std::size_t(copper)].path : std::string());
        // The buttons are enabled as soon as one drill file is composed; this function never
        // disables them.
        if (copper >= 0) drill.compositionButtonsEnabled = true;
    }
    return left;
}

std::string ignoredFilesMessage(const FabPackage& package)
{
    const std::vector<std::string>& ignored = package.ignoredFiles();
    // Returns an empty message when every file was used, otherwise one indented line per ignored
    // name.
    if (ignored.empty()) return {};
    std::string message = fileNamePart(package.path()) + " のうち、ガーバーファイルでもドリルファイルでもない次のファイルは使いません:";
    for (const std::string& name : ignored) message += "\n  " + name;
    return message;
}

std::string tooManyLayersMessage(int found, int left)
{
    // The message states the limit as 15, so it has to be kept in step with GerberTab::kFileRows
    // by hand.
    return "ガーバーファイルは 15 個までです。パッケージの " + std::to_string(found) + " 個のファイルのうち、" +
           std::to_string(left) + " 個は読み込みませんでした。";
}

}  // namespace perlido
