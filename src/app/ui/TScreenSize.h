// TScreenSize: "画面の実寸合わせ", the one-time measuring of the screen. The window shows a
// bar; the user holds a rule (or a card) against the screen and drags the bar's right end
// until the bar is as long as the length chosen (100 mm on a rule, 85.60 mm, the width of
// a cash or ID card). The screen's pixels per inch follow from the bar's length; the
// preview's true size uses them instead of what the system reports.
#pragma once

#include <QDialog>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;

namespace perlido {

// The settings file's key ([Perlido Extras]) of the measured screen.
inline constexpr const char* kScreenDpiKey = "ScreenDpi";

// The bar: dragging anywhere on it, or on its right end, sets its length; the arrow keys
// lengthen and shorten it by one pixel.
class ScreenBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeft = 16;  // screen pixels before the bar starts
    explicit ScreenBar(QWidget* parent = nullptr);
    int length() const { return m_length; }  // screen pixels
    void setLength(int pixels);

signals:
    void lengthChanged(int pixels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_length = 0;
};

class TScreenSize : public QDialog {
    Q_OBJECT
public:
    // systemDpi: what the system reports; current: the screen as measured before, if it was.
    TScreenSize(double systemDpi, std::optional<double> current, QWidget* parent = nullptr);

    static constexpr double kRuleMm = 100.0;
    static constexpr double kCardMm = 85.60;

    // The pixels per inch the bar gives for the length chosen.
    double dpi() const;
    // After OK: the measured screen, or nothing when "システムの値に戻す" was chosen.
    std::optional<double> result() const { return m_result; }

    ScreenBar* Bar = nullptr;
    QRadioButton* RuleButton = nullptr;   // 100 mm
    QRadioButton* CardButton = nullptr;   // 85.60 mm
    QLabel* DpiLabel = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* ResetButton = nullptr;  // "システムの値に戻す"
    QPushButton* CancelButton = nullptr;

private:
    void showDpi();

    double m_systemDpi;
    double m_lengthMm = kRuleMm;  // the length the bar is held against
    std::optional<double> m_result;
};

}  // namespace perlido
