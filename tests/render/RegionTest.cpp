// Regions: contour collection, the paint record and its colour, fill and cross-hatch, the
// painting order, and the contours of arcs, of a first D01 and of several contours in one
// region.
#include "RenderHarness.h"

#include "render/ArcContour.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace perlido;
using namespace perlido::test;
using Lines = std::vector<std::string>;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The region points of the list, up to the first paint record.
std::vector<Point> firstContour(const RenderHarness& h)
{
    std::vector<Point> points;
    // Each region record up to the first RegionPaint counts as a point of the contour, so with
    // several contours only the first one's points are returned; a list with no paint record
    // yields every region record.
    for (const TDrawRec& r : h.renderer.drawList().regionList()) {
        if (r.Op == DrawOp::RegionPaint) break;
        points.push_back({r.X1, r.Y1});
    }
    return points;
}

// Largest distance of the polyline's edges from the circle, sampled finely.
double worstOffCircle(const std::vector<Point>& points, double cx, double cy, double r)
{
    // Starts at 0, so a single point or an empty polyline has no edges and measures as exactly on
    // the circle.
    double worst = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const double ax = points[k].x, ay = points[k].y;
        const double vx = points[k + 1].x - ax, vy = points[k + 1].y - ay;
        // Each edge is sampled at 65 evenly spaced points, ends included, so a chord that sags
        // inside the circle is caught at its middle. For example, an 89-pixel chord of a
        // 1000-pixel circle sags 89²/(8·1000) ≈ 0.99 pixel.
        for (int s = 0; s <= 64; ++s) {
            const double x = ax + vx * s / 64, y = ay + vy * s / 64;
            worst = std::max(worst, std::fabs(std::hypot(x - cx, y - cy) - r));
        }
    }
    return worst;
}

// The angle the polyline turns around the centre, counterclockwise on the page positive.
double turnAround(const std::vector<Point>& points, double cx, double cy)
{
    double total = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        // Y is negated because device Y grows downward, so a turn that looks counterclockwise on
        // the page counts as positive.
        const double a0 = std::atan2(-(points[k].y - cy), points[k].x - cx);
        const double a1 = std::atan2(-(points[k + 1].y - cy), points[k + 1].x - cx);
        double d = a1 - a0;
        while (d > kPi) d -= 2 * kPi;
        while (d < -kPi) d += 2 * kPi;
        total += d;
    }
    return total;
}

bool hasRecord(const RenderHarness& h, DrawOp op)
{
    // Both the shape list and the region list are searched, so a pie recorded in either one is
    // found.
    for (const TDrawRec& r : h.renderer.drawList().shapeList())
        if (r.Op == op) return true;
    for (const TDrawRec& r : h.renderer.drawList().regionList())
        if (r.Op == op) return true;
    return false;
}

}  // namespace

TEST(Region, FillHatchColourAndOrder)
{
    const char* square = "G36*X0Y0D02*X1000Y0D01*X1000Y1000D01*X0Y1000D01*X0Y0D01*G37*";
    {
        RenderHarness h;
        h.run(square);
        // The closing point is recorded as a fifth region point, and the paint record carries the
        // row colour with width 0.
        EXPECT_EQ(h.records(), Lines({"R RegionPoint 0 0", "R RegionPoint 1000 0", "R RegionPoint 1000 1000", "R RegionPoint 0 1000", "R RegionPoint 0 0",
                                      "R RegionPaint c=0000FF w=0"}));
        h.flush();
        // The closing point repeats the first and is left out.
        EXPECT_EQ(h.canvasOps(), Lines({"Polygon 0,0 1000,0 1000,1000 0,1000 pen=0000FF/1 brush=0000FF/solid"}));
    }
    {
        RenderHarness h;
        // Hatch fill changes only the brush style of the painted polygon, to diagcross.
        h.ctx.regionFill = RegionFill::Hatch;
        h.run(square);
        h.flush();
        EXPECT_EQ(h.canvasOps(),
                  Lines({"Polygon 0,0 1000,0 1000,1000 0,1000 pen=0000FF/1 brush=0000FF/diagcross"}));
    }
    // The region's colour by page and polarity.
    const struct {
        Page page;
        const char* polarity;
        const char* paint;
    } colours[] = {
        {Page::Positive, "%LPD*%\n", "R RegionPaint c=0000FF w=0"},
        {Page::Positive, "%LPC*%\n", "R RegionPaint c=FFFFFF w=0"},
        {Page::Negative, "%LPD*%\n", "R RegionPaint c=FFFFFF w=0"},
        {Page::Negative, "%LPC*%\n", "R RegionPaint c=0000FF w=0"},
    };
    for (const auto& c : colours) {
        RenderHarness h(c.page);
        // The polarity command comes before G36, so it is in force when the region is closed.
        h.run(std::string(c.polarity) + square);
        EXPECT_EQ(h.records().back(), c.paint) << c.polarity;
    }
    {
        // A region is painted before the strokes recorded in its file, even earlier ones, and
        // after the shapes drawn at once; the brush is solid again after G37.
        RenderHarness h;
        h.ctx.regionFill = RegionFill::Hatch;
        // A stroke and a flash come before the region and another stroke after it. Expected: the
        // flash drawn at once, then the region, then both recorded strokes with the flash replayed
        // between them, so the flash appears twice.
        h.run(std::string("D10*X0Y500D02*X3000Y500D01*D11*X2000Y2000D03*") + square + "D10*X0Y0D02*X500Y0D01*");
        // The pass brush is checked before flush, after G37 has closed the hatched region.
        EXPECT_EQ(h.renderer.passPaint().brush.style, BrushStyle::Solid);
        h.flush();
        EXPECT_EQ(h.canvasOps(),
                  Lines({"Rectangle 1900 1900 2100 2100 pen=0000FF/1 brush=0000FF/solid", "MoveTo 2000 2000",
                         "Polygon 0,0 1000,0 1000,1000 0,1000 pen=0000FF/1 brush=0000FF/diagcross", "MoveTo 0 500",
                         "LineTo 3000 500 pen=0000FF/100", "Rectangle 1900 1900 2100 2100 pen=0000FF/1 brush=0000FF/solid",
                         "MoveTo 2000 2000", "MoveTo 0 0", "LineTo 500 0 pen=0000FF/100"}));
    }
}

