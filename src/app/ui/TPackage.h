// TPackage: the window that shows what a board package holds before it fills the tabs:
// every Gerber and drill file with its function, the grid row it goes to and where the
// function was learnt (X2, the job file, the name). The user may reorder the Gerber files,
// untick files, and choose mirrored bottom layers and drill composition.
#pragma once

#include "app/PackageTabs.h"

#include <QDialog>

class QCheckBox;
class QTreeWidget;

namespace perlido {

class TPackage : public QDialog {
    Q_OBJECT
public:
    TPackage(const FabPackage& package, QWidget* parent = nullptr);

    // The layout as the window shows it.
    PackageLayout layout() const;

    QTreeWidget* FileList = nullptr;
    QCheckBox* MirrorBottom = nullptr;
    QCheckBox* ComposeDrills = nullptr;

    // Moves the highlighted Gerber file one place up (-1) or down (+1).
    void moveCurrent(int step);
    // Shows each file's row after a change.
    void refreshRows();

private:
    const FabPackage& m_package;
    bool m_refreshing = false;
};

// Shows the window for package, starting from layout; true and the user's layout on OK.
bool choosePackageLayout(QWidget* parent, const FabPackage& package, PackageLayout& layout);

}  // namespace perlido
