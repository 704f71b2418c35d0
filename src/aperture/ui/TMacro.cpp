// TMacro: the picture of the macro preview and its window.
#include "aperture/ui/TMacro.h"

#include "platform/qt/widgets/Widgets.h"
#include "platform/Errors.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtUi.h"

#include <QGuiApplication>
#include <QRect>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace perlido {

namespace {

// Client area of a window whose outer size is 282 x 293 with a title bar and thin frame.
constexpr int kClientWidth = 274;
constexpr int kClientHeight = 262;
// Around the shape: the title line above it, the scale line below it, and a margin.
constexpr int kTitleBand = 18;
constexpr int kScaleBand = 18;
constexpr int kMargin = 10;
// The magnification the painter draws with, for a frame of the screen's own pixel size.
constexpr double kPainterMagnification = 7.0;

// The box of everything drawn but the texts.
class BoundsCanvas : public Canvas {
public:
    bool empty() const { return m_empty; }
    int left() const { return m_left; }
    int right() const { return m_right; }
    int top() const { return m_top; }
    int bottom() const { return m_bottom; }

protected:
    void doLineTo(Point from, Point to) override
    {
        const int reach = std::max(1, pen.width) / 2;
        add(from.x - reach, from.y - reach);
        add(to.x + reach, to.y + reach);
        add(from.x + reach, from.y + reach);
        add(to.x - reach, to.y - reach);
    }
    void doEllipse(int x1, int y1, int x2, int y2) override { box(x1, y1, x2, y2); }
    void doRectangle(int x1, int y1, int x2, int y2) override { box(x1, y1, x2, y2); }
    void doPolygon(const Point* points, int count) override
    {
        for (int i = 0; i < count; ++i) add(points[i].x, points[i].y);
    }
    void doPolyPolygon(const Point* points, const int* counts, int polygons) override
    {
        int n = 0;
        for (int i = 0; i < polygons; ++i) n += counts[i];
        doPolygon(points, n);
    }
    void doArc(int x1, int y1, int x2, int y2, int, int, int, int) override { box(x1, y1, x2, y2); }
    void doPie(int x1, int y1, int x2, int y2, int, int, int, int) override { box(x1, y1, x2, y2); }
    void doTextOut(int, int, const std::string&) override {}

private:
    void box(int x1, int y1, int x2, int y2)
    {
        add(x1, y1);
        add(x2, y2);
    }
    void add(int x, int y)
    {
        if (m_empty) {
            m_left = m_right = x;
            m_top = m_bottom = y;
            m_empty = false;
            return;
        }
        m_left = std::min(m_left, x);
        m_right = std::max(m_right, x);
        m_top = std::min(m_top, y);
        m_bottom = std::max(m_bottom, y);
    }
    bool m_empty = true;
    int m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
};

// The macro's name: its first line, which the shape "Macro n" points to.
std::string macroName(const ApertureTable& table, const std::string& shape)
{
    const std::size_t digits = shape.find_first_of("0123456789");
    if (digits == std::string::npos) return {};
    int line = 0;
    for (std::size_t i = digits; i < shape.size() && std::isdigit(static_cast<unsigned char>(shape[i])); ++i) {
        line = line * 10 + (shape[i] - '0');
        if (line > 1000000) return {};
    }
    return table.macroLine(line);  // empty outside the lines
}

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

MacroPreviewFrame TMacro::fittedFrame(int row) const
{
    MacroPreviewFrame f = frame();
    m_magnification = kPainterMagnification;
    // The shape drawn once as it would be, to see how far it reaches from the centre.
    BoundsCanvas bounds;
    try {
        m_painter(m_table, row, bounds, f);
    } catch (const PerlidoError&) {
        // The drawing shows the failure; the part measured is fitted.
    }
    if (bounds.empty()) return f;
    const double cx = f.width / 2.0, cy = f.height / 2.0;
    const double reachX = std::max({std::abs(bounds.left() - cx), std::abs(bounds.right() - cx), 1.0});
    const double reachY = std::max({std::abs(bounds.top() - cy), std::abs(bounds.bottom() - cy), 1.0});
    // The shape stays about its origin, the flash point; the larger reach decides.
    const double roomX = f.width / 2.0 - kMargin;
    const double roomY = f.height / 2.0 - std::max(kTitleBand, kScaleBand) - kMargin;
    const double shrink = std::max(reachX / roomX, reachY / roomY);
    f.mmPerPixelX *= shrink;
    f.mmPerPixelY *= shrink;
    m_magnification = kPainterMagnification / shrink;
    return f;
}

QString TMacro::scaleText(double magnification)
{
    const int decimals = magnification >= 100 ? 0 : magnification >= 10 ? 1 : 2;
    return QStringLiteral("表示倍率 %1 倍（画面上の大きさ / 実寸）").arg(magnification, 0, 'f', decimals);
}

void TMacro::showRow(int row)
{
    const std::string name = macroName(m_table, m_table.shape(row));
    setWindowTitle(qs(name.empty() ? std::string(kMacroPreviewCaption) : std::string(kMacroPreviewCaption) + " - " + name));
    const MacroPreviewFrame f = fittedFrame(row);
    QImage picture(f.width, f.height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    std::string failure;
    {
        QPainter painter(&picture);
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        {
            QtCanvas canvas(painter, screen ? int(screen->logicalDotsPerInchY() + 0.5) : 96);
            try {
                m_painter(m_table, row, canvas, f);
            } catch (const PerlidoError& e) {
                failure = e.what();
            }
        }
        painter.setPen(Qt::darkGray);
        painter.drawText(QRect(4, f.height - kScaleBand, f.width - 8, kScaleBand), Qt::AlignLeft | Qt::AlignVCenter,
                         scaleText(m_magnification));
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
