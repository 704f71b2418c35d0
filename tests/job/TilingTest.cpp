// Tiling a board larger than the paper: the grid of sheets, the sheets a job prints, and the
// sheets joined by their crop marks against the same board on a paper large enough.
#include "TestSupport.h"

#include "gerber/Rs274xParameters.h"
#include "job/GerberJob.h"
#include "job/Tiling.h"
#include "platform/Errors.h"
#include "platform/RasterCanvas.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace perlido;
using perlido::test::TempDir;

TEST(TileGrid, SheetsAlongEachSideWithTheOverlapInWholePixels)
{
    // 0.125 mm pixels: the area is 1480 x 2176 pixels, the overlap 80, the steps 1400 x 2096.
    const PageMetrics page{0.125, 0.125, 185, 272};
    const struct {
        double w, h;
        int columns, rows;
    } cases[] = {
        {100, 100, 1, 1},
        {300, 400, 2, 2},
        {359.75, 100, 2, 1},  // 2878 pixels and one to spare: two areas and a step hold 2880
        {360, 100, 3, 1},
        {185, 272, 2, 2},     // as large as the area: its far edge pixel lies beyond it
        {100, 1000, 1, 4},  // 2176 + 3 steps hold the 8001 pixels
    };
    for (const auto& c : cases) {
        const TileGrid g = tileGrid(c.w, c.h, page);
        EXPECT_EQ(g.columns, c.columns) << c.w << " x " << c.h;
        EXPECT_EQ(g.rows, c.rows) << c.w << " x " << c.h;
        EXPECT_EQ(g.areaLeft, 80);
        EXPECT_EQ(g.areaWidth, 1480);
        EXPECT_EQ(g.stepX, 1400);
        EXPECT_EQ(g.stepY, 2096);
    }
    // A scale typed a thousandfold, or a page narrower than the overlap, is refused.
    EXPECT_THROW(tileGrid(100000, 100000, page), PerlidoError);
    EXPECT_THROW(tileGrid(1e300, 10, page), PerlidoError);
    EXPECT_THROW(tileGrid(100, 100, PageMetrics{0.125, 0.125, 9, 272}), PerlidoError);
}

TEST(TileGrid, LabelsNameTheRowByLetterAndTheColumnByNumber)
{
    TileGrid g;
    g.rows = 3;
    g.columns = 2;
    EXPECT_EQ(tileLabel(g, 1, 1), "行 B / 列 2 (3 x 2 枚)");
    EXPECT_EQ(tileRowName(0), "A");
    EXPECT_EQ(tileRowName(25), "Z");
    EXPECT_EQ(tileRowName(26), "AA");
    EXPECT_EQ(tileRowName(27), "AB");
}

namespace {

// A board of 300 x 400 mm: its outline, wide tracks across it, pads of two shapes in a
// grid, an arc and a region, so that every kind of shape crosses a sheet's edge somewhere.
std::string bigBoard()
{
    std::string g = "G04 300 x 400 mm test board*\n%FSLAX33Y33*%\n%MOMM*%\n"
                    "%ADD10C,0.600*%\n%ADD11C,3.000*%\n%ADD12C,8.000*%\n%ADD13R,6.000X4.000*%\n"
                    "D10*\nX0Y0D02*\nX300000Y0D01*\nX300000Y400000D01*\nX0Y400000D01*\nX0Y0D01*\n"
                    "D11*\nX5000Y7000D02*\nX295000Y393000D01*\nX20000Y380000D02*\nX280000Y15000D01*\n"
                    "X150000Y2000D02*\nX150000Y398000D01*\n";
    for (int x = 15; x < 300; x += 37)
        for (int y = 12; y < 400; y += 43)
            g += std::string((x + y) % 2 ? "D12*" : "D13*") + "X" + std::to_string(x * 1000) + "Y" +
                 std::to_string(y * 1000) + "D03*\n";
    g += "D10*G75*G01*\nX210000Y200000D02*\nG03X210000Y200000I-60000J0D01*\nG01*\n"
         "G36*\nX170000Y260000D02*\nX260000Y300000D01*\nX190000Y360000D01*\nX170000Y260000D01*\nG37*\n"
         "M02*\n";
    return g;
}

struct Job {
    TempDir dir;
    GerberTab tab;
    GerberInFormat format;
    ApertureTable table;
    ScriptedUi ui;
    RecordingPrinter printer;
    Rs274xParameters params{table, format};

