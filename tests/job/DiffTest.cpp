// Comparing revisions: the one-bit images and their comparison, the areas of changes, the
// painting of images as rectangles, the pairing of layers, and a whole comparison of a small
// board and a revision of it with four known changes.
#include "TestSupport.h"

#include "job/DiffImage.h"
#include "job/DiffJob.h"
#include "gerber/Coordinates.h"
#include "platform/BandedPage.h"
#include "platform/RasterCanvas.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

#include <random>

using namespace perlido;

namespace {

BitImage randomImage(int width, int height, unsigned seed, int inkPercent)
{
    std::mt19937 random(seed);
    BitImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (int(random() % 100) < inkPercent) image.set(x, y);
    return image;
}

// A filled box of pixels, inclusive.
void box(BitImage& image, int left, int top, int right, int bottom)
{
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) image.set(x, y);
}

TEST(DiffImage, GrowingMatchesEveryPixelsSquare)
{
    // Widths that end inside a byte, shifts across byte borders.
    for (int width : {29, 64, 71}) {
        const BitImage image = randomImage(width, 23, unsigned(width), 3);
        for (int radius : {1, 2, 9}) {
            const BitImage grown = image.grown(radius);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < width; ++x) {
                    bool near = false;
                    for (int dy = -radius; dy <= radius && !near; ++dy)
                        for (int dx = -radius; dx <= radius && !near; ++dx) {
                            const int nx = x + dx, ny = y + dy;
                            near = nx >= 0 && ny >= 0 && nx < width && ny < image.height() && image.at(nx, ny);
                        }
                    ASSERT_EQ(grown.at(x, y), near) << "width " << width << " radius " << radius << " at " << x << "," << y;
                }
            // Nothing beyond the width in the row's last byte.
            if (width % 8) {
                EXPECT_EQ(grown.row(0)[grown.rowBytes() - 1] & (0xFF >> (width % 8)), 0);
            }
        }
    }
}

TEST(DiffImage, ToleranceForgivesEdgesWithinThatManyPixels)
{
    // A pad whose new edge lies two pixels further right.
    BitImage oldImage(40, 20), newImage(40, 20);
    box(oldImage, 10, 5, 20, 14);
    box(newImage, 10, 5, 22, 14);
    struct Case {
        int tolerance;
        bool changed;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{5, false}}) {
        const LayerChange change = compareLayers(oldImage, newImage, c.tolerance);
        EXPECT_EQ(change.changed(), c.changed) << "tolerance " << c.tolerance;
        EXPECT_TRUE(change.oldOnly.empty());
    }
    const LayerChange exact = compareLayers(oldImage, newImage, 0);
    EXPECT_TRUE(exact.newOnly.at(21, 5) && exact.newOnly.at(22, 14) && !exact.newOnly.at(20, 5));
}

TEST(DiffImage, ChangesWithinTheJoiningDistanceFormOneArea)
{
    // join 12 pixels: a moved bar (old and new side by side) is one area; a change 30 pixels
    // away is another; a change 10 pixels away joins.
    BitImage oldImage(200, 100), newImage(200, 100);
    box(oldImage, 20, 20, 80, 22);   // the bar, old place
    box(newImage, 20, 24, 80, 26);   // the bar, new place
    box(oldImage, 120, 60, 125, 65); // a pad removed
    box(newImage, 136, 60, 138, 62); // a pad added 10 pixels from it
    box(newImage, 20, 80, 21, 81);   // a via far from the rest
    const std::vector<ChangeArea> areas = findAreas(compareLayers(oldImage, newImage, 0), 12);
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].left, 20);
    EXPECT_EQ(areas[0].top, 20);
    EXPECT_EQ(areas[0].right, 80);
    EXPECT_EQ(areas[0].bottom, 26);
    EXPECT_EQ(areas[0].oldPixels, 61u * 3);
    EXPECT_EQ(areas[0].newPixels, 61u * 3);
    EXPECT_EQ(areas[1].left, 120);
    EXPECT_EQ(areas[1].right, 138);
    EXPECT_EQ(areas[1].oldPixels, 36u);
    EXPECT_EQ(areas[1].newPixels, 9u);
    EXPECT_EQ(areas[2].top, 80);
    EXPECT_EQ(areas[2].newPixels, 4u);
    // Far apart: never joined, however the cells fall.
    BitImage a(300, 10), b(300, 10);
    box(a, 0, 0, 0, 0);
    box(b, 40, 0, 40, 0);
    EXPECT_EQ(findAreas(compareLayers(a, b, 0), 12).size(), 2u);
}

TEST(DiffImage, PaintedRectanglesGiveBackThePixels)
{
    for (unsigned seed : {1u, 2u}) {
        BitImage image = randomImage(53, 41, seed, 40);
        box(image, 5, 5, 30, 30);  // rows that repeat: one rectangle for them
        std::vector<std::uint32_t> pixels(53u * 41u, kWhitePixel);
        PageBand band{pixels.data(), 53, 0, 41, 41};
        RasterCanvas canvas(band, nullptr);
        const std::uint64_t rectangles = paintImage(canvas, image, kBlack);
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 53; ++x)
                ASSERT_EQ(pixels[std::size_t(y) * 53 + std::size_t(x)] == kBlackPixel, image.at(x, y)) << x << "," << y;
        EXPECT_LT(rectangles, 53u * 41u / 4);
    }
}

