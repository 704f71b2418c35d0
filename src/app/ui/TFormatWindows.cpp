// TGinFormat and TNinFormat: layout and binding to the format records; the groups they
// share come from TInFormatWindow.
#include "app/ui/TFormatWindows.h"

#include "platform/qt/widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace perlido {

namespace {

// Two columns of groups: the left one at x 8, the right one at x 166 (8 + 150 + 8). Each group is
// 150 wide and 62 high.
constexpr int kGroupW = 150;
constexpr int kGroupH = 62;
constexpr int kLeft = 8;
constexpr int kRight = 166;

// The "桁  数" group: two editable lists that take any typed text.
QGroupBox* digitsGroup(QWidget* parent, int y, int decimalMax, QComboBox*& integer, QComboBox*& decimal,
                       std::string& integerText, std::string& decimalText)
{
    auto* group = new QGroupBox(QStringLiteral("桁  数"), parent);
    // Spans both columns. It starts at x 8 and is 166 + 150 − 8 = 308 wide.
    group->setGeometry(kLeft, y, kRight + kGroupW - kLeft, 52);
    auto* l1 = new QLabel(QStringLiteral("整 数 部"), group);
    l1->setGeometry(12, 22, 50, 20);
    integer = new QComboBox(group);
    integer->setEditable(true);
    integer->setGeometry(64, 20, 60, 22);
    // The integer list offers 1 to 4 and the decimal list 1 to decimalMax. Both are editable, so
    // other text can be typed in as well.
    for (int i = 1; i <= 4; ++i) integer->addItem(QString::number(i));
    auto* l2 = new QLabel(QStringLiteral("小 数 部"), group);
    l2->setGeometry(160, 22, 50, 20);
    decimal = new QComboBox(group);
    decimal->setEditable(true);
    decimal->setGeometry(212, 20, 60, 22);
    for (int i = 1; i <= decimalMax; ++i) decimal->addItem(QString::number(i));
    // Every change of the edit text, typed or chosen, is written straight into the format record's
    // string. The lambdas hold references to those strings.
    QObject::connect(integer, &QComboBox::editTextChanged, group,
                     [&integerText](const QString& t) { integerText = t.toStdString(); });
    QObject::connect(decimal, &QComboBox::editTextChanged, group,
                     [&decimalText](const QString& t) { decimalText = t.toStdString(); });
    return group;
}

// Signals are blocked, so showing a value does not write it back through the editTextChanged
// bindings. A text not in the list, e.g. "7", gives index −1, which clears the selection;
// setEditText still shows the text.
void showText(QComboBox* box, const std::string& text)
{
    box->blockSignals(true);
    const int index = box->findText(qs(text));
    box->setCurrentIndex(index);
    box->setEditText(qs(text));
    box->blockSignals(false);
}

// Centred in the client width: for the format windows' width of 324 the button sits at x (324 −
// 80) / 2 = 122. Pressing it accepts the dialog.
QPushButton* closeButton(QDialog* dialog, int y, int clientWidth)
{
    auto* b = new QPushButton(QStringLiteral("閉じる"), dialog);
    b->setGeometry((clientWidth - 80) / 2, y, 80, 25);
    // With autoDefault off, the button does not become the dialog's default button when it gets
    // focus.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::accept);
    return b;
}

}  // namespace

