// TMacro: the macro preview window (its title names the macro): one picture filling the
// window, showing the title line, the macro's primitives around the picture's centre,
// enlarged or reduced so that the shape fills the window but for a margin, and the scale
// it is shown at against its true size.
#pragma once

#include "aperture/ApertureTable.h"
#include "aperture/MacroPreviewFrame.h"

#include <QDialog>
#include <QString>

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
    // The frame the row's macro is drawn with: the screen's pixel size scaled so that the
    // shape fits the picture; magnification() then gives its scale on the screen.
    MacroPreviewFrame fittedFrame(int row) const;
    double magnification() const { return m_magnification; }
    // "表示倍率 12.5 倍（画面上の大きさ / 実寸）".
    static QString scaleText(double magnification);

protected:
    void showEvent(QShowEvent* event) override;

private:
    const ApertureTable& m_table;
    DesktopUi& m_ui;
    MacroPreviewPainter m_painter;
    mutable double m_magnification = 7.0;
};

}  // namespace perlido
