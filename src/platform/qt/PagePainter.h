// PagePainter: a recorded page drawn at screen resolution. The page's canvas operations are
// replayed through a QtCanvas whose painter maps page pixels onto the screen, so lines,
// flashes and texts are drawn at the size they take on screen rather than printed at the
// printer's resolution and shrunk.
#pragma once

#include "platform/RecordingCanvas.h"

#include <QImage>
#include <QSizeF>
#include <QTransform>

class QPainter;

namespace perlido {

// Paints page (of pageSize page pixels, at dpi) with painter, page pixel (x, y) landing on
// pageToDevice.map(x, y). The painter's state is restored afterwards.
void paintRecordedPage(QPainter& painter, const RecordingCanvas& page, QSizeF pageSize, int dpi,
                       const QTransform& pageToDevice);

// The page drawn whole on white paper into an image of at most maxSide pixels a side.
QImage pageThumbnail(const RecordingCanvas& page, QSizeF pageSize, int dpi, int maxSide);

}  // namespace perlido
