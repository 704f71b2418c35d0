// QtCanvas: raster checks of the printer-canvas meanings that only pixels show.
#include "platform/RecordingCanvas.h"
#include "platform/qt/QtCanvas.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace perlido;

namespace {

// With the low byte as red, this is pure red; it is what qRgb(255, 0, 0) reads back as in the
// pixel checks.
constexpr Colour kRed = 0x0000FF;     // $00BBGGRR
// Red plus green bytes; it reads back as qRgb(255, 255, 0) in the text test.
constexpr Colour kYellow = 0x00FFFF;

// Owns a white QImage, the QPainter on it and the QtCanvas on that painter. All drawing through
// canvas() must come before the first pixel query, because every query goes through image(), which
// destroys the canvas and painter.
class Page {
public:
    // The white fill is what makes any non-white pixel count as ink.
    explicit Page(int size = 48, int dpi = 600) : m_image(size, size, QImage::Format_RGB32)
    {
        m_image.fill(Qt::white);
        m_painter = std::make_unique<QPainter>(&m_image);
        m_canvas = std::make_unique<QtCanvas>(*m_painter, dpi);
    }
    QtCanvas& canvas() { return *m_canvas; }
    // Ends painting; the image is complete after this.
    const QImage& image()
    {
        // The canvas goes first because it was built on the painter. Destroying the painter ends
        // painting, so the QImage is only complete after this. Later calls reset already-empty
        // pointers and just return the image.
        m_canvas.reset();
        m_painter.reset();
        return m_image;
    }
    QRgb at(int x, int y) { return image().pixel(x, y); }
    bool ink(int x, int y)
    {
        const QImage& img = image();
        // The valid() check makes coordinates off the page read as no ink, so mirrored or probed
        // points outside the image don't assert.
        return img.valid(x, y) && img.pixel(x, y) != qRgb(255, 255, 255);
    }
    int inkCount()
    {
        int n = 0;
        for (int y = 0; y < image().height(); ++y)
            for (int x = 0; x < image().width(); ++x) n += ink(x, y);
        return n;
    }
    QRect inkBounds()
    {
        // Starts as a null QRect and grows by union with each inked pixel; a blank page returns a
        // null rect.
        QRect r;
        for (int y = 0; y < image().height(); ++y)
            for (int x = 0; x < image().width(); ++x)
                if (ink(x, y)) r |= QRect(x, y, 1, 1);
        return r;
    }
    // The page as text, for failure messages: '.' white, '#' black, 'r' red, 'o' other.
    std::string ascii()
    {
        std::string s = "\n";
        for (int y = 0; y < image().height(); ++y) {
            for (int x = 0; x < image().width(); ++x) {
                const QRgb c = image().pixel(x, y);
                s += c == qRgb(255, 255, 255) ? '.' : c == qRgb(0, 0, 0) ? '#' : c == qRgb(255, 0, 0) ? 'r' : 'o';
            }
            s += '\n';
        }
        return s;
    }

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtCanvas> m_canvas;
};

// Solid brush, so the interior is filled in the brush colour and the border in the pen colour.
Paint solid(Colour pen, Colour brush, int width = 1) { return Paint{Pen{pen, width}, Brush{brush, BrushStyle::Solid}}; }

// The Clear brush leaves the interior untouched, as the outline tests check, so the kWhite brush
// colour is not what shows.
Paint outline(Colour pen, int width = 1) { return Paint{Pen{pen, width}, Brush{kWhite, BrushStyle::Clear}}; }

// Qt's RGB forms of kBlack and kRed, for comparing single pixels.
const QRgb kBlackRgb = qRgb(0, 0, 0);
const QRgb kRedRgb = qRgb(255, 0, 0);

}  // namespace

