// PdfWriter: one PDF file written front to back while its pages are drawn. A page's drawing
// operators are compressed as they come and go straight to the output file, so a page of
// any size takes a fixed amount of memory; what is kept until the end is one number per
// object (for the cross-reference table) and the glyphs each font has shown. Fonts are
// embedded at the end as subsets of their TrueType files, addressed by glyph number
// (Identity-H) with a table back to Unicode, so that text can be searched and copied.
//
// Layout of the file: a page is its content stream, the stream's length (an object of its
// own, as the length is known only at the stream's end) and the page object, in that order;
// the resources every page shares (fonts, hatch patterns), the page tree, the document
// information, the catalogue and the cross-reference table follow the last page.
#pragma once

#include "platform/Canvas.h"

#include <zlib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace perlido {

class OutputFile;
class PdfCanvas;
class PageDeflater;

// The glyphs of a line of text as the font system lays it out.
struct PdfGlyph {
    std::uint16_t id = 0;
    double x = 0;  // the glyph's origin from the text's top-left corner, in device pixels
    double y = 0;  // (y: down to the baseline)
    std::u32string text;  // the characters the glyph shows (for the Unicode table)
};

struct PdfGlyphRun {
    int face = 0;  // the font source's number of the font file
    std::vector<PdfGlyph> glyphs;
};

struct PdfTextLine {
    double pixelSize = 0;  // the font's size in device pixels
    int width = 0;         // the text box (its background), in device pixels
    int height = 0;
    std::vector<PdfGlyphRun> runs;
};

// The fonts of the system, as the PDF file needs them: text laid out in glyphs, and the
// tables of each font file used.
class PdfFontSource {
public:
    virtual ~PdfFontSource() = default;
    // Lays out one line of text in font on a device of dpi dots per inch.
    virtual PdfTextLine layout(const Font& font, int dpi, const std::string& utf8) = 0;
    // The font file's PostScript name (letters and digits only).
    virtual std::string faceName(int face) = 0;
    // A table of the font file; empty when it has none. It stays valid as long as the
    // source does.
    virtual std::string_view faceTable(int face, std::uint32_t tag) = 0;
};

// Where a page's device pixels lie on its sheet.
struct PdfPageBox {
    double widthPt = 595;   // the sheet, in points
    double heightPt = 842;
    int dpi = 600;
    double leftPx = 0;      // device pixel (0, 0) from the sheet's top-left corner
    double topPx = 0;
    int widthPx = 0;        // the device's extent; what lies wholly outside it is skipped
    int heightPx = 0;
};

class PdfWriter {
public:
    // Deflate level of the page contents: the fastest, as pages are large and simple (on
    // the 46 MB benchmark board level 1 writes the PDF in 1.78 s against 2.30 s at level 3,
    // for a file 5 % larger).
    static constexpr int kDefaultLevel = 1;

    // Writes to file (which must outlive the writer); fonts lays out text (nullptr: text
    // is not drawn).
    PdfWriter(OutputFile& file, PdfFontSource* fonts, int level = kDefaultLevel);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // Starts a page; its drawing goes to canvas() until endPage() or dropPage().
    void beginPage(const PdfPageBox& box);
    Canvas& canvas();
    // Completes the open page, named in the file's outline by outline and in the reader's
    // page list by label (both may be empty: no outline entry, the page's number).
    void endPage(const std::string& outline = {}, const std::string& label = {});
    // Gives up the open page: the file is cut back to where the page began. Throws nothing
    // (it is called while a job is failing).
    void dropPage();
    bool pageOpen() const { return m_pageOpen; }
    int pageCount() const { return int(m_pages.size()); }

    // Writes the fonts, the page tree and the file's end. The file is then complete (not
    // yet flushed or closed). Every write may throw PerlidoError (the file's failure).
    void finish(const std::string& title);

    // Bytes handed to the file so far.
    std::uint64_t bytesWritten() const;

    // ---- for the page's canvas
    std::string& ops() { return m_ops; }
    // Compresses what the canvas has put into ops() once enough has gathered.
    void opsAdded()
    {
        if (m_ops.size() >= kOpsChunk) compressOps(false);
    }
    PdfFontSource* fontSource() const { return m_fonts; }
    // The resource name of a font file ("F1") for this page's text; glyphs shown are noted.
    std::string fontName(int face);
    void useGlyph(int face, const PdfGlyph& glyph);
    // The resource name of the cross-hatch pattern in the page's pixel grid.
    std::string hatchPattern();

private:
    static constexpr std::size_t kOpsChunk = 64 * 1024;
    static constexpr std::size_t kOutChunk = 64 * 1024;

    struct FaceUse {
        std::set<std::uint16_t> glyphs;
        std::map<std::uint16_t, std::u32string> text;
    };

    int newObject();        // the next object number; its offset is where the file is now
    void beginObject(int number);
    void put(const std::string& s) { m_out += s; if (m_out.size() >= kOutChunk) flushOut(); }
    void flushOut();
    void compressOps(bool last);
    void takeCompressed();
    void writeStream(int number, const std::string& dictionary, const std::string& data, bool compress);
    void writeFonts(std::map<int, int>& fontObjects);

    OutputFile& m_file;
    PdfFontSource* m_fonts;
    int m_level;
    std::string m_out;            // bytes on their way to the file
    std::uint64_t m_flushed = 0;  // bytes already in the file
    std::vector<std::uint64_t> m_offsets{0};  // of each object, by number
    std::vector<int> m_pages;     // page objects
    std::vector<std::string> m_outlines;  // per page: its outline entry and its label
    std::vector<std::string> m_labels;
    int m_catalog = 0, m_pageTree = 0, m_resources = 0;

    bool m_pageOpen = false;
    PdfPageBox m_box;
    std::uint64_t m_pageStart = 0;
    std::size_t m_pageObjects = 0;
    int m_contentObject = 0;
    std::uint64_t m_streamStart = 0;
    std::string m_ops;
    // Compresses the page's operators on another core while the page is drawn.
    std::unique_ptr<PageDeflater> m_deflater;
    std::unique_ptr<PdfCanvas> m_canvas;

    std::map<int, FaceUse> m_faces;                 // font file -> glyphs shown
    std::map<std::string, std::string> m_patterns;  // pattern matrix -> resource name
};

}  // namespace perlido
