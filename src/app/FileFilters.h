// FileFilters: the file type lists of the desktop program's open dialogs, in the
// "description|patterns|..." form of a FileDialogRequest.
#pragma once

#include <string>
#include <vector>

namespace perlido {

// The extensions CAD tools give their Gerber files (KiCad, Altium, Eagle, OrCAD, PADS and
// others), lower case and without the dot.
const std::vector<std::string>& gerberFileExtensions();

// The Gerber dialogs' list: first (and chosen when the dialog opens) every extension a CAD
// tool writes, then the single extensions as they always were, then every file. The
// dialog matches the extensions whatever their case.
std::string gerberOpenFilter();
// The drill dialog's list: every drill extension first, the single ones, every file.
std::string drillOpenFilter();

}  // namespace perlido