TEST(QtCanvas, RectangleCoversItsBoxWithoutRightAndBottomEdge)
{
    struct Case { int x1, y1, x2, y2; QRect expected; };
    // The box excludes x2 and y2: (2, 3, 9, 7) inks x 2..8 and y 3..6, which is 7 by 4, or 28
    // pixels.
    const Case cases[] = {
        {2, 3, 9, 7, QRect(QPoint(2, 3), QPoint(8, 6))},
        {9, 7, 2, 3, QRect(QPoint(2, 3), QPoint(8, 6))},     // corners in either order
        {5, 5, 6, 9, QRect(QPoint(5, 5), QPoint(5, 8))},     // one pixel wide
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << "," << k.x2 << "," << k.y2);
        // Runs with both brush colours so the bounds and counts show that the covered area doesn't
        // depend on the fill colour.
        for (Colour brushColour : {kBlack, kRed}) {
            Page page;
            page.canvas().rectangle(solid(kBlack, brushColour), k.x1, k.y1, k.x2, k.y2);
            EXPECT_EQ(page.inkBounds(), k.expected) << page.ascii();
            EXPECT_EQ(page.inkCount(), k.expected.width() * k.expected.height()) << page.ascii();
        }
    }
    // Outline in the pen colour on the border pixels, fill in the brush colour ($00BBGGRR).
    Page page;
    page.canvas().rectangle(solid(kBlack, kRed), 2, 3, 9, 7);
    EXPECT_EQ(page.at(2, 3), kBlackRgb);
    EXPECT_EQ(page.at(8, 6), kBlackRgb);
    EXPECT_EQ(page.at(4, 5), kRedRgb);

    Page clear;
    clear.canvas().rectangle(Paint{Pen{kBlack}, Brush{kRed, BrushStyle::Clear}}, 2, 3, 9, 7);
    // With a Clear brush only the border is inked: two rows of 7 pixels plus the two side columns
    // over the 2 inner rows, 14 + 4 = 18.
    EXPECT_EQ(clear.inkCount(), 2 * 7 + 2 * 2) << clear.ascii();
}

TEST(QtCanvas, EllipseFillsItsBoxSymmetricallyWithoutGaps)
{
    struct Case { int x1, y1, x2, y2; };
    for (const Case k : {Case{4, 4, 24, 24}, Case{4, 6, 23, 17}, Case{10, 10, 13, 13}}) {
        SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << "," << k.x2 << "," << k.y2);
        Page page;
        page.canvas().ellipse(solid(kBlack, kRed), k.x1, k.y1, k.x2, k.y2);
        // Like rectangles, the ellipse's inked box runs from (x1, y1) to (x2 - 1, y2 - 1).
        EXPECT_EQ(page.inkBounds(), QRect(QPoint(k.x1, k.y1), QPoint(k.x2 - 1, k.y2 - 1))) << page.ascii();
        for (int y = k.y1; y < k.y2; ++y) {
            int first = -1, last = -1;
            for (int x = k.x1; x < k.x2; ++x) {
                // The mirror of x across the box is x1 + x2 - 1 - x; for the box 4..24, pixel 4
                // pairs with pixel 23.
                EXPECT_EQ(page.ink(x, y), page.ink(k.x1 + k.x2 - 1 - x, y)) << x << "," << y << page.ascii();
                EXPECT_EQ(page.ink(x, y), page.ink(x, k.y1 + k.y2 - 1 - y)) << x << "," << y << page.ascii();
                // Records the first and last inked column of the row so the loop below can demand
                // a gapless span between them.
                if (page.ink(x, y)) { if (first < 0) first = x; last = x; }
            }
            // Fill meets the outline: no white inside a row.
            for (int x = first; x <= last; ++x) EXPECT_TRUE(page.ink(x, y)) << x << "," << y << page.ascii();
        }
    }
}

TEST(QtCanvas, WideOutlineIsCentredOnTheEllipse)
{
    Page page;
    Canvas& c = page.canvas();
    c.ellipse(outline(kBlack, 5), 10, 10, 40, 40);
    // The thin outline would run through pixels 10 and 39; the wide one spans 2 either side.
    EXPECT_EQ(page.inkBounds(), QRect(QPoint(8, 8), QPoint(41, 41))) << page.ascii();
    // Pixel 12 is the inner edge of the pen's 2-pixel half-width; 14 lies past it, which shows the
    // Clear brush leaves the inside white.
    EXPECT_FALSE(page.ink(24, 24));
    EXPECT_FALSE(page.ink(14, 24));
    EXPECT_TRUE(page.ink(12, 24));
}

