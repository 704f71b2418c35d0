// PdfWriter: objects, compressed page contents, embedded fonts and the cross-reference table.
#include "platform/PdfWriter.h"

#include "platform/Errors.h"
#include "platform/OutputFile.h"
#include "platform/PdfCanvas.h"
#include "platform/TrueTypeSubset.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <cstdio>

namespace perlido {

namespace {

// Message of every PerlidoError this file throws for a failed compression; the output's target
// goes with it as context.
constexpr const char* kCompressionFailed = "PDF のページを圧縮できません";

// Formats with a fixed number of decimals, then trims trailing zeros and a bare point.
// number(0.12, 8) gives "0.12000000", then "0.12". number(-1e-7, 6) gives "-0.000000", then "-0",
// then "0".
std::string number(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // Trimming happens only after a decimal point, so a whole number such as "100" keeps its
    // zeros.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

// Every object here is written with generation 0, so each reference is "N 0 R".
std::string ref(int object) { return std::to_string(object) + " 0 R"; }

// UTF-16 (big-endian) of text, as hex digits.
std::string utf16Hex(const std::u32string& text)
{
    std::string out;
    char buf[8];
    auto unit = [&](unsigned u) {
        std::snprintf(buf, sizeof buf, "%04X", u);
        out += buf;
    };
    // A code point above U+FFFF becomes a surrogate pair: U+1F600 gives v = 0xF600, so D83D then
    // DE00. Surrogate code points, and values past U+10FFFF, become FFFD.
    for (char32_t c : text) {
        if (c >= 0x10000 && c <= 0x10FFFF) {
            const unsigned v = unsigned(c) - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        } else if (c < 0xD800 || (c > 0xDFFF && c < 0x10000)) {
            unit(unsigned(c));
        } else {
            unit(0xFFFD);
        }
    }
    return out;
}

// The code points of UTF-8 text; a malformed byte stands for itself as U+FFFD.
std::u32string codePoints(const std::string& utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        // The lead byte's top bits give the count of continuation bytes: 0xxxxxxx gives 0,
        // 110xxxxx gives 1, 1110xxxx gives 2, 11110xxx gives 3. A stray continuation byte or 0xF8
        // and above gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool good = extra >= 0;
        for (int k = 1; good && k <= extra; ++k) {
            // A sequence cut off by the end of the text counts as malformed.
            if (i + std::size_t(k) >= utf8.size()) { good = false; break; }
            const unsigned char n = static_cast<unsigned char>(utf8[i + std::size_t(k)]);
            if ((n & 0xC0) != 0x80) good = false;
            else c = (c << 6) | (n & 0x3F);
        }
        // Only the bad lead byte is consumed, so the bytes after it are read again as characters
        // of their own.
        if (!good) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += c;
        i += std::size_t(extra) + 1;
    }
    return out;
}

// Six capital letters that tell this subset of a font from others of the same font.
std::string subsetTag(const std::set<std::uint16_t>& glyphs, int face)
{
    // A multiply-and-xor hash over the sorted glyph ids, seeded with the face. Different glyph
    // sets of one font then usually get different tags.
    std::uint64_t h = 1469598103934665603ULL ^ std::uint64_t(face);
    for (std::uint16_t g : glyphs) {
        h ^= g;
        h *= 1099511628211ULL;
    }
    std::string tag;
    // The tag is six base-26 digits of the hash, written as letters A to Z.
    for (int i = 0; i < 6; ++i) {
        tag += char('A' + h % 26);
        h /= 26;
    }
    return tag;
}

}  // namespace

// PageDeflater: one page's content stream deflated on a thread of its own, so that the
// drawing of the page and its compression share the cores. The writer hands over the
// page's operators in the chunks it gathers them in and takes the compressed bytes back as
// they come. The chunks are deflated in the order given, with the same calls as on the
// drawing thread, so the stream is byte for byte the same.
class PageDeflater {
public:
    // Throws std::exception when zlib or the thread cannot be had.
    explicit PageDeflater(int level)
    {
        if (deflateInit(&m_zip, level) != Z_OK) throw std::runtime_error("deflateInit");
        try {
            m_thread = std::thread([this] { run(); });
        } catch (...) {
            deflateEnd(&m_zip);
            throw;
        }
    }
    // Stops the thread; chunks still waiting are dropped (a page given up).
    ~PageDeflater()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
        deflateEnd(&m_zip);
    }
    PageDeflater(const PageDeflater&) = delete;
    PageDeflater& operator=(const PageDeflater&) = delete;

