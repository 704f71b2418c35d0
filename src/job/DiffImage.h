// DiffImage: the pixel side of comparing two revisions of a layer. Both revisions are drawn
// by the page device with one placement; their pages become one-bit images (ink or paper),
// which are compared pixel for pixel, an optional tolerance forgiving changes that lie next
// to an edge of the other revision. Changed pixels close to one another are gathered into
// areas, and the images are painted back onto a canvas as runs of pixels.
#pragma once

#include "platform/Canvas.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace perlido {

class PackedPage;

// A page of one bit per pixel, 1 where there is ink; row y holds (width + 7) / 8 bytes, the
// first pixel in the highest bit of the first byte.
class BitImage {
public:
    BitImage() = default;
    BitImage(int width, int height);
    // The ink of a page the page device drew on white: every pixel that is not white.
    static BitImage fromPacked(const PackedPage& page);

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::size_t rowBytes() const { return m_rowBytes; }
    const unsigned char* row(int y) const { return m_bits.data() + std::size_t(y) * m_rowBytes; }
    unsigned char* row(int y) { return m_bits.data() + std::size_t(y) * m_rowBytes; }
    bool at(int x, int y) const { return (row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    void set(int x, int y) { row(y)[x >> 3] |= (unsigned char)(0x80 >> (x & 7)); }
    bool empty() const;
    bool operator==(const BitImage& o) const;

    // Every pixel within radius pixels of an ink pixel, across and along (a square of
    // 2 radius + 1 pixels a side about each ink pixel).
    BitImage grown(int radius) const;
    // The pixels in this image and not in other, and those in either (both of one size).
    BitImage without(const BitImage& other) const;
    BitImage united(const BitImage& other) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::size_t m_rowBytes = 0;
    std::vector<unsigned char> m_bits;
};

// What is only in the old revision and only in the new one. tolerance: a pixel of one
// revision that lies within that many pixels of ink of the other is not counted.
struct LayerChange {
    BitImage oldOnly;
    BitImage newOnly;
    bool changed() const { return !oldOnly.empty() || !newOnly.empty(); }
};
LayerChange compareLayers(const BitImage& oldImage, const BitImage& newImage, int tolerance);

// One area of changes on a page: the box of its changed pixels (inclusive) and what they are.
struct ChangeArea {
    int left = 0, top = 0, right = 0, bottom = 0;  // page pixels
    std::uint64_t oldPixels = 0;  // pixels only in the old revision
    std::uint64_t newPixels = 0;  // pixels only in the new revision
};

// Gathers the changed pixels into areas: pixels that lie within joinPixels of each other
// (across and along) always share an area; those up to a quarter further apart may. The
// work is a pass over the pixels and a grid of cells a quarter of joinPixels a side; the
// areas come from the top of the page down, then from left to right.
std::vector<ChangeArea> findAreas(const LayerChange& change, double joinPixels);

// Paints the ink of image as rectangles in colour: each row's runs, runs that continue
// unchanged in the rows below taken together into one rectangle. Returns the rectangles
// drawn.
std::uint64_t paintImage(Canvas& canvas, const BitImage& image, Colour colour);

}  // namespace perlido
