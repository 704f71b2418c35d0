// PngWriter: PNG pages through zlib, strips compressed side by side.
#include "platform/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace perlido {

namespace {

// Each strip holds 256 rows, so a page 600 rows high makes (600 + 255) / 256 = 3 strips, and the
// last one holds rows 512 to 599.
constexpr int kRowsPerStrip = 256;
// Pending compressed bytes are written as an IDAT chunk once they reach this size, so one chunk
// can exceed it by up to one strip's compressed bytes.
constexpr std::size_t kChunkLimit = 1 << 20;  // bytes of compressed data per IDAT chunk

// Appends v big-endian, highest byte first, as PNG lengths and CRCs are stored: 0x01020304 gives
// 01 02 03 04.
void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// Writes one chunk: the data's length, the 4-byte type, the data, then a CRC-32 over the type and
// data but not the length. Returns false at the first sink write that fails, and an empty chunk
// such as IEND makes no data write.
bool chunk(const ByteSink& sink, const char* type, const unsigned char* data, std::size_t size)
{
    std::vector<unsigned char> head;
    put32(head, static_cast<std::uint32_t>(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // The CRC continues from the type's CRC, so it covers the type and data as one run.
    if (size) crc = crc32(crc, data, static_cast<uInt>(size));
    std::vector<unsigned char> tail;
    put32(tail, static_cast<std::uint32_t>(crc));
    return sink(head.data(), head.size()) && (size == 0 || sink(data, size)) && sink(tail.data(), tail.size());
}

// One strip of rows as filtered scanlines (filter byte 0, then the row's bytes).
void stripRows(const PngPage& page, int first, int last, std::vector<unsigned char>& out)
{
    // One-bit rows round up to whole bytes (a width of 10 takes (10 + 7) / 8 = 2 bytes); RGB rows
    // take 3 bytes per pixel.
    const std::size_t rowBytes = page.oneBit ? (std::size_t(page.width) + 7) / 8 : std::size_t(page.width) * 3;
    // Each row has one extra byte in front of it for its filter type.
    out.resize((rowBytes + 1) * std::size_t(last - first));
    unsigned char* o = out.data();
    // Without a pixel buffer, the rows callback fills each row in place after its filter byte, on
    // whichever worker thread runs this strip.
    if (!page.pixels) {
        for (int y = first; y < last; ++y) {
            *o++ = 0;
            page.rows(y, o);
            o += rowBytes;
        }
        return;
    }
    for (int y = first; y < last; ++y) {
        const std::uint32_t* row = page.pixels + std::size_t(y) * std::size_t(page.width);
        *o++ = 0;
        if (page.oneBit) {
            // Grey, one bit: 1 is white.
            int x = 0;
            // Packs whole groups of 8 pixels from bit 0 of each pixel, so the first pixel ends up
            // in the byte's highest bit.
            for (; x + 8 <= page.width; x += 8) {
                unsigned v = 0;
                for (int i = 0; i < 8; ++i) v = (v << 1) | unsigned(row[x + i] & 1u);
                *o++ = static_cast<unsigned char>(v);
            }
            // A last partial byte is padded with zero bits on the right: with a width of 10,
            // pixels 8 and 9 fill the top two bits of the second byte.
            if (x < page.width) {
                unsigned v = 0;
                for (int i = 0; i < 8; ++i) v = (v << 1) | unsigned(x + i < page.width ? (row[x + i] & 1u) : 0u);
                *o++ = static_cast<unsigned char>(v);
            }
        } else {
            for (int x = 0; x < page.width; ++x) {
                // The shifts by 16, 8 and 0 take R, G and B from 0xFFRRGGBB, and the alpha byte is
                // dropped.
                const std::uint32_t p = row[x];
                *o++ = static_cast<unsigned char>(p >> 16);
                *o++ = static_cast<unsigned char>(p >> 8);
                *o++ = static_cast<unsigned char>(p);
            }
        }
    }
}

// The raw deflate bytes of one strip, with the Adler-32 and length of its uncompressed rows, which
// writePng needs to build the checksum of the whole stream.
struct Strip {
    std::vector<unsigned char> compressed;
    uLong adler = 1;
    uLong length = 0;
    bool ok = false;
};

// Raw deflate of one strip; every strip but the last ends on a byte boundary without a
// final block, so the strips joined are one deflate stream.
void compressStrip(const PngPage& page, int first, int last, bool final, Strip& strip)
{
    std::vector<unsigned char> rows;
    stripRows(page, first, last, rows);
    // The checksum of this strip alone, started from adler32's initial value, so strips can later
    // be joined with adler32_combine.
    strip.adler = adler32(adler32(0, nullptr, 0), rows.data(), static_cast<uInt>(rows.size()));
    strip.length = static_cast<uLong>(rows.size());
    z_stream z{};
    // windowBits -15 makes raw deflate with no zlib header or trailer, because writePng writes one
    // of each for the whole stream. If init fails, strip.ok stays false.
    if (deflateInit2(&z, std::clamp(page.level, 1, 9), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    // deflateBound covers the worst case, and the 16 extra bytes leave room for the sync flush
    // marker, so a single deflate call can take all the input.
    strip.compressed.resize(deflateBound(&z, static_cast<uLong>(rows.size())) + 16);
    z.next_in = rows.data();
    z.avail_in = static_cast<uInt>(rows.size());
    z.next_out = strip.compressed.data();
    z.avail_out = static_cast<uInt>(strip.compressed.size());
    // Z_SYNC_FLUSH ends on a byte boundary without marking a last block, so the next strip's bytes
    // can follow directly; only the image's final strip uses Z_FINISH.
    const int result = deflate(&z, final ? Z_FINISH : Z_SYNC_FLUSH);
    // The final strip succeeds when the stream has ended; any other strip succeeds when all its
    // input has been consumed.
    strip.ok = final ? result == Z_STREAM_END : (result == Z_OK && z.avail_in == 0);
    strip.compressed.resize(strip.compressed.size() - z.avail_out);
    deflateEnd(&z);
}

}  // namespace

bool writePng(const PngPage& page, const ByteSink& sink, int threads)
{
    // Fails on a zero or negative size, or when neither pixels nor rows supplies the image.
    if (page.width <= 0 || page.height <= 0 || (!page.pixels && !page.rows)) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!sink(kSignature, sizeof kSignature)) return false;

    std::vector<unsigned char> head;
    put32(head, static_cast<std::uint32_t>(page.width));
    put32(head, static_cast<std::uint32_t>(page.height));
    // Bit depth 1 with colour type 0 (greyscale), or bit depth 8 with colour type 2 (truecolour).
    head.push_back(page.oneBit ? 1 : 8);  // bit depth
    head.push_back(page.oneBit ? 0 : 2);  // grey or RGB
    head.push_back(0);                    // deflate
    head.push_back(0);                    // no filter choice beyond the row's byte
    head.push_back(0);                    // not interlaced
    if (!chunk(sink, "IHDR", head.data(), head.size())) return false;
    if (page.dpi > 0) {
        std::vector<unsigned char> phys;
        // 600 dpi / 0.0254 = 23622.05, rounded to 23622 pixels per metre, used for both axes.
        const auto perMetre = static_cast<std::uint32_t>(std::lround(page.dpi / 0.0254));
        put32(phys, perMetre);
        put32(phys, perMetre);
        phys.push_back(1);  // metres
        if (!chunk(sink, "pHYs", phys.data(), phys.size())) return false;
    }
    if (!page.title.empty()) {
        std::vector<unsigned char> text;
        const char keyword[] = "Title";
        text.insert(text.end(), keyword, keyword + sizeof keyword);  // with its terminating zero
        text.push_back(0);  // not compressed
        text.push_back(0);  // method
        text.push_back(0);  // no language tag
        text.push_back(0);  // no translated keyword
        text.insert(text.end(), page.title.begin(), page.title.end());
        if (!chunk(sink, "iTXt", text.data(), text.size())) return false;
    }

    // Strips are compressed a batch at a time (one per thread) and written in order, so
    // memory holds only one batch of compressed strips.
    const int strips = (page.height + kRowsPerStrip - 1) / kRowsPerStrip;
    // Uses threads if it is given, otherwise the core count (at least 1 when unknown). The count
    // is then clamped to the number of strips, so 3 strips on 8 cores use 3 workers.
    int workers = threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::clamp(workers, 1, strips);
    std::vector<Strip> batch(static_cast<std::size_t>(workers));
    uLong adler = adler32(0, nullptr, 0);
    // 0x7801 = 30721 = 31 × 991, so the header's check bits pass.
    std::vector<unsigned char> pending = {0x78, 0x01};  // zlib header: deflate, 32 K window
    bool ok = true;
    // With 10 strips and 4 workers, the batches are strips 0-3, 4-7 and 8-9.
    for (int firstStrip = 0; firstStrip < strips && ok; firstStrip += workers) {
        const int count = std::min(workers, strips - firstStrip);
        const auto work = [&](int i) {
            const int s = firstStrip + i;
            Strip& strip = batch[std::size_t(i)];
            // Resets the slot so that no result from the previous batch carries over.
            strip = Strip{};
            compressStrip(page, s * kRowsPerStrip, std::min(page.height, (s + 1) * kRowsPerStrip), s == strips - 1,
                          strip);
        };
        std::vector<std::thread> pool;
        // If starting a thread throws, the threads already started still run and are joined before
        // the loop gives up. The calling thread always compresses the batch's first strip.
        try {
            for (int i = 1; i < count; ++i) pool.emplace_back(work, i);
        } catch (...) {
            ok = false;  // no thread to be had: finish with those that started
        }
        work(0);
        for (std::thread& t : pool) t.join();
        // Some slots in a failed batch were never filled, so the loop stops before reading any of
        // them.
        if (!ok) break;
        for (int i = 0; i < count && ok; ++i) {
            const Strip& strip = batch[std::size_t(i)];
            if (!strip.ok) {
                ok = false;
                break;
            }
            // Extends the running checksum as if all uncompressed rows so far had been checksummed
            // in one pass.
            adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.length));
            pending.insert(pending.end(), strip.compressed.begin(), strip.compressed.end());
            if (pending.size() >= kChunkLimit) {
                ok = chunk(sink, "IDAT", pending.data(), pending.size());
                pending.clear();
            }
        }
    }
    if (!ok) return false;
    // The zlib trailer: the Adler-32 of all uncompressed rows, big-endian, written in the last
    // IDAT after whatever deflate bytes are still pending.
    put32(pending, static_cast<std::uint32_t>(adler));
    return chunk(sink, "IDAT", pending.data(), pending.size()) && chunk(sink, "IEND", nullptr, 0);
}

}  // namespace perlido
