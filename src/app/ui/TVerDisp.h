// TVerDisp: the version window: the program's icon and logo, the name "Perlido" in large
// bold blue letters, the version and "O   K", which closes it.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace perlido {

inline constexpr const char* kProgramVersion = "Ver2.0.29";

class TVerDisp : public QDialog {
    Q_OBJECT
public:
    explicit TVerDisp(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;   // the icon
    QLabel* Image2 = nullptr;   // the logo
    QLabel* Label1 = nullptr;   // "Perlido"
    QLabel* Label2 = nullptr;   // the version
    QPushButton* Button1 = nullptr;
};

}  // namespace perlido
