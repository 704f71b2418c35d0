// The page device against the Qt canvas: the same operations drawn through both give the
// same pixels. Where the two may differ (the Qt canvas flattens curves and round pen ends
// into polygons; the page device uses the exact curve), a pixel may differ only on an edge:
// the colour either device gave it is found within one pixel in the other's page.
#include "TestSupport.h"

#include "app/DrillCommand.h"
#include "app/PrintCommand.h"
#include "platform/BandedPage.h"
#include "platform/RasterCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtTextPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

using namespace perlido;

namespace {

struct Comparison {
    long long differing = 0;     // pixels of another colour
    long long beyondBound = 0;   // of those, pixels not on an edge
    int firstX = -1, firstY = -1;
    long long inked = 0;         // non-white pixels of the Qt page
};

// Both pages of one recording, width x height pixels at dpi.
struct BothPages {
    QImage qt;
    std::vector<std::uint32_t> raster;
    int width = 0, height = 0;
};

BothPages drawBoth(const RecordingCanvas& page, int width, int height, int dpi)
{
    BothPages both;
    both.width = width;
    both.height = height;
    both.qt = QImage(width, height, QImage::Format_RGB32);
    both.qt.fill(Qt::white);
    {
        QPainter painter(&both.qt);
        QtCanvas canvas(painter, dpi);
        page.replay(canvas);
    }
    both.raster.assign(std::size_t(width) * std::size_t(height), kWhitePixel);
    PageBand band{both.raster.data(), width, 0, height, height};
    QtTextPainter text(dpi);
    RasterCanvas canvas(band, &text);
    page.replay(canvas);
    return both;
}

// Whether colour c is within one pixel of (x, y) in the page.
template <typename At>
bool nearby(At at, int width, int height, int x, int y, std::uint32_t c)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u >= 0 && v >= 0 && u < width && v < height && at(u, v) == c) return true;
        }
    return false;
}

Comparison compare(const BothPages& both)
{
    Comparison result;
    const auto qtAt = [&](int x, int y) { return reinterpret_cast<const std::uint32_t*>(both.qt.constScanLine(y))[x]; };
    const auto rasterAt = [&](int x, int y) { return both.raster[std::size_t(y) * both.width + x]; };
    for (int y = 0; y < both.height; ++y)
        for (int x = 0; x < both.width; ++x) {
            const std::uint32_t q = qtAt(x, y), r = rasterAt(x, y);
            result.inked += q != kWhitePixel;
            if (q == r) continue;
            ++result.differing;
            if (nearby(qtAt, both.width, both.height, x, y, r) && nearby(rasterAt, both.width, both.height, x, y, q))
                continue;
            if (result.beyondBound++ == 0) {
                result.firstX = x;
                result.firstY = y;
            }
        }
    return result;
}

// The two pages around (x, y) as text, for a failure message: '.' white, '#' black, 'o' other.
std::string around(const BothPages& both, int x, int y)
{
    std::ostringstream out;
    const auto sign = [](std::uint32_t c) { return c == kWhitePixel ? '.' : c == kBlackPixel ? '#' : 'o'; };
    for (int v = std::max(0, y - 6); v < std::min(both.height, y + 7); ++v) {
        out << '\n';
        for (int u = std::max(0, x - 12); u < std::min(both.width, x + 13); ++u)
            out << sign(reinterpret_cast<const std::uint32_t*>(both.qt.constScanLine(v))[u]);
        out << "   ";
        for (int u = std::max(0, x - 12); u < std::min(both.width, x + 13); ++u)
            out << sign(both.raster[std::size_t(v) * both.width + u]);
    }
    return out.str();
}

std::string describe(const BothPages& both, const Comparison& c)
{
    std::ostringstream out;
    out << c.differing << " pixels differ, " << c.beyondBound << " beyond one pixel of an edge";
    if (c.beyondBound > 0) out << ", first at " << c.firstX << "," << c.firstY << " (Qt | page device):" << around(both, c.firstX, c.firstY);
    return out.str();
}

