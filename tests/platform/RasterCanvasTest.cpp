// The page device's shorter ways for wide strokes (along a row or a column, and the rows
// of a slanted stroke away from its ends) give exactly the pixels of the full row-by-row
// working, whatever the band, width, slant or position.
#include "platform/RasterCanvas.h"
#include "platform/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <vector>

using namespace perlido;

namespace {

constexpr int kWidth = 120, kHeight = 90;

// The page drawn in bands of bandRows rows, with or without the shortcut.
std::vector<std::uint32_t> draw(const RecordingCanvas& page, int bandRows, bool shortcut)
{
    std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight, kWhitePixel);
    for (int top = 0; top < kHeight; top += bandRows) {
        PageBand band{pixels.data() + std::size_t(top) * kWidth, kWidth, top, std::min(bandRows, kHeight - top),
                      kHeight};
        RasterCanvas canvas(band, nullptr);
        canvas.setStrokeShortcuts(shortcut);
        page.replay(canvas);
    }
    return pixels;
}

}  // namespace

TEST(RasterCanvas, WideStrokesTakingShorterWaysGiveThePixelsOfTheFullWorking)
{
    struct Stroke {
        int width;
        Point from, to;
    };
    const std::vector<Stroke> strokes = {
        {2, {10, 10}, {10, 40}},     {3, {20, 40}, {20, 10}},     // columns, both ways, even and odd
        {4, {5, 50}, {60, 50}},      {5, {60, 60}, {5, 60}},      // rows, both ways
        {2, {30, 5}, {31, 5}},       {3, {40, 5}, {40, 6}},       // one pixel long
        {9, {-6, -8}, {-6, 30}},     {8, {-20, -3}, {50, -3}},    // left of and above the page
        {59, {100, 20}, {100, 200}}, {58, {90, 85}, {300, 85}},   // past the right edge and the bottom
        {11, {70, 2}, {70, 88}},     {12, {2, 44}, {118, 44}},    // through every band
        {2, {50, 70}, {80, 70}},     {6, {45, 30}, {75, 31}},     // and a nearly level one
    };
    RecordingCanvas page;
    for (const Stroke& s : strokes) {
        page.moveTo(s.from.x, s.from.y);
        page.lineTo(Pen{kBlack, s.width}, s.to.x, s.to.y);
    }
    // Slanted strokes in a fan of directions, odd and even widths, from nearly level to
    // nearly upright (one pixel across in 60 and in 70), some leaving the page.
    const Point centre{60, 45};
    const std::vector<Point> ends = {{110, 88}, {118, 20}, {75, -30}, {15, 85}, {-40, 40}, {2, 3},
                                     {61, 105}, {61, -25}, {120, 46}, {-10, 44}, {100, 60}, {35, 0}};
    int width = 2;
    for (const Point& end : ends) {
        page.moveTo(centre.x, centre.y);
        page.lineTo(Pen{kBlack, width}, end.x, end.y);
        width = width % 13 + 2;
    }
    // And many more at random (the same on every run), so that rows fall on all kinds of
    // bounds.
    unsigned seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(n));
    };
    for (int i = 0; i < 3000; ++i) {
        const Pen pen{i % 2 ? kBlack : kWhite, 2 + next(20)};
        page.moveTo(next(160) - 20, next(130) - 20);
        page.lineTo(pen, next(160) - 20, next(130) - 20);
    }
    // Wide outlines of boxes and polygons (straight sides meeting at corners, a side of no
    // length) and of an arc, in white over the strokes.
    const Brush clear{kWhite, BrushStyle::Clear};
    page.rectangle(Paint{Pen{kWhite, 3}, clear}, 8, 8, 50, 35);
    const std::vector<Point> steps = {{60, 10}, {90, 10}, {90, 10}, {90, 40}, {110, 40}, {110, 70}, {60, 70}};
    page.polygon(Paint{Pen{kWhite, 4}, clear}, steps);
    page.arc(Pen{kWhite, 7}, 20, 20, 100, 80, 100, 50, 20, 50);

    const std::vector<std::uint32_t> full = draw(page, kHeight, false);
    for (const int bandRows : {kHeight, 7, 1}) {
        SCOPED_TRACE(testing::Message() << "bands of " << bandRows << " rows");
        const std::vector<std::uint32_t> shortcut = draw(page, bandRows, true);
        std::size_t first = 0;
        while (first < full.size() && full[first] == shortcut[first]) ++first;
        EXPECT_EQ(first, full.size()) << "first difference at " << first % kWidth << "," << first / kWidth;
    }
    // The strokes left ink on the page, and the white outlines cut into it.
    std::size_t black = 0, white = 0;
    for (const std::uint32_t p : full) (p == kBlackPixel ? black : white) += 1;
    EXPECT_GT(black, 1000u);
    EXPECT_GT(white, 1000u);
}
