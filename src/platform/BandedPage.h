// BandedPage: a recorded page drawn by the page device in horizontal bands on every core.
// Each band replays the whole recording and skips the operations whose bounds miss it; a
// band's pixels are those of the same rows drawn in one piece.
#pragma once

#include "platform/RasterCanvas.h"
#include "platform/RecordingCanvas.h"

#include <cstdint>

namespace perlido {

struct BandedDrawing {
    int threads = 0;     // 0: one per core
    int bandRows = 0;    // rows per band; 0: chosen from the threads
};

// Draws page into pixels (width x height, rows one after another, already filled with the
// page's background). Text goes to text (which must allow calls from several threads).
// Returns true when only black and white were drawn.
bool drawBanded(const RecordingCanvas& page, std::uint32_t* pixels, int width, int height, TextPainter* text,
                const BandedDrawing& how = {});

}  // namespace perlido
