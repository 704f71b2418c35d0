// PagePainter: replay of a recorded page through a scaled painter.
#include "platform/qt/PagePainter.h"

#include "platform/qt/QtCanvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace perlido {

void paintRecordedPage(QPainter& painter, const RecordingCanvas& page, QSizeF pageSize, int dpi,
                       const QTransform& pageToDevice)
{
    // The canvas changes hints, pen, brush, font and clipping; save and restore give the caller's
    // painter state back.
    painter.save();
    // combine=true puts pageToDevice on top of the painter's existing transform instead of
    // replacing it.
    painter.setTransform(pageToDevice, true);
    {
        QtCanvas canvas(painter, dpi, pageSize);
        page.replay(canvas);
    }
    painter.restore();
}

QImage pageThumbnail(const RecordingCanvas& page, QSizeF pageSize, int dpi, int maxSide)
{
    // An empty page or a maxSide below 1 gives a null image.
    if (pageSize.isEmpty() || maxSide < 1) return {};
    // The longer side is fitted to maxSide. For example, a 1000 x 2000 page with maxSide 200 gives
    // zoom 0.1 and a 100 x 200 image.
    const double zoom = double(maxSide) / std::max(pageSize.width(), pageSize.height());
    const int w = std::max(1, int(std::lround(pageSize.width() * zoom)));
    const int h = std::max(1, int(std::lround(pageSize.height() * zoom)));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintRecordedPage(painter, page, pageSize, dpi, QTransform::fromScale(zoom, zoom));
    return image;
}

}  // namespace perlido
