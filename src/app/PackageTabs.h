// PackageTabs: a board package's files put onto the Gerber and drill tabs: the Gerber
// layers into the grid's rows from the top side to the bottom, negative layers marked
// negative, bottom layers mirrored when the user asks, each page named by its function; the
// drill files onto the drill tab, each over the copper layer its holes start from when the
// user asks for composition.
#pragma once

#include "job/FabPackage.h"

#include <string>
#include <vector>

namespace perlido {

struct DrillTab;
struct GerberTab;

// What the user made of a package before it fills the tabs: the Gerber files' order and
// which files are taken (indexes into the package's lists), and the two choices.
struct PackageLayout {
    std::vector<std::size_t> gerberOrder;
    std::vector<bool> gerberTaken;  // by position in gerberOrder
    std::vector<bool> drillTaken;   // by the package's drill list
    bool mirrorBottom = false;
    bool composeDrills = false;
};

// Every file taken, in the package's order.
PackageLayout defaultLayout(const FabPackage& package);

// The grid row (1 ... 15) of each position of the layout's order; 0 for a file not taken
// or beyond the 15th row.
std::vector<int> layoutRows(const PackageLayout& layout);

// Fills both tabs from the package as laid out (their files and per-file options are
// replaced; the job options stay). Returns how many Gerber files found no row.
int fillTabsFromPackage(const FabPackage& package, const PackageLayout& layout, GerberTab& gerber, DrillTab& drill);

// The message on the files a package holds that are neither Gerber nor drill files
// (empty when there are none).
std::string ignoredFilesMessage(const FabPackage& package);

// The warning when more than 15 Gerber files were taken.
std::string tooManyLayersMessage(int found, int left);

}  // namespace perlido
