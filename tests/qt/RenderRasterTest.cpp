// Raster checks of what only pixels show: thermal gaps, donut holes, a hatched region with
// its outline, and round and curved regions that cover the same area at 600 and 1200 dpi.
#include "render/RenderHarness.h"

#include "gerber/Coordinates.h"
#include "platform/qt/QtCanvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace perlido;
using namespace perlido::test;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A square page image of sizeMm at dpi, printed 1:1 with file Y downward (a mirrored row),
// in black on white; Gerber text in the default 3.3 millimetre format.
class RasterPage {
public:
    RasterPage(double sizeMm, int dpi) : m_dpi(dpi)
    {
        const int px = int(std::lround(sizeMm / mmPerPixel()));
        m_image = QImage(px, px, QImage::Format_RGB32);
        m_image.fill(Qt::white);
        m_painter = std::make_unique<QPainter>(&m_image);
        m_canvas = std::make_unique<QtCanvas>(*m_painter, dpi);
        deriveNumberFormat(m_format, m_ctx.number);
        m_ctx.mapping.scale = 1.0f;
        m_ctx.mapping.mmPerPixelX = m_ctx.mapping.mmPerPixelY = mmPerPixel();
        m_ctx.mapping.mirrored = true;
        setColours(kBlack, false);
    }

    double mmPerPixel() const { return 25.4 / m_dpi; }
    ApertureTable& table() { return m_table; }
    GerberContext& ctx() { return m_ctx; }

    // A negative page paints its background in the row colour and draws in white.
    void setColours(Colour row, bool negative)
    {
        m_ctx.colours.rowColour = m_ctx.colours.rowBrushColour = row;
        m_ctx.colours.negativeImage = negative;
        if (negative) m_canvas->rectangle(Paint{Pen{row}, Brush{row}}, 0, 0, m_image.width(), m_image.height());
        const Colour pass = negative ? kWhite : row;
        m_pass = Paint{Pen{pass}, Brush{pass}};
    }

    // Draws text as one file, replay included.
    void draw(const std::string& text)
    {
        Renderer renderer(m_ctx, *m_canvas, m_pass);
        GerberInterpreter interpreter(m_ctx, renderer, m_poll, m_polarity);
        ByteReader in(text.data(), text.size());
        ASSERT_EQ(interpreter.run(in), PassResult::Completed);
        renderer.flush();
    }

    // Ends painting; the image is complete after this.
    const QImage& image()
    {
        m_canvas.reset();
        m_painter.reset();
        return m_image;
    }

    // The pixel at a point given in mm.
    QRgb at(double xMm, double yMm)
    {
        const QImage& img = image();
        return img.pixel(int(xMm / mmPerPixel()), int(yMm / mmPerPixel()));
    }
    bool dark(double xMm, double yMm) { return at(xMm, yMm) == qRgb(0, 0, 0); }

    // Area of the black pixels, in square millimetres.
    double blackArea()
    {
        const QImage& img = image();
        long long n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == qRgb(0, 0, 0);
        return n * mmPerPixel() * mmPerPixel();
    }

private:
    int m_dpi;
    GerberInFormat m_format;
    ApertureTable m_table;
    ScriptedUi m_ui;
    GerberContext m_ctx{m_format, m_table, m_ui};
    LayerPolarity m_polarity;
    CancelPoll m_poll{m_ui};
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtCanvas> m_canvas;
    Paint m_pass;  // the pass's paint: the row's drawing
};

void aperture(RasterPage& page, int dCode, const char* shape, const char* size)
{
    page.table().setShape(dCode - 9, shape);
    page.table().setSize(dCode - 9, size);
}

}  // namespace

TEST(RenderRaster, ThermalGapsCutTheRing)
{
    // Outer 2 mm (47 pixels at 600 dpi), inner 1 mm (23): the ring's pen of (47 - 23) / 2 = 12
    // pixels runs on the circle of diameter (47 + 23) / 2, 17 pixels (0.72 mm) out, so the
    // ring spans from 0.5 to 1 mm.
    for (const char* shape : {"サーマル×", "サーマル＋"}) {
        SCOPED_TRACE(shape);
        RasterPage page(6, 600);
        aperture(page, 10, shape, "2.0-1.0-0.3");
        page.draw("D10*X3000Y3000D03*");
        const bool diagonal = std::string(shape) == "サーマル×";
        const double r = 0.75, d = r / std::sqrt(2.0);
        // Ring where the gaps are not, white where they are, and the hole white.
        for (int k = 0; k < 4; ++k) {
            const double ax = std::cos(k * kPi / 2) * r, ay = std::sin(k * kPi / 2) * r;
            const double bx = (k == 0 || k == 3 ? d : -d), by = (k < 2 ? d : -d);
            EXPECT_EQ(page.dark(3 + ax, 3 + ay), diagonal) << "axis " << k;
            EXPECT_EQ(page.dark(3 + bx, 3 + by), !diagonal) << "diagonal " << k;
        }
        EXPECT_FALSE(page.dark(3, 3));
        EXPECT_FALSE(page.dark(3 + 1.15, 3));  // outside the ring
        EXPECT_FALSE(page.dark(3, 3 - 1.15));
    }
}