    // Queues a chunk; last ends the stream. Waits while two chunks are already waiting, so
    // a page never holds more than a few chunks in memory.
    void add(std::string chunk, bool last)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The wait also ends once compression has failed, so the drawing thread is not held back
        // by a stream that is already lost.
        m_changed.wait(lock, [&] { return m_waiting.size() < 2 || m_failed; });
        m_waiting.emplace_back(std::move(chunk), last);
        lock.unlock();
        // Wakes run(), which waits for a queued chunk.
        m_changed.notify_all();
    }
    // Appends the compressed bytes so far to out; with all, only once everything queued is
    // compressed. False when the compression failed.
    bool take(std::string& out, bool all)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Without all, this returns whatever is ready and does not wait. With all, m_busy keeps it
        // waiting while the last chunk is still being deflated off the queue.
        if (all) m_changed.wait(lock, [&] { return (m_waiting.empty() && !m_busy) || m_failed; });
        out += m_compressed;
        m_compressed.clear();
        return !m_failed;
    }

private:
    void run()
    {
        std::string produced;
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || !m_waiting.empty(); });
            if (m_stop) return;
            std::pair<std::string, bool> job = std::move(m_waiting.front());
            m_waiting.pop_front();
            // m_busy is set before the lock is released, so take(all) cannot see an empty queue
            // while a chunk is still in deflate.
            m_busy = true;
            lock.unlock();
            // Wakes an add() that waits for room in the queue.
            m_changed.notify_all();
            produced.clear();
            // Deflation runs outside the lock, so add() and take() go on meanwhile. After
            // construction, only this thread touches m_zip.
            const bool ok = deflateChunk(job.first, job.second, produced);
            lock.lock();
            m_compressed += produced;
            m_busy = false;
            if (!ok) m_failed = true;
            lock.unlock();
            m_changed.notify_all();
        }
    }
    // For a middle chunk, the loop ends when all input is taken and the buffer was not filled; a
    // full buffer may mean more output is pending. For the last chunk, Z_FINISH is repeated until
    // the stream ends.
    bool deflateChunk(std::string& in, bool last, std::string& out)
    {
        unsigned char buffer[32 * 1024];
        m_zip.next_in = reinterpret_cast<Bytef*>(in.data());
        m_zip.avail_in = uInt(in.size());
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            m_zip.next_out = buffer;
            m_zip.avail_out = sizeof buffer;
            const int result = deflate(&m_zip, flush);
            if (result == Z_STREAM_ERROR) return false;
            out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - m_zip.avail_out);
            if (last ? result == Z_STREAM_END : (m_zip.avail_in == 0 && m_zip.avail_out != 0)) return true;
        }
    }

    z_stream m_zip{};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<std::string, bool>> m_waiting;
    std::string m_compressed;
    bool m_busy = false;
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread;
};

// Catalog, page tree and resources get their numbers now, so pages can refer to them. Their bodies
// are written only in finish().
PdfWriter::PdfWriter(OutputFile& file, PdfFontSource* fonts, int level)
    : m_file(file), m_fonts(fonts), m_level(level)
{
    // A binary comment on the second line tells transfer programs the file is binary.
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    m_catalog = newObject();
    m_pageTree = newObject();
    m_resources = newObject();
}

PdfWriter::~PdfWriter() = default;

// Offsets count both bytes already in the file and bytes still buffered in m_out.
std::uint64_t PdfWriter::bytesWritten() const { return m_flushed + m_out.size(); }

int PdfWriter::newObject()
{
    // The offset stays 0 until beginObject records where the object's header begins.
    m_offsets.push_back(0);
    return int(m_offsets.size() - 1);
}

void PdfWriter::beginObject(int number)
{
    // The cross-reference table needs the byte of the "N 0 obj" header, so the offset is taken
    // before it is put.
    m_offsets[std::size_t(number)] = bytesWritten();
    put(std::to_string(number) + " 0 obj\n");
}

