// BandedPage: bands of a page drawn side by side.
#include "platform/BandedPage.h"

#include "platform/LargeMemory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace perlido {

namespace {

// Operations replayed between two looks at the stop flag.
constexpr std::size_t kOperationsPerStopCheck = 256;

int threadCount(const BandedDrawing& how)
{
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(how.threads > 0 ? how.threads : cores, 1, 64);
}

// The rows op can reach: the text painter tells those of text, the page those of shapes.
bool rowsOf(const RecordingCanvas& page, const TextPainter* text, const CanvasOp& op, long long& top, long long& bottom)
{
    if (op.kind == CanvasOpKind::TextOut && text && text->rowsOfText(op.a[1], op.a[3], top, bottom)) return true;
    return page.rowsOf(op, top, bottom);
}

// The operations each band replays, in page order: every operation whose rows reach the
// band (with the reach that the page device itself uses to skip it, and a row to spare).
std::vector<std::vector<std::uint32_t>> sortIntoBands(const RecordingCanvas& page, const TextPainter* text,
                                                      int height, int rows, int bands)
{
    std::vector<std::vector<std::uint32_t>> lists(static_cast<std::size_t>(bands));
    std::uint32_t index = 0;
    for (const CanvasOp& op : page.ops()) {
        long long top = 0, bottom = 0;
        if (rowsOf(page, text, op, top, bottom) && bottom >= 0 && top < height) {
            const int first = int(std::max(top, 0LL) / rows);
            const int last = int(std::min<long long>(bottom, height - 1) / rows);
            for (int b = first; b <= last; ++b) lists[std::size_t(b)].push_back(index);
        }
        ++index;
    }
    return lists;
}

// Threads that take bands one after another until none is left or stop is set. The first
// failure (out of memory) stops the others and is handed to the caller.
class BandWork {
public:
    BandWork(const RecordingCanvas& page, const TextPainter* text, int height, int rows)
        : m_page(page), m_rows(rows), m_bands((height + rows - 1) / rows),
          m_lists(sortIntoBands(page, text, height, rows, m_bands)), m_order(std::size_t(m_bands))
    {
        // The bands with the most operations first: the threads finish close together
        // when the last bands taken are the light ones (a page's margins).
        for (int b = 0; b < m_bands; ++b) m_order[std::size_t(b)] = b;
        std::stable_sort(m_order.begin(), m_order.end(), [this](int x, int y) {
            return m_lists[std::size_t(x)].size() > m_lists[std::size_t(y)].size();
        });
    }

    int bands() const { return m_bands; }
    int rows() const { return m_rows; }
    bool stopped() const { return m_stop; }
    bool blackAndWhite() const { return m_blackAndWhite; }
    // Whether no operation reaches band b (before it is replayed).
    bool blank(int b) const { return m_lists[std::size_t(b)].empty(); }

    // Runs drawBand(b) for every band on threads threads; the calling thread works along,
    // or, with stop, asks stop at once and then about every 20 ms instead.
    template <typename DrawBand>
    void run(int threads, const std::function<bool(int, int)>& stop, DrawBand&& drawBand)
    {
        const auto work = [&] {
            try {
                for (int k = m_next++; k < m_bands && !m_stop; k = m_next++) {
                    drawBand(m_order[std::size_t(k)]);
                    ++m_done;
                }
            } catch (...) {
                m_stop = true;
                const std::lock_guard<std::mutex> hold(m_lock);
                if (!m_failure) m_failure = std::current_exception();
            }
            const std::lock_guard<std::mutex> hold(m_lock);
            --m_running;
            m_finished.notify_all();
        };
        // A cancel already pressed is seen before any band is drawn.
        if (stop && stop(0, m_bands)) {
            m_stop = true;
            return;
        }
        const int helpers = stop ? std::min(threads, m_bands) : std::min(threads, m_bands) - 1;
        std::vector<std::thread> pool;
        for (int i = 0; i < helpers; ++i) {
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                ++m_running;
            }
            try {
                pool.emplace_back(work);
            } catch (...) {
                // Fewer threads than asked for: the ones running share the bands.
                const std::lock_guard<std::mutex> hold(m_lock);
                --m_running;
                break;
            }
        }
        if (!stop || pool.empty()) {
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                ++m_running;
            }
            work();
        }
        if (stop) {
            std::unique_lock<std::mutex> hold(m_lock);
            while (m_running > 0) {
                if (m_finished.wait_for(hold, std::chrono::milliseconds(20), [&] { return m_running == 0; })) break;
                if (m_stop) continue;
                hold.unlock();
                const bool stopNow = stop(m_done, m_bands);
                hold.lock();
                if (stopNow) m_stop = true;
            }
        }
        for (std::thread& t : pool) t.join();
        if (m_failure) std::rethrow_exception(m_failure);
    }

    // Replays band b's operations onto canvas, looking at the stop flag now and then.
    void replay(int b, RasterCanvas& canvas)
    {
        const std::vector<std::uint32_t>& list = m_lists[std::size_t(b)];
        for (std::size_t from = 0; from < list.size() && !m_stop; from += kOperationsPerStopCheck)
            m_page.replay(canvas, list.data() + from, std::min(kOperationsPerStopCheck, list.size() - from));
        if (!canvas.blackAndWhite()) m_blackAndWhite = false;
        // The band's list is not needed again.
        std::vector<std::uint32_t>().swap(m_lists[std::size_t(b)]);
    }