    explicit Job(PaperSize paper, int dpi = 50) : printer(PageGeometry{paper, dpi})
    {
        tab.formatChoice = FormatChoice::Auto;
    }
    void add(int row, const std::string& name, const std::string& text)
    {
        tab.paths[std::size_t(row)] = dir.write(name, text);
        tab.cell(row, GerberTab::ColFileName) = name;
    }
    GerberJobReport run() { return GerberJob(tab, format, table, ui, printer, params).run(); }
};

const PaperSize kA4{"A4", 210, 297};

// A page as the PNG output paints it.
struct Raster {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool ink(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && pixels[std::size_t(y) * width + x] != kWhitePixel;
    }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

Raster paint(const RecordedDocument& doc, const RecordingPrinter& printer)
{
    Raster r;
    r.width = printer.pageWidth();
    r.height = printer.pageHeight();
    r.pixels.assign(std::size_t(r.width) * r.height, kWhitePixel);
    RasterCanvas canvas(PageBand{r.pixels.data(), r.width, 0, r.height, r.height}, nullptr);
    doc.canvas.replay(canvas);
    return r;
}

// The runs of ink along a row or a column, as [first, last] pairs.
std::vector<std::pair<int, int>> runs(const Raster& r, bool alongRow, int at)
{
    std::vector<std::pair<int, int>> out;
    const int n = alongRow ? r.width : r.height;
    for (int i = 0; i < n; ++i) {
        if (!(alongRow ? r.ink(i, at) : r.ink(at, i))) continue;
        if (!out.empty() && out.back().second == i - 1) out.back().second = i;
        else out.push_back({i, i});
    }
    return out;
}

struct Area {
    int left, top, right, bottom;  // right and bottom: the first pixels outside
};

// A sheet's board area from its crop marks: the marks beside the left edge of the area
// (read along a column in the left margin) give its top and bottom, those below it (read
// along a row in the bottom margin) its left and right.
Area areaByCropMarks(const Raster& r, double mmPerPixel)
{
    const int leftMarginColumn = int(std::lround(7.5 / mmPerPixel));
    const std::vector<std::pair<int, int>> horizontal = runs(r, false, leftMarginColumn);
    EXPECT_EQ(horizontal.size(), 2u);
    if (horizontal.size() != 2) return {};
    const int bottomMarginRow = horizontal[1].first + int(std::lround(2.5 / mmPerPixel));
    const std::vector<std::pair<int, int>> vertical = runs(r, true, bottomMarginRow);
    EXPECT_EQ(vertical.size(), 2u);
    if (vertical.size() != 2) return {};
    return {vertical[0].second + 1, horizontal[0].second + 1, vertical[1].first, horizontal[1].first};
}

struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
InkBox inkBox(const Raster& r, int x0, int y0, int x1, int y1)
{
    InkBox b;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (r.ink(x, y)) b.left = std::min(b.left, x), b.right = std::max(b.right, x),
                             b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
    return b;
}

}  // namespace

TEST(TiledJob, ABoardOf300By400MillimetresTakesFourA4SheetsPerLayerOnOneGrid)
{
    Job job(kA4, 600);
    job.add(1, "top.gbr", bigBoard());
    job.add(2, "bottom.gbr", bigBoard());
    job.tab.tilePages = true;
    const GerberJobReport report = job.run();
    ASSERT_EQ(report.outcome, GerberJobReport::Outcome::Finished) << report.error;
    // The scale stays 1: the board is neither fitted nor turned.
    EXPECT_TRUE(report.notices.empty());
    EXPECT_EQ(job.printer.orientation(), Orientation::Portrait);
    const auto docs = job.printer.printedDocuments();
    ASSERT_EQ(docs.size(), 8u);
    const char* sheets[] = {"A1", "A2", "B1", "B2"};
    const char* labels[] = {"行 A / 列 1 (2 x 2 枚)", "行 A / 列 2 (2 x 2 枚)", "行 B / 列 1 (2 x 2 枚)",
                            "行 B / 列 2 (2 x 2 枚)"};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(docs[i]->title, std::string(i < 4 ? "top.gbr " : "bottom.gbr ") + sheets[i % 4]);
        std::string all;
        for (const std::string& line : docs[i]->canvas.dumpLines()) all += line + "\n";
        EXPECT_NE(all.find(labels[i % 4]), std::string::npos) << i;
        EXPECT_NE(all.find("Scale:  1\""), std::string::npos) << i;
        EXPECT_EQ(report.pageMappings[i].scale, 1.0f);
    }
    // Both layers lie on the same grid: sheet by sheet, the same board point falls on the
    // same pixel; from sheet to sheet it moves by the steps.
    for (std::size_t i = 0; i < 4; ++i)
        for (const auto& [x, y] : {std::pair{10.0, 20.0}, std::pair{290.0, 390.0}})
            EXPECT_EQ(boardToDevice(report.pageMappings[i], x, y), boardToDevice(report.pageMappings[i + 4], x, y)) << i;
    const Point a1 = boardToDevice(report.pageMappings[0], 150, 200);
    const Point a2 = boardToDevice(report.pageMappings[1], 150, 200);
    const Point b1 = boardToDevice(report.pageMappings[2], 150, 200);
    const int overlap = int(std::lround(10 / (25.4 / 600)));
    EXPECT_EQ(a1.x - a2.x, int(std::lround(194 / (25.4 / 600))) - overlap);
    EXPECT_EQ(a1.y - b1.y, int(std::lround(281 / (25.4 / 600))) - overlap);
    EXPECT_EQ(a1.y, a2.y);
}