void PdfWriter::flushOut()
{
    if (m_out.empty()) return;
    m_file.write(m_out.data(), m_out.size());
    m_flushed += m_out.size();
    m_out.clear();
}

Canvas& PdfWriter::canvas() { return *m_canvas; }

// A page still open is dropped, not ended. m_pageStart and m_pageObjects let dropPage undo both
// the bytes and the object numbers of this page.
void PdfWriter::beginPage(const PdfPageBox& box)
{
    if (m_pageOpen) dropPage();
    m_box = box;
    m_pageStart = bytesWritten();
    m_pageObjects = m_offsets.size();
    m_contentObject = newObject();
    // The stream's length is known only after compression, so it goes into its own object, written
    // after the stream as m_contentObject + 1.
    newObject();  // the stream's length, written after it
    beginObject(m_contentObject);
    put("<< /Length " + ref(m_contentObject + 1) + " /Filter /FlateDecode >>\nstream\n");
    // First byte of the compressed data; endPage measures the Length from here.
    m_streamStart = bytesWritten();
    try {
        m_deflater = std::make_unique<PageDeflater>(m_level);
    } catch (const std::exception&) {
        // Failure to start zlib or the thread becomes a PerlidoError with the target as context.
        throw PerlidoError(kCompressionFailed, m_file.target());
    }
    m_pageOpen = true;

    // Device pixels, Y down, moved by half a pixel (see PdfCanvas), to points on the sheet.
    const double s = 72.0 / (box.dpi > 0 ? box.dpi : 600);
    m_ops.clear();
    // With s = 72 / dpi points per pixel, Y is flipped and the origin is moved by half a pixel. At
    // 600 dpi with leftPx 0: "0.12 0 0 -0.12 0.06 ...". "1 J 1 j" gives round line ends and joins.
    m_ops += number(s, 8) + " 0 0 " + number(-s, 8) + " " + number((box.leftPx + 0.5) * s, 6) + " " +
             number(box.heightPt - (box.topPx + 0.5) * s, 6) + " cm 1 J 1 j\n";
    // A new canvas per page starts with its graphics state unset (-1), matching the fresh page's
    // state.
    m_canvas = std::make_unique<PdfCanvas>(*this, box);
}

// Swapping hands the gathered operators to the deflater. m_ops keeps the freshly reserved buffer,
// so the next chunk needs no regrowth.
void PdfWriter::compressOps(bool last)
{
    std::string chunk;
    chunk.reserve(kOpsChunk + kOpsChunk / 4);
    chunk.swap(m_ops);
    m_deflater->add(std::move(chunk), last);
    // Only the last chunk waits for all output; earlier chunks take whatever is ready and let
    // compression run on.
    if (!m_deflater->take(m_out, last)) throw PerlidoError(kCompressionFailed, m_file.target());
    // m_out is written to the file once it reaches kOutChunk, which bounds the memory a long
    // document holds.
    if (m_out.size() >= kOutChunk) flushOut();
}

void PdfWriter::endPage(const std::string& outline, const std::string& label)
{
    // Nothing happens when no page is open.
    if (!m_pageOpen) return;
    compressOps(true);
    m_deflater.reset();
    m_canvas.reset();
    m_pageOpen = false;
    // Measured only after take(true) has appended the whole compressed stream.
    const std::uint64_t length = bytesWritten() - m_streamStart;
    put("\nendstream\nendobj\n");
    beginObject(m_contentObject + 1);
    put(std::to_string(length) + "\nendobj\n");
    // The page object is made after its content, and its index in m_pages matches the outline and
    // label stored with it.
    const int page = newObject();
    beginObject(page);
    put("<< /Type /Page /Parent " + ref(m_pageTree) + " /MediaBox [0 0 " + number(m_box.widthPt, 3) + " " +
        number(m_box.heightPt, 3) + "] /Resources " + ref(m_resources) + " /Contents " + ref(m_contentObject) +
        " >>\nendobj\n");
    m_pages.push_back(page);
    m_outlines.push_back(outline);
    m_labels.push_back(label);
}