private:
    const RecordingCanvas& m_page;
    int m_rows;
    int m_bands;
    std::vector<std::vector<std::uint32_t>> m_lists;
    std::vector<int> m_order;  // the bands in the order they are taken
    std::atomic<int> m_next{0};
    std::atomic<int> m_done{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_blackAndWhite{true};
    std::mutex m_lock;
    std::condition_variable m_finished;
    int m_running = 0;
    std::exception_ptr m_failure;
};

// Packs the rows of a band drawn into pixels: one bit per pixel when each is black or white
// (the lowest bit of the word, 1 for white), else 8-bit RGB.
void packBand(const std::uint32_t* pixels, int width, int rows, std::vector<unsigned char>& bytes, bool& bits)
{
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
    bytes.resize(rowBytes * std::size_t(rows));
    bits = true;
    unsigned char* o = bytes.data();
    const int whole = width / 8 * 8;
    for (int y = 0; y < rows && bits; ++y) {
        const std::uint32_t* row = pixels + std::size_t(y) * std::size_t(width);
        // Eight pixels to a byte without a branch per pixel; a pixel that is neither black
        // nor white is noted and ends the packing in bits after the row.
        std::uint32_t other = 0;
        for (int x = 0; x < whole; x += 8) {
            unsigned v = 0;
            for (int i = 0; i < 8; ++i) {
                const std::uint32_t p = row[x + i];
                other |= std::uint32_t(p != kBlackPixel) & std::uint32_t(p != kWhitePixel);
                v = (v << 1) | (p & 1u);
            }
            *o++ = static_cast<unsigned char>(v);
        }
        if (whole < width) {
            unsigned v = 0;
            for (int i = 0; i < 8; ++i) {
                const std::uint32_t p = whole + i < width ? row[whole + i] : kBlackPixel;
                other |= std::uint32_t(p != kBlackPixel) & std::uint32_t(p != kWhitePixel);
                v = (v << 1) | (p & 1u);
            }
            *o++ = static_cast<unsigned char>(v);
        }
        if (other) bits = false;
    }
    if (bits) return;
    bytes.resize(std::size_t(width) * 3 * std::size_t(rows));
    o = bytes.data();
    for (std::size_t k = 0, n = std::size_t(width) * std::size_t(rows); k < n; ++k) {
        const std::uint32_t p = pixels[k];
        *o++ = static_cast<unsigned char>(p >> 16);
        *o++ = static_cast<unsigned char>(p >> 8);
        *o++ = static_cast<unsigned char>(p);
    }
}

using BandPixels = std::vector<std::uint32_t, LargeAllocator<std::uint32_t>>;

// Pixel buffers of bands, kept from page to page: a fresh buffer costs the system's
// clearing of its memory and a fault on every page of it, and a buffer of the threads' own
// would go with them at the end of every page. A few are kept, as many as a page's threads
// usually draw with at once.
class BandBuffers {
public:
    BandPixels take()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_free.empty()) return {};
        BandPixels buffer = std::move(m_free.back());
        m_free.pop_back();
        return buffer;
    }
    void give(BandPixels&& buffer)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_free.size() < kKept) m_free.push_back(std::move(buffer));
    }

private:
    static constexpr std::size_t kKept = 4;
    std::mutex m_lock;
    std::vector<BandPixels> m_free;
};

BandBuffers& bandBuffers()
{
    static BandBuffers buffers;
    return buffers;
}

