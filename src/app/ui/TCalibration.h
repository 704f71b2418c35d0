// TCalibration: the calibration window ("校正..." on both tabs). It prints the chosen print
// queue's calibration page, takes the frame's measured width and height and keeps the
// queue's factors in the settings, or drops them.
#pragma once

#include "app/Settings.h"
#include "platform/Ui.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace perlido {

class DesktopPrinter;

class TCalibration : public QDialog {
    Q_OBJECT
public:
    // saved runs after the factors were kept or dropped (the settings file is written then).
    TCalibration(SettingsExtras& extras, DesktopPrinter& printer, Ui& ui, std::function<void()> saved,
                 QWidget* parent = nullptr);

    // Shows the queue of the printer set-up, its frame and its factors.
    void showQueue();

    QLabel* QueueLabel = nullptr;
    QLabel* FrameLabel = nullptr;
    QLabel* FactorsLabel = nullptr;
    QLineEdit* WidthEdit = nullptr;
    QLineEdit* HeightEdit = nullptr;
    QPushButton* PrintButton = nullptr;  // "校正ページ印刷"
    QPushButton* SaveButton = nullptr;   // "保存"
    QPushButton* ClearButton = nullptr;  // "校正解除"
    QPushButton* CloseButton = nullptr;  // "閉じる"

    void printPage();
    // Keeps the factors of the measure typed; false (with a message) when it is refused.
    bool save();
    void clear();

private:
    std::string queue() const;

    SettingsExtras& m_extras;
    DesktopPrinter& m_printer;
    Ui& m_ui;
    std::function<void()> m_saved;
};

}  // namespace perlido
