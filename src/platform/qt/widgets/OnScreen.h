// OnScreen: every window of the program opens inside the usable area of its screen (the
// screen less its panels and docks), whatever position its owner or its own centring gave.
#pragma once

#include <QObject>
#include <QRect>

class QWidget;

namespace perlido {

// Where a window's frame goes so that it lies inside area: moved by the least amount, and
// with its top-left corner in the area when the frame is larger than the area.
QRect keptInside(const QRect& frame, const QRect& area);

// Moves a shown window into the available area of the screen it is on (or the nearest),
// first making a resizable window that is larger than the area fit it.
void keepOnScreen(QWidget* window);

// Watches the whole application: each window, when shown, is moved inside its screen
// once its own showing (its centring) is done.
class OnScreenGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Installs one guard on the application.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace perlido
