// TMacro: the macro preview window: one picture filling the window, showing the title and
// the macro's primitives seven times their size on the screen around the picture's centre.
#pragma once

#include "aperture/ApertureTable.h"
#include "aperture/MacroPreviewFrame.h"

#include <QDialog>

class QLabel;

namespace perlido {

class DesktopUi;

class TMacro : public QDialog {
    Q_OBJECT
public:
    TMacro(const ApertureTable& table, DesktopUi& ui, MacroPreviewPainter painter, QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;

    // Shows the preview of a row's macro modally; a conversion failure is shown as a
    // message with the picture as far as it was painted.
    void showRow(int row);
    // The frame of the picture at the window's current size on its screen.
    MacroPreviewFrame frame() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const ApertureTable& m_table;
    DesktopUi& m_ui;
    MacroPreviewPainter m_painter;
};

}  // namespace perlido
