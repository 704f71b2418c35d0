// TDiff: the window that sets up a comparison of two revisions of a board: a list of the
// old revision's files and one of the new revision's (each a package, a folder, or Gerber
// files), and the comparison's options. The comparison itself runs for the preview.
#pragma once

#include "job/DiffJob.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QSpinBox;

namespace perlido {

class DesktopUi;

class TDiff : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "比較";

    TDiff(DesktopUi& ui, QWidget* parent = nullptr);

    enum class Side { Old, New };
    QListWidget* list(Side side) const { return side == Side::Old ? OldList : NewList; }
    // The files of a side in the list's order; setting them replaces the list.
    std::vector<std::string> files(Side side) const;
    void setFiles(Side side, const std::vector<std::string>& files);
    // The options as the window shows them.
    DiffOptions options() const;
    void setOptions(const DiffOptions& options);

    // Adds Gerber files through the open dialog; adds a folder or package through the
    // folder dialog.
    void addFiles(Side side);
    void addFolder(Side side);
    void removeSelected(Side side);

    QListWidget* OldList = nullptr;
    QListWidget* NewList = nullptr;
    QSpinBox* Tolerance = nullptr;
    QCheckBox* DiffPages = nullptr;
    QCheckBox* AllLayers = nullptr;

private:
    // A side can be compared: one package alone, or Gerber files only.
    bool checkSide(Side side);

    DesktopUi& m_ui;
};

}  // namespace perlido