TEST(RenderRaster, DonutHoles)
{
    {
        RasterPage page(6, 600);
        aperture(page, 10, "丸ドーナツ", "2.0-1.0");
        aperture(page, 11, "角ドーナツ", "2.0-1.6-0.8-0.4");
        page.draw("D10*X1500Y1500D03*D11*X4500Y4500D03*");
        EXPECT_TRUE(page.dark(1.5 + 0.75, 1.5));
        EXPECT_FALSE(page.dark(1.5, 1.5));
        EXPECT_FALSE(page.dark(1.5 + 0.4, 1.5));
        // The rectangular hole of the square donut: 0.8 wide, 0.4 high.
        EXPECT_FALSE(page.dark(4.5 + 0.3, 4.5));
        EXPECT_TRUE(page.dark(4.5, 4.5 + 0.3));
        EXPECT_TRUE(page.dark(4.5 + 0.6, 4.5));
    }
    {
        // Negative red page: the body white, the hole in the row colour.
        RasterPage page(4, 600);
        aperture(page, 10, "丸ドーナツ", "2.0-1.0");
        page.setColours(kRed, true);
        page.draw("D10*X2000Y2000D03*");
        EXPECT_EQ(page.at(2, 2), qRgb(255, 0, 0));
        EXPECT_EQ(page.at(2 + 0.75, 2), qRgb(255, 255, 255));
        EXPECT_EQ(page.at(0.2, 0.2), qRgb(255, 0, 0));
    }
}

TEST(RenderRaster, HatchedRegionHasItsOutline)
{
    RasterPage page(6, 600);
    page.ctx().regionFill = RegionFill::Hatch;
    page.draw("G36*X1000Y1000D02*X5000Y1000D01*X5000Y5000D01*X1000Y5000D01*X1000Y1000D01*G37*");
    const QImage& img = page.image();
    const int a = int(1.0 / page.mmPerPixel()), b = int(5.0 / page.mmPerPixel());
    // The outline is unbroken on all four sides.
    for (int t = a; t <= b; ++t) {
        EXPECT_EQ(img.pixel(t, a), qRgb(0, 0, 0)) << t;
        EXPECT_EQ(img.pixel(a, t), qRgb(0, 0, 0)) << t;
        EXPECT_EQ(img.pixel(t, b), qRgb(0, 0, 0)) << t;
        EXPECT_EQ(img.pixel(b, t), qRgb(0, 0, 0)) << t;
    }
    // Inside, diagonal hatch lines with the page showing between them.
    int black = 0, inside = 0;
    for (int y = a + 2; y < b - 1; ++y)
        for (int x = a + 2; x < b - 1; ++x, ++inside) black += img.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_GT(black, inside / 20);
    EXPECT_LT(black, inside / 2);
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(RenderRaster, CurvedRegionsCoverTheSameAreaAtEveryResolution)
{
    // A disc of radius 10 mm (236 pixels at 600 dpi, 472 at 1200), and a 20 mm square whose
    // top edge is an arc bulging 5.86 mm into it (centre 10 mm above the edge's middle).
    const struct {
        const char* name;
        const char* region;
        double area;
    } cases[] = {
        {"disc", "G36*X22000Y12000D02*G02*X22000Y12000I-10000J0D01*G37*", kPi * 100},
        {"square with an inward arc",
         "G36*X2000Y2000D02*X22000Y2000D01*X22000Y22000D01*G02*X2000Y22000I-10000J10000D01*G01*X2000Y2000D01*G37*",
         400 - 100 * (kPi / 2 - 1)},
    };
    for (const auto& c : cases) {
        for (int dpi : {600, 1200}) {
            RasterPage page(25, dpi);
            page.draw(c.region);
            // Within half a percent: the outline's half pixel all round is most of the excess.
            EXPECT_NEAR(page.blackArea(), c.area, c.area * 0.005) << c.name << " at " << dpi << " dpi";
        }
    }
}
