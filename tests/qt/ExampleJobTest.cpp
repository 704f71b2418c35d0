// The bundled example job printed to PNG pages through the whole command: the 100 mm scale
// bar of the top layer measures 100 mm on the page, both layers land on the same place,
// and the title line stands at the top left. A drill page's marks show over copper.
#include "TestSupport.h"

#include "app/DrillCommand.h"
#include "app/PrintCommand.h"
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
    OutputRequest request;
    request.kind = OutputKind::Png;
    request.target = dir.path();
    std::unique_ptr<OutputPrinter> printer = makeOutputPrinter(request);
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
    OutputRequest request;
    request.kind = OutputKind::Png;
    request.target = dir.file("png");
    request.dpi = 300;
    std::unique_ptr<OutputPrinter> printer = makeOutputPrinter(request);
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