TEST(TiledJob, WithoutTheNeedTheTilingBoxChangesNothing)
{
    // A board that fits, and one fitted under automatic scale: the same pages either way.
    for (const bool automatic : {false, true}) {
        Job plain(kA4), tiled(kA4);
        const std::string board = automatic ? bigBoard() : "%FSLAX33Y33*%%MOMM*%%ADD10C,1*%D10*X0Y0D02*X100000Y50000D01*M02*";
        plain.add(1, "a.gbr", board);
        tiled.add(1, "a.gbr", board);
        plain.tab.scaleGiven = tiled.tab.scaleGiven = !automatic;
        plain.tab.printTitle = tiled.tab.printTitle = false;
        tiled.tab.tilePages = true;
        plain.run();
        tiled.run();
        ASSERT_EQ(plain.printer.printedDocuments().size(), 1u);
        ASSERT_EQ(tiled.printer.printedDocuments().size(), 1u);
        EXPECT_EQ(plain.printer.printedDocuments()[0]->canvas.dumpLines(),
                  tiled.printer.printedDocuments()[0]->canvas.dumpLines());
    }
}

TEST(TiledJob, SheetsJoinedByTheirCropMarksGiveTheBoardOfOneLargePaperPixelForPixel)
{
    // At 50 dpi a whole multiple of 127 mm lies on a pixel's edge, where the two papers'
    // pixel sizes (each the paper's millimetres over its pixels) can round a last bit apart:
    // the board has no coordinate there.
    const int dpi = 50;
    const double mmPerPixel = 25.4 / dpi;
    const int overlap = int(std::lround(10 / mmPerPixel));
    for (const bool mirrored : {false, true}) {
        Job large(PaperSize{"large", 420, 520}, dpi);
        Job tiled(kA4, dpi);
        for (Job* job : {&large, &tiled}) {
            job->add(1, "board.gbr", bigBoard());
            if (mirrored) job->tab.cell(1, GerberTab::ColMirror) = GerberTab::kYes;
            job->tab.printTitle = false;
        }
        tiled.tab.tilePages = true;
        large.run();
        tiled.run();
        ASSERT_EQ(large.printer.printedDocuments().size(), 1u);
        const Raster whole = paint(*large.printer.printedDocuments()[0], large.printer);
        const InkBox board = inkBox(whole, 0, 0, whole.width, whole.height);
        ASSERT_GT(board.right - board.left, 500);  // the 300 mm of the board

        const auto sheets = tiled.printer.printedDocuments();
        ASSERT_EQ(sheets.size(), 4u);
        // Sheet A1 shows the board's top left corner; its place on the large page fixes
        // where the joined sheets lie on it.
        std::vector<Raster> pages;
        std::vector<Area> areas;
        for (const RecordedDocument* sheet : sheets) {
            pages.push_back(paint(*sheet, tiled.printer));
            areas.push_back(areaByCropMarks(pages.back(), mmPerPixel));
        }
        ASSERT_EQ(std::count_if(areas.begin(), areas.end(), [](const Area& a) { return a.right > a.left; }), 4);
        const int stepX = areas[0].right - areas[0].left - overlap;
        const int stepY = areas[0].bottom - areas[0].top - overlap;
        const InkBox first = inkBox(pages[0], areas[0].left, areas[0].top, areas[0].right, areas[0].bottom);
        const int dx = board.left - (first.left - areas[0].left), dy = board.top - (first.top - areas[0].top);

        // Every pixel of every sheet's board area is the large page's pixel where the
        // sheet goes, the overlaps included; together they cover the whole board.
        std::vector<char> covered(std::size_t(whole.width) * whole.height, 0);
        for (std::size_t k = 0; k < pages.size(); ++k) {
            const Area& a = areas[k];
            EXPECT_EQ(a.right - a.left, areas[0].right - areas[0].left);
            EXPECT_EQ(a.bottom - a.top, areas[0].bottom - areas[0].top);
            const int column = int(k % 2), row = int(k / 2);
            int differing = 0;
            for (int y = a.top; y < a.bottom; ++y) {
                for (int x = a.left; x < a.right; ++x) {
                    const int wx = dx + column * stepX + (x - a.left), wy = dy + row * stepY + (y - a.top);
                    if (wx < 0 || wy < 0 || wx >= whole.width || wy >= whole.height) {
                        differing += pages[k].ink(x, y);
                        continue;
                    }
                    differing += pages[k].at(x, y) != whole.at(wx, wy);
                    covered[std::size_t(wy) * whole.width + wx] = 1;
                }
            }
            EXPECT_EQ(differing, 0) << "sheet " << k << (mirrored ? " mirrored" : "");
        }
        int uncovered = 0;
        for (int y = board.top; y <= board.bottom; ++y)
            for (int x = board.left; x <= board.right; ++x) uncovered += !covered[std::size_t(y) * whole.width + x];
        EXPECT_EQ(uncovered, 0);
    }
}
