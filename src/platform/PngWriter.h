// PngWriter: a page image as a PNG file, made for large pages: one bit per pixel for black
// and white pages, 8-bit RGB otherwise, no row filter (pages are flat areas, which deflate
// takes well as they are), a light deflate level, and the rows compressed in strips on
// every core (each strip a piece of one deflate stream, as parallel gzip tools do).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace perlido {

struct PngPage {
    const std::uint32_t* pixels = nullptr;  // 0xFFRRGGBB, rows one after another
    // Without pixels: writes row y as it goes into the file, without its filter byte (one
    // bit per pixel, first pixel in the highest bit, or R, G, B bytes). Called from several
    // threads at once.
    std::function<void(int y, unsigned char* out)> rows;
    int width = 0;
    int height = 0;
    bool oneBit = false;  // every pixel is black or white
    int dpi = 0;          // written as pixels per metre; none when 0
    std::string title;    // written as the UTF-8 text "Title"; none when empty
    int level = 1;        // deflate level, 1 ... 9
};

// Receives the bytes of the file in order; returns false when they could not be written.
using ByteSink = std::function<bool(const void* data, std::size_t size)>;

// Encodes page through sink. threads: how many strips are compressed at once (0: one per
// core). Returns false when the sink failed or memory ran out.
bool writePng(const PngPage& page, const ByteSink& sink, int threads = 0);

}  // namespace perlido