TEST(QtCanvas, ThinLineToLeavesOutItsEndPixel)
{
    struct Case { Point from, to; };
    const Case cases[] = {
        {{5, 10}, {30, 10}}, {{30, 10}, {5, 10}},    // right, left
        {{10, 5}, {10, 30}}, {{10, 30}, {10, 5}},    // down, up
        {{5, 5}, {25, 25}}, {{25, 25}, {5, 5}},      // diagonals
        {{25, 5}, {5, 25}}, {{5, 25}, {25, 5}},
        {{40, 30}, {5, 20}}, {{30, 40}, {27, 5}},    // shallow left-up, steep up
        {{5, 20}, {40, 30}}, {{27, 5}, {30, 40}},
    };
    // Widths 0 and 1 are both expected to give the same one-pixel line.
    for (int width : {0, 1}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "width " << width << " (" << k.from.x << "," << k.from.y
                                            << ")->(" << k.to.x << "," << k.to.y << ")");
            Page page;
            Canvas& c = page.canvas();
            c.moveTo(k.from.x, k.from.y);
            c.lineTo(Pen{kBlack, width}, k.to.x, k.to.y);
            // lineTo moves the pen to the end point, so a following lineTo continues from there.
            EXPECT_EQ(c.penPos(), k.to);
            EXPECT_TRUE(page.ink(k.from.x, k.from.y)) << page.ascii();
            EXPECT_FALSE(page.ink(k.to.x, k.to.y)) << page.ascii();
            // The line covers one pixel per step along its longer axis, start included and end
            // excluded: (5, 10) to (30, 10) inks 25 pixels.
            EXPECT_EQ(page.inkCount(), std::max(std::abs(k.to.x - k.from.x), std::abs(k.to.y - k.from.y)))
                << page.ascii();
        }
    }
    Page dot;
    dot.canvas().moveTo(7, 7);
    dot.canvas().lineTo(Pen{kBlack}, 7, 7);
    // A zero-length thin line draws nothing at all.
    EXPECT_EQ(dot.inkCount(), 0);
}

TEST(QtCanvas, WideLineHasRoundEndsCentredOnTheLine)
{
    Page page;
    Canvas& c = page.canvas();
    c.moveTo(15, 20);
    c.lineTo(Pen{kBlack, 9}, 30, 20);
    // A pen of width 9 reaches 4 pixels past the line on each side and beyond each end: x 15 - 4
    // to 30 + 4, y 20 - 4 to 20 + 4.
    EXPECT_EQ(page.inkBounds(), QRect(QPoint(11, 16), QPoint(34, 24))) << page.ascii();
    EXPECT_FALSE(page.ink(11, 16));  // round, not square, ends
    EXPECT_FALSE(page.ink(34, 24));
    EXPECT_TRUE(page.ink(30, 20));   // the end point itself is covered

    // A wide line of length zero is a round dot.
    Page dot;
    dot.canvas().moveTo(20, 20);
    dot.canvas().lineTo(Pen{kBlack, 9}, 20, 20);
    EXPECT_EQ(dot.inkBounds(), QRect(QPoint(16, 16), QPoint(24, 24))) << dot.ascii();
    EXPECT_FALSE(dot.ink(16, 16));
}

namespace {
// Ink per quadrant of the box (4, 4, 44, 44) around (24, 24), away from the axes:
// upper right, upper left, lower left, lower right (the round ends of a pen of width 5
// reach 3 pixels across the axes).
std::array<int, 4> quadrants(Page& page)
{
    std::array<int, 4> n{};
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // Pixels within 3 of either axis through (24, 24) are skipped, so that round pen ends
            // crossing an axis don't count toward the wrong quadrant.
            if (!page.ink(x, y) || std::abs(x - 24) < 4 || std::abs(y - 24) < 4) continue;
            // Screen y grows downward, so y < 24 is the upper half. Index 0 is upper right and the
            // rest follow counterclockwise.
            n[x > 24 ? (y < 24 ? 0 : 3) : (y < 24 ? 1 : 2)]++;
        }
    return n;
}
}  // namespace

