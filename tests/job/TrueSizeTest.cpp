// True size on paper: calibration factors and their mapping, the calibration page's frame,
// the scale ruler, and the page lists of --pages.
#include "gerber/Coordinates.h"
#include "job/TrueSize.h"
#include "platform/PageGeometry.h"
#include "platform/PrintOptions.h"
#include "platform/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace perlido;

// Calibration must multiply each device coordinate by its own factor, so the stretch is about
// device zero and not about the board origin, the offsets or the flip base set here; every point
// must land within one device unit of the plain point times the factor.
TEST(Calibration, TheMappingIsStretchedAboutTheDeviceOrigin)
{
    DeviceMapping m;
    m.scale = 1.5f;
    m.mmPerPixelX = 25.4 / 600;
    m.mmPerPixelY = 25.4 / 600;
    m.offsetX = -1234;
    m.offsetY = 321;
    m.flipBase = 6850;
    const struct {
        double fx, fy;
    } cases[] = {{1, 1}, {1.00223, 0.99681}, {0.95, 1.05}};
    for (const auto& c : cases) {
        const DeviceMapping s = calibratedMapping(m, {c.fx, c.fy});
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {12.5, -40.0}, {150.0, 220.0}}) {
            const Point plain = boardToDevice(m, x, y), stretched = boardToDevice(s, x, y);
            EXPECT_NEAR(stretched.x, plain.x * c.fx, 1.0) << c.fx << " at " << x;
            EXPECT_NEAR(stretched.y, plain.y * c.fy, 1.0) << c.fy << " at " << y;
        }
        // The stretch must not show up in the page scale; only the mapped coordinates change.
        EXPECT_EQ(s.scale, m.scale);
    }
}

TEST(Calibration, FactorsFromTheMeasureTheirTextAndTheirRange)
{
    // The factor is the frame's nominal length over the measured one: 180 / 179.6 ≈ 1.00223 for X
    // and 250 / 250.8 ≈ 0.99681 for Y.
    const Calibration c = calibrationFromMeasure({180, 250}, 179.6, 250.8);
    // The text keeps five decimals and the title four, both in X, Y order.
    EXPECT_EQ(calibrationText(c), "1.00223,0.99681");
    EXPECT_EQ(calibrationTitle(c), "  校正 X 1.0022 / Y 0.9968");
    EXPECT_TRUE(calibrationRangeMessage(c).empty());
    // Reading text back needs both factors, and both must be numbers.
    const std::optional<Calibration> back = parseCalibrationText("1.00223,0.99681");
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->x, 1.00223);
    EXPECT_FALSE(parseCalibrationText("1.002"));
    EXPECT_FALSE(parseCalibrationText("a,1"));

    // A measure of 18 cm typed as 170 mm, and one a hundredfold off, are refused.
    for (const auto& [w, h] : {std::pair{170.0, 250.0}, {180.0, 2.5}, {180.0, 263.5}}) {
        // These give 180 / 170 ≈ 1.059, 250 / 2.5 = 100 and 250 / 263.5 ≈ 0.949, each outside the
        // range that still holds 0.95 and 1.05.
        const Calibration bad = calibrationFromMeasure({180, 250}, w, h);
        EXPECT_FALSE(calibrationInRange(bad)) << w << "x" << h;
        EXPECT_NE(calibrationRangeMessage(bad).find("範囲外"), std::string::npos);
    }
    EXPECT_TRUE(calibrationInRange({0.95, 1.05}));

    // A measure is width, then x, X or *, then height, with spaces allowed around the sign; both
    // numbers must be present and above zero.
    for (const char* good : {"179.6x250.8", "179.6 X 250.8", "180*250"}) EXPECT_TRUE(parseMeasure(good)) << good;
    for (const char* bad : {"179.6", "179.6x", "x250", "0x250", "-1x2", "abcxdef"}) EXPECT_FALSE(parseMeasure(bad)) << bad;
}

TEST(Calibration, TheFrameIsTheA4OneOrTheLargestInWholeTenMillimetres)
{
    // The fake device has ten pixels per millimetre, so only the printable size in millimetres
    // steers the frame.
    const auto caps = [](double w, double h) {
        DeviceCaps c;
        c.horzSizeMm = w, c.vertSizeMm = h, c.horzRes = int(w * 10), c.vertRes = int(h * 10);
        return c;
    };
    const struct {
        double w, h;
        int fw, fh;
    } cases[] = {
        {210, 297, 180, 250},  // A4, whole sheet
        {200, 287, 180, 250},  // A4 less 5 mm margins
        {199.9, 286.9, 180, 250},  // the same, from a sheet in whole points
        {206, 269, 180, 230},  // Letter less 5 mm margins: as high as it holds
        {287, 410, 260, 370},  // A3 less 5 mm margins: the largest
    };
    // A4-sized sheets, even a little short of whole millimetres, keep 180 by 250; a Letter sheet
    // keeps the width but drops to 230 high, and an A3 sheet grows to 260 by 370.
    for (const auto& c : cases) {
        const CalibrationFrame f = calibrationFrame(caps(c.w, c.h));
        EXPECT_EQ(f.widthMm, c.fw) << c.w << " x " << c.h;
        EXPECT_EQ(f.heightMm, c.fh) << c.w << " x " << c.h;
    }
}

