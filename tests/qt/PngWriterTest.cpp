// PngWriter: pages written in strips read back with the same pixels, size, resolution and
// title, in both forms (one bit and RGB); a failing sink is reported.
#include "platform/PngWriter.h"
#include "platform/RasterCanvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

using namespace perlido;

namespace {

// Decodes the collected bytes as PNG; if they cannot be decoded the image stays null, so the size
// check below fails instead of reading pixels.
QImage readBack(const std::vector<char>& bytes)
{
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "PNG");
    return image;
}

}  // namespace

TEST(PngWriter, PagesReadBackPixelForPixel)
{
    // 601 x 700: a width that is no whole number of bytes, and three strips of rows.
    const int width = 601, height = 700;
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "RGB" : "one bit");
        // Diagonal stripes plus a black last column: 601 pixels is 75 whole bytes and one bit, so
        // each one-bit row's last partial byte must carry ink.
        std::vector<std::uint32_t> pixels(std::size_t(width) * height, kWhitePixel);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((x * 7 + y * 3) % 11 < 4 || x == width - 1) pixels[std::size_t(y) * width + x] = kBlackPixel;
        // Only the RGB form gets a green pixel, since one bit cannot hold it.
        if (colour) pixels[std::size_t(650) * width + 17] = pixelOf(0x00FF80);  // $00BBGGRR
        // The same page written with one thread and with three must decode to the same pixels.
        for (const int threads : {1, 3}) {
            std::vector<char> file;
            PngPage page;
            page.pixels = pixels.data();
            page.width = width;
            page.height = height;
            page.oneBit = !colour;
            page.dpi = 600;
            page.title = "D:\\基板\\top.gbr";
            ASSERT_TRUE(writePng(page, [&](const void* d, std::size_t n) {
                file.insert(file.end(), static_cast<const char*>(d), static_cast<const char*>(d) + n);
                return true;
            }, threads));
            // Converting both forms to RGB32 lets each pixel be compared as one 32-bit word with
            // the source.
            const QImage image = readBack(file).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(image.size(), QSize(width, height));
            // 600 dpi is 600 / 0.0254 = 23622.05 pixels per metre, stored as the whole number
            // 23622.
            EXPECT_EQ(image.dotsPerMeterX(), 23622);
            EXPECT_EQ(image.text("Title"), QString::fromUtf8("D:\\基板\\top.gbr"));
            long long wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    wrong += reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x] !=
                             pixels[std::size_t(y) * width + x];
            EXPECT_EQ(wrong, 0) << threads << " threads";
        }
    }
}

TEST(PngWriter, AFailingSinkIsReported)
{
    std::vector<std::uint32_t> pixels(64 * 64, kWhitePixel);
    PngPage page;
    page.pixels = pixels.data();
    page.width = page.height = 64;
    int calls = 0;
    // The sink accepts three writes; on the fourth, calls reaches 4, so it returns false, and
    // writePng must report that.
    EXPECT_FALSE(writePng(page, [&](const void*, std::size_t) { return ++calls < 4; }));
}