Paint solid(Colour pen, Colour brush, int width = 1) { return Paint{Pen{pen, width}, Brush{brush, BrushStyle::Solid}}; }

constexpr Colour kRed = 0x0000FF;
constexpr Colour kBlue = 0xFF0000;

struct EdgeCase {
    const char* name;
    std::function<void(Canvas&, int)> draw;  // drawn at k times its size (k = 1, 2, 4)
    bool exact;                              // the same pixels, not only within the bound
};

// The cases, each on a page of 160 k x 160 k pixels.
std::vector<EdgeCase> edgeCases()
{
    return {
        {"filled boxes, corners in every order, one pixel wide and high", [](Canvas& c, int k) {
             Paint p = solid(kBlack, kBlack);
             c.rectangle(p, 10 * k, 10 * k, 50 * k, 30 * k);
             c.rectangle(p, 90 * k, 40 * k, 60 * k, 20 * k);
             c.rectangle(p, 20 * k, 80 * k, 21 * k, 20 * k + 1);
             c.rectangle(p, 30 * k, 90 * k, 90 * k, 91 * k);
             c.rectangle(p, -5, -5, 8, 8);
             c.rectangle(p, 155 * k, 155 * k, 170 * k, 170 * k);
         }, true},
        {"outlined boxes: thin pen over another brush, clear and hatched", [](Canvas& c, int k) {
             Paint p = solid(kBlack, kRed);
             c.rectangle(p, 10 * k, 10 * k, 70 * k, 50 * k);
             p.brush.style = BrushStyle::Clear;
             c.rectangle(p, 80 * k + 1, 10 * k, 150 * k, 50 * k + 1);
             p.brush.style = BrushStyle::DiagCross;
             p.brush.color = kBlue;
             c.rectangle(p, 10 * k, 60 * k, 150 * k - 1, 150 * k);
             c.rectangle(p, 5, 5, 6, 30);
         }, true},
        {"boxes with wide pens of odd and even widths", [](Canvas& c, int k) {
             Paint p = solid(kBlack, kRed, 5 * k);
             c.rectangle(p, 20 * k, 20 * k, 70 * k, 60 * k);
             p.pen.width = 4 * k + 1;
             p.brush.style = BrushStyle::Clear;
             c.rectangle(p, 140 * k, 100 * k, 90 * k, 80 * k);
         }, false},
        {"pads: thin-pen ellipses of odd and even sizes, filled, clear and hatched", [](Canvas& c, int k) {
             Paint p = solid(kBlack, kBlack);
             int x = 2;
             for (int size = 2; size <= 40; size += 3) {
                 c.ellipse(p, x * k, 5 * k, x * k + size * k, 5 * k + size * k + 1);
                 c.ellipse(p, x * k, 60 * k, x * k + size * k + 1, 60 * k + size);
                 x += size / 2 + 4;
             }
             p = solid(kRed, kBlack);
             c.ellipse(p, 10 * k, 110 * k, 80 * k + 1, 150 * k);
             p.brush.style = BrushStyle::Clear;
             c.ellipse(p, 150 * k, 150 * k, 90 * k, 110 * k);
             p.brush.style = BrushStyle::DiagCross;
             c.ellipse(p, 100 * k, 100 * k, 150 * k, 108 * k);
             c.ellipse(p, 3, 100 * k, 4, 120 * k);  // one pixel wide
         }, true},
        {"wide lines of odd and even widths in every direction, dots", [](Canvas& c, int k) {
             Paint p = solid(kBlack, kBlack);
             const Point centre{80 * k, 80 * k};
             int width = 2;
             for (int angle = 0; angle < 360; angle += 25) {
                 p.pen.width = width * k + (angle / 25) % 2;
                 const double a = angle * 3.14159265358979 / 180;
                 c.moveTo(centre.x + int(20 * k * std::cos(a)), centre.y + int(20 * k * std::sin(a)));
                 c.lineTo(p.pen, centre.x + int(70 * k * std::cos(a)), centre.y + int(70 * k * std::sin(a)));
                 width = width % 9 + 1;
             }
             for (int w = 2; w <= 12; ++w) {
                 p.pen.width = w * k;
                 c.moveTo(5 * k + w * 12 * k, 150 * k);
                 c.lineTo(p.pen, 5 * k + w * 12 * k, 150 * k);
             }
         }, false},
        {"thin lines in every direction leave out their end pixel", [](Canvas& c, int k) {
             Paint p;
             const Point centre{80 * k, 80 * k};
             for (int i = 0; i < 32; ++i) {
                 const double a = i * 3.14159265358979 / 16 + 0.05;
                 c.moveTo(centre.x, centre.y);
                 c.lineTo(p.pen, centre.x + int(75 * k * std::cos(a)), centre.y + int(75 * k * std::sin(a)));
             }
             p.pen.width = 0;
             c.moveTo(3, 3);
             c.lineTo(p.pen, 40 * k, 3);
             c.lineTo(p.pen, 40 * k, 40 * k);
             c.lineTo(p.pen, 3, 3);
         }, true},
        {"arcs both ways, degenerate, whole, thin and wide", [](Canvas& c, int k) {
             Paint p = solid(kBlack, kBlack, 1);
             c.arc(p.pen, 10 * k, 10 * k, 70 * k, 70 * k, 70 * k, 40 * k, 40 * k, 10 * k);
             c.arc(p.pen, 80 * k, 10 * k, 150 * k, 70 * k, 115 * k, 10 * k, 150 * k, 40 * k);
             c.arc(p.pen, 10 * k, 80 * k, 70 * k, 150 * k, 70 * k, 115 * k, 75 * k, 115 * k);  // coinciding rays
             c.arc(p.pen, 75 * k, 75 * k, 76 * k, 76 * k, 80 * k, 75 * k, 75 * k, 80 * k);      // one pixel box
             p.pen.width = 6 * k + 1;
             c.arc(p.pen, 80 * k, 80 * k, 150 * k, 150 * k, 150 * k, 115 * k, 80 * k, 115 * k);
             p.pen.width = 4 * k;
             c.arc(p.pen, 90 * k, 90 * k, 140 * k, 120 * k, 90 * k, 100 * k, 140 * k, 100 * k);  // oval
             p.pen.width = 1;
             c.arc(p.pen, -40000, 150 * k, 40000, 150 * k + 50000, 0, 0, 0, 0);  // too large for midpoint steps
         }, false},
        {"pies and polygons with alternate fill", [](Canvas& c, int k) {
             Paint p = solid(kBlack, kRed);
             c.pie(p, 10 * k, 10 * k, 70 * k, 70 * k, 70 * k, 40 * k, 40 * k, 10 * k);
             c.pie(p, 80 * k, 10 * k, 150 * k, 70 * k, 150 * k, 40 * k, 150 * k, 40 * k);
             const std::vector<Point> star = {{40 * k, 80 * k}, {63 * k, 150 * k}, {5 * k, 105 * k},
                                              {75 * k, 105 * k}, {17 * k, 150 * k}};
             c.polygon(p, star);
             p.brush.style = BrushStyle::DiagCross;
             p.pen.width = 3 * k;
             const std::vector<Point> region = {{90 * k, 80 * k}, {150 * k, 90 * k}, {140 * k, 150 * k},
                                                {100 * k, 120 * k}, {85 * k, 140 * k}};
             c.polygon(p, region);
         }, false},
        {"polygons painted as one shape: a pad with a hole and an island in it", [](Canvas& c, int k) {
             Paint p = solid(kBlack, kRed, 0);
             const std::vector<Point> points = {{10 * k, 10 * k}, {150 * k, 10 * k}, {150 * k, 150 * k}, {10 * k, 150 * k},
                                                {40 * k, 40 * k}, {120 * k, 45 * k}, {110 * k, 130 * k}, {35 * k, 120 * k},
                                                {75 * k, 60 * k}, {95 * k, 100 * k}, {60 * k, 105 * k}};
             c.polyPolygon(p, points, {4, 4, 3});
         }, false},
        {"wide ellipse outlines: rings and ovals", [](Canvas& c, int k) {
             Paint p = solid(kBlack, kRed, 3 * k);
             p.brush.style = BrushStyle::Clear;
             c.ellipse(p, 10 * k, 10 * k, 70 * k, 70 * k);
             p.pen.width = 2 * k + 1;
             c.ellipse(p, 80 * k, 10 * k, 150 * k, 50 * k);
             p.brush.style = BrushStyle::Solid;
             c.ellipse(p, 20 * k, 90 * k, 61 * k, 131 * k);
         }, false},
        {"text over a title box and artwork over the text", [](Canvas& c, int k) {
             Paint p = solid(kBlack, kBlack);
             c.rectangle(p, 0, 0, 160 * k, 20 * k);
             Font font;
             font.color = kWhite;
             font.pointSize = 3 * k;
             c.textOut(font, p.brush, 4 * k, 2 * k, "D:\\基板\\top.gbr  1.00");
             p.pen.width = 5 * k;
             c.moveTo(30 * k, 5 * k);
             c.lineTo(p.pen, 100 * k, 60 * k);
         }, false},
    };
}

}  // namespace