namespace {

// The widest and the highest solid box drawn: the rulers' base lines.
std::pair<int, int> longestBoxes(const RecordingCanvas& canvas)
{
    // Widths and heights are maxed apart, so the two results may come from different boxes; a
    // canvas with no rectangles gives 0 and 0.
    int wide = 0, high = 0;
    for (const std::string& op : canvas.dumpLines()) {
        int l, t, r, b;
        // Only dumped lines of the form "Rectangle l t r b" count; any other drawing op is
        // skipped.
        if (std::sscanf(op.c_str(), "Rectangle %d %d %d %d", &l, &t, &r, &b) != 4) continue;
        wide = std::max(wide, r - l);
        high = std::max(high, b - t);
    }
    return {wide, high};
}

}  // namespace

TEST(ScaleRuler, ItIsAHundredBoardMillimetresAtThePageScaleAndCalibrated)
{
    // One pixel at 600 dpi is about 0.0423 mm.
    const double mm = 25.4 / 600;
    const int pageW = 4960, pageH = 7015;  // A4 at 600 dpi
    // The base line is 0.12 mm thick, about 3 pixels, and a box's extent includes it, so it is
    // taken off before the lengths are compared.
    const int thin = int(std::lround(0.12 / mm));
    const struct {
        float scale;
        Calibration cal;
        double boardMm;  // the ruler's length in board millimetres
    } cases[] = {
        {1.0f, {1, 1}, 100},
        {1.0f, {1.01, 0.99}, 100},
        {0.5f, {1, 1}, 100},
        {2.5f, {1, 1}, 50},  // 250 mm does not fit the page's width; 125 mm does
    };
    for (const auto& c : cases) {
        DeviceMapping m;
        m.scale = c.scale;
        m.mmPerPixelX = m.mmPerPixelY = mm;
        m = calibratedMapping(m, c.cal);
        RecordingCanvas canvas;
        drawScaleRuler(canvas, Font{}, m, pageW, pageH, mm, mm);
        const auto [wide, high] = longestBoxes(canvas);
        // The horizontal ruler spans boardMm × scale × cal.x: at scale 1 with X 1.01 that is 101
        // mm, about 2386 pixels.
        EXPECT_NEAR(wide - thin, c.boardMm * c.scale * c.cal.x / mm, 1.0) << c.scale;
        // The vertical ruler stays at 100 board mm while scale × 100 fits the page height less 30
        // mm (about 267 mm); at scale 2.5, 250 mm fits, so it stays at 100 while the horizontal
        // one drops to 50.
        const double boardY = c.scale * 100 <= pageH * mm - 30 ? 100 : c.boardMm;
        EXPECT_NEAR(high - thin, boardY * c.scale * c.cal.y / mm, 1.0) << c.scale;
        char label[64];
        // The label begins with the horizontal length in board millimetres as %g writes it, such
        // as "50 mm  Scale: ".
        std::snprintf(label, sizeof label, "%g mm  Scale: ", c.boardMm);
        bool labelled = false;
        for (const std::string& op : canvas.dumpLines()) labelled |= op.find(label) != std::string::npos;
        EXPECT_TRUE(labelled) << label;
    }
}

TEST(PageRanges, ListsAreReadAndWrittenAsThePrintSystemTakesThem)
{
    const struct {
        const char* text;
        const char* written;
        std::vector<int> in, out;
    } good[] = {
        {"2", "2", {2}, {1, 3}},
        {"1-3, 5", "1-3,5", {1, 2, 3, 5}, {4, 6}},
        {"4-", "4-", {4, 1000}, {3}},
    };
    // Spaces are dropped when the list is written back, and an open range such as "4-" takes every
    // page from 4 on, 1000 included.
    for (const auto& g : good) {
        const std::optional<PageRanges> r = PageRanges::parse(g.text);
        ASSERT_TRUE(r) << g.text;
        EXPECT_EQ(r->text(), g.written);
        for (int p : g.in) EXPECT_TRUE(r->contains(p)) << g.text << " " << p;
        for (int p : g.out) EXPECT_FALSE(r->contains(p)) << g.text << " " << p;
    }
    // Each refused text must also give a reason through the second argument: an empty list, page
    // zero, a falling range, letters, an empty item, a leading dash or two dashes.
    for (const char* bad : {"", "0", "3-1", "a", "1,,2", "-2", "1-2-3"}) {
        std::string why;
        EXPECT_FALSE(PageRanges::parse(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    // A default-constructed list restricts nothing: it takes page 7 though nothing was parsed.
    EXPECT_TRUE(PageRanges().contains(7));
}
