// TSizeIn: the size input of the aperture table: the row's D code label and an editable
// size box that takes only digits, "-" and "."; "Ｏ  Ｋ" or Enter hands the box's text
// back once it fits the form of the row's shape (else a message says what is wrong and the
// window stays), "キャンセル" puts back the text it opened with, Escape and the close box
// keep what was typed without handing it back.
#pragma once

#include "aperture/CellEditing.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace perlido {

class DesktopUi;

class TSizeIn : public QDialog {
    Q_OBJECT
public:
    explicit TSizeIn(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;      // "ＤｺｰﾄﾞＮｏ．"
    QLabel* Label2 = nullptr;      // the row's D code label
    QLabel* Label3 = nullptr;      // "サイズ"
    QLineEdit* Edit1 = nullptr;    // the size box
    QLabel* FormHint = nullptr;    // the form of the size for the row's shape, beside the box
    QPushButton* Button1 = nullptr;  // "Ｏ  Ｋ"
    QPushButton* Button2 = nullptr;  // "キャンセル"

    // Shows the window modally on input and returns how it was closed; input's box then
    // holds the size box's text.
    SizeInput::Closed run(SizeInput& input, DesktopUi& ui);

protected:
    void showEvent(QShowEvent* event) override;

private:
    SizeInput::Closed m_closed = SizeInput::Closed::Escape;
    std::string m_shape;      // the row's shape, while the window is up
    DesktopUi* m_ui = nullptr;
};

}  // namespace perlido