void PdfWriter::dropPage()
{
    if (!m_pageOpen) return;
    // Resetting the deflater stops its thread and drops queued chunks before the page's bytes are
    // cut.
    m_deflater.reset();
    m_canvas.reset();
    m_pageOpen = false;
    m_ops.clear();
    // Object numbers given out for this page are taken back, so the next page reuses them.
    m_offsets.resize(m_pageObjects);
    // If the page began inside the buffer, cutting the buffer is enough. Example: with m_flushed
    // 1000 and m_pageStart 1200, m_out keeps 200 bytes. With m_pageStart 800, the file is cut to
    // 800 and m_flushed becomes 800.
    if (m_pageStart >= m_flushed) {
        m_out.resize(std::size_t(m_pageStart - m_flushed));
    } else {
        m_out.clear();
        try {
            m_file.truncate(m_pageStart);
        } catch (const PerlidoError&) {
            // The file is gone with the failure (see OutputFile): every later write fails,
            // so nothing written after the page can be taken for a whole file.
        }
        m_flushed = m_pageStart;
    }
}

std::string PdfWriter::fontName(int face)
{
    // The lookup registers the face, so writeFonts emits it. Its name F<face + 1> matches the
    // /Font resource written in finish(): face 0 is F1.
    m_faces[face];
    return "F" + std::to_string(face + 1);
}

void PdfWriter::useGlyph(int face, const PdfGlyph& glyph)
{
    FaceUse& use = m_faces[face];
    // A glyph's text is kept from its first use, or replaced while the text is empty. The
    // ToUnicode map holds one text per glyph, so later, different texts are ignored.
    if (use.glyphs.insert(glyph.id).second || use.text[glyph.id].empty()) use.text[glyph.id] = glyph.text;
}

std::string PdfWriter::hatchPattern()
{
    // The pattern cell is laid in the page's pixel grid (not moved by half a pixel), so
    // that hatches of neighbouring shapes line up, as on the Qt canvas.
    const double s = 72.0 / (m_box.dpi > 0 ? m_box.dpi : 600);
    // One pattern is made per distinct matrix, and pages with the same box share it. Names run P1,
    // P2 in order of first use.
    const std::string matrix = number(s, 8) + " 0 0 " + number(-s, 8) + " " + number(m_box.leftPx * s, 6) + " " +
                               number(m_box.heightPt - m_box.topPx * s, 6);
    auto found = m_patterns.find(matrix);
    if (found != m_patterns.end()) return found->second;
    const std::string name = "P" + std::to_string(m_patterns.size() + 1);
    m_patterns.emplace(matrix, name);
    return name;
}