DiffFile file(const std::string& name, const std::string& function)
{
    DiffFile f;
    f.path = "/boards/" + name;
    f.fileName = name;
    if (!function.empty()) f.function = parseFileFunction(function);
    return f;
}

TEST(DiffPairs, ByFunctionThenByNameTheRestListed)
{
    // Renamed files pair by function; two files of one function pair by name; files that
    // tell nothing pair by name or stay alone.
    const std::vector<DiffFile> oldFiles = {
        file("rev1-F_Cu.gbr", "Copper,L1,Top"), file("rev1-B_Cu.gbr", "Copper,L2,Bot"),
        file("art1.gbr", "Other,Comment"), file("art2.gbr", "Other,Comment"), file("notes.gbr", ""),
        file("gone.gbr", "")};
    const std::vector<DiffFile> newFiles = {
        file("rev2-B_Cu.gbr", "Copper,L2,Bot"), file("rev2-F_Cu.gbr", "Copper,L1,Top"),
        file("art2.gbr", "Other,Comment"), file("art1.gbr", "Other,Comment"), file("notes.gbr", ""),
        file("added.gbr", "")};
    const LayerPairing p = pairLayers(oldFiles, newFiles);
    ASSERT_EQ(p.pairs.size(), 5u);
    struct Want {
        std::size_t oldIndex, newIndex;
    };
    const Want want[] = {{1, 0}, {0, 1}, {3, 2}, {2, 3}, {4, 4}};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(p.pairs[k].oldIndex, want[k].oldIndex) << k;
        EXPECT_EQ(p.pairs[k].newIndex, want[k].newIndex) << k;
    }
    EXPECT_EQ(p.pairs[0].name, "B.Cu");
    EXPECT_EQ(p.pairs[4].name, "notes.gbr");
    EXPECT_EQ(p.oldOnly, std::vector<std::size_t>{5});
    EXPECT_EQ(p.newOnly, std::vector<std::size_t>{5});
}

struct Comparison {
    ScriptedUi ui;
    RecordingPrinter printer;
    GerberInFormat format;
    ApertureTable table;
    DiffOptions options;
    DiffReport run(const std::string& oldFolder, const std::string& newFolder)
    {
        DiffRevision oldRevision({test::fixture(oldFolder)});
        DiffRevision newRevision({test::fixture(newFolder)});
        DiffJob job(oldRevision, newRevision, options, format, table, ui, printer);
        return job.run();
    }
};

const DiffLayer* layerNamed(const DiffReport& report, const std::string& name)
{
    for (const DiffLayer& l : report.layers)
        if (l.name == name) return &l;
    return nullptr;
}

TEST(DiffJob, FindsTheFourChangesOfTheRevisionWhereTheyAre)
{
    Comparison c;
    const DiffReport report = c.run("diff/old", "diff/new");
    ASSERT_EQ(report.outcome, JobOutcome::Finished) << report.error;
    EXPECT_TRUE(report.differ());
    const DiffLayer* copper = layerNamed(report, "F.Cu");
    const DiffLayer* mask = layerNamed(report, "F.Mask");
    const DiffLayer* edge = layerNamed(report, "Edge.Cuts");
    ASSERT_TRUE(copper && mask && edge);
    EXPECT_EQ(edge->state, DiffLayer::State::Identical);
    ASSERT_EQ(copper->state, DiffLayer::State::Changed);
    ASSERT_EQ(mask->state, DiffLayer::State::Changed);
    struct Want {
        const DiffLayer* layer;
        double x, y, width, height;
        bool oldPart, newPart;
    };
    // The moved track (old at Y 15, new at Y 15.5, 0.25 wide), the removed pad, the new via,
    // the mask opening grown from 2 to 2.6 mm. Areas come from the top of the page down.
    const Want want[] = {
        {copper, 20.0, 25.0, 1.6, 1.6, true, false},
        {copper, 30.0, 22.0, 0.8, 0.8, false, true},
        {copper, 20.0, 15.25, 20.25, 0.75, true, true},
        {mask, 35.0, 25.0, 2.6, 2.6, false, true},
    };
    ASSERT_EQ(copper->areas.size(), 3u);
    ASSERT_EQ(mask->areas.size(), 1u);
    std::size_t k = 0;
    for (const Want& w : want) {
        const DiffArea& a = w.layer->areas[w.layer == mask ? 0 : k++];
        EXPECT_NEAR(a.xMm, w.x, 0.1) << w.x << "," << w.y;
        EXPECT_NEAR(a.yMm, w.y, 0.1) << w.x << "," << w.y;
        EXPECT_NEAR(a.widthMm, w.width, 0.1) << w.x << "," << w.y;
        EXPECT_NEAR(a.heightMm, w.height, 0.1) << w.x << "," << w.y;
        EXPECT_EQ(a.oldPixels > 0, w.oldPart);
        EXPECT_EQ(a.newPixels > 0, w.newPart);
    }
    // A colour page per changed layer in the package's order (mask above copper), then the
    // list; the identical outline is not printed.
    const auto pages = c.printer.printedDocuments();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0]->title, "比較 F.Mask");
    EXPECT_EQ(pages[1]->title, "比較 F.Cu");
    EXPECT_EQ(pages[2]->title, "比較の一覧");
    EXPECT_EQ(report.pageMappings.size(), 3u);
    EXPECT_EQ(c.printer.finishes, 1);
}

