// Widgets: base font, icon, radio groups, key filters and swatches.
#include "platform/qt/widgets/Widgets.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace perlido {

// Registers the name substitutions before the font is built, so the requested names resolve to the
// IPA fonts when the font is matched. Both the full-width and half-width spellings of each name
// are mapped.
void applyBaseFont()
{
    // The windows name the fonts of the system they were designed on; the IPA fonts stand in.
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("MS Pゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("MS ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    // Pixel size rather than point size, so text height does not follow the screen's DPI setting.
    font.setPixelSize(12);
    QApplication::setFont(font);
}

QPixmap programPixmap(int size)
{
    QPixmap pixmap(size, size);
    // The transparent fill lets the area outside the rounded board show whatever lies behind the
    // icon.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing is laid out on a 32-unit grid scaled by u. At size 16, u is 0.5, so the board
    // spans 1 to 15 pixels.
    const double u = size / 32.0;
    p.setPen(QPen(QColor(0, 70, 0), 1.5 * u));
    p.setBrush(QColor(20, 120, 40));
    p.drawRoundedRect(QRectF(2 * u, 4 * u, 28 * u, 24 * u), 2 * u, 2 * u);
    p.setPen(QPen(QColor(230, 180, 60), 2.5 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(8 * u, 10 * u), QPointF(16 * u, 10 * u), QPointF(22 * u, 16 * u),
                              QPointF(22 * u, 22 * u)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 200, 80));
    p.drawEllipse(QPointF(8 * u, 10 * u), 3 * u, 3 * u);
    p.drawEllipse(QPointF(22 * u, 22 * u), 3 * u, 3 * u);
    p.drawRect(QRectF(6 * u, 19 * u, 5 * u, 5 * u));
    // Small board-coloured dots drawn over the two gold pads leave them looking drilled, which is
    // why they come last.
    p.setBrush(QColor(20, 120, 40));
    p.drawEllipse(QPointF(8 * u, 10 * u), 1.2 * u, 1.2 * u);
    p.drawEllipse(QPointF(22 * u, 22 * u), 1.2 * u, 1.2 * u);
    return pixmap;
}

QIcon programIcon()
{
    QIcon icon;
    // Several drawn sizes let QIcon pick the nearest one instead of scaling a single pixmap.
    for (int size : {16, 32, 48, 64}) icon.addPixmap(programPixmap(size));
    return icon;
}

// ---------------------------------------------------------------- RadioGroup

RadioGroup::RadioGroup(const std::string& caption, const std::vector<std::string>& choices, QWidget* parent,
                       std::function<void(int)> choose)
    : QGroupBox(qs(caption), parent), m_choose(std::move(choose))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 6, 4);
    layout->setSpacing(2);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto* b = new QRadioButton(qs(choices[i]), this);
        layout->addWidget(b);
        m_buttons.push_back(b);
        // i is captured by value for each button. toggled fires for the button turned off as well
        // as the one turned on, so only on runs the action.
        connect(b, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && m_choose) m_choose(int(i));
        });
    }
    layout->addStretch(1);
}

void RadioGroup::select(int index)
{
    // setChecked on a button already checked emits no toggled. The action is called directly here,
    // so select always runs it, as its contract says.
    if (m_buttons[std::size_t(index)]->isChecked()) {
        if (m_choose) m_choose(index);
        return;
    }
    m_buttons[std::size_t(index)]->setChecked(true);
}

void RadioGroup::display(int index)
{
    // Signals are blocked on every button because auto-exclusive unchecking of the old button also
    // emits toggled. Neither signal reaches the action.
    for (QRadioButton* b : m_buttons) b->blockSignals(true);
    m_buttons[std::size_t(index)]->setChecked(true);
    for (QRadioButton* b : m_buttons) b->blockSignals(false);
}

// ---------------------------------------------------------------- KeyFilter

KeyFilter::KeyFilter(std::function<bool(char32_t)> accepts, QObject* parent)
    : QObject(parent), m_accepts(std::move(accepts))
{
}

void KeyFilter::attach(QLineEdit* box)
{
    box->installEventFilter(this);
    // Input-method text arrives as input-method events, not key presses, so without this it would
    // bypass the filter.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Backspace counts as a character. Other keys whose text is a control code
        // (Delete, Enter, Escape, Tab, Ctrl+A, Ctrl+C ...) produce no character: they
        // pass, as do the arrows, Home and End, which have no text at all.
        if (key->key() == Qt::Key_Backspace) return !m_accepts(U'\b') || QObject::eventFilter(watched, event);
        const QList<uint> codes = key->text().toUcs4();
        for (uint c : codes)
            if (c >= 0x20 && c != 0x7f && !m_accepts(char32_t(c))) return true;  // discarded
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- ColourSwatch

ColourSwatch::ColourSwatch(int tag, QWidget* parent) : QFrame(parent), m_tag(tag)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatch::setColour(Colour colour)
{
    m_colour = colour;
    update();
}

void ColourSwatch::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    // The base handler runs first, then the tag tells the receiver which swatch was pressed.
    emit clicked(m_tag);
}

void ColourSwatch::paintEvent(QPaintEvent* event)
{
    {
        // The painter is scoped so it ends before QFrame::paintEvent opens its own painter on the
        // same widget. The frame then draws over the fill's edge.
        QPainter p(this);
        p.fillRect(contentsRect(), QColor(redOf(m_colour), greenOf(m_colour), blueOf(m_colour)));
    }
    QFrame::paintEvent(event);
}

}  // namespace perlido

namespace perlido {

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QVariant background = index.data(Qt::BackgroundRole);
    // Background first, then any selection highlight over it, so selected cells show the palette
    // colour.
    if (background.canConvert<QBrush>()) painter->fillRect(option.rect, background.value<QBrush>());
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) painter->fillRect(option.rect, option.palette.highlight());
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect box = option.rect.adjusted(2, 0, 0, 0);
    QString text = index.data(Qt::DisplayRole).toString();
    // Elided to the box less one pixel. With ElideNone the clip rectangle cuts the overflowing
    // text instead.
    if (m_elide != Qt::ElideNone) text = QFontMetrics(option.font).elidedText(text, m_elide, box.width() - 1);
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

}  // namespace perlido