TEST(PageDevice, EdgeCasesGiveTheQtCanvasPixels)
{
    for (const int dpi : {300, 600, 1200}) {
        const int k = dpi / 300;
        for (const EdgeCase& edge : edgeCases()) {
            SCOPED_TRACE(testing::Message() << edge.name << " at " << dpi << " dpi");
            RecordingCanvas page;
            edge.draw(page, k);
            const BothPages both = drawBoth(page, 160 * k, 160 * k, dpi);
            const Comparison c = compare(both);
            EXPECT_GT(c.inked, 0);
            EXPECT_EQ(c.beyondBound, 0) << describe(both, c);
            if (edge.exact) {
                EXPECT_EQ(c.differing, 0) << describe(both, c);
            }
        }
    }
}

namespace {

// The pages of the example jobs, recorded at dpi on paper: the shape sampler, and unless
// samplerOnly the board (in colour), the RS-274X examples and drill pages.
std::vector<RecordedDocument> examplePages(const PaperSize& paper, int dpi, bool samplerOnly)
{
    std::vector<RecordedDocument> pages;
    PageGeometry geometry;
    geometry.paper = paper;
    geometry.dpi = dpi;
    const auto keep = [&](RecordingPrinter& printer) {
        for (const RecordedDocument* d : printer.printedDocuments()) {
            pages.emplace_back();
            pages.back().orientation = d->orientation;
            pages.back().canvas = d->canvas;
        }
    };
    {
        GerberCommandOptions sampler;
        sampler.apt = test::example("shapes.apt");
        sampler.files = {test::example("shapes.gbr"), test::example("shapes-quarter.gbr")};
        RecordingPrinter printer(geometry);
        ScriptedUi ui;
        EXPECT_EQ(runGerberCommand(sampler, test::example(""), printer, ui), ExitOk);
        keep(printer);
    }
    if (samplerOnly) return pages;
    {
        GerberCommandOptions board;
        board.apt = test::example("board.apt");
        board.prm = test::example("board.prm");
        board.colourMode = true;
        RecordingPrinter printer(geometry);
        ScriptedUi ui;
        EXPECT_EQ(runGerberCommand(board, test::example(""), printer, ui), ExitOk);
        keep(printer);
    }
    {
        GerberCommandOptions x;
        x.format = GerberFormat::RS274X;
        x.hatch = true;
        x.files = {test::example("rs274x/mm-top.gbr"), test::example("rs274x/inch-bottom.gbr")};
        RecordingPrinter printer(geometry);
        ScriptedUi ui;
        EXPECT_EQ(runGerberCommand(x, test::example(""), printer, ui), ExitOk);
        keep(printer);
    }
    {
        DrillCommandOptions drill;
        drill.gerber.apt = test::example("board.apt");
        drill.files = {{test::example("drill/board.drl"), test::example("board-top.gbr")},
                       {test::example("drill/tools36.drl"), ""}};
        RecordingPrinter printer(geometry);
        ScriptedUi ui;
        EXPECT_EQ(runDrillCommand(drill, test::example(""), printer, ui), ExitOk);
        keep(printer);
    }
    return pages;
}

}  // namespace

