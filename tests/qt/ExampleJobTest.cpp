// The bundled example job printed to PNG pages through the whole command: the 100 mm scale
// bar of the top layer measures 100 mm on the page, both layers land on the same place,
// and the title line stands at the top left. The modern-style drill example read with its
// header's format puts a mark at every hole and nothing anywhere else. A drill page's marks
// show over copper.
#include "TestSupport.h"
#include "QtTestTools.h"

#include "app/DrillCommand.h"
#include "app/PrintCommand.h"
#include "drill/DrillJob.h"
#include "platform/ScriptedUi.h"
#include "platform/qt/OutputPrinters.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace perlido;

namespace {

// Pages are read as 8-bit grey images; a page at 600 dpi is larger than Qt's default
// reading limit.
QImage loadPage(const std::string& path)
{
    QImageReader::setAllocationLimit(0);
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_Grayscale8);
}

bool dark(const QImage& image, int x, int y) { return image.constScanLine(y)[x] < 128; }

// The longest run of dark pixels in a row.
int longestRun(const QImage& image, int y, int* startOut = nullptr)
{
    int best = 0, run = 0, start = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (dark(image, x, y)) {
            if (run == 0) start = x;
            if (++run > best) {
                best = run;
                if (startOut) *startOut = start;
            }
        } else {
            run = 0;
        }
    }
    return best;
}

// Bounding box of the dark pixels below the title band.
QRect inkBox(const QImage& image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 200; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (dark(image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

TEST(ExampleJob, PrintsTheBoardToScale)
{
    test::TempDir dir;
    GerberCommandOptions options;
    options.apt = test::example("board.apt");
    options.files = {test::example("board-top.gbr"), test::example("board-bottom.gbr")};
    std::unique_ptr<OutputPrinter> printer = test::pngPrinter(dir.path());
    ScriptedUi ui;
    ASSERT_EQ(runGerberCommand(options, dir.path(), *printer, ui), ExitOk);
    printer->finish();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "ガーバー印刷が終了しました！");

    const QImage top = loadPage(dir.file("page-001.png"));
    const QImage bottom = loadPage(dir.file("page-002.png"));
    ASSERT_FALSE(top.isNull());
    ASSERT_EQ(top.size(), QSize(4960, 7015));  // A4 at 600 dpi

    // The scale bar: 100 mm between the centres of its round ends, drawn with a 0.2 mm
    // aperture, so its ink is 100 mm plus the pen (4 pixels) long.
    const double pixelsPerMm = 600 / 25.4;
    int barRow = -1, barLength = 0;
    for (int y = 200; y < top.height(); ++y) {
        const int run = longestRun(top, y);
        if (run > 2300 && run < 2450 && run > barLength) {
            barLength = run;
            barRow = y;
        }
    }
    ASSERT_GE(barRow, 0) << "no scale bar found";
    EXPECT_NEAR(barLength - 4, 100 * pixelsPerMm, 1.5);

    // The title band: dark box with white text at the top-left corner.
    EXPECT_TRUE(dark(top, 2, 2));

    // Both layers are placed alike: the boards' outlines share their box.
    const QRect a = inkBox(top), b = inkBox(bottom);
    EXPECT_NEAR(a.left(), b.left(), 3);
    EXPECT_NEAR(a.right(), b.right(), 3);
    // Centred on the usable page: (PW / 2 + 10) mm with PW = 209 - 15 mm.
    EXPECT_NEAR((a.left() + a.right()) / 2.0 / pixelsPerMm, (209 - 15) / 2.0 + 10, 1.0);
}

// Hit marks over a composed Gerber file: the copper is drawn in a tint, so a mark on a pad
// shows black on grey just as a mark on bare paper shows black on white.
TEST(DrillPage, MarksShowOnCopperAsOnPaper)
{
    test::TempDir dir;
    // A 3 mm pad under the first hole (10, 20) mm; the second hole (30, 40) mm lies on bare
    // paper; two small pads at the corners give the board its extents.
    const std::string gerber = dir.write("top.gbr",
                                         "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,3.0*%\n%ADD11C,0.2*%\n"
                                         "D11*\nX0Y0D03*\nX50000Y50000D03*\nD10*\nX10000Y20000D03*\nM02*\n");
    const std::string drill = dir.write("board.drl", "M48\nT01C0.8\nT02C1.0\n%\nT01\nX1000Y2000\nT02\nX3000Y4000\nM30\n");
    DrillCommandOptions options;
    options.title = false;
    options.gerber.format = GerberFormat::RS274X;
    options.files = {{drill, gerber}};
    std::unique_ptr<OutputPrinter> printer = test::pngPrinter(dir.file("png"), 300);
    ScriptedUi ui;
    ASSERT_EQ(runDrillCommand(options, dir.path(), *printer, ui), ExitOk);
    printer->finish();
    const QImage page = loadPage(dir.file("png/page-001.png"));
    ASSERT_FALSE(page.isNull());

    // The marks are the only black on the page; the hole at x = 10 mm lies left of the
    // one at x = 30 mm.
    std::vector<QPoint> black;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.constScanLine(y)[x] < 64) black.push_back({x, y});
    ASSERT_FALSE(black.empty());
    int left = page.width(), right = 0;
    for (const QPoint& p : black) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
    }
    const int middle = (left + right) / 2;
    QRect onPad, onPaper;
    for (const QPoint& p : black) (p.x() < middle ? onPad : onPaper) |= QRect(p, QSize(1, 1));
    ASSERT_TRUE(onPad.isValid()) << "no mark on the pad";
    ASSERT_TRUE(onPaper.isValid()) << "no mark on the paper";

    // What lies around each mark: grey copper under the first, white paper under the second.
    auto countAround = [&page](const QRect& box, int low, int high) {
        int n = 0;
        const QRect around = box.adjusted(-2, -2, 2, 2) & page.rect();
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x) {
                const int v = page.constScanLine(y)[x];
                n += v >= low && v <= high;
            }
        return n;
    };
    EXPECT_GT(countAround(onPad, 100, 200), 20) << "the mark on the pad stands on grey copper";
    EXPECT_EQ(countAround(onPaper, 100, 200), 0) << "the mark on paper stands on white";
    EXPECT_GT(countAround(onPaper, 240, 255), 20);
}

