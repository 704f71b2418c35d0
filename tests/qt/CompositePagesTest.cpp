// Composite pages seen in pixels: a subtracted solder mask cuts the copper white, a
// negative colour page is drawn white on its row colour, a mirrored page is the
// unmirrored one upside down. Runs the bundled example parameter file at 100 dpi.
#include "TestSupport.h"
#include "QtTestTools.h"

#include "app/PrintCommand.h"
#include "platform/ScriptedUi.h"
#include "platform/qt/OutputPrinters.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

using namespace perlido;

namespace {

std::vector<QImage> printPages(const GerberCommandOptions& options, const test::TempDir& dir)
{
    std::unique_ptr<OutputPrinter> printer = test::pngPrinter(dir.path(), 100);
    ScriptedUi ui;
    EXPECT_EQ(runGerberCommand(options, dir.path(), *printer, ui), ExitOk);
    printer->finish();
    std::vector<QImage> pages;
    for (const std::string& file : printer->outputs())
        pages.push_back(QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

GerberCommandOptions exampleJob()
{
    GerberCommandOptions options;
    options.apt = test::example("board.apt");
    options.colourMode = true;
    return options;
}

int countColour(const QImage& image, QRgb colour, int fromRow = 40)
{
    int n = 0;
    for (int y = fromRow; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

QRect inkBox(const QImage& image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 40; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

TEST(CompositePages, MaskCutsSilkAddsNegativeAndMirror)
{
    test::TempDir composedDir, plainDir;
    GerberCommandOptions composed = exampleJob();
    composed.prm = test::example("board.prm");
    const std::vector<QImage> pages = printPages(composed, composedDir);
    ASSERT_EQ(pages.size(), 3u);  // the mask row is not printed on its own

    GerberCommandOptions plain = exampleJob();
    plain.files = {test::example("board-top.gbr"), test::example("board-bottom.gbr")};
    const std::vector<QImage> plainPages = printPages(plain, plainDir);
    ASSERT_EQ(plainPages.size(), 2u);

    // Row 1 is lime; the mask member paints white where the pads were; the silkscreen
    // member is drawn in row 4's colour (purple).
    const QRgb lime = qRgb(0, 255, 0), purple = qRgb(128, 0, 128), red = qRgb(255, 0, 0);
    const int limePlain = countColour(plainPages[0], lime);
    const int limeComposed = countColour(pages[0], lime);
    EXPECT_LT(limeComposed, limePlain * 9 / 10) << "the mask openings cut the copper";
    EXPECT_GT(limeComposed, limePlain / 3);
    EXPECT_GT(countColour(pages[0], purple), 100);
    for (int y = 40; y < pages[0].height(); y += 3)
        for (int x = 0; x < pages[0].width(); x += 3)
            if (plainPages[0].pixel(x, y) == qRgb(255, 255, 255)) {
                ASSERT_NE(pages[0].pixel(x, y), lime);
            }

    // Row 4 prints negative: a purple background with white drawing.
    const QImage& negative = pages[2];
    EXPECT_EQ(negative.pixel(negative.width() / 2, negative.height() / 2), purple);
    EXPECT_GT(countColour(negative, qRgb(255, 255, 255), negative.height() / 4), 100);

    // Row 2 is mirrored: within its box of ink it is the unmirrored page upside down.
    const QImage& mirrored = pages[1];
    const QImage& upright = plainPages[1];
    EXPECT_GT(countColour(mirrored, red), 100);
    const QRect a = inkBox(upright), b = inkBox(mirrored);
    ASSERT_NEAR(a.height(), b.height(), 2);
    auto overlap = [&](bool flipped) {
        int same = 0, ink = 0;
        for (int k = 0; k <= b.height(); ++k)
            for (int x = b.left(); x <= b.right(); ++x) {
                if (mirrored.pixel(x, b.top() + k) != red) continue;
                ++ink;
                const int y = flipped ? a.bottom() - k : a.top() + k;
                same += upright.pixel(x, y) == red;
            }
        return double(same) / ink;
    };
    EXPECT_GT(overlap(true), 0.8);
    EXPECT_LT(overlap(false), 0.5);
}