TEST(Region, ContoursStartAtTheCurrentPointAndStayApart)
{
    const struct {
        const char* name;
        const char* input;
        Lines records;
        Lines painted;
    } cases[] = {
        {"a first D01 starts the contour at the point where the pen stands",
         "X0Y0D02*G36*X1000Y0D01*X1000Y1000D01*X0Y0D01*G37*",
         {"R RegionPoint 0 0", "R RegionPoint 1000 0", "R RegionPoint 1000 1000", "R RegionPoint 0 0", "R RegionPaint c=0000FF w=0", "Move 0 0"},
         {"Polygon 0,0 1000,0 1000,1000 pen=0000FF/1 brush=0000FF/solid", "MoveTo 0 0"}},
        {"a D02 inside the region starts a contour painted on its own, in the region's colour",
         "G36*X0Y0D02*X1000Y0D01*X1000Y1000D01*X0Y0D01*%LPC*%\nX2000Y0D02*X3000Y0D01*X3000Y1000D01*X2000Y0D01*G37*",
         {"R RegionPoint 0 0", "R RegionPoint 1000 0", "R RegionPoint 1000 1000", "R RegionPoint 0 0", "R RegionPaint c=FFFFFF w=0", "R RegionPoint 2000 0",
          "R RegionPoint 3000 0", "R RegionPoint 3000 1000", "R RegionPoint 2000 0", "R RegionPaint c=FFFFFF w=0"},
         {"Polygon 0,0 1000,0 1000,1000 pen=FFFFFF/1 brush=FFFFFF/solid",
          "Polygon 2000,0 3000,0 3000,1000 pen=FFFFFF/1 brush=FFFFFF/solid"}},
        {"a D02 that follows a lone D02 moves the contour's start",
         "G36*X0Y0D02*X500Y500D02*X1500Y500D01*X1500Y1500D01*X500Y500D01*G37*",
         {"R RegionPoint 500 500", "R RegionPoint 1500 500", "R RegionPoint 1500 1500", "R RegionPoint 500 500", "R RegionPaint c=0000FF w=0"},
         {"Polygon 500,500 1500,500 1500,1500 pen=0000FF/1 brush=0000FF/solid"}},
        {"two regions in one file are painted in file order",
         "G36*X0Y0D02*X1000Y0D01*X0Y1000D01*X0Y0D01*G37*%LPC*%\nG36*X0Y0D02*X500Y0D01*X0Y500D01*X0Y0D01*G37*",
         {"R RegionPoint 0 0", "R RegionPoint 1000 0", "R RegionPoint 0 1000", "R RegionPoint 0 0", "R RegionPaint c=0000FF w=0", "R RegionPoint 0 0", "R RegionPoint 500 0",
          "R RegionPoint 0 500", "R RegionPoint 0 0", "R RegionPaint c=FFFFFF w=0"},
         {"Polygon 0,0 1000,0 0,1000 pen=0000FF/1 brush=0000FF/solid",
          "Polygon 0,0 500,0 0,500 pen=FFFFFF/1 brush=FFFFFF/solid"}},
        {"a region left open is never painted, nor are the contours it closed",
         "G36*X0Y0D02*X1000Y0D01*X0Y1000D01*X0Y0D01*X2000Y0D02*X3000Y0D01*", {}, {}},
        {"a flash inside a region is drawn as a flash", "G36*X0Y0D02*D10*X500Y500D03*G37*",
         {"R RegionPoint 0 0", "R RegionPaint c=0000FF w=0", "Ellipse 450 450 550 550 c=0000FF w=1", "Move 500 500"},
         {"Ellipse 450 450 550 550 pen=0000FF/1 brush=0000FF/solid", "MoveTo 500 500"}},
    };
    // Records are compared before painting. The canvas is cleared after run, so only what flush
    // paints is compared with the second list.
    for (const auto& c : cases) {
        RenderHarness h;
        h.run(c.input);
        EXPECT_EQ(h.records(), c.records) << c.name;
        h.canvas.clear();
        h.flush();
        EXPECT_EQ(h.canvasOps(), c.painted) << c.name;
    }
}