// Whole pages of the examples through both devices; at 1200 dpi only the shape sampler, on
// a small sheet, to keep the pages' memory modest.
TEST(PageDevice, ExamplePagesGiveTheQtCanvasPixels)
{
    const PaperSize a4{"A4", 210.0, 297.0};
    const PaperSize a6{"A6", 105.0, 148.0};  // keeps the pages at 1200 dpi to a modest size
    struct Run {
        PaperSize paper;
        int dpi;
        bool samplerOnly;
    };
    for (const Run run : {Run{a4, 300, false}, Run{a4, 600, false}, Run{a6, 1200, true}}) {
        const std::vector<RecordedDocument> pages = examplePages(run.paper, run.dpi, run.samplerOnly);
        ASSERT_GE(pages.size(), run.samplerOnly ? 2u : 10u);
        PageGeometry geometry;
        geometry.paper = run.paper;
        geometry.dpi = run.dpi;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "page " << i + 1 << " at " << run.dpi << " dpi");
            geometry.orientation = pages[i].orientation;
            const BothPages both = drawBoth(pages[i].canvas, geometry.widthPx(), geometry.heightPx(), run.dpi);
            const Comparison c = compare(both);
            EXPECT_GT(c.inked, 0);
            EXPECT_EQ(c.beyondBound, 0) << describe(both, c);
            // Differences are rare edge pixels of curves, not a shifted drawing.
            EXPECT_LT(c.differing, c.inked / 200 + 50) << describe(both, c);
        }
    }
}