TEST(DiffJob, IdenticalRevisionsPrintNothing)
{
    Comparison c;
    const DiffReport report = c.run("diff/old", "diff/old");
    ASSERT_EQ(report.outcome, JobOutcome::Finished);
    EXPECT_FALSE(report.differ());
    EXPECT_EQ(report.layers.size(), 3u);
    for (const DiffLayer& l : report.layers) EXPECT_EQ(l.state, DiffLayer::State::Identical) << l.name;
    EXPECT_TRUE(c.printer.printedDocuments().empty());
}

TEST(DiffJob, KeepsEachRevisionsLayersWithoutChangingThePages)
{
    Comparison plain, keeping;
    keeping.options.keepLayerPages = true;
    const DiffReport without = plain.run("diff/old", "diff/new");
    const DiffReport report = keeping.run("diff/old", "diff/new");
    ASSERT_EQ(report.outcome, JobOutcome::Finished) << report.error;
    EXPECT_TRUE(without.layerPages.empty());
    const auto printed = plain.printer.printedDocuments(), printedKeeping = keeping.printer.printedDocuments();
    ASSERT_EQ(printed.size(), printedKeeping.size());
    for (std::size_t i = 0; i < printed.size(); ++i)
        EXPECT_EQ(printed[i]->canvas.dumpLines(), printedKeeping[i]->canvas.dumpLines()) << printed[i]->title;

    // Every layer, the identical outline too, from both revisions, in one placement: the
    // old copper has the removed pad and not the new via, the new copper the other way.
    ASSERT_EQ(report.layerPages.size(), report.layers.size());
    for (std::size_t i = 0; i < report.layers.size(); ++i) {
        const DiffLayerPages& kept = report.layerPages[i];
        ASSERT_TRUE(kept.oldPage && kept.newPage) << report.layers[i].name;
        EXPECT_EQ(kept.oldPage->page.title, report.layers[i].name);
        ASSERT_TRUE(kept.oldPage->mapping && kept.newPage->mapping);
        EXPECT_EQ(kept.oldPage->mapping->offsetX, kept.newPage->mapping->offsetX);
        EXPECT_EQ(kept.oldPage->mapping->offsetY, kept.newPage->mapping->offsetY);
    }
    const DiffLayerPages& copper = report.layerPages[std::size_t(layerNamed(report, "F.Cu") - report.layers.data())];
    const auto inkAt = [&](const DiffLayerPage& side, double x, double y) {
        RecordingPrinter geometry;
        geometry.setOrientation(side.page.orientation);
        PackedPage packed;
        EXPECT_TRUE(drawPacked(side.page.canvas, geometry.pageWidth(), geometry.pageHeight(), nullptr, packed));
        const Point p = boardToDevice(*side.mapping, x, y);
        return BitImage::fromPacked(packed).at(p.x, p.y);
    };
    EXPECT_TRUE(inkAt(*copper.oldPage, 20, 25));
    EXPECT_FALSE(inkAt(*copper.oldPage, 30, 22));
    EXPECT_FALSE(inkAt(*copper.newPage, 20, 25));
    EXPECT_TRUE(inkAt(*copper.newPage, 30, 22));
}

TEST(DiffJob, OptionsAddPagesAndForgiveSmallMoves)
{
    Comparison c;
    c.options.diffPages = true;
    c.options.allLayers = true;
    const DiffReport report = c.run("diff/old", "diff/new");
    ASSERT_EQ(report.outcome, JobOutcome::Finished);
    // Each changed layer three pages, the identical outline one, the list one.
    std::vector<std::string> titles;
    for (const RecordedDocument* d : c.printer.printedDocuments()) titles.push_back(d->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"比較 F.Mask", "比較 F.Mask 旧−新", "比較 F.Mask 新−旧", "比較 F.Cu",
                                                "比較 F.Cu 旧−新", "比較 F.Cu 新−旧", "比較 Edge.Cuts",
                                                "比較の一覧"}));

    // The mask opening grew by 0.3 mm a side (7 pixels at 600 dpi): a tolerance of 8
    // pixels forgives it; the copper's changes lie further from the other revision's ink
    // (the track moved by 0.5 mm, 12 pixels) and stay.
    Comparison tolerant;
    tolerant.options.tolerance = 8;
    const DiffReport forgiving = tolerant.run("diff/old", "diff/new");
    EXPECT_EQ(layerNamed(forgiving, "F.Mask")->state, DiffLayer::State::Identical);
    EXPECT_EQ(layerNamed(forgiving, "F.Cu")->areas.size(), 3u);
}

}  // namespace
