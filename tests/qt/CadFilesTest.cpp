// Gerber files in the style of real CAD exports, printed through the whole command to PNG
// pages at 300 dpi and checked by what the page shows: ink present or absent at chosen board
// points, bounding boxes and counts. Board points are found from the ink's bounding box,
// whose board coordinates each fixture makes known.
#include "TestSupport.h"
#include "QtTestTools.h"

#include "app/PrintCommand.h"
#include "platform/ScriptedUi.h"
#include "platform/qt/OutputPrinters.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace perlido;

namespace {

constexpr double kMmPerPixel = 25.4 / 300;

struct Page {
    int exitCode = -1;
    QImage image;  // 8-bit grey; empty when no page was printed
    std::vector<std::string> messages;
    QRect ink;     // bounding box of the dark pixels

    bool dark(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.constScanLine(y)[x] < 128;
    }
    int darkCount() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += dark(x, y);
        return n;
    }
    bool said(const std::string& part) const
    {
        for (const std::string& m : messages)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
};

// Reads a printed page and finds its ink.
Page readPage(const std::string& path)
{
    Page page;
    QImageReader::setAllocationLimit(0);
    page.image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_Grayscale8);
    int left = page.image.width(), right = -1, top = page.image.height(), bottom = -1;
    for (int y = 0; y < page.image.height(); ++y)
        for (int x = 0; x < page.image.width(); ++x)
            if (page.dark(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    page.ink = QRect(QPoint(left, top), QPoint(right, bottom));
    return page;
}

// Prints files (full paths) as one RS-274X job without title; one page per file.
std::vector<Page> printJob(const std::vector<std::string>& files,
                           const std::function<void(GerberCommandOptions&)>& adjust = {}, int dpi = 300)
{
    test::TempDir dir;
    GerberCommandOptions options;
    options.format = GerberFormat::RS274X;
    options.title = false;
    options.files = files;
    if (adjust) adjust(options);
    std::unique_ptr<OutputPrinter> printer = test::pngPrinter(dir.path(), dpi);
    ScriptedUi ui;
    const int exitCode = runGerberCommand(options, dir.path(), *printer, ui);
    printer->finish();
    std::vector<Page> pages;
    for (std::size_t k = 1; k <= std::max<std::size_t>(files.size(), 1); ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "page-%03zu.png", k);
        pages.push_back(readPage(dir.file(name)));
        pages.back().exitCode = exitCode;
        for (const auto& m : ui.messages) pages.back().messages.push_back(m.text);
    }
    return pages;
}

// Prints one fixture of tests/fixtures/cad as an RS-274X job without title.
Page print(const std::string& name, const std::function<void(GerberCommandOptions&)>& adjust = {},
           int dpi = 300)
{
    return printJob({test::fixture("cad/" + name)}, adjust, dpi).front();
}

// Board millimetres to page pixels, from the board point of the ink box's lower-left
// corner (the page shows the board with Y up).
struct Frame {
    const Page& page;
    double minX, minY;
    int x(double mm) const { return page.ink.left() + int(std::lround((mm - minX) / kMmPerPixel)); }
    int y(double mm) const { return page.ink.bottom() - int(std::lround((mm - minY) / kMmPerPixel)); }
    bool dark(double xMm, double yMm) const { return page.dark(x(xMm), y(yMm)); }
    // Ink within two pixels: for tracks and markers a few pixels wide.
    bool darkNear(double xMm, double yMm) const
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (page.dark(x(xMm) + dx, y(yMm) + dy)) return true;
        return false;
    }
};

double widthMm(const QRect& r) { return (r.width() - 1) * kMmPerPixel; }
double heightMm(const QRect& r) { return (r.height() - 1) * kMmPerPixel; }

// The length of the dark run through a pixel, along a row.
int runAlongRow(const Page& p, int x, int y)
{
    if (!p.dark(x, y)) return 0;
    int a = x, b = x;
    while (p.dark(a - 1, y)) --a;
    while (p.dark(b + 1, y)) ++b;
    return b - a + 1;
}

int runAlongColumn(const Page& p, int x, int y)
{
    if (!p.dark(x, y)) return 0;
    int a = y, b = y;
    while (p.dark(x, a - 1)) --a;
    while (p.dark(x, b + 1)) ++b;
    return b - a + 1;
}

}  // namespace