namespace {

struct BoardHole {
    double x, y;
};

// The holes of examples/drill/board-modern.drl, from the example board's parts.
std::vector<BoardHole> modernBoardHoles()
{
    std::vector<BoardHole> h = {{65, 60}, {92, 40}, {30, 62}, {110, 66}};
    auto dip = [&](double x0, double y0, int pins) {
        for (int i = 0; i < pins / 2; ++i) h.push_back({x0 + i * 2.54, y0});
        for (int i = 0; i < pins / 2; ++i) h.push_back({x0 + (pins / 2 - 1 - i) * 2.54, y0 + 7.62});
    };
    dip(40, 44, 14);
    dip(75, 44, 8);
    for (BoardHole p : {BoardHole{40, 66}, {50.16, 66}, {40, 72}, {50.16, 72}, {75, 66}, {85.16, 66}, {75, 72},
                        {85.16, 72}, {100, 44}, {100, 49.08}, {108, 44}, {108, 49.08}, {122, 60}, {122, 65.08},
                        {14.5, 14.5}, {125.5, 14.5}, {14.5, 85.5}, {125.5, 85.5}})
        h.push_back(p);
    for (int i = 0; i < 6; ++i) h.push_back({16, 40 + i * 2.54});
    return h;
}

}  // namespace

TEST(ExampleJob, ModernDrillFileHasInkAtEveryHoleAndNowhereElse)
{
    test::TempDir dir;
    DrillCommandOptions options;
    options.files.push_back({test::example("drill/board-modern.drl"), ""});
    options.formatFromHeader = true;
    std::unique_ptr<OutputPrinter> printer = test::pngPrinter(dir.path(), 300);
    ScriptedUi ui;
    DrillJobReport report;
    ASSERT_EQ(runDrillCommand(options, dir.path(), *printer, ui, &report), ExitOk);
    const PageMetrics page = measurePage(*printer, kDrillPlacement);
    printer->finish();
    ASSERT_EQ(ui.messages.size(), 1u);  // the end message, no warning
    EXPECT_EQ(report.toolTablePagesPrinted, 2);  // T101 has a page of its own

    const std::vector<BoardHole> holes = modernBoardHoles();
    ASSERT_EQ(holes.size(), 50u);
    const BoardHole slotFrom{60, 20}, slotTo{80, 20};
    const DeviceMapping map = boardMapping(boardBoxOf(DrillExtents{14.5, 125.5, 14.5, 85.5}), 1.0f, page, 0, 0, kDrillPlacement);
    const double pxPerMm = 300 / 25.4;
    std::vector<Point> centres;
    for (const BoardHole& h : holes) centres.push_back(boardToDevice(map, h.x, h.y));
    const Point a = boardToDevice(map, slotFrom.x, slotFrom.y), b = boardToDevice(map, slotTo.x, slotTo.y);

    const QImage drawing = loadPage(dir.file("page-001.png"));
    ASSERT_FALSE(drawing.isNull());
    // Ink within 0.7 mm of every hole (a 1 mm mark; circles leave their centre white).
    const int near = int(0.7 * pxPerMm);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        bool ink = false;
        for (int y = centres[i].y - near; y <= centres[i].y + near && !ink; ++y)
            for (int x = centres[i].x - near; x <= centres[i].x + near && !ink; ++x) ink = dark(drawing, x, y);
        EXPECT_TRUE(ink) << "no mark at hole " << i << " (" << holes[i].x << ", " << holes[i].y << ")";
    }
    // The slot is one thin line along its path.
    for (int x = a.x + 2; x < b.x - 2; x += 10) EXPECT_TRUE(dark(drawing, x, a.y) || dark(drawing, x, a.y + 1)) << x;
    // Nothing else below the title line: every dark pixel belongs to a mark or to the slot.
    const int markReach = int(0.6 * pxPerMm) + 1;
    int stray = 0;
    for (int y = int(6 * pxPerMm); y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x) {
            if (!dark(drawing, x, y)) continue;
            bool known = std::abs(y - a.y) <= 1 && x >= a.x - 1 && x <= b.x + 1;
            for (const Point& c : centres)
                known = known || (std::abs(x - c.x) <= markReach && std::abs(y - c.y) <= markReach);
            stray += !known;
        }
    EXPECT_EQ(stray, 0);
}