// One band's pixels, taken from the kept buffers and given back when the band is packed.
class BandBuffer {
public:
    BandBuffer() : m_pixels(bandBuffers().take()) {}
    ~BandBuffer() { bandBuffers().give(std::move(m_pixels)); }
    BandBuffer(const BandBuffer&) = delete;
    BandBuffer& operator=(const BandBuffer&) = delete;
    BandPixels& pixels() { return m_pixels; }

private:
    BandPixels m_pixels;
};

}  // namespace

bool drawBanded(const RecordingCanvas& page, std::uint32_t* pixels, int width, int height, TextPainter* text,
                const BandedDrawing& how)
{
    if (width <= 0 || height <= 0) return true;
    const int threads = threadCount(how);
    // A few bands per thread, so that a thread that finishes early takes another.
    const int rows = how.bandRows > 0 ? how.bandRows : std::max(64, (height + threads * 4 - 1) / (threads * 4));
    BandWork work(page, text, height, rows);
    work.run(threads, {}, [&](int b) {
        PageBand band;
        band.top = b * rows;
        band.height = std::min(rows, height - band.top);
        band.width = width;
        band.pageHeight = height;
        band.pixels = pixels + std::size_t(band.top) * std::size_t(width);
        RasterCanvas canvas(band, text);
        work.replay(b, canvas);
    });
    return work.blackAndWhite();
}

void PackedPage::row(int y, bool oneBit, unsigned char* out) const
{
    const Band& band = m_bands[std::size_t(y / m_bandRows)];
    const std::size_t r = std::size_t(y % m_bandRows);
    const std::size_t width = std::size_t(m_width);
    const std::size_t rowBytes = (width + 7) / 8;
    if (band.white) {
        if (!oneBit) {
            std::memset(out, 0xFF, width * 3);
            return;
        }
        // White pixels are 1 bits; the bits past the last pixel are 0, as packBand leaves them.
        std::memset(out, 0xFF, rowBytes);
        if (width % 8) out[rowBytes - 1] = static_cast<unsigned char>(0xFFu << (8 - width % 8));
        return;
    }
    if (band.bits) {
        const unsigned char* in = band.bytes.data() + r * rowBytes;
        if (oneBit) {
            std::memcpy(out, in, rowBytes);
            return;
        }
        for (std::size_t x = 0; x < width; ++x) {
            const unsigned char v = (in[x >> 3] >> (7 - (x & 7))) & 1u ? 0xFF : 0x00;
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
        }
        return;
    }
    const unsigned char* in = band.bytes.data() + r * width * 3;
    if (!oneBit) {
        std::memcpy(out, in, width * 3);
        return;
    }
    std::memset(out, 0, rowBytes);
    for (std::size_t x = 0; x < width; ++x)
        if (in[3 * x + 2] & 1u) out[x >> 3] |= static_cast<unsigned char>(0x80u >> (x & 7));
}

bool drawPacked(const RecordingCanvas& page, int width, int height, TextPainter* text, PackedPage& out,
                const BandedDrawing& how, const std::function<bool(int done, int bands)>& stop)
{
    out = PackedPage();
    out.m_width = std::max(width, 0);
    out.m_height = std::max(height, 0);
    if (width <= 0 || height <= 0) return true;
    const int threads = threadCount(how);
    // Bands small enough to be given up quickly, and tall enough that few operations (a
    // long track, an arc) are set up again in the next band.
    const int rows = how.bandRows > 0 ? how.bandRows : 256;
    out.m_bandRows = rows;
    BandWork work(page, text, height, rows);
    out.m_bands.resize(std::size_t(work.bands()));
    work.run(threads, stop, [&](int b) {
        PageBand band;
        band.top = b * rows;
        band.height = std::min(rows, height - band.top);
        PackedPage::Band& packed = out.m_bands[std::size_t(b)];
        if (work.blank(b)) {
            // A margin: no need to clear a band's pixels only to pack them again.
            packed.white = true;
            return;
        }
        band.width = width;
        band.pageHeight = height;
        BandBuffer kept;
        BandPixels& buffer = kept.pixels();
        buffer.assign(std::size_t(band.height) * std::size_t(width), kWhitePixel);
        band.pixels = buffer.data();
        RasterCanvas canvas(band, text);
        work.replay(b, canvas);
        packBand(buffer.data(), width, band.height, packed.bytes, packed.bits);
    });
    out.m_blackAndWhite = work.blackAndWhite();
    return !work.stopped();
}

}  // namespace perlido
