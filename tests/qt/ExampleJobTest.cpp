// The bundled example job printed to PNG pages through the whole command: the 100 mm scale
// bar of the top layer measures 100 mm on the page, both layers land on the same place,
// and the title line stands at the top left.
#include "TestSupport.h"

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