// The window flags leave only a title bar and a close button. The window is modal.
TInFormatWindow::TInFormatWindow(const char* title, CoordinateFormat& format, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_coordinates(format)
{
    setWindowTitle(QString::fromUtf8(title));
    setModal(true);
}

// Each group writes the record as soon as a button is chosen. Index 0 maps to the first value (Mm,
// LZ, Absolute) and any other index to the second.
void TInFormatWindow::addCoordinateGroups()
{
    CoordinateFormat& f = m_coordinates;
    RadioGroupUnit = new RadioGroup("ユニット", {"ミ  リ", "インチ"}, this,
                                    [&f](int i) { f.unit = i == 0 ? Unit::Mm : Unit::Inch; });
    RadioGroupSuppress = new RadioGroup("ゼロサプレス", {"LZ", "TZ"}, this,
                                        [&f](int i) { f.suppress = i == 0 ? ZeroSuppress::LZ : ZeroSuppress::TZ; });
    RadioGroupType = new RadioGroup("座標系", {"絶対座標", "相対座標"}, this,
                                    [&f](int i) { f.type = i == 0 ? CoordType::Absolute : CoordType::Incremental; });
}

// The digits group goes at y 214, below the third row of groups (144 + 62 = 206). "閉じる" goes at y
// 276, and the window is fixed at 324 by 310.
void TInFormatWindow::addDigitsAndClose(int decimalMax)
{
    CoordinateFormat& f = m_coordinates;
    digitsGroup(this, 214, decimalMax, ComboBoxInteger, ComboBoxDecimal, f.integerDigits, f.decimalDigits);
    const int width = kRight + kGroupW + kLeft;
    ButtonClose = closeButton(this, 276, width);
    setFixedSize(width, 310);
}

// Maps each enum value back to button 0 or 1, the reverse of the mapping in addCoordinateGroups,
// and shows the stored digit texts.
void TInFormatWindow::loadCoordinateFormat()
{
    const CoordinateFormat& f = m_coordinates;
    RadioGroupUnit->display(f.unit == Unit::Mm ? 0 : 1);
    RadioGroupSuppress->display(f.suppress == ZeroSuppress::LZ ? 0 : 1);
    RadioGroupType->display(f.type == CoordType::Absolute ? 0 : 1);
    showText(ComboBoxInteger, f.integerDigits);
    showText(ComboBoxDecimal, f.decimalDigits);
}

// Left column: format, code, unit. Right column: zero suppression, coordinates, arc. The closing
// load() makes the window open on the record's current values.
TGinFormat::TGinFormat(GerberInFormat& format, QWidget* parent)
    : TInFormatWindow("ガーバー入力フォーマット", format, parent), m_format(format)
{
    GerberInFormat& f = m_format;
    RadioGroupFormat = new RadioGroup("フォーマット", {"RS274D", "RS274X"}, this,
                                      [&f](int i) { f.format = i == 0 ? GerberFormat::RS274D : GerberFormat::RS274X; });
    RadioGroupCode = new RadioGroup("コード", {"ASCII", "EBCDIC"}, this,
                                    [&f](int i) { f.code = i == 0 ? GerberCode::Ascii : GerberCode::Ebcdic; });
    addCoordinateGroups();
    RadioGroupArc = new RadioGroup("円  弧", {"全円弧", "１／４円弧"}, this,
                                   [&f](int i) { f.arc = i == 0 ? ArcMode::FullCircle : ArcMode::QuarterCircle; });
    RadioGroupFormat->setGeometry(kLeft, 8, kGroupW, kGroupH);
    RadioGroupCode->setGeometry(kLeft, 76, kGroupW, kGroupH);
    RadioGroupUnit->setGeometry(kLeft, 144, kGroupW, kGroupH);
    RadioGroupSuppress->setGeometry(kRight, 8, kGroupW, kGroupH);
    RadioGroupType->setGeometry(kRight, 76, kGroupW, kGroupH);
    RadioGroupArc->setGeometry(kRight, 144, kGroupW, kGroupH);
    // The Gerber window offers up to 6 decimal digits; the drill window offers 5.
    addDigitsAndClose(6);
    load();
}

void TGinFormat::load()
{
    const GerberInFormat& f = m_format;
    RadioGroupFormat->display(f.format == GerberFormat::RS274D ? 0 : 1);
    RadioGroupCode->display(f.code == GerberCode::Ascii ? 0 : 1);
    RadioGroupArc->display(f.arc == ArcMode::FullCircle ? 0 : 1);
    loadCoordinateFormat();
}

// Left column: code, unit, zero suppression. Right column: coordinates, X0Y0, then the header
// check box where a third group would stand.
TNinFormat::TNinFormat(DrillInFormat& format, QWidget* parent)
    : TInFormatWindow("ドリル入力フォーマット", format, parent), m_format(format)
{
    DrillInFormat& f = m_format;
    RadioGroupCode = new RadioGroup("コード", {"ASCII", "EIA"}, this,
                                    [&f](int i) { f.code = i == 0 ? DrillCode::Ascii : DrillCode::Eia; });
    addCoordinateGroups();
    RadioGroupX0Y0 = new RadioGroup("X0Y0データ", {"ﾋｯﾄ認識なし", "ﾋｯﾄ認識あり"}, this,
                                    [&f](int i) { f.x0y0 = i == 0 ? X0Y0Hit::No : X0Y0Hit::Yes; });
    RadioGroupCode->setGeometry(kLeft, 8, kGroupW, kGroupH);
    RadioGroupUnit->setGeometry(kLeft, 76, kGroupW, kGroupH);
    RadioGroupSuppress->setGeometry(kLeft, 144, kGroupW, kGroupH);
    RadioGroupType->setGeometry(kRight, 8, kGroupW, kGroupH);
    RadioGroupX0Y0->setGeometry(kRight, 76, kGroupW, kGroupH);
    // The unit, zeros and digits that a file's header states replace the ones chosen here.
    CheckBoxHeader = new QCheckBox(QStringLiteral("ヘッダの書式を使う"), this);
    CheckBoxHeader->setToolTip(QStringLiteral(
        "ファイルのヘッダ（METRIC/INCH、LZ/TZ、FILE_FORMAT など）が書いている単位・ゼロサプレス・"
        "桁数で読みます。書いていないものはこの画面の設定で読みます。"));
    CheckBoxHeader->setGeometry(kRight + 4, 160, kGroupW, 30);
    // Toggling the box writes formatFromHeader into the drill record at once, as the radio groups
    // do.
    QObject::connect(CheckBoxHeader, &QCheckBox::toggled, this, [&f](bool on) { f.formatFromHeader = on; });
    addDigitsAndClose(5);
    load();
}

void TNinFormat::load()
{
    const DrillInFormat& f = m_format;
    RadioGroupCode->display(f.code == DrillCode::Ascii ? 0 : 1);
    RadioGroupX0Y0->display(f.x0y0 == X0Y0Hit::No ? 0 : 1);
    // Blocking the signal keeps load from writing the shown value back through the toggled
    // binding.
    CheckBoxHeader->blockSignals(true);
    CheckBoxHeader->setChecked(f.formatFromHeader);
    CheckBoxHeader->blockSignals(false);
    loadCoordinateFormat();
}

}  // namespace perlido
