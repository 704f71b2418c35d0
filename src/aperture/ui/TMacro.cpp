// TMacro: the picture of the macro preview and its window.
#include "aperture/ui/TMacro.h"

#include "platform/qt/widgets/Widgets.h"
#include "platform/Errors.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtUi.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace perlido {

namespace {

// Client area of a window whose outer size is 282 x 293 with a title bar and thin frame.
constexpr int kClientWidth = 274;
constexpr int kClientHeight = 262;

}  // namespace

TMacro::TMacro(const ApertureTable& table, DesktopUi& ui, MacroPreviewPainter painter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_table(table), m_ui(ui),
      m_painter(painter)
{
    setWindowTitle(qs(kMacroPreviewCaption));
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, kClientWidth, kClientHeight);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

MacroPreviewFrame TMacro::frame() const
{
    MacroPreviewFrame f;
    f.width = width();
    f.height = height();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Millimetres per pixel of the screen: its physical size over its size in pixels, or
    // the logical resolution when the screen does not report its size.
    double mmX = 0, mmY = 0;
    if (screen && screen->geometry().width() > 0 && screen->geometry().height() > 0) {
        mmX = screen->physicalSize().width() / screen->geometry().width();
        mmY = screen->physicalSize().height() / screen->geometry().height();
    }
    const double dpiX = screen && screen->logicalDotsPerInchX() > 0 ? screen->logicalDotsPerInchX() : 96.0;
    const double dpiY = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
    f.mmPerPixelX = mmX > 0 ? mmX : 25.4 / dpiX;
    f.mmPerPixelY = mmY > 0 ? mmY : 25.4 / dpiY;
    return f;
}

void TMacro::showRow(int row)
{
    const MacroPreviewFrame f = frame();
    QImage picture(f.width, f.height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    std::string failure;
    {
        QPainter painter(&picture);
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        QtCanvas canvas(painter, screen ? int(screen->logicalDotsPerInchY() + 0.5) : 96);
        try {
            m_painter(m_table, row, canvas, f);
        } catch (const PerlidoError& e) {
            failure = e.what();
        }
    }
    Image1->setPixmap(QPixmap::fromImage(picture));
    if (!failure.empty()) {
        // What was painted stays visible behind the message.
        show();
        m_ui.messageDlg(failure, MsgType::Error, MsgButtons::Ok);
    }
    m_ui.execModal(*this);
    // Every showing starts from a blank picture.
    Image1->clear();
}

void TMacro::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
    }
}

}  // namespace perlido