// Macros named by their whole names, with blanks and upper-case products in their bodies
// and in the aperture definitions.
TEST(CadFiles, RoundedPadsOfAKicadStyleFile)
{
    const Page p = print("pads-rounded.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    EXPECT_FALSE(p.said("浮動小数点"));
    // Two pads 2 x 1.2 mm at X 10 and 16 on Y 10, joined by a 0.254 mm track. The corner
    // circles lose a little to the truncation of sizes to whole pixels.
    EXPECT_NEAR(widthMm(p.ink), 8.0, 0.3);
    EXPECT_NEAR(heightMm(p.ink), 1.2, 0.2);
    const Frame f{p, 9.0, 9.4};
    for (double x : {10.0, 16.0}) {
        EXPECT_NEAR(runAlongRow(p, f.x(x), f.y(10.25)) * kMmPerPixel, 2.0, 0.2) << x;
        EXPECT_NEAR(runAlongColumn(p, f.x(x), f.y(10)) * kMmPerPixel, 1.2, 0.2) << x;
        // Rounded corners: the very corner of the pad's box stays white.
        EXPECT_FALSE(f.dark(x + 0.98, 10.58)) << x;
    }
    EXPECT_TRUE(f.dark(13, 10));  // the track
}

// One definition with a malformed number: its pad is missing, the others print, and the
// warning names the file, the line and the text.
TEST(CadFiles, MalformedDefinitionOfAnAltiumStyleFile)
{
    const Page p = print("bad-aperture.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    EXPECT_TRUE(p.said("bad-aperture.gbr の 11 行目: アパーチャ定義「ADD125R,0.03260.326」"));
    EXPECT_TRUE(p.said("アパーチャ(D125)がセットされていません。"));
    // A 0.06 in square at X 1 in and a 0.05 in disc at X 2 in.
    const Frame f{p, 25.4 - 0.03 * 25.4, 25.4 - 0.03 * 25.4};
    EXPECT_TRUE(f.dark(25.4, 25.4));
    EXPECT_TRUE(f.dark(50.8, 25.4));
    EXPECT_FALSE(f.dark(38.1, 25.4));
    EXPECT_NEAR(widthMm(p.ink), 25.4 + 0.03 * 25.4 + 0.025 * 25.4, 0.2);
}

// A move to the origin before and after the outline: the board alone is centred on the
// usable page, (PW / 2 + 10, PH / 2 + 10) mm with PW = 209 - 15 and PH = 296 - 15.
TEST(CadFiles, OriginMovesDoNotShiftTheBoard)
{
    const Page p = print("origin-move.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    EXPECT_NEAR(widthMm(p.ink), 50.2, 0.2);
    EXPECT_NEAR(heightMm(p.ink), 30.2, 0.2);
    EXPECT_NEAR(p.ink.center().x() * kMmPerPixel, (209 - 15) / 2.0 + 10, 0.5);
    EXPECT_NEAR(p.ink.center().y() * kMmPerPixel, (296 - 15) / 2.0 + 10, 0.5);
}

// Values written "0" count: two boxes from the origin fit the page under automatic scale;
// a board of one flash prints at scale 1, centred.
TEST(CadFiles, BoardsAtTheOriginAndSingleFlashesUnderAutomaticScale)
{
    const Page boxes = print("two-boxes.gbr", [](GerberCommandOptions& o) { o.scaleGiven = false; });
    ASSERT_EQ(boxes.exitCode, ExitOk);
    // Fitted to the width: 30 mm of board on 194 mm of page.
    const double s = 194.0 / 30.0;
    EXPECT_NEAR(widthMm(boxes.ink), 30 * s + 0.2 * s, 0.5);
    EXPECT_NEAR(heightMm(boxes.ink), 5 * s + 0.2 * s, 0.5);

    const Page flash = print("one-flash.gbr", [](GerberCommandOptions& o) { o.scaleGiven = false; });
    ASSERT_EQ(flash.exitCode, ExitOk);
    EXPECT_NEAR(widthMm(flash.ink), 2.0, 0.25);
    EXPECT_NEAR(flash.ink.center().x() * kMmPerPixel, (209 - 15) / 2.0 + 10, 0.5);
    EXPECT_NEAR(flash.ink.center().y() * kMmPerPixel, (296 - 15) / 2.0 + 10, 0.5);
}

// G74 and G75 from the file, whatever the input format says; G02 left in force draws the
// following blocks without I and J straight.
TEST(CadFiles, ArcModesAndArcBlocksWithoutCentre)
{
    for (ArcMode setting : {ArcMode::FullCircle, ArcMode::QuarterCircle}) {
        const Page p = print("arcs.gbr", [&](GerberCommandOptions& o) { o.arc = setting; });
        ASSERT_EQ(p.exitCode, ExitOk);
        // Board: X 0 ... 50, Y -5 ... 10, widened by half the 0.3 mm pen.
        EXPECT_NEAR(widthMm(p.ink), 50.3, 0.2);
        EXPECT_NEAR(heightMm(p.ink), 15.3, 0.2);
        const Frame f{p, -0.15, -5.15};
        const double d = 10 / std::sqrt(2.0);
        EXPECT_TRUE(f.dark(d, d));            // the quarter circle about the origin
        EXPECT_FALSE(f.dark(5, 5));
        for (auto [x, y] : {std::pair{25.0, 5.0}, {25.0, -5.0}, {20.0, 0.0}})
            EXPECT_TRUE(f.dark(x, y)) << x << "," << y;  // the full circle
        for (auto [x, y] : {std::pair{45.0, -5.0}, {50.0, 0.0}, {45.0, 5.0}, {40.0, 0.0}})
            EXPECT_TRUE(f.dark(x, y)) << x << "," << y;  // the outline of straight strokes
        EXPECT_FALSE(f.dark(45, 0));
    }
}

// One region of 64 pads whose corners are quarter arcs (G74): whole quarters, quarters in
// pieces of ten degrees whose ends often share a printer pixel, offsets rounded so that the
// two radii differ, arcs of no length. Every arc keeps to its corner: the ink is the pads
// (gerbv: 268,634 pixels at this resolution, 913 pixels across), with no stray disc.
TEST(CadFiles, QuarterArcCornersOfAnXpeditionStyleRegion)
{
    const Page p = print("quarter-arc-pads.gbr", [](GerberCommandOptions& o) {
        o.scale = "4";
        o.fixedScale = true;
    });
    ASSERT_EQ(p.exitCode, ExitOk);
    // 8 pads of 0.06 in at a pitch of 0.1 in: 0.76 in, at scale 4 on 300 dpi.
    EXPECT_NEAR(p.ink.width(), 0.76 * 4 * 300, 4);
    EXPECT_NEAR(p.ink.height(), 0.76 * 4 * 300, 4);
    // Each pad: a 0.06 in square less one rounded and three chamfered corners of 0.02 in.
    const double pad = 0.06 * 0.06 - (1 - std::acos(-1.0) / 4) * 0.0004 - 3 * 0.0002;
    EXPECT_NEAR(p.darkCount(), 64 * pad * 1200 * 1200, 0.04 * 64 * pad * 1200 * 1200);
    // Between the pads the page is white.
    for (int k = 0; k < 7; ++k) {
        const int gap = p.ink.left() + int(std::lround((0.08 + 0.1 * k) * 1200));
        for (int y = p.ink.top(); y <= p.ink.bottom(); y += 7) EXPECT_FALSE(p.dark(gap, y)) << k << " " << y;
    }
}

// A file that never writes X (gEDA, with a step and repeat): its first stroke stands at X 0
// of the board in each copy, not at the left edge of the paper.
TEST(CadFiles, StrokesBeforeAnyXOfAGedaStyleFile)
{
    const Page p = print("geda-step-origin.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    // Board: X 0 ... 1.3 in (two copies 0.8 in apart), widened by the 0.01 in pen (gerbv:
    // 393 pixels).
    EXPECT_NEAR(widthMm(p.ink), 1.31 * 25.4, 0.2);
    const Frame f{p, -0.005 * 25.4, -0.005 * 25.4};
    for (double x : {0.0, 0.8}) EXPECT_TRUE(f.darkNear(x * 25.4, 1.17 * 25.4)) << x;
}

// The ring of a thermal spans from its inner to its outer diameter: 0.5 and 0.4 in, spokes
// on the diagonals, measured on a 600 dpi page along the row through its centre.
TEST(CadFiles, ThermalRingOfAnAltiumStyleMacro)
{
    const Page p = print("thermal-ring.gbr", {}, 600);
    ASSERT_EQ(p.exitCode, ExitOk);
    EXPECT_NEAR(p.ink.width(), 300, 4);
    EXPECT_NEAR(p.ink.height(), 300, 4);
    const int y = p.ink.center().y();
    EXPECT_NEAR(runAlongRow(p, p.ink.left(), y), 30, 2);
    EXPECT_NEAR(runAlongRow(p, p.ink.right(), y), 30, 2);
    EXPECT_FALSE(p.dark(p.ink.center().x(), y));
}

// A logo of 0.056 mm pads, finer than a pixel at 300 dpi: every pad prints.
TEST(CadFiles, BitmapLogoOfSubPixelPads)
{
    const Page p = print("logo.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    const int n = p.darkCount();
    EXPECT_GE(n, 13);
    EXPECT_LE(n, 13 * 4);
    EXPECT_NEAR(widthMm(p.ink), 2.0, 0.2);
}

// A thermal flashed clear over a plane: its ring is cut out of the plane, its spokes keep
// the plane, and the pad flashed dark after it is dark.
TEST(CadFiles, ClearThermalCutsItsRingOnly)
{
    const Page p = print("thermal-clear.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    // The plane: a lying oblong of 24 x 20 mm about (10, 10).
    const Frame f{p, -2.0, 0.0};
    // The ring spans from the inner diameter 2 mm to the outer 3 mm.
    EXPECT_FALSE(f.dark(11.25, 10));  // on the ring, between two diagonal spokes
    EXPECT_FALSE(f.dark(10, 11.25));
    EXPECT_TRUE(f.dark(10 + 1.25 / std::sqrt(2.0), 10 + 1.25 / std::sqrt(2.0)));  // a spoke
    EXPECT_TRUE(f.dark(10, 10));      // the pad
    EXPECT_TRUE(f.dark(10.8, 10));    // the plane inside the ring
    EXPECT_TRUE(f.dark(12.5, 10));    // and outside it
}

// Macro primitives in the format's frame: a line at 15 degrees rises to the right; the
// triangle's first vertex points along +X.
TEST(CadFiles, RotatedMacroPrimitivesAreNotMirrored)
{
    const Page p = print("rotated-macro.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    // Markers of 0.3 mm at (-5, -5) and (25, 10) make the box.
    EXPECT_NEAR(widthMm(p.ink), 30.2, 0.3);
    const Frame f{p, -5.15, -5.15};
    const double a = 15 * std::acos(-1.0) / 180;
    EXPECT_TRUE(f.dark(8 * std::cos(a), 8 * std::sin(a)));
    EXPECT_FALSE(f.dark(8 * std::cos(a), -8 * std::sin(a)));
    // The triangle about (20, 0): its base stands at X 19, its tip at X 22.
    EXPECT_TRUE(f.dark(21.0, 0));
    EXPECT_TRUE(f.dark(19.5, 1.0));
    EXPECT_FALSE(f.dark(21.0, 1.5));
}

// An RS-274X file without %FS and %MO prints with the job's number format, and says so.
TEST(CadFiles, FileWithoutFormatStatementIsNamed)
{
    const Page p = print("no-format.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    EXPECT_TRUE(p.said("no-format.gbr: %FS と %MO がないため、単位 mm、桁数 3.3（LZ）で読みます。"));
    EXPECT_NEAR(widthMm(p.ink), 50.4, 0.3);  // 50 mm and the pen: read as 3.3 digits
}

// The format's own case of exposure off: a track through a square pad whose round hole is a
// circle of exposure off. The hole takes from the pad only, so the track shows through it;
// flashed clear over a plane, the pad is cut out of the plane and its hole keeps the plane.
// The PNG page and the PDF page (rendered at the same resolution) show the same.
TEST(CadFiles, MacroHoleOfExposureOffShowsWhatLiesUnderIt)
{
    const std::string file = test::fixture("cad/pad-hole-track.gbr");
    const Page png = print("pad-hole-track.gbr");
    ASSERT_EQ(png.exitCode, ExitOk);

    test::TempDir dir;
    GerberCommandOptions options;
    options.format = GerberFormat::RS274X;
    options.title = false;
    options.files = {file};
    OutputRequest request;
    request.kind = OutputKind::Pdf;
    request.target = dir.file("page.pdf");
    std::unique_ptr<OutputPrinter> printer = makeOutputPrinter(request);
    ScriptedUi ui;
    ASSERT_EQ(runGerberCommand(options, dir.path(), *printer, ui), ExitOk);
    printer->finish();
    test::runCommand("pdftoppm -gray -aa no -aaVector no -singlefile -r 300 " + test::quoted(request.target) + " " +
                     test::quoted(dir.file("page")));
    const Page pdf = readPage(dir.file("page.pgm"));

    for (const Page* p : {&png, &pdf}) {
        const char* kind = p == &png ? "PNG" : "PDF";
        // The ink begins at the track's round end (X -0.5) and the plane's lower edge (Y -1).
        const Frame f{*p, -0.5, -1.0};
        EXPECT_TRUE(f.dark(10, 5)) << kind << ": the track in the hole";
        EXPECT_FALSE(f.dark(10, 6.5)) << kind << ": the hole beside the track";
        EXPECT_FALSE(f.dark(10, 3.5)) << kind << ": and on its other side";
        EXPECT_TRUE(f.dark(10, 8.5)) << kind << ": the pad around the hole";
        EXPECT_TRUE(f.dark(14.5, 9.5)) << kind << ": the pad's corner";
        EXPECT_FALSE(f.dark(17, 8)) << kind << ": beyond the pad";
        EXPECT_TRUE(f.dark(35, 6)) << kind << ": the plane in the clear pad's hole";
        EXPECT_FALSE(f.dark(35, 8.5)) << kind << ": the clear pad";
        EXPECT_FALSE(f.dark(31, 5)) << kind << ": the clear pad";
        EXPECT_TRUE(f.dark(43, 9)) << kind << ": the plane beyond the pad";
    }
}

// A clear cut-out of a pour, then pads flashed dark inside it: painted in file order, the
// pads are dark again; a macro's clear hole inside its own outline stays a hole.
TEST(CadFiles, ClearPolarityPaintsInFileOrder)
{
    const Page p = print("pour-clear.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    EXPECT_NEAR(widthMm(p.ink), 30.0, 0.2);
    const Frame f{p, 0, 0};
    EXPECT_TRUE(f.dark(2, 2));      // the pour
    EXPECT_FALSE(f.dark(7, 7));     // the cut-out
    EXPECT_TRUE(f.dark(10, 10));    // a round pad flashed after the cut-out
    EXPECT_TRUE(f.dark(20.7, 10.7));  // the macro pad's body
    EXPECT_FALSE(f.dark(20, 10));   // and its hole
}

// A panel: the blocks between %SR and the next %SR are repeated 3 x 2 times, flashes,
// strokes and regions alike; the flash after the repeat prints once.
TEST(CadFiles, StepAndRepeatPrintsEveryCopy)
{
    const Page p = print("panel.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    // From the first copy's pad at (1, 1) to the single pad at (30, 1); the last row of
    // copies reaches Y 5 + 8.
    EXPECT_NEAR(widthMm(p.ink), 30.0, 0.2);
    EXPECT_NEAR(heightMm(p.ink), 12.5, 0.3);
    const Frame f{p, 0.5, 0.5};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            const double x = 10.0 * i, y = 8.0 * j;
            EXPECT_TRUE(f.dark(1 + x, 1 + y)) << i << "," << j;     // the pad
            EXPECT_TRUE(f.dark(3 + x, 1 + y)) << i << "," << j;     // the track
            EXPECT_TRUE(f.dark(3 + x, 4 + y)) << i << "," << j;     // the region
            EXPECT_FALSE(f.dark(3 + x, 2.2 + y)) << i << "," << j;  // between them
        }
    EXPECT_TRUE(f.dark(30, 1));
    EXPECT_FALSE(f.dark(30, 9));  // the pad after the repeat is not repeated
}

// The image parameters of older files place the whole image: a quarter turn (IR90), a
// mirrored X (MIA1, in an inch file) and a scale of 2 in X and 0.5 in Y (SF). The page holds
// the placed image, and pads turn and scale with it.
TEST(CadFiles, ImageParametersPlaceTheWholeImage)
{
    struct Point2 {
        double x, y;
    };
    struct Case {
        const char* file;
        double width, height;  // the ink box, mm
        double minX, minY;     // its lower-left board point
        std::vector<Point2> dark, white;
    };
    const std::vector<Case> cases = {
        // A 0.3 mm marker at the origin, a track along X to (10, 0) and a 4 x 1 mm bar at
        // (10, 5): turned, the track runs up to (0, 10) and the bar stands upright at (-5, 10).
        {"image-rotate.gbr", 5.65, 12.15, -5.5, -0.15, {{-5, 11.6}, {-5, 8.4}}, {{-6.5, 10}, {5, 0.5}}},
        // A track from the origin along X and up to (10 mm, 5 mm), a 2 x 1 mm pad at (0, 5):
        // mirrored, the track runs to the left.
        {"image-mirror.gbr", 11.12, 5.61, -10.1, -0.1, {{-5, 0}, {-10, 2.5}, {0.8, 5}}, {{-5, 2.5}, {-1.5, 5}}},
        // A 10 mm square outline and a 1 mm pad at (2, 8): 20 x 5 mm, the pad 2 x 0.5 mm at
        // (4, 4).
        {"image-scale.gbr", 20.2, 5.2, -0.1, -0.1, {{10, 0}, {20, 2.5}, {4.6, 4}}, {{4, 4.45}, {10, 2.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Page p = print(c.file);
        ASSERT_EQ(p.exitCode, ExitOk);
        EXPECT_NEAR(widthMm(p.ink), c.width, 0.3);
        EXPECT_NEAR(heightMm(p.ink), c.height, 0.3);
        const Frame f{p, c.minX, c.minY};
        for (const Point2& d : c.dark) EXPECT_TRUE(f.darkNear(d.x, d.y)) << d.x << "," << d.y;
        for (const Point2& w : c.white) EXPECT_FALSE(f.dark(w.x, w.y)) << w.x << "," << w.y;
        if (std::string(c.file) == "image-rotate.gbr") {
            EXPECT_TRUE(f.darkNear(0, 5));  // the track, turned
        }
    }
}

// An image offset (OFA5.0B-3.0) moves the file's page against the other pages of the job,
// which lie on top of each other otherwise.
TEST(CadFiles, ImageOffsetMovesThePageAgainstTheOtherRows)
{
    test::TempDir dir;
    std::string plain = test::readFile(test::fixture("cad/image-offset.gbr"));
    plain.erase(plain.find("%OFA5.0B-3.0*%"), std::string("%OFA5.0B-3.0*%").size());
    const std::vector<Page> pages = printJob({dir.write("plain.gbr", plain), test::fixture("cad/image-offset.gbr")});
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].exitCode, ExitOk);
    EXPECT_EQ(pages[1].ink.size(), pages[0].ink.size());
    EXPECT_NEAR((pages[1].ink.left() - pages[0].ink.left()) * kMmPerPixel, 5.0, 0.1);
    EXPECT_NEAR((pages[1].ink.top() - pages[0].ink.top()) * kMmPerPixel, 3.0, 0.1);  // down the page
}

// The object parameters turn, mirror and scale the apertures of what follows about their
// own origin; the points stay where the file puts them.
TEST(CadFiles, ObjectParametersTurnTheAperturesOnly)
{
    struct Point2 {
        double x, y;
    };
    struct Case {
        const char* file;
        double minX, minY;
        std::vector<Point2> dark, white;
    };
    const double a = 30 * std::acos(-1.0) / 180;
    const std::vector<Case> cases = {
        // An L of a bar along X (4 x 1) and one up its left side (1 x 3), from the flash
        // point: plain at 0, LMX at 10, LMY at 20, LMXY at 30, LMN again at 40.
        {"load-mirror.gbr", -3.15, -3.15,
         {{0.5, 2.5}, {3.5, 0.5}, {9.5, 2.5}, {6.5, 0.5}, {20.5, -2.5}, {23.5, -0.5}, {29.5, -2.5}, {26.5, -0.5}, {40.5, 2.5}},
         {{-0.5, 2.5}, {10.5, 2.5}, {20.5, 2.5}, {30.5, 2.5}, {39.5, 2.5}}},
        // A 4 x 1 bar plain, at LR90 and at LR30; the L macro at LR90; the bar at LR0.
        {"load-rotate.gbr", -3.15, -3.15,
         {{1.8, 0}, {10, 1.8}, {20 + 1.7 * std::cos(a), 1.7 * std::sin(a)}, {29.5, 3.5}, {27.5, 0.5}, {41.5, 0}},
         {{0, 1.5}, {11.8, 0}, {21.7, 0}, {31, 0.5}, {30.5, 2.5}}},
        // A 1 mm pad plain and at LS2.5, a 0.2 mm track at LS2.5 and one after LS1.
        {"load-scale.gbr", -0.5, -5.25, {{10.9, 0}, {5, -5.2}, {20, -2.5}}, {{1.1, 0}, {5, -5.45}, {20.3, -2.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Page p = print(c.file);
        ASSERT_EQ(p.exitCode, ExitOk);
        const Frame f{p, c.minX, c.minY};
        for (const Point2& d : c.dark) EXPECT_TRUE(f.darkNear(d.x, d.y)) << d.x << "," << d.y;
        for (const Point2& w : c.white) EXPECT_FALSE(f.dark(w.x, w.y)) << w.x << "," << w.y;
    }
}

// Block apertures: a 2 mm pad with a clear 0.8 mm hole (D20), a pair of them with a nested
// marker block (D21), flashed as they are, turned by LR90, and under LPC inside a pour,
// where their polarities are inverted: the ring is cut out and the hole is dark again.
TEST(CadFiles, BlockAperturesFlashTheirObjects)
{
    const Page p = print("block-aperture.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    EXPECT_FALSE(p.said("セットされていません"));  // block D codes need no table row
    EXPECT_NEAR(widthMm(p.ink), 41.15, 0.3);
    EXPECT_NEAR(heightMm(p.ink), 14.0, 0.3);
    const Frame f{p, -0.15, -10};
    EXPECT_TRUE(f.dark(10.7, 0));   // the block alone: its ring
    EXPECT_FALSE(f.dark(10, 0));    // and its hole
    EXPECT_TRUE(f.dark(20.7, 0));   // the pair
    EXPECT_TRUE(f.dark(23.7, 0));
    EXPECT_FALSE(f.dark(23, 0));
    EXPECT_TRUE(f.darkNear(21.5, 2));  // the nested marker
    EXPECT_TRUE(f.dark(40, 3.7));   // the pair turned a quarter
    EXPECT_FALSE(f.dark(43, 0));
    EXPECT_TRUE(f.darkNear(38, 1.5));
    EXPECT_TRUE(f.dark(28, -9));    // the pour
    EXPECT_FALSE(f.dark(20.7, -7.5));  // a ring flashed clear
    EXPECT_TRUE(f.dark(20, -7.5));     // its hole, dark
    EXPECT_FALSE(f.dark(23.7, -7.5));
}

// %KO is withdrawn from the format: the file is named in one warning and printed without it.
TEST(CadFiles, KnockoutIsNamedAndIgnored)
{
    const Page p = print("knockout.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    int warnings = 0;
    for (const std::string& m : p.messages) warnings += m.find("knockout.gbr: %KO") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_NEAR(widthMm(p.ink), 11.0, 0.3);
    const Frame f{p, -0.5, -0.5};
    EXPECT_TRUE(f.dark(0, 0));
    EXPECT_TRUE(f.dark(10, 5));
}

// Blocks that flash blocks multiply: ten levels of ten flashes would ask for 10^10 pads.
// The job draws what its budget allows, says so once, and ends.
TEST(CadFiles, RunawayNestedBlocksAreCut)
{
    test::TempDir dir;
    std::string text = "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,0.1*%\n%ABD20*%\nD10*\nX0Y0D03*\n%AB*%\n";
    for (int level = 21; level <= 30; ++level) {
        text += "%ABD" + std::to_string(level) + "*%\nD" + std::to_string(level - 1) + "*\n";
        for (int i = 0; i < 10; ++i) text += "X" + std::to_string(i) + "Y0D03*\n";
        text += "%AB*%\n";
    }
    text += "D30*\nX0Y0D03*\nM02*\n";
    const Page p = printJob({dir.write("runaway.gbr", text)}).front();
    EXPECT_EQ(p.exitCode, ExitOk);
    EXPECT_TRUE(p.said("ブロックアパーチャの展開が多すぎる"));
    EXPECT_GT(p.darkCount(), 0);
}

// A Pulsonix-style macro written on one line, its comment first: every rounded pad prints,
// as it does from the same macro split over lines.
TEST(CadFiles, OneLineMacroWithACommentOfAPulsonixStyleFile)
{
    const Page p = print("pads-oneline.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    EXPECT_FALSE(p.said("セットされていません"));
    // Three pads of 2 x 1.2 mm with corners of 0.2 mm at X 10, 15, 20 on Y 10, joined by a
    // 0.25 mm track.
    EXPECT_NEAR(widthMm(p.ink), 12.0, 0.2);
    EXPECT_NEAR(heightMm(p.ink), 1.2, 0.2);
    const Frame f{p, 9.0, 9.4};
    for (double x : {10.0, 15.0, 20.0}) {
        EXPECT_TRUE(f.dark(x, 10.5)) << x;
        EXPECT_TRUE(f.dark(x + 0.8, 10.3)) << x;     // the body, either side of the corner
        EXPECT_TRUE(f.dark(x + 0.7, 10.5)) << x;
        EXPECT_FALSE(f.dark(x + 0.98, 10.58)) << x;  // the corner itself is round
    }
    EXPECT_TRUE(f.dark(12.5, 10));  // the track

    test::TempDir dir;
    std::string split = test::readFile(test::fixture("cad/pads-oneline.gbr"));
    const std::size_t am = split.find("%AMBOX*");
    for (std::size_t star = split.find('*', am); star < split.find('%', am + 1); star = split.find('*', star + 3))
        split.insert(star + 1, "\r\n");
    const Page q = printJob({dir.write("split.gbr", split)}).front();
    EXPECT_EQ(q.image, p.image);
}

// Mentor Expedition-style macros: names with blanks, "/", "." and "X", bodies that assign
// their own variables with upper-case products, a definition with values after the name.
TEST(CadFiles, NamedMacrosOfAMentorStyleFile)
{
    const Page p = print("mentor-macros.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    EXPECT_FALSE(p.said("セットされていません"));
    EXPECT_FALSE(p.said("計算できない"));
    // A 1.2 x 0.6 mm pad turned 45 degrees at (5, 5), an upright 0.8 x 1.5 mm oblong at
    // (10, 5) and an upright 0.8 x 1.6 mm pad at (15, 5), on a 0.2 mm track.
    const double reach = (0.6 + 0.3) / std::sqrt(2.0);
    EXPECT_NEAR(widthMm(p.ink), 10 + reach + 0.4, 0.2);
    EXPECT_NEAR(heightMm(p.ink), 1.6, 0.2);
    const Frame f{p, 5 - reach, 4.2};
    EXPECT_TRUE(f.dark(5.3, 5.3));    // along the turned pad
    EXPECT_FALSE(f.dark(5.3, 4.7));   // across it
    EXPECT_TRUE(f.dark(10, 5.6));     // the oblong's upper round
    EXPECT_FALSE(f.dark(10.5, 5.5));
    EXPECT_TRUE(f.dark(15, 5.7));
    EXPECT_FALSE(f.dark(15.5, 5.5));
}

// An inch file in the style of gerbv's test files: a macro field of constants computed
// with x before + (a ring 2.5 in across with a 1.9 in hole), a rotation given as a value
// (not converted) and a value divided in a field. Nothing stops the file.
TEST(CadFiles, MacroArithmeticOfAnInchFile)
{
    const Page p = print("macro-arith-inch.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    EXPECT_FALSE(p.said("浮動小数点"));
    EXPECT_FALSE(p.said("セットされていません"));
    const double in = 25.4;
    // From the 0.01 in track along Y 0 (X 0 ... 7 in) to the ring's top at Y 2.75 in.
    EXPECT_NEAR(widthMm(p.ink), 7.01 * in, 0.3);
    EXPECT_NEAR(heightMm(p.ink), 2.755 * in, 0.3);
    const Frame f{p, -0.005 * in, -0.005 * in};
    EXPECT_TRUE(f.dark(2.6 * in, 1.5 * in));     // the ring
    EXPECT_FALSE(f.dark(2.4 * in, 1.5 * in));    // its hole
    EXPECT_FALSE(f.dark(1.5 * in, 1.5 * in));
    EXPECT_TRUE(f.dark(4 * in, 1.735 * in));     // the hexagon's vertex at 90 degrees
    EXPECT_FALSE(f.dark(4.235 * in, 1.5 * in));  // and its flat side
    EXPECT_TRUE(f.dark(5.8 * in, 1.5 * in));     // the slot, 0.6 x 0.15 in
    EXPECT_FALSE(f.dark(5.8 * in, 1.59 * in));
    EXPECT_TRUE(f.dark(6.38 * in, 1.5 * in));    // its round end, 0.2 in across
}

// Blocks written after a closing "%" on the same line: the selection and everything after
// it print.
TEST(CadFiles, BlocksAfterAClosingPercent)
{
    const Page p = print("after-percent.gbr");
    ASSERT_EQ(p.exitCode, ExitOk);
    EXPECT_FALSE(p.said("セットされていません"));
    // 7 mm squares at (10, 10) and (30, 10), a 1 mm track between them, a 3 mm pad at (20, 20).
    EXPECT_NEAR(widthMm(p.ink), 27.0, 0.2);
    EXPECT_NEAR(heightMm(p.ink), 15.0, 0.2);
    const Frame f{p, 6.5, 6.5};
    EXPECT_TRUE(f.dark(10, 10));
    EXPECT_TRUE(f.dark(30, 13));
    EXPECT_TRUE(f.dark(20, 10));
    EXPECT_FALSE(f.dark(20, 11));
    EXPECT_TRUE(f.dark(20, 20));
}
