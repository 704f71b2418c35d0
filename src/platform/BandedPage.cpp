// BandedPage: bands of a page drawn side by side.
#include "platform/BandedPage.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace perlido {

bool drawBanded(const RecordingCanvas& page, std::uint32_t* pixels, int width, int height, TextPainter* text,
                const BandedDrawing& how)
{
    if (width <= 0 || height <= 0) return true;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::clamp(how.threads > 0 ? how.threads : cores, 1, 64);
    // A few bands per thread, so that a thread that finishes early takes another.
    const int rows = how.bandRows > 0 ? how.bandRows : std::max(64, (height + threads * 4 - 1) / (threads * 4));
    const int bands = (height + rows - 1) / rows;
    std::atomic<int> next{0};
    std::atomic<bool> blackAndWhite{true};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        try {
            for (int b = next++; b < bands; b = next++) {
                PageBand band;
                band.top = b * rows;
                band.height = std::min(rows, height - band.top);
                band.width = width;
                band.pageHeight = height;
                band.pixels = pixels + std::size_t(band.top) * std::size_t(width);
                RasterCanvas canvas(band, text);
                page.replay(canvas);
                if (!canvas.blackAndWhite()) blackAndWhite = false;
            }
        } catch (...) {
            // Out of memory in a band: the others stop, and the caller hears of it.
            next = bands;
            const std::lock_guard<std::mutex> hold(failureLock);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    try {
        for (int i = 1; i < std::min(threads, bands); ++i) pool.emplace_back(work);
    } catch (...) {
        // Fewer threads than asked for: the ones running and this one share the bands.
    }
    work();
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
    return blackAndWhite;
}

}  // namespace perlido
