// OnScreen: windows kept inside the screen.
#include "platform/qt/widgets/OnScreen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace perlido {

QRect keptInside(const QRect& frame, const QRect& area)
{
    if (area.isEmpty()) return frame;
    QRect r = frame;
    // Right and bottom first, so that a frame larger than the area keeps its top-left
    // corner (its title bar) in view.
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    return r;
}

void keepOnScreen(QWidget* window)
{
    if (!window || !window->isWindow()) return;
    const QRect frame = window->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // A window that may be resized and is larger than the area is made to fit it first.
    const QSize room = area.size() - (frame.size() - window->size());
    const bool fixed = window->minimumSize() == window->maximumSize();
    if (!fixed && (window->width() > room.width() || window->height() > room.height()))
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
    const QRect now = window->frameGeometry();
    const QRect inside = keptInside(now, area);
    if (inside.topLeft() != now.topLeft()) window->move(window->pos() + (inside.topLeft() - now.topLeft()));
}

void OnScreenGuard::install()
{
    static OnScreenGuard* guard = nullptr;
    if (guard || !qApp) return;
    guard = new OnScreenGuard(qApp);
    qApp->installEventFilter(guard);
}

bool OnScreenGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Menus and tool tips place themselves.
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip) {
            // After the window's own showing, which may centre it on its owner.
            QPointer<QWidget> window(widget);
            QTimer::singleShot(0, widget, [window] { keepOnScreen(window); });
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace perlido
