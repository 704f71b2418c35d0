// QtTextPainter: text on raster pages through the Qt canvas.
#include "platform/qt/QtTextPainter.h"

#include <algorithm>

#include "platform/qt/QtCanvas.h"

#include <QImage>
#include <QPainter>

namespace perlido {

void QtTextPainter::textOut(const PageBand& band, const Canvas& state, int x, int y, const std::string& utf8)
{
    if (band.height <= 0 || band.width <= 0) return;
    const std::lock_guard<std::mutex> hold(m_turn);
    QImage image(reinterpret_cast<uchar*>(band.pixels), band.width, band.height, qsizetype(band.width) * 4,
                 QImage::Format_RGB32);
    QPainter painter(&image);
    // Page coordinates: the band's first row is row `top` of the page.
    painter.translate(0, -band.top);
    QtCanvas canvas(painter, m_dpi);
    canvas.textOut(state.lastFont(), state.lastBrush(), x, y, utf8);
}

bool QtTextPainter::rowsOfText(int y, int pointSize, long long& top, long long& bottom) const
{
    // The font's pixel height as qtFont sets it; a line of text (its box and its glyphs) lies
    // within little more than that height below y, so a height above and three below hold it.
    const long long px = std::max<long long>((static_cast<long long>(pointSize) * m_dpi + 36) / 72, 1);
    top = y - px;
    bottom = y + 3 * px;
    return true;
}

}  // namespace perlido
