// TVerDisp: layout of the version window.
#include "app/ui/TVerDisp.h"

#include "platform/qt/widgets/Widgets.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace perlido {

namespace {

// The logo: a strip of board with a drilled pad row and a scale bar, as a printed check
// sheet looks.
QPixmap logoPixmap(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset puts the 1-pixel antialiased border on whole pixels.
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const int pads = 8;
    for (int i = 0; i < pads; ++i) {
        // Pads are spread evenly from x 14 to w − 14. For w = 210 the step is 182 / 7 = 26, so x =
        // 14, 40, … 196.
        const double x = 14 + i * (w - 28) / double(pads - 1);
        p.drawEllipse(QPointF(x, h * 0.35), 5, 5);
    }
    // The order matters: the track goes over the black pads, and the white holes are drawn after
    // it, so the line does not cover them.
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, h * 0.35), QPointF(w - 14, h * 0.35));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < pads; ++i) {
        const double x = 14 + i * (w - 28) / double(pads - 1);
        p.drawEllipse(QPointF(x, h * 0.35), 2, 2);
    }
    // Scale bar: ten divisions.
    p.setPen(QPen(Qt::black, 1));
    const double y = h * 0.75;
    p.drawLine(QPointF(14, y), QPointF(w - 14, y));
    for (int i = 0; i <= 10; ++i) {
        // There are ten equal divisions of (w − 28) / 10, which is 18.2 px at w = 210. Ticks 0, 5
        // and 10 are 7 px tall, and the rest are 4 px.
        const double x = 14 + i * (w - 28) / 10.0;
        p.drawLine(QPointF(x, y), QPointF(x, y - (i % 5 == 0 ? 7 : 4)));
    }
    return pixmap;
}

}  // namespace

// The flags give the window only a title and a close button.
TVerDisp::TVerDisp(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("バージョン情報"));
    setModal(true);
    // Labels centre across this width, and the button sits at (290 − 75) / 2 = 107.
    const int width = 290;
    Image1 = new QLabel(this);
    Image1->setPixmap(programPixmap(32));
    Image1->setGeometry(16, 16, 32, 32);
    Image2 = new QLabel(this);
    Image2->setPixmap(logoPixmap(210, 40));
    Image2->setGeometry(64, 12, 210, 40);

    Label1 = new QLabel(QStringLiteral("Perlido"), this);
    QFont big = font();
    big.setPixelSize(27);
    big.setBold(true);
    Label1->setFont(big);
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label1->setPalette(blue);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 62, width, 36);

    Label2 = new QLabel(QString::fromLatin1(kProgramVersion), this);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setGeometry(0, 102, width, 18);

    Button1 = new QPushButton(QStringLiteral("O   K"), this);
    Button1->setGeometry((width - 75) / 2, 132, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Children are placed by fixed geometry with no layout, so the window is fixed at 290 × 168 to
    // match.
    setFixedSize(width, 168);
}

}  // namespace perlido
