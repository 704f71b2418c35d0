// TScreenSize: the bar, the window and the pixels per inch it gives.
#include "app/ui/TScreenSize.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace perlido {

namespace {

// These bounds, in screen pixels, limit every length setLength accepts. For a 100 mm rule they
// allow about 12.7 to 406.4 dpi (50 / 3.937 and 1600 / 3.937).
constexpr int kMinLength = 50;
constexpr int kMaxLength = 1600;

}  // namespace

ScreenBar::ScreenBar(QWidget* parent) : QWidget(parent)
{
    // Strong focus lets the bar take the arrow keys once it has focus; the dialog's constructor
    // gives it focus at the end.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(56);
    setCursor(Qt::SizeHorCursor);
}

void ScreenBar::setLength(int pixels)
{
    pixels = std::clamp(pixels, kMinLength, kMaxLength);
    // No repaint and no lengthChanged when the clamped value is unchanged. Because m_length starts
    // at 0, below kMinLength, the first call always emits.
    if (pixels == m_length) return;
    m_length = pixels;
    // The widget is kept at least the bar plus a kLeft margin on each side, so the layout cannot
    // clip the right end. For example, 378 pixels gives a minimum width of 410.
    setMinimumWidth(kLeft * 2 + m_length);
    update();
    emit lengthChanged(m_length);
}

void ScreenBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int top = 12, h = 20;
    p.fillRect(QRect(kLeft, top, m_length, h), QColor(40, 90, 180));
    // Both ends marked with a line, to lay the rule's marks against.
    p.setPen(QPen(Qt::black, 1));
    // The two end lines run from y 2 to 42, below and above the bar, at x = kLeft and x = kLeft +
    // m_length.
    p.drawLine(kLeft, 2, kLeft, top + h + 10);
    p.drawLine(kLeft + m_length, 2, kLeft + m_length, top + h + 10);
}

void ScreenBar::mousePressEvent(QMouseEvent* event)
{
    // A press anywhere puts the right end under the pointer. For example, x 394.6 rounds to 395,
    // which gives a length of 379, clamped.
    if (event->button() == Qt::LeftButton) setLength(int(std::lround(event->position().x())) - kLeft);
}

void ScreenBar::mouseMoveEvent(QMouseEvent* event)
{
    // Move events carry no button in button(), so the held-buttons mask is tested: only a drag
    // with the left button held changes the length.
    if (event->buttons() & Qt::LeftButton) setLength(int(std::lround(event->position().x())) - kLeft);
}

void ScreenBar::keyPressEvent(QKeyEvent* event)
{
    // Other keys go to QWidget, so Tab and similar keys keep working.
    if (event->key() == Qt::Key_Right) setLength(m_length + 1);
    else if (event->key() == Qt::Key_Left) setLength(m_length - 1);
    else QWidget::keyPressEvent(event);
}

TScreenSize::TScreenSize(double systemDpi, std::optional<double> current, QWidget* parent)
    : QDialog(parent), m_systemDpi(systemDpi > 0 ? systemDpi : 96.0)
{
    setWindowTitle(QStringLiteral("画面の実寸合わせ"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral(
        "定規（またはカード）を画面に当て、青い棒の長さが選んだ長さと同じになるように\n"
        "棒の右端をドラッグしてください（← → キーで 1 画素ずつ動かせます）。\n"
        "合わせた値はプレビューの「実寸」に使われ、Perlido.INI に保存されます。"));
    layout->addWidget(text);
    auto* choice = new QHBoxLayout;
    RuleButton = new QRadioButton(QStringLiteral("定規で 100 mm"));
    CardButton = new QRadioButton(QStringLiteral("カードの幅 85.60 mm"));
    RuleButton->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(RuleButton);
    group->addButton(CardButton);
    choice->addWidget(RuleButton);
    choice->addWidget(CardButton);
    choice->addStretch(1);
    layout->addLayout(choice);
    Bar = new ScreenBar;
    layout->addWidget(Bar);
    DpiLabel = new QLabel;
    layout->addWidget(DpiLabel);
    auto* buttons = new QHBoxLayout;
    ResetButton = new QPushButton(QStringLiteral("システムの値に戻す"));
    OkButton = new QPushButton(QStringLiteral("OK"));
    CancelButton = new QPushButton(QStringLiteral("キャンセル"));
    buttons->addWidget(ResetButton);
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // The starting length uses the length of m_lengthMm, 100 mm, matching RuleButton being
    // checked. At 96 dpi it is lround(3.937 × 96) = 378. The lengthChanged this emits reaches
    // nothing yet, which is why the constructor calls showDpi at its end.
    const double start = current.value_or(m_systemDpi);
    Bar->setLength(int(std::lround(kRuleMm / 25.4 * start)));
    connect(Bar, &ScreenBar::lengthChanged, this, [this] { showDpi(); });
    // Changing the length to hold against keeps the screen as it stands.
    for (QRadioButton* b : {RuleButton, CardButton})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires for the button going off as well as the one going on. The handler
            // reads which button is checked, and the early return drops the off toggle.
            const double mm = CardButton->isChecked() ? kCardMm : kRuleMm;
            if (!on || mm == m_lengthMm) return;
            // The dpi is read before m_lengthMm changes, so the screen stays as measured. For
            // example, 378 px at 100 mm gives 96.01 dpi, and switching to the card gives
            // lround(3.370 × 96.01) = 324 px.
            const double dpiNow = dpi();
            m_lengthMm = mm;
            Bar->setLength(int(std::lround(m_lengthMm / 25.4 * dpiNow)));
            // This is called explicitly because setLength emits nothing when the new length equals
            // the old one.
            showDpi();
        });
    connect(OkButton, &QPushButton::clicked, this, [this] {
        m_result = dpi();
        accept();
    });
    // Reset also accepts, but leaves result() empty. Cancel rejects and leaves m_result untouched.
    connect(ResetButton, &QPushButton::clicked, this, [this] {
        m_result.reset();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    OkButton->setDefault(true);
    showDpi();
    Bar->setFocus();
}

// Pixels divided by inches: 378 / (100 / 25.4) = 96.0 dpi.
double TScreenSize::dpi() const { return Bar->length() / (m_lengthMm / 25.4); }

void TScreenSize::showDpi()
{
    DpiLabel->setText(QStringLiteral("画面: %1 dpi（システムの値: %2 dpi）")
                          .arg(dpi(), 0, 'f', 1)
                          .arg(m_systemDpi, 0, 'f', 1));
}

}  // namespace perlido