TEST(Region, ArcsBecomePointsAlongTheArc)
{
    // A round region: one full-circle arc back to its start (full-circle mode), or four
    // quarter arcs (quarter-circle mode); radii below and above 350 pixels; both rows.
    struct Case {
        const char* name;
        ArcMode mode;
        bool mirrored;
        int radius;
        bool clockwiseInFile;
    };
    const Case cases[] = {
        {"full, unmirrored, G03, r 1000", ArcMode::FullCircle, false, 1000, false},
        {"full, unmirrored, G02, r 349", ArcMode::FullCircle, false, 349, true},
        {"full, mirrored, G02, r 5000", ArcMode::FullCircle, true, 5000, true},
        {"full, mirrored, G03, r 350", ArcMode::FullCircle, true, 350, false},
        {"quarter, unmirrored, G02, r 2000", ArcMode::QuarterCircle, false, 2000, true},
        {"quarter, mirrored, G02, r 2000", ArcMode::QuarterCircle, true, 2000, true},
        {"quarter, unmirrored, G03, r 300", ArcMode::QuarterCircle, false, 300, false},
        {"quarter, mirrored, G03, r 300", ArcMode::QuarterCircle, true, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderHarness h;
        h.format.arc = c.mode;
        // On an unmirrored page file Y 0 lands at device Y 20000, which is why the centre's device
        // Y is 20000 there and 0 on a mirrored row.
        if (!c.mirrored) h.unmirrored(20000);
        const std::string r = std::to_string(c.radius), m = "-" + r;
        // Every circle starts at (r, 0) with a D02, and its centre is the file origin.
        std::string input = "G36*X" + r + "Y0D02*" + std::string(c.clockwiseInFile ? "G02*" : "G03*");
        if (c.mode == ArcMode::FullCircle) {
            // In full-circle mode one arc ends where it began, with offset I = -r reaching the
            // centre at the origin.
            input += "X" + r + "Y0I" + m + "J0D01*";
        } else if (c.clockwiseInFile) {
            // In quarter-circle mode the offsets are written unsigned, and the four arcs run
            // clockwise through (0,-r), (-r,0), (0,r) and back to (r,0).
            input += "X0Y" + m + "I" + r + "J0D01*X" + m + "Y0I0J" + r + "D01*X0Y" + r + "I" + r + "J0D01*X" + r +
                     "Y0I0J" + r + "D01*";
        } else {
            // The counterclockwise order visits (0,r) first, then (-r,0) and (0,-r).
            input += "X0Y" + r + "I" + r + "J0D01*X" + m + "Y0I0J" + r + "D01*X0Y" + m + "I" + r + "J0D01*X" + r +
                     "Y0I0J" + r + "D01*";
        }
        input += "G37*";
        h.run(input);

        const std::vector<Point> contour = firstContour(h);
        const double cy = c.mirrored ? 0 : 20000;
        // Nine points is the four quarter ends plus the repeated start, with at least one point
        // between each pair of ends.
        ASSERT_GE(contour.size(), 9u);
        EXPECT_EQ(contour.front(), (Point{c.radius, int(cy)}));
        EXPECT_EQ(contour.back(), contour.front());
        EXPECT_LE(worstOffCircle(contour, 0, cy, c.radius), kArcContourTolerance);
        // A clockwise arc of the file turns clockwise on an unmirrored page and
        // counterclockwise on a mirrored one; once round in every case.
        const double turn = c.clockwiseInFile == c.mirrored ? 2 * kPi : -2 * kPi;
        EXPECT_NEAR(turnAround(contour, 0, cy), turn, 1e-9);
        // No pies, no centre point.
        EXPECT_FALSE(hasRecord(h, DrawOp::Pie));
        EXPECT_FALSE(hasRecord(h, DrawOp::ReversedPie));
        // Every point stays within a pixel of the rim, so no point is placed at or near the
        // centre.
        for (const Point& p : contour) EXPECT_GT(std::hypot(p.x, p.y - cy), c.radius - 1);
    }
}

TEST(Region, ArcBulgingIntoTheRegion)
{
    // A 2 x 2 mm square whose top edge (Y 2000) is an arc centred at (1000, 3000) bulging
    // down into the square, to (1000, 3000 - 1414). The contour follows it inside.
    RenderHarness h;  // mirrored: device Y is file Y
    // The arc's radius is √(1000² + 1000²) ≈ 1414 from centre (1000, 3000). Going clockwise from
    // (2000, 2000) to (0, 2000), it passes below the centre, reaching Y ≈ 1586.
    h.run("G36*X0Y0D02*X2000Y0D01*X2000Y2000D01*G02*X0Y2000I-1000J1000D01*G01*X0Y0D01*G37*");
    const std::vector<Point> contour = firstContour(h);
    ASSERT_GE(contour.size(), 6u);
    // Contour points 0 and 1 are (0,0) and (2000,0), so index 2 is where the arc begins, and the
    // point before the closing (0,0) is where it ends.
    EXPECT_EQ(contour[2], (Point{2000, 2000}));
    EXPECT_EQ(contour[contour.size() - 2], (Point{0, 2000}));
    int lowest = 2000;
    // Only the arc's points are scanned. None may rise above the chord at Y 2000, and the lowest
    // must reach the arc's bottom.
    for (std::size_t k = 2; k + 1 < contour.size(); ++k) {
        EXPECT_LE(contour[k].y, 2000);
        lowest = std::min(lowest, contour[k].y);
    }
    EXPECT_NEAR(lowest, 3000 - std::sqrt(2.0) * 1000, 1.0);
    EXPECT_FALSE(hasRecord(h, DrawOp::Pie));
    EXPECT_FALSE(hasRecord(h, DrawOp::ReversedPie));
}

TEST(Region, ArcContourStaysWithinHalfAPixel)
{
    // Arcs between points of the circle of radius 5k through the Pythagorean points of
    // (3, 4, 5), both ways round, from radius 5 to 50000 pixels.
    const int unit[][2] = {{5, 0}, {4, 3}, {3, 4}, {0, 5}, {-3, 4}, {-4, 3}, {-5, 0}, {-3, -4}, {0, -5}, {4, -3}};
    // Radii run from 5 to 50000. The pair 345 and 350 straddles the 350-pixel radius that the
    // full-circle cases also test on either side.
    for (int k : {1, 2, 13, 69, 70, 200, 1000, 10000}) {
        const double r = 5.0 * k;
        // All 100 ordered pairs are tried, including start equal to end, each both ways round, and
        // the output must still be non-empty and end exactly at the end point.
        for (const auto& a : unit)
            for (const auto& b : unit)
                for (bool ccw : {true, false}) {
                    const Point centre{100, -200};
                    const Point start{centre.x + a[0] * k, centre.y + a[1] * k};
                    const Point end{centre.x + b[0] * k, centre.y + b[1] * k};
                    std::vector<Point> out;
                    // The start point itself is not included in the appended output, so the test
                    // prepends it before measuring the polyline.
                    appendArcContour(start, end, centre, ccw, out);
                    ASSERT_FALSE(out.empty());
                    EXPECT_EQ(out.back(), end);
                    std::vector<Point> line{start};
                    line.insert(line.end(), out.begin(), out.end());
                    EXPECT_LE(worstOffCircle(line, centre.x, centre.y, r), kArcContourTolerance)
                        << "r " << r << " from " << a[0] << "," << a[1] << " to " << b[0] << "," << b[1];
                    const double turn = turnAround(line, centre.x, centre.y);
                    // Only the sign of the turn is checked, because arcs between different pairs
                    // of points cover different angles.
                    EXPECT_TRUE(ccw ? turn > 0 : turn < 0) << "r " << r;
                    // A few hundred points make even a large circle.
                    EXPECT_LT(out.size(), 8 * std::sqrt(r) + 16) << "r " << r;
                }
    }
}