namespace {

// The first six example pages at 300 dpi (the sampler, the board in colour), then a page
// of each edge case.
std::vector<RecordedDocument> samplerBoardAndEdgeCasePages()
{
    std::vector<RecordedDocument> pages = examplePages({"A4", 210.0, 297.0}, 300, false);
    EXPECT_GE(pages.size(), 10u);
    pages.resize(6);
    for (const EdgeCase& edge : edgeCases()) {
        pages.emplace_back();
        edge.draw(pages.back().canvas, 2);
    }
    return pages;
}

}  // namespace

// Bands drawn side by side give the pixels of the page drawn in one piece, however the
// rows are cut (bands of 7 rows cut through nearly every shape and text line); so does the
// page recorded without its moves, as the PNG printer records it.
TEST(PageDevice, BandsOnEveryCoreGiveThePixelsOfOneBand)
{
    std::vector<RecordedDocument> pages = samplerBoardAndEdgeCasePages();
    PageGeometry geometry;
    geometry.dpi = 300;
    QtTextPainter text(300);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i + 1);
        geometry.orientation = pages[i].orientation;
        const int width = geometry.widthPx(), height = geometry.heightPx();
        std::vector<std::uint32_t> whole(std::size_t(width) * height, kWhitePixel);
        const bool wholeBlackAndWhite = drawBanded(pages[i].canvas, whole.data(), width, height, &text, {1, height});
        RecordingCanvas lean;
        lean.keepMoves(false);
        pages[i].canvas.replay(lean);
        for (const BandedDrawing how : {BandedDrawing{3, 7}, BandedDrawing{2, 0}, BandedDrawing{4, 100}}) {
            std::vector<std::uint32_t> banded(whole.size(), kWhitePixel);
            const RecordingCanvas& recording = how.threads == 2 ? lean : pages[i].canvas;
            EXPECT_EQ(drawBanded(recording, banded.data(), width, height, &text, how), wholeBlackAndWhite);
            std::size_t first = 0;
            while (first < whole.size() && whole[first] == banded[first]) ++first;
            EXPECT_EQ(first, whole.size()) << how.threads << " threads, bands of " << how.bandRows
                                           << " rows: first difference at row " << first / std::size_t(width);
        }
    }
}

