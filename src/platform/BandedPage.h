// BandedPage: a recorded page drawn by the page device in horizontal bands on every core.
// The operations are first sorted into the bands their rows reach, so each band replays
// only what may touch it; a band's pixels are those of the same rows drawn in one piece.
#pragma once

#include "platform/RasterCanvas.h"
#include "platform/RecordingCanvas.h"

#include <cstdint>
#include <functional>
#include <vector>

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

// A page drawn band by band on a white background and kept compact: a band whose pixels
// are all black or white is held at one bit per pixel, any other band as 8-bit RGB. Rows
// come back in either form without loss.
class PackedPage {
public:
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Only black and white were drawn (the canvas's colours, as drawBanded returns it).
    bool blackAndWhite() const { return m_blackAndWhite; }
    // Row y as a PNG scanline without its filter byte: oneBit, (width + 7) / 8 bytes, the
    // lowest bit of each pixel word, first pixel in the highest bit; otherwise 3 bytes (R, G,
    // B) per pixel.
    void row(int y, bool oneBit, unsigned char* out) const;

private:
    friend bool drawPacked(const RecordingCanvas&, int, int, TextPainter*, PackedPage&, const BandedDrawing&,
                           const std::function<bool(int, int)>&);
    struct Band {
        bool bits = true;                  // one bit per pixel (else RGB)
        bool white = false;                // nothing reached it: every row white, no bytes kept
        std::vector<unsigned char> bytes;  // the band's rows one after another
    };
    int m_width = 0;
    int m_height = 0;
    int m_bandRows = 1;
    bool m_blackAndWhite = true;
    std::vector<Band> m_bands;
};

// Draws page into out band by band on white. stop, when given, is asked on the calling
// thread before the first band and then about every 20 ms while the bands are drawn, with the bands finished so far and
// their number; once it answers true the drawing ends within one band's worth of a few
// hundred operations, and false is returned (out is then incomplete).
bool drawPacked(const RecordingCanvas& page, int width, int height, TextPainter* text, PackedPage& out,
                const BandedDrawing& how = {}, const std::function<bool(int done, int bands)>& stop = {});

}  // namespace perlido
