// TSel: list pickers.
#include "platform/qt/widgets/TSel.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace perlido {

namespace {
constexpr int kEntryHeight = 16;
constexpr int kWidth = 96;
// Beside the caption, a title bar holds the window's icon and its close box.
constexpr int kTitleBarRoom = 110;
}  // namespace

TSel::TSel(const std::string& caption, const std::vector<std::string>& entries, std::string& resultField,
           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_result(resultField)
{
    setModal(true);
    ListBox1 = new QListWidget(this);
    for (const std::string& e : entries) {
        auto* item = new QListWidgetItem(QString::fromUtf8(e.c_str()), ListBox1);
        item->setSizeHint(QSize(kWidth - 8, kEntryHeight));
    }
    ListBox1->setUniformItemSizes(true);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listHeight = int(entries.size()) * kEntryHeight + 4;
    setCaption(caption);
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
}

void TSel::setCaption(const std::string& caption)
{
    const QString title = QString::fromUtf8(caption.c_str());
    setWindowTitle(title);
    // As wide as the list, or as its caption needs to be read whole in the title bar.
    const int width = std::max(kWidth, fontMetrics().horizontalAdvance(title) + kTitleBarRoom);
    ListBox1->setGeometry(2, 2, width - 4, m_listHeight);
    setFixedSize(width, m_listHeight + 4);
}

void TSel::choose(int index)
{
    if (index < 0 || index >= ListBox1->count()) return;
    ListBox1->setCurrentRow(index);
    m_result = ListBox1->item(index)->text().toStdString();
    accept();
}

bool TSel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // A press below the last entry hits no entry and chooses nothing.
            if (QListWidgetItem* item = ListBox1->itemAt(mouse->position().toPoint())) choose(ListBox1->row(item));
            return true;
        }
    }
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter takes the highlighted entry; with none highlighted there is nothing to
            // confirm and the picker stays open.
            if (ListBox1->currentRow() >= 0) choose(ListBox1->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    ListBox1->setFocus();
}

}  // namespace perlido