// A page drawn band by band and kept packed gives back, row by row and in both forms, the
// pixels of the page drawn in one piece: one bit per pixel for black and white bands,
// RGB for bands with colour (or with text edges that are neither), whatever the form asked.
TEST(PageDevice, APackedPageGivesBackThePixelsOfTheWholePage)
{
    std::vector<RecordedDocument> pages = samplerBoardAndEdgeCasePages();
    PageGeometry geometry;
    geometry.dpi = 300;
    QtTextPainter text(300);
    bool sawColour = false, sawBlackAndWhite = false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i + 1);
        geometry.orientation = pages[i].orientation;
        const int width = geometry.widthPx(), height = geometry.heightPx();
        std::vector<std::uint32_t> whole(std::size_t(width) * height, kWhitePixel);
        const bool blackAndWhite = drawBanded(pages[i].canvas, whole.data(), width, height, &text, {1, height});
        (blackAndWhite ? sawBlackAndWhite : sawColour) = true;
        for (const BandedDrawing how : {BandedDrawing{2, 0}, BandedDrawing{3, 7}}) {
            PackedPage packed;
            ASSERT_TRUE(drawPacked(pages[i].canvas, width, height, &text, packed, how));
            EXPECT_EQ(packed.blackAndWhite(), blackAndWhite);
            const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
            std::vector<unsigned char> bits(rowBytes), rgb(std::size_t(width) * 3);
            int firstWrong = -1;
            for (int y = 0; y < height && firstWrong < 0; ++y) {
                packed.row(y, true, bits.data());
                packed.row(y, false, rgb.data());
                const std::uint32_t* row = whole.data() + std::size_t(y) * width;
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t p = row[x];
                    const bool bit = (bits[std::size_t(x) / 8] >> (7 - x % 8)) & 1u;
                    const std::uint32_t fromRgb = 0xFF000000u | (std::uint32_t(rgb[3 * x]) << 16) |
                                                  (std::uint32_t(rgb[3 * x + 1]) << 8) | rgb[3 * x + 2];
                    if (bit != bool(p & 1u) || fromRgb != p) {
                        firstWrong = y;
                        break;
                    }
                }
                // The bits past the last pixel of a row are 0.
                if (width % 8 && (bits.back() & (0xFFu >> (width % 8)))) firstWrong = y;
            }
            EXPECT_EQ(firstWrong, -1) << how.threads << " threads, bands of " << how.bandRows << " rows";
        }
    }
    EXPECT_TRUE(sawColour && sawBlackAndWhite);
}

namespace {

// Text that takes its time: each band of a page with text on every row waits a while.
class SlowText : public TextPainter {
public:
    std::atomic<int> calls{0};
    void textOut(const PageBand&, const Canvas&, int, int, const std::string&) override
    {
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
};

}  // namespace

// The drawing of a page's bands asks whether to stop before the first band and while the
// bands are drawn; once told to, it starts no further band and reports the page unfinished.
TEST(PageDevice, AStopAskedWhileTheBandsAreDrawnEndsTheDrawing)
{
    RecordingCanvas page;
    page.textOut(Font{}, Brush{}, 10, 10, "text");
    page.rectangle(Paint{}, 0, 0, 100, 400);
    const int bands = 40;
    SlowText text;
    PackedPage packed;
    int asked = 0;
    int doneWhenStopped = -1;
    const bool complete = drawPacked(page, 100, bands * 10, &text, packed, {2, 10}, [&](int done, int total) {
        EXPECT_EQ(total, bands);
        if (++asked < 3) return false;
        doneWhenStopped = done;
        return true;
    });
    EXPECT_FALSE(complete);
    EXPECT_EQ(asked, 3);
    EXPECT_GE(doneWhenStopped, 0);
    EXPECT_LT(text.calls.load(), bands);

    // Told at once, no band is drawn.
    SlowText untouched;
    EXPECT_FALSE(drawPacked(page, 100, bands * 10, &untouched, packed, {2, 10}, [](int, int) { return true; }));
    EXPECT_EQ(untouched.calls.load(), 0);
}