TEST(QtCanvas, ArcRunsCounterclockwiseAndIsWholeWhenTheRaysCoincide)
{
    struct Case { int x3, y3, x4, y4; std::array<bool, 4> inked; };
    // Each ray runs from the box centre (24, 24) through the given point. The arc goes
    // counterclockwise on screen from the first ray to the second, so right then top gives only
    // the upper right quarter.
    const Case cases[] = {
        {44, 24, 24, 4, {true, false, false, false}},   // right to top: upper right only
        {24, 4, 44, 24, {false, true, true, true}},     // top to right: the other three
        {24, 4, 4, 24, {false, true, false, false}},    // top to left
        {44, 24, 34, 24, {true, true, true, true}},     // one ray: whole ellipse
        {60, 50, 34, 34, {true, true, true, true}},     // one ray, points off the ellipse
    };
    for (int width : {1, 5}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "width " << width << " " << k.x3 << "," << k.y3 << " " << k.x4 << "," << k.y4);
            Page page;
            Canvas& c = page.canvas();
            c.moveTo(1, 2);
            c.arc(Pen{kBlack, width}, 4, 4, 44, 44, k.x3, k.y3, k.x4, k.y4);
            // arc draws without moving the pen from where moveTo left it.
            EXPECT_EQ(c.penPos(), (Point{1, 2}));
            const auto n = quadrants(page);
            for (int q = 0; q < 4; ++q) EXPECT_EQ(n[q] > 0, k.inked[q]) << "quadrant " << q << page.ascii();
            // Only the curve is drawn, never a fill or radii, so the centre stays white.
            EXPECT_FALSE(page.ink(24, 24));
        }
    }
}

TEST(QtCanvas, PieFillsTheWedge)
{
    Page page;
    // The same rays as the first arc case (right, then top), so the wedge is the upper right
    // quarter, filled red.
    page.canvas().pie(solid(kBlack, kRed), 4, 4, 44, 44, 44, 24, 24, 4);
    EXPECT_EQ(page.at(32, 16), kRedRgb) << page.ascii();
    EXPECT_FALSE(page.ink(16, 32));
    EXPECT_FALSE(page.ink(16, 16));
    EXPECT_TRUE(page.ink(23, 10));    // the radius to the top is outlined
    EXPECT_EQ(quadrants(page)[0] > 0, true);

    Page whole;
    // Both rays point right from the centre, so, as with arc, the pie covers the whole ellipse.
    whole.canvas().pie(solid(kBlack, kBlack), 4, 4, 44, 44, 44, 24, 40, 24);
    EXPECT_TRUE(whole.ink(16, 32)) << whole.ascii();
    EXPECT_TRUE(whole.ink(16, 16));
}

TEST(QtCanvas, PolygonFillsAlternate)
{
    // A five-pointed star drawn in one stroke: its centre is crossed twice and stays empty.
    Page page;
    const std::vector<Point> star = {{24, 2}, {37, 42}, {3, 17}, {45, 17}, {11, 42}};
    page.canvas().polygon(solid(kBlack, kRed), star);
    // Alternate (even-odd) filling leaves regions that are crossed an even number of times
    // unfilled, so the inner pentagon stays white while the points are filled.
    EXPECT_FALSE(page.ink(24, 26)) << page.ascii();
    EXPECT_EQ(page.at(24, 10), kRedRgb) << page.ascii();
    EXPECT_EQ(page.at(24, 2), kBlackRgb);   // vertices lie on the outline
    EXPECT_EQ(page.at(11, 42), kBlackRgb);
}

TEST(QtCanvas, HatchKeepsWhatIsUnderItsGaps)
{
    Page page;
    Canvas& c = page.canvas();
    // The red background shows what the hatch must leave visible through its gaps.
    c.rectangle(solid(kRed, kRed), 0, 0, 48, 48);
    c.rectangle(Paint{Pen{kBlack}, Brush{kBlack, BrushStyle::DiagCross}}, 4, 4, 44, 44);
    int black = 0, red = 0, other = 0;
    // The loop stays one pixel inside the hatched rectangle's border, so only hatch lines and
    // background are counted.
    for (int y = 5; y < 43; ++y)
        for (int x = 5; x < 43; ++x) {
            const QRgb p = page.at(x, y);
            (p == kBlackRgb ? black : p == kRedRgb ? red : other)++;
        }
    EXPECT_EQ(other, 0) << page.ascii();
    EXPECT_GT(red, black) << page.ascii();
    // 38 * 38 / 8 is 180: the hatch must ink more than an eighth of the area, yet less than the
    // red that shows through.
    EXPECT_GT(black, 38 * 38 / 8) << page.ascii();
    // Both diagonals: a pixel and its mirror image in the cell are alike.
    EXPECT_EQ(page.at(10, 10) == kBlackRgb, page.at(37, 10) == kBlackRgb);
}

