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

class TGinFormat : public QDialog {
    Q_OBJECT
public:
    TGinFormat(GerberInFormat& format, QWidget* parent = nullptr);

    // Shows the format's current values.
    void load();

    RadioGroup* RadioGroupFormat = nullptr;   // "フォーマット"
    RadioGroup* RadioGroupCode = nullptr;     // "コード"
    RadioGroup* RadioGroupUnit = nullptr;     // "ユニット"
    RadioGroup* RadioGroupSuppress = nullptr; // "ゼロサプレス"
    RadioGroup* RadioGroupType = nullptr;     // "座標系"
    RadioGroup* RadioGroupArc = nullptr;      // "円  弧"
    QComboBox* ComboBoxInteger = nullptr;     // "整 数 部"
    QComboBox* ComboBoxDecimal = nullptr;     // "小 数 部"
    QPushButton* ButtonClose = nullptr;

private:
    GerberInFormat& m_format;
};

class TNinFormat : public QDialog {
    Q_OBJECT
public:
    TNinFormat(DrillInFormat& format, QWidget* parent = nullptr);

    void load();

    RadioGroup* RadioGroupCode = nullptr;     // "コード"
    RadioGroup* RadioGroupUnit = nullptr;     // "ユニット"
    RadioGroup* RadioGroupSuppress = nullptr; // "ゼロサプレス"
    RadioGroup* RadioGroupType = nullptr;     // "座標系"
    RadioGroup* RadioGroupX0Y0 = nullptr;     // "X0Y0データ"
    QCheckBox* CheckBoxHeader = nullptr;      // "ヘッダの書式を使う"
    QComboBox* ComboBoxInteger = nullptr;
    QComboBox* ComboBoxDecimal = nullptr;
    QPushButton* ButtonClose = nullptr;

private:
    DrillInFormat& m_format;
};

}  // namespace perlido