// The whole stream is compressed at once, at level 6. compressBound gives room for the worst case,
// and the body is cut to the real size. The Length is direct because it is known before the
// header.
void PdfWriter::writeStream(int object, const std::string& dictionary, const std::string& data, bool compress)
{
    std::string body = data;
    std::string filter;
    if (compress) {
        uLongf size = compressBound(uLong(data.size()));
        body.assign(size, '\0');
        if (compress2(reinterpret_cast<Bytef*>(body.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                      uLong(data.size()), 6) != Z_OK)
            throw PerlidoError(kCompressionFailed, m_file.target());
        body.resize(size);
        filter = " /Filter /FlateDecode";
    }
    beginObject(object);
    put("<< " + dictionary + filter + " /Length " + std::to_string(body.size()) + " >>\nstream\n");
    put(body);
    put("\nendstream\nendobj\n");
}

void PdfWriter::writeFonts(std::map<int, int>& fontObjects)
{
    for (const auto& [face, use] : m_faces) {
        TrueTypeFont ttf;
        // A face is embedded only when there is a font source and its tables load. Otherwise it is
        // named only, with fixed metrics below.
        const bool embedded =
            m_fonts && ttf.load([this, face = face](std::uint32_t tag) { return m_fonts->faceTable(face, tag); });
        const int type0 = newObject();
        const int cidFont = newObject();
        const int descriptor = newObject();
        // 0 marks no font file; it is referenced only when embedded.
        const int fontFile = embedded ? newObject() : 0;
        const int toUnicode = newObject();
        fontObjects[face] = type0;
        std::string psName = m_fonts ? m_fonts->faceName(face) : std::string();
        if (psName.empty()) psName = "Font" + std::to_string(face + 1);
        // A subset's name carries the six-letter tag and "+", as PDF does for font subsets.
        const std::string baseName = embedded ? subsetTag(use.glyphs, face) + "+" + psName : psName;
        // Scales font units to the 1000-unit text space: unitsPerEm 2048 gives 1000 / 2048, so an
        // advance of 1229 becomes 600.
        const double unit = embedded ? 1000.0 / ttf.unitsPerEm() : 1.0;

        beginObject(type0);
        put("<< /Type /Font /Subtype /Type0 /BaseFont /" + baseName + " /Encoding /Identity-H /DescendantFonts [" +
            ref(cidFont) + "] /ToUnicode " + ref(toUnicode) + " >>\nendobj\n");

        std::string widths;
        // One "gid [width]" entry per used glyph. A font that is not embedded leaves /W empty, so
        // every glyph takes /DW 1000.
        if (embedded)
            for (std::uint16_t g : use.glyphs)
                widths += std::to_string(g) + " [" + std::to_string(std::lround(ttf.advance(g) * unit)) + "] ";
        beginObject(cidFont);
        put("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseName +
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
            ref(descriptor) + " /CIDToGIDMap /Identity /DW 1000 /W [" + widths + "] >>\nendobj\n");

        beginObject(descriptor);
        std::string d = "<< /Type /FontDescriptor /FontName /" + baseName + " /Flags 4";
        if (embedded) {
            d += " /FontBBox [" + std::to_string(std::lround(ttf.xMin() * unit)) + " " +
                 std::to_string(std::lround(ttf.yMin() * unit)) + " " + std::to_string(std::lround(ttf.xMax() * unit)) +
                 " " + std::to_string(std::lround(ttf.yMax() * unit)) + "]";
            d += " /Ascent " + std::to_string(std::lround(ttf.ascent() * unit)) + " /Descent " +
                 std::to_string(std::lround(ttf.descent() * unit)) + " /CapHeight " +
                 std::to_string(std::lround(ttf.ascent() * unit));
            d += " /FontFile2 " + ref(fontFile);
        } else {
            d += " /FontBBox [0 -200 1000 900] /Ascent 900 /Descent -200 /CapHeight 900";
        }
        d += " /ItalicAngle 0 /StemV 80 >>\nendobj\n";
        put(d);

        if (embedded) {
            // The subset holds only the glyphs this document used. /Length1 is the size before
            // compression.
            const std::string file = ttf.subset(use.glyphs);
            writeStream(fontFile, "/Length1 " + std::to_string(file.size()), file, true);
        }

        std::string cmap =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        // Glyphs with empty text get no entry.
        std::vector<std::pair<std::uint16_t, std::u32string>> entries;
        for (const auto& [g, text] : use.text)
            if (!text.empty()) entries.emplace_back(g, text);
        // A bfchar block holds at most 100 entries, so 250 entries are written as blocks of 100,
        // 100 and 50.
        for (std::size_t i = 0; i < entries.size(); i += 100) {
            const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
            cmap += std::to_string(n) + " beginbfchar\n";
            for (std::size_t k = i; k < i + n; ++k) {
                char gid[8];
                std::snprintf(gid, sizeof gid, "%04X", unsigned(entries[k].first));
                cmap += std::string("<") + gid + "> <" + utf16Hex(entries[k].second) + ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        writeStream(toUnicode, "", cmap, true);
    }
}

void PdfWriter::finish(const std::string& title)
{
    // A page left open is dropped, so only ended pages appear in the tree.
    if (m_pageOpen) dropPage();
    std::map<int, int> fontObjects;
    writeFonts(fontObjects);

    std::map<std::string, int> patternObjects;
    // m_patterns is ordered by matrix, and each name gets the object written for it here.
    for (const auto& [matrix, name] : m_patterns) {
        const int object = newObject();
        patternObjects[name] = object;
        // An uncoloured 8-pixel cell crossed by diagonals both ways, 4 pixels apart; the
        // colour comes with each fill.
        writeStream(object,
                    "/Type /Pattern /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 "
                    "/Matrix [" + matrix + "] /Resources << >>",
                    "1 w -1 3 m 5 9 l 3 -1 m 9 5 l -1 5 m 5 -1 l 3 9 m 9 3 l S", false);
    }

    beginObject(m_resources);
    std::string r = "<< /ProcSet [/PDF /Text]";
    if (!fontObjects.empty()) {
        r += " /Font <<";
        // Font names here match those fontName gave the page operators.
        for (const auto& [face, object] : fontObjects) r += " /F" + std::to_string(face + 1) + " " + ref(object);
        r += " >>";
    }
    if (!patternObjects.empty()) {
        // An uncoloured pattern over DeviceRGB: each fill supplies the RGB colour before the
        // pattern name.
        r += " /ColorSpace << /Hatch [/Pattern /DeviceRGB] >> /Pattern <<";
        for (const auto& [name, object] : patternObjects) r += " /" + name + " " + ref(object);
        r += " >>";
    }
    put(r + " >>\nendobj\n");

    beginObject(m_pageTree);
    std::string kids;
    for (int page : m_pages) kids += ref(page) + " ";
    put("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(m_pages.size()) + " >>\nendobj\n");

    const int info = newObject();
    beginObject(info);
    // Text strings are UTF-16BE hex with the FEFF byte-order mark.
    put("<< /Title <FEFF" + utf16Hex(codePoints(title)) + "> /Creator (Perlido) /Producer (Perlido) >>\nendobj\n");

    // The outline: one entry per named page, in page order, each showing its page.
    std::vector<std::size_t> named;
    // Only pages with a nonempty outline title get an outline entry.
    for (std::size_t i = 0; i < m_outlines.size(); ++i)
        if (!m_outlines[i].empty()) named.push_back(i);
    int outlines = 0;
    if (!named.empty()) {
        outlines = newObject();
        std::vector<int> items;
        // Item numbers are reserved before any item is written, so each can refer to the one
        // before and after it.
        for (std::size_t k = 0; k < named.size(); ++k) items.push_back(newObject());
        beginObject(outlines);
        put("<< /Type /Outlines /First " + ref(items.front()) + " /Last " + ref(items.back()) + " /Count " +
            std::to_string(items.size()) + " >>\nendobj\n");
        for (std::size_t k = 0; k < named.size(); ++k) {
            beginObject(items[k]);
            std::string item = "<< /Title <FEFF" + utf16Hex(codePoints(m_outlines[named[k]])) + "> /Parent " +
                               ref(outlines) + " /Dest [" + ref(m_pages[named[k]]) + " /Fit]";
            if (k > 0) item += " /Prev " + ref(items[k - 1]);
            if (k + 1 < items.size()) item += " /Next " + ref(items[k + 1]);
            put(item + " >>\nendobj\n");
        }
    }
    // Page labels: a labelled page shows its label as its whole name; the others their number.
    std::string labels;
    bool anyLabel = false;
    // One /Nums entry per page index. An unlabelled page gets decimal style starting at its own
    // number, so numbering runs on. A labelled page gets only a prefix and no style, so the label
    // is its whole name. Example: page 0 unlabelled gives "0 << /S /D /St 1 >>".
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        anyLabel = anyLabel || !m_labels[i].empty();
        labels += std::to_string(i) + (m_labels[i].empty() ? " << /S /D /St " + std::to_string(i + 1) + " >> "
                                                            : " << /P <FEFF" + utf16Hex(codePoints(m_labels[i])) + "> >> ");
    }

    beginObject(m_catalog);
    std::string catalog = "<< /Type /Catalog /Pages " + ref(m_pageTree);
    if (outlines) catalog += " /Outlines " + ref(outlines) + " /PageMode /UseOutlines";
    if (anyLabel) catalog += " /PageLabels << /Nums [" + labels + "] >>";
    put(catalog + " >>\nendobj\n");

    // Offset of "xref", which startxref gives readers.
    const std::uint64_t xref = bytesWritten();
    // Object 0 is the free head with generation 65535. Each entry printed below is exactly 20
    // bytes: ten digits, space, five digits, space, "n", space, newline.
    put("xref\n0 " + std::to_string(m_offsets.size()) + "\n0000000000 65535 f \n");
    char line[32];
    for (std::size_t i = 1; i < m_offsets.size(); ++i) {
        std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(m_offsets[i]));
        put(line);
    }
    put("trailer\n<< /Size " + std::to_string(m_offsets.size()) + " /Root " + ref(m_catalog) + " /Info " + ref(info) +
        " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    // The remaining buffer goes to the file.
    flushOut();
}

}  // namespace perlido
