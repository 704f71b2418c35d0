// TGinFormat and TNinFormat: the Gerber and drill input format windows. Radio groups and
// the two digit boxes edit the program-wide GerberInFormat and DrillInFormat directly;
// "閉じる" closes the window.
#pragma once

#include "drill/DrillInFormat.h"
#include "gerber/GerberInFormat.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace perlido {

class RadioGroup;

// What both format windows have: the unit, zero suppression and coordinate groups and the
// "桁  数" group bound to the record's coordinate format, and "閉じる".
class TInFormatWindow : public QDialog {
    Q_OBJECT
public:
    RadioGroup* RadioGroupUnit = nullptr;     // "ユニット"
    RadioGroup* RadioGroupSuppress = nullptr; // "ゼロサプレス"
    RadioGroup* RadioGroupType = nullptr;     // "座標系"
    QComboBox* ComboBoxInteger = nullptr;     // "整 数 部"
    QComboBox* ComboBoxDecimal = nullptr;     // "小 数 部"
    QPushButton* ButtonClose = nullptr;       // "閉じる"

protected:
    TInFormatWindow(const char* title, CoordinateFormat& format, QWidget* parent);
    // The unit, zero suppression and coordinate groups, made in that order.
    void addCoordinateGroups();
    // The digits group (decimal digits 1 ... decimalMax), "閉じる" and the window's size.
    void addDigitsAndClose(int decimalMax);
    // Shows the coordinate format's current values.
    void loadCoordinateFormat();

private:
    CoordinateFormat& m_coordinates;
};

class TGinFormat : public TInFormatWindow {
    Q_OBJECT
public:
    TGinFormat(GerberInFormat& format, QWidget* parent = nullptr);

    // Shows the format's current values.
    void load();

    RadioGroup* RadioGroupFormat = nullptr;   // "フォーマット"
    RadioGroup* RadioGroupCode = nullptr;     // "コード"
    RadioGroup* RadioGroupArc = nullptr;      // "円  弧"

private:
    GerberInFormat& m_format;
};

class TNinFormat : public TInFormatWindow {
    Q_OBJECT
public:
    TNinFormat(DrillInFormat& format, QWidget* parent = nullptr);

    // Shows the format's current values.
    void load();

    RadioGroup* RadioGroupCode = nullptr;     // "コード"
    RadioGroup* RadioGroupX0Y0 = nullptr;     // "X0Y0データ"
    QCheckBox* CheckBoxHeader = nullptr;      // "ヘッダの書式を使う"

private:
    DrillInFormat& m_format;
};

}  // namespace perlido