TEST(QtCanvas, TextOutPaintsTheTextBoxInTheBrushColourFirst)
{
    const int dpi = 100;
    Page page(48, dpi);
    Canvas& c = page.canvas();
    Font font;
    font.color = kBlack;
    font.pointSize = 9;
    c.textOut(font, Brush{kYellow, BrushStyle::Solid}, 3, 4, "Ab");
    const QFontMetrics metrics(qtFont(font, dpi));
    // The expected background box is the string's advance by the font's line height, measured with
    // the same font mapping and dpi the canvas uses.
    const QRect box(3, 4, metrics.horizontalAdvance(QStringLiteral("Ab")), metrics.height());
    EXPECT_EQ(page.inkBounds(), box) << page.ascii();
    // The top-left pixel of the box is background, so it shows the yellow brush.
    EXPECT_EQ(page.at(3, 4), qRgb(255, 255, 0));
    int black = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) black += page.at(x, y) == kBlackRgb;
    EXPECT_GT(black, 10);

    Page clear(48, dpi);
    clear.canvas().textOut(font, Brush{kYellow, BrushStyle::Clear}, 3, 4, "Ab");
    // Without a background, ink comes only from the glyphs, and these start below the top of the
    // text box.
    EXPECT_TRUE(clear.inkBounds().top() > 4) << clear.ascii();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) ASSERT_NE(clear.at(x, y), qRgb(255, 255, 0));
}

TEST(QtCanvas, FontNamesMapToTheInstalledGothicFaces)
{
    struct Case { const char* name; const char* family; };
    // Each requested name, including the empty one, must map to the listed family. The family is
    // checked both on the QFont and, through QFontInfo, on the face that was actually matched.
    for (const Case k : {Case{"ＭＳ Ｐゴシック", "IPAPGothic"}, Case{"", "IPAPGothic"},
                         Case{"IPAPGothic", "IPAPGothic"}, Case{"MS ゴシック", "IPAGothic"}}) {
        Font f;
        f.name = k.name;
        f.pointSize = 9;
        const QFont q = qtFont(f, 600);
        EXPECT_EQ(q.family().toStdString(), k.family) << k.name;
        EXPECT_EQ(QFontInfo(q).family().toStdString(), k.family) << k.name;
        // Points are 1/72 inch: 9 * 600 / 72 = 75 pixels.
        EXPECT_EQ(q.pixelSize(), 75);  // 9 pt at 600 dpi
    }
}

namespace {
// A page of everything the drawing code does, each shape in a paint of its own.
void drawScene(Canvas& c)
{
    c.rectangle(solid(kBlack, kBlack), 2, 2, 20, 12);
    c.moveTo(5, 30);
    // The three lineTo calls chain from each end point: two wide segments, then a thin one.
    c.lineTo(Pen{kRed, 7}, 40, 20);
    c.lineTo(Pen{kRed, 7}, 40, 44);
    c.lineTo(Pen{kRed, 0}, 8, 40);
    const std::vector<Point> tri = {{24, 4}, {46, 30}, {18, 30}};
    c.polygon(Paint{Pen{kRed, 0}, Brush{0xFF0000, BrushStyle::DiagCross}}, tri);
    c.ellipse(Paint{Pen{kRed, 3}, Brush{0xFF0000, BrushStyle::Clear}}, 6, 14, 30, 38);
    c.arc(Pen{kRed, 1}, 0, 0, 47, 47, 47, 0, 0, 47);
    c.pie(solid(kRed, 0x00FF00), 20, 20, 46, 46, 46, 20, 20, 46);
    Font font;
    font.color = kWhite;
    font.pointSize = 2;
    // White text on a black background, then a second call that reuses the same font with a named
    // face and a smaller size.
    c.textOut(font, Brush{kBlack, BrushStyle::Solid}, 1, 1, "P1");
    font.name = "MS ゴシック";
    font.pointSize = 1;
    c.textOut(font, Brush{kBlack, BrushStyle::Solid}, 20, 36, "T01");
}
}  // namespace

TEST(QtCanvas, ReplayingARecordingGivesTheSamePixels)
{
    Page direct;
    drawScene(direct.canvas());

    // Records the same calls without drawing; replay then sends them to a real canvas.
    RecordingCanvas recording;
    drawScene(recording);
    Page replayed;
    recording.replay(replayed.canvas());

    // QImage equality compares every pixel. On failure, both pages are printed for comparison.
    EXPECT_EQ(direct.image(), replayed.image()) << direct.ascii() << replayed.ascii();
    // Makes sure the scene actually drew something, so two blank pages can't pass the comparison.
    EXPECT_GT(direct.inkCount(), 500);
}
