// The drill print job against the recording printer: placement and page transform, the two
// documents per drill file, titles, cancels, failures, the composition hook and the mends
// (drawings without width or height, every file starting from portrait).
#include "JobFixtures.h"

#include "aperture/ApertureTable.h"
#include "drill/DrillComposer.h"
#include "drill/DrillJob.h"
#include "platform/CancelPoll.h"
#include "platform/Convert.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>

using namespace perlido;
using perlido::test::TempDir;

TEST(DrillPlacement, ScaleAndOrientationRules)
{
    struct Case {
        const char* name;
        double w, h;
        bool given;
        float scale;
        bool fixed;
        float expectScale;
        bool expectTurn;
    } cases[] = {
        {"given scale fits", 150, 250, true, 1, false, 1.0f, false},
        {"given scale fits when turned", 250, 150, true, 1, false, 1.0f, true},
        {"too large: fitted by the width, the spare height being larger", 300, 300, true, 1, false,
         float(190.0L / 300.0L), false},
        {"a wide drawing too large either way is fitted, not turned", 400, 300, true, 1, false,
         float(190.0L / 400.0L), false},
        {"fixed scale is used as given", 400, 300, true, 1, true, 1.0f, false},
        {"automatic compares the spare room", 100, 150, false, 1, false, 1.9f, false},
        {"automatic by the height", 150, 270, false, 1, false, float(277.0L / 270.0L), false},
        // A drawing without width or height keeps the given scale, 1 when automatic.
        {"one hole, automatic", 0, 0, false, 1, false, 1.0f, false},
        {"one hole, given", 0, 0, true, 2.5f, false, 2.5f, false},
        {"a short vertical row of holes, automatic", 0, 50, false, 1, false, 1.0f, false},
        {"a long vertical row of holes, automatic: fitted by its height", 0, 100, false, 1, false, 2.77f, false},
        {"a long vertical row of holes, given", 0, 400, true, 1, false, float(277.0L / 400.0L), false},
        {"a long horizontal row of holes, given", 500, 0, true, 1, false, float(190.0L / 500.0L), false},
    };
    for (const Case& c : cases) {
        const PagePlacement p = choosePlacement(c.w, c.h, 190, 277, c.given, c.scale, c.fixed, kDrillPlacement);
        EXPECT_EQ(p.scale, c.expectScale) << c.name;
        EXPECT_EQ(p.turnToLandscape, c.expectTurn) << c.name;
        EXPECT_EQ(p.printableWidth, c.expectTurn ? 277 : 190) << c.name;
        EXPECT_EQ(p.printableHeight, c.expectTurn ? 190 : 277) << c.name;
    }
}

TEST(DrillPlacement, PageMetricsOffsetsAndTransform)
{
    // A4 at 600 dpi: 4960 x 7015 pixels, 210 x 297 mm after rounding, 20 mm less printable.
    RecordingPrinter printer;
    const PageMetrics a4 = measurePage(printer, kDrillPlacement);
    EXPECT_EQ(a4.printableWidth, 190);
    EXPECT_EQ(a4.printableHeight, 277);
    EXPECT_DOUBLE_EQ(a4.mmPerPixelX, 25.4 / 600);

    // 0.125 mm pixels keep the arithmetic exact.
    PageMetrics page{0.125, 0.125, 190, 277};
    const DrillExtents e{10, 110, 20, 60};  // 100 x 40 mm
    DeviceMapping m = boardMapping(boardBoxOf(e), 1.0f, page, 0, 0, kDrillPlacement);
    EXPECT_EQ(m.offsetX, -360);   // round((10 - 45 - 10) / 0.125)
    EXPECT_EQ(m.offsetY, -868);   // round((20 - 118.5 - 10) / 0.125)
    EXPECT_EQ(m.flipBase, 2376);  // trunc(297 / 0.125)
    EXPECT_FALSE(m.mirrored);
    // Centred: the lower left corner 10 mm + the spare room from the left, the drawing's
    // bottom 10 + 118.5 + 40 mm from the top of the page.
    EXPECT_EQ(boardToDevice(m, 10, 20), (Point{440, 1348}));
    EXPECT_EQ(boardToDevice(m, 110, 60), (Point{1240, 1028}));
    // Paper offsets: X moves right, Y moves up, by 5 mm whatever the scale.
    m = boardMapping(boardBoxOf(e), 1.0f, page, 5, 5, kDrillPlacement);
    EXPECT_EQ(boardToDevice(m, 10, 20), (Point{480, 1308}));
    m = boardMapping(boardBoxOf(e), 2.0f, page, 0, 0, kDrillPlacement);
    EXPECT_EQ(boardToDevice(m, 110, 60).x - boardToDevice(m, 10, 20).x, 1600);
    // Halves round to even: (10.0625 - 45 - 10) / 0.125 = -359.5.
    EXPECT_EQ(boardMapping(boardBoxOf(DrillExtents{10.0625, 110.0625, 20, 60}), 1.0f, page, 0, 0, kDrillPlacement).offsetX, -360);

    // A drawing far off any page, a scale beyond single precision: values stay in range.
    const PagePlacement tiny = choosePlacement(1e-300, 1e-300, 190, 277, false, 1, false, kDrillPlacement);
    EXPECT_EQ(tiny.scale, FLT_MAX);
    const DeviceMapping far = boardMapping(boardBoxOf(DrillExtents{1e300, 1e300, -1e300, 1e300}), FLT_MAX, page, -1e300, 1e300, kDrillPlacement);
    EXPECT_EQ(far.offsetX, kDeviceLimit);
    EXPECT_EQ(far.offsetY, -kDeviceLimit);
    EXPECT_EQ(boardToDevice(far, 1e300, -1e300).x, 0);

    EXPECT_EQ(drillMarkSize(1.0f, 25.4 / 600), 24);
    EXPECT_EQ(drillMarkSize(1.0625f, 0.125), 8);  // 8.5 rounds to even
    EXPECT_EQ(pageTitle("/d/a.drl", 1.0f), "/d/a.drl    Scale:  1");
    EXPECT_EQ(pageTitle("/d/a.drl", 0.9f), "/d/a.drl    Scale:  0.899999976158142");
}

namespace {

const char* const kEnd = "ドリル印刷が終了しました！";

// Holes at (10, 20) mm with tool 1 and (30, 40) mm with tool 2, in the built-in 3.2 format.
const char* const kTwoHoles = "M48\nT01C0.8\nT02C1.0\n%\nT01\nX1000Y2000\nT02\nX3000Y4000\nM30\n";

using JobFixture = perlido::test::DrillJobFixture;

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The centre of the first mark of tool 1 (a diagonal cross: its first move is (L, B)).
Point firstCrossCentre(const RecordedDocument& doc, int markSize)
{
    for (const std::string& line : doc.canvas.dumpLines()) {
        int x, y;
        if (std::sscanf(line.c_str(), "MoveTo %d %d", &x, &y) == 2) return {x + markSize / 2, y - markSize / 2};
    }
    return {-1, -1};
}

int count(const std::vector<std::string>& lines, const std::string& prefix)
{
    int n = 0;
    for (const std::string& l : lines) n += startsWith(l, prefix);
    return n;
}

}  // namespace

TEST(DrillJob, TwoDrillFilesGiveFourDocumentsAndTwoEndMessages)
{
    JobFixture f;
    const std::string a = f.add("a.drl", kTwoHoles);
    f.add("b.drl", "T1\nX1000Y1000\nX5000Y1000\nX5000Y3000\n");
    const DrillJobReport report = f.run();
    EXPECT_EQ(report.outcome, DrillJobReport::Outcome::Finished);
    ASSERT_EQ(f.printer.printedDocuments().size(), 4u);
    EXPECT_EQ(f.titles(), std::vector<std::string>({"a.drl", "a.drl", "b.drl", "b.drl"}));
    EXPECT_EQ(f.messages(), std::vector<std::string>({kEnd, kEnd}));
    EXPECT_EQ(f.ui.statuses, std::vector<std::string>({"a.drlを印刷中です", "b.drlを印刷中です"}));
    EXPECT_FALSE(f.ui.printingVisible());

    const RecordedDocument& drawing = f.printer.documents()[0];
    const std::vector<std::string> ops = drawing.canvas.dumpLines();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0], "TextOut 1 1 \"" + a + "    Scale:  1\" font=000000 brush=000000/clear");
    EXPECT_EQ(drawing.canvas.lastFont().name, "MS ゴシック");
    EXPECT_EQ(drawing.canvas.lastFont().pointSize, 9);
    // Tool 1: a cross of two lines, tool 2: a circle, each 1 mm wide (24 pixels at 600 dpi).
    EXPECT_EQ(count(ops, "LineTo"), 2);
    ASSERT_EQ(count(ops, "Ellipse"), 1);
    // The 20 x 20 mm drawing is centred: (10, 20) mm lies 85 mm right of the 10 mm margin and
    // 10 + 128.5 + 20 mm below the top of the page.
    const double mm = 25.4 / 600;
    const Point c = firstCrossCentre(drawing, 24);
    EXPECT_NEAR(c.x * mm, 95.0, 1.5 * mm);
    EXPECT_NEAR(c.y * mm, 158.5, 1.5 * mm);

    // The tool table of the first file has rows for T01 and T02 with their sizes and counts.
    const std::vector<std::string> table = f.printer.documents()[1].canvas.dumpLines();
    EXPECT_TRUE(startsWith(table[0], "TextOut 1 1 \"" + a + "\""));
    EXPECT_EQ(count(table, "TextOut"), 1 + 10 + 2 * 3);
    int t01 = 0, size = 0;
    for (const std::string& l : table) {
        t01 += l.find("\"T01\"") != std::string::npos;
        size += l.find("\"0.8\"") != std::string::npos;
    }
    EXPECT_EQ(t01, 1);
    EXPECT_EQ(size, 1);
    // The second file has no sizes of its own: its table shows the first file's text of T01.
    const std::vector<std::string> table2 = f.printer.documents()[3].canvas.dumpLines();
    EXPECT_EQ(count(table2, "TextOut"), 1 + 10 + 3);
    bool sizeKept = false, countThree = false;
    for (const std::string& l : table2) {
        sizeKept |= l.find("\"0.8\"") != std::string::npos;
        countThree |= l.find("\"3\"") != std::string::npos;
    }
    EXPECT_TRUE(sizeKept);
    EXPECT_TRUE(countThree);
}

TEST(DrillJob, NoTitleAndAnEmptyList)
{
    JobFixture f;
    f.tab.printTitle = false;
    f.add("a.drl", kTwoHoles);
    f.run();
    EXPECT_TRUE(startsWith(f.printer.documents()[0].canvas.dumpLines()[0], "MoveTo"));
    // The tool table prints its path whatever the title choice.
    EXPECT_TRUE(startsWith(f.printer.documents()[1].canvas.dumpLines()[0], "TextOut 1 1"));

    JobFixture empty;
    EXPECT_EQ(empty.run().outcome, DrillJobReport::Outcome::Finished);
    EXPECT_TRUE(empty.printer.documents().empty());
    EXPECT_TRUE(empty.ui.messages.empty());
}

TEST(DrillJob, CancelDuringTheHitPassKeepsTheToolTableAndGoesOn)
{
    JobFixture f;
    std::string many = "T1\n";
    for (int i = 0; i < 3000; ++i) many += "X" + std::to_string(1000 + i) + "Y1000\n";
    f.add("a.drl", many);
    f.add("b.drl", kTwoHoles);
    f.ui.cancelWhenStatus = "a.drlを印刷中です";
    // Event passes: 0 when the status is shown, 1 and 2 in the extents pass (two words a
    // line), 3 at the start of the hit pass, 4 a few thousand characters into it.
    f.ui.cancelAfterEventPasses = 4;
    const DrillJobReport report = f.run();
    EXPECT_EQ(report.outcome, DrillJobReport::Outcome::Finished);
    EXPECT_EQ(report.drawingPagesAbandoned, 1);
    const auto& docs = f.printer.documents();
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_EQ(docs[0].state, RecordedDocument::State::Aborted);
    EXPECT_EQ(docs[1].state, RecordedDocument::State::Ended);
    EXPECT_EQ(docs[2].state, RecordedDocument::State::Ended);
    EXPECT_EQ(f.messages(), std::vector<std::string>({std::string(kEnd) + "\n印刷したページ: 1（a.drl のツール表）　中止したページ: 1（a.drl）", kEnd}));
    // The table shows the hits counted before the cancel.
    int counted = -1;
    for (const std::string& l : docs[1].canvas.dumpLines()) {
        int x, y, n;
        if (std::sscanf(l.c_str(), "TextOut %d %d \"%d\"", &x, &y, &n) == 3) counted = n;
    }
    EXPECT_GT(counted, 0);
    EXPECT_LT(counted, 3000);
}

TEST(DrillJob, CancelDuringTheExtentsPassEndsTheCommand)
{
    JobFixture f;
    f.add("a.drl", kTwoHoles);
    f.add("b.drl", kTwoHoles);
    f.ui.cancelWhenStatus = "b.drlを印刷中です";
    f.ui.cancelAfterEventPasses = 1;
    EXPECT_EQ(f.run().outcome, DrillJobReport::Outcome::Cancelled);
    EXPECT_EQ(f.printer.printedDocuments().size(), 2u);  // the first file's pages stay printed
    EXPECT_EQ(f.printer.documents().size(), 2u);
    EXPECT_EQ(f.printer.finishes, 1) << "the pages printed are completed";
    // The cancel is told, not a "finished" for the second file.
    ASSERT_EQ(f.messages().size(), 2u);
    EXPECT_EQ(f.messages()[0], kEnd);
    EXPECT_EQ(f.messages()[1].rfind("印刷を中止しました。", 0), 0u) << f.messages()[1];
    EXPECT_FALSE(f.ui.printingVisible());
}

TEST(DrillJob, FailuresEndTheCommandWithTheirMessage)
{
    JobFixture f;
    f.add("a.drl", kTwoHoles);
    f.tab.drillFiles.push_back(f.dir.file("missing.drl"));
    f.add("c.drl", kTwoHoles);
    DrillJobReport report = f.run();
    EXPECT_EQ(report.outcome, DrillJobReport::Outcome::Failed);
    EXPECT_EQ(f.printer.printedDocuments().size(), 2u);
    EXPECT_EQ(f.messages(),
              std::vector<std::string>({kEnd, "ファイルが見つかりません: " + f.tab.drillFiles[1]}));

    // A malformed number in the middle of the hits (the extents pass reads no T words): the
    // drawing page is given up.
    JobFixture g;
    const std::string bad = g.add("bad.drl", "T1\nX100Y100\nT99999999999\n");
    report = g.run();
    EXPECT_EQ(report.outcome, DrillJobReport::Outcome::Failed);
    // Named with its file and line.
    EXPECT_EQ(report.error, bad + ", line 3: '99999999999' は整数ではありません");
    EXPECT_EQ(report.errorContext, bad);
    EXPECT_FALSE(g.printer.printing());
    ASSERT_EQ(g.printer.documents().size(), 1u);
    EXPECT_EQ(g.printer.documents()[0].state, RecordedDocument::State::Aborted);

    // A malformed coordinate is met in the extents pass, before any page.
    JobFixture x;
    x.add("bad.drl", "T1\nX100Y100\nX-Y100\n");
    EXPECT_EQ(x.run().error, x.tab.drillFiles[0] + ", line 3: '-' は整数ではありません");
    EXPECT_TRUE(x.printer.documents().empty());

    JobFixture h;
    h.add("a.drl", kTwoHoles);
    h.tab.scaleText = "abc";
    EXPECT_EQ(h.run().outcome, DrillJobReport::Outcome::Failed);
}

TEST(DrillJob, OneHoleIsCentredAtTheGivenScale)
{
    for (bool automatic : {true, false}) {
        JobFixture f;
        f.tab.scaleGiven = !automatic;
        f.tab.scaleText = "2";
        f.add("one.drl", "T1\nX5000Y5000\n");
        EXPECT_EQ(f.run().outcome, DrillJobReport::Outcome::Finished);
        const RecordedDocument& page = f.printer.documents()[0];
        const std::vector<std::string> ops = page.canvas.dumpLines();
        EXPECT_NE(ops[0].find(automatic ? "Scale:  1\"" : "Scale:  2\""), std::string::npos) << ops[0];
        const double mm = 25.4 / 600;
        const Point c = firstCrossCentre(page, automatic ? 24 : 47);
        EXPECT_NEAR(c.x * mm, 190 / 2.0 + 10, 1.5 * mm);
        EXPECT_NEAR(c.y * mm, 277 / 2.0 + 10, 1.5 * mm);
    }
}

TEST(DrillJob, EachFileStartsFromPortrait)
{
    JobFixture f;
    f.add("wide.drl", "T1\nX1Y1\nX25001Y15001\n");  // 250 x 150 mm: turned to landscape
    f.add("small.drl", kTwoHoles);
    f.add("wide2.drl", "T1\nX1Y1\nX25001Y15001\n");
    f.run();
    const auto& docs = f.printer.documents();
    ASSERT_EQ(docs.size(), 6u);
    EXPECT_EQ(docs[0].orientation, Orientation::Landscape);
    EXPECT_EQ(docs[2].orientation, Orientation::Portrait);
    EXPECT_EQ(docs[4].orientation, Orientation::Landscape);
    // The landscape page is centred on the swapped printable sizes.
    const double mm = 25.4 / 600;
    const Point c = firstCrossCentre(docs[4], 24);  // the hit at (0.01, 0.01) mm, lower left
    EXPECT_NEAR(c.x * mm, 10 + (277 - 250) / 2.0, 1.5 * mm);
    EXPECT_NEAR(c.y * mm, 10 + (190 - 150) / 2.0 + 150, 1.5 * mm);
}

namespace {

// Stands for the Gerber side of the composition.
struct FakeComposer : DrillComposer {
    ComposeMeasure::Outcome outcome = ComposeMeasure::Outcome::Ready;
    DrillExtents extents{0, 100, 0, 50};
    bool drawResult = true;
    std::vector<std::string> measured;
    std::vector<DeviceMapping> maps;
    std::vector<std::string> canvasAtDraw;

    ComposeMeasure measure(const std::string& path, CancelPoll&) override
    {
        measured.push_back(path);
        ComposeMeasure m;
        m.outcome = outcome;
        m.extents = extents;
        return m;
    }
    bool draw(const std::string&, Canvas& canvas, const DeviceMapping& map, CancelPoll&) override
    {
        maps.push_back(map);
        // The Gerber file in black, as the composer draws it; the drill page tints it.
        canvas.rectangle(Paint{Pen{kBlack}, Brush{kBlack, BrushStyle::Solid}}, 0, 0, 10, 10);
        return drawResult;
    }
};

}  // namespace

TEST(DrillJob, CompositionDrawsTheGerberFirstAtItsPlacement)
{
    JobFixture f;
    FakeComposer composer;
    f.composer = &composer;
    const std::string a = f.add("a.drl", kTwoHoles, "/g/top.gbr");
    f.add("b.drl", kTwoHoles);
    EXPECT_EQ(f.run().outcome, DrillJobReport::Outcome::Finished);
    EXPECT_EQ(composer.measured, std::vector<std::string>({"/g/top.gbr"}));
    EXPECT_EQ(f.ui.statuses,
              std::vector<std::string>({"top.gbrを印刷中です", "a.drlを印刷中です", "b.drlを印刷中です"}));
    ASSERT_EQ(composer.maps.size(), 1u);
    // The placement comes from the Gerber extents (100 x 50 mm), not from the drill file's.
    const DeviceMapping expected =
        boardMapping(boardBoxOf(composer.extents), 1.0f, measurePage(RecordingPrinter(), kDrillPlacement), 0, 0, kDrillPlacement);
    EXPECT_EQ(composer.maps[0].offsetX, expected.offsetX);
    EXPECT_EQ(composer.maps[0].offsetY, expected.offsetY);
    EXPECT_EQ(composer.maps[0].flipBase, expected.flipBase);

    const auto& docs = f.printer.documents();
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_EQ(docs[0].title, "a.drl");
    const std::vector<std::string> ops = docs[0].canvas.dumpLines();
    // The title white on a black band, then the Gerber drawing in its tint, then the marks
    // in black outline.
    EXPECT_EQ(ops[0], "TextOut 1 1 \"" + a + "    Scale:  1\" font=FFFFFF brush=000000/solid");
    EXPECT_TRUE(startsWith(ops[1], "Rectangle 0 0 10 10"));
    EXPECT_NE(ops[1].find("pen=A0A0A0/1 brush=A0A0A0/solid"), std::string::npos) << ops[1];
    ASSERT_EQ(count(ops, "Ellipse"), 1);
    for (const std::string& l : ops) {
        if (startsWith(l, "Ellipse")) {
            EXPECT_NE(l.find("pen=000000/1 brush=000000/clear"), std::string::npos) << l;
        }
    }
    // The table page has black text again.
    EXPECT_NE(docs[1].canvas.dumpLines()[0].find("font=000000 brush=000000/clear"), std::string::npos);
}

TEST(DrillJob, AbandonedCompositionPrintsOnlyTheToolTable)
{
    JobFixture f;
    FakeComposer composer;
    composer.drawResult = false;  // a cancel, or an aperture question answered No
    f.composer = &composer;
    f.add("a.drl", kTwoHoles, "/g/top.gbr");
    f.add("b.drl", kTwoHoles);
    const DrillJobReport report = f.run();
    EXPECT_EQ(report.outcome, DrillJobReport::Outcome::Finished);
    EXPECT_EQ(report.drawingPagesAbandoned, 1);
    const auto& docs = f.printer.documents();
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_EQ(docs[0].state, RecordedDocument::State::Aborted);
    EXPECT_EQ(docs[1].state, RecordedDocument::State::Ended);
    // No hit of the drill file was read: the table has its grid and headings only.
    EXPECT_EQ(count(docs[1].canvas.dumpLines(), "TextOut"), 1 + 10);
    EXPECT_EQ(f.messages(), std::vector<std::string>({std::string(kEnd) + "\n印刷したページ: 1（a.drl のツール表）　中止したページ: 1（a.drl）", kEnd}));
}

TEST(DrillJob, CompositionCanEndTheCommandAfterEarlierFilesPrinted)
{
    JobFixture f;
    FakeComposer composer;
    composer.outcome = ComposeMeasure::Outcome::EndCommand;  // a cancel while it measured
    f.composer = &composer;
    f.add("a.drl", kTwoHoles);
    f.add("b.drl", kTwoHoles, "/g/plain.gbr");
    f.add("c.drl", kTwoHoles);
    EXPECT_EQ(f.run().outcome, DrillJobReport::Outcome::Cancelled);
    EXPECT_EQ(f.printer.documents().size(), 2u);
    ASSERT_EQ(f.messages().size(), 2u);
    EXPECT_EQ(f.messages()[0], kEnd);
    EXPECT_FALSE(f.ui.printingVisible());
}

TEST(DrillJob, ComposedGerberIsDrawnInATintUnderTheBlackMarks)
{
    JobFixture f;
    GerberInFormat gerberFormat;
    ApertureTable table;
    table.setShape(1, "丸");  // D10
    table.setSize(1, "1.5");
    GerberDrillComposer composer(f.ui, gerberFormat, table, RegionFill::Solid);
    f.composer = &composer;
    // A pad on each hole of the drill file (10, 20) and (30, 40) mm; the flashes are painted
    // at once, in the tint, before the black marks.
    const std::string gerber = f.dir.write("top.gbr", "D10*X10000Y20000D03*X30000Y40000D03*M02*");
    f.add("a.drl", kTwoHoles, gerber);
    EXPECT_EQ(f.run().outcome, DrillJobReport::Outcome::Finished);
    ASSERT_EQ(f.printer.printedDocuments().size(), 2u);
    const std::vector<std::string> ops = f.printer.printedDocuments()[0]->canvas.dumpLines();
    std::vector<Point> pads;
    std::size_t lastPad = 0, firstLine = ops.size();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        int x1, y1, x2, y2;
        if (std::sscanf(ops[i].c_str(), "Ellipse %d %d %d %d", &x1, &y1, &x2, &y2) == 4 &&
            ops[i].find("brush=A0A0A0/solid") != std::string::npos) {
            pads.push_back({(x1 + x2) / 2, (y1 + y2) / 2});
            lastPad = i;
        }
        if (startsWith(ops[i], "LineTo")) firstLine = std::min(firstLine, i);
    }
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_LT(lastPad, firstLine) << "the Gerber file is drawn before the marks";
    // The first mark (tool 1, a diagonal cross from (L, B) to (R, T)) lies on the first pad.
    int left, bottom, right, top;
    ASSERT_EQ(std::sscanf(ops[firstLine - 1].c_str(), "MoveTo %d %d", &left, &bottom), 2);
    ASSERT_EQ(std::sscanf(ops[firstLine].c_str(), "LineTo %d %d", &right, &top), 2);
    EXPECT_NEAR((left + right) / 2.0, pads[0].x, 1.5);
    EXPECT_NEAR((bottom + top) / 2.0, pads[0].y, 1.5);
    EXPECT_EQ(f.ui.statuses.front(), "top.gbrを印刷中です");
}

TEST(DrillJob, Rs274xCompositionWithoutFormatEndsTheCommand)
{
    JobFixture f;
    GerberInFormat gerberFormat;
    gerberFormat.format = GerberFormat::RS274X;
    ApertureTable table;
    GerberDrillComposer composer(f.ui, gerberFormat, table, RegionFill::Solid);
    f.composer = &composer;
    f.add("a.drl", kTwoHoles);
    f.add("b.drl", kTwoHoles, f.dir.write("plain.gbr", "D10*X1000Y1000D03*"));
    f.add("c.drl", kTwoHoles);
    EXPECT_EQ(f.run().outcome, DrillJobReport::Outcome::Failed);
    EXPECT_EQ(f.printer.printedDocuments().size(), 2u) << "the first drill file's pages stay printed";
    EXPECT_EQ(f.printer.finishes, 1);
    // The error box only, naming the file; no end message for the second file.
    EXPECT_EQ(f.messages(), std::vector<std::string>(
                                {kEnd, "拡張ガーバー（RS274X）と思われないので処理を中止します。"
                                       "フォーマットを確認して下さい。: " + f.dir.path() + "/plain.gbr"}));
}

TEST(DrillJob, CancelWhileTheDrawingPageIsWrittenKeepsTheToolTable)
{
    JobFixture f;
    f.add("a.drl", kTwoHoles);
    f.ui.cancelInPhase = JobProgress::Phase::Writing;
    const DrillJobReport report = f.run();
    EXPECT_EQ(report.outcome, DrillJobReport::Outcome::Finished);
    const auto& docs = f.printer.documents();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].state, RecordedDocument::State::Aborted);
    // The tool table page cannot be cancelled, though the cancel stands.
    EXPECT_EQ(docs[1].state, RecordedDocument::State::Ended);
    EXPECT_EQ(f.printer.finishes, 1);
}

namespace {

// The two holes of kTwoHoles, (10, 20) and (30, 40) mm, written as a current CAD export
// writes them: 3.3 digits stated in the header. The built-in format (3.2) reads them ten
// times too far apart.
const char* const kHeaderHoles = "M48\n;FILE_FORMAT=3:3\nMETRIC,TZ\nT1F00S00C0.800\n%\n"
                                 "T1\nX10000Y20000\nX30000Y40000\nM30\n";

}  // namespace

TEST(DrillJob, TheHeaderFormatIsWarnedAboutOrUsed)
{
    // The setting governs: one warning per file, before its pages, naming both formats.
    JobFixture warned;
    warned.add("a.drl", kHeaderHoles);
    warned.add("b.drl", kHeaderHoles);
    const DrillJobReport report = warned.run();
    ASSERT_EQ(report.warnings.size(), 2u);
    const std::vector<std::string> messages = warned.messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].rfind("a.drl: ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("桁数はヘッダ「;FILE_FORMAT=3:3」が3.3、設定が3.2"), std::string::npos);
    EXPECT_EQ(warned.ui.messages[0].type, MsgType::Warning);
    EXPECT_EQ(messages[1], kEnd);
    EXPECT_EQ(messages[2].rfind("b.drl: ", 0), 0u);

    // With the header's format: no warning, and the holes lie 20 mm apart, centred as the
    // same holes in the built-in format are.
    JobFixture header;
    header.format.formatFromHeader = true;
    header.add("a.drl", kHeaderHoles);
    EXPECT_TRUE(header.run().warnings.empty());
    EXPECT_EQ(header.messages(), std::vector<std::string>({kEnd}));
    const double mm = 25.4 / 600;
    const Point c = firstCrossCentre(header.printer.documents()[0], 24);
    EXPECT_NEAR(c.x * mm, 95.0, 1.5 * mm);
    EXPECT_NEAR(c.y * mm, 158.5, 1.5 * mm);
}

TEST(DrillJob, SlotsAreLinesAndToolsAbove36GetMoreTablePages)
{
    JobFixture f;
    // T1 at (10, 20) mm, a slot of T2 from (10, 40) to (30, 40) mm, T100 at (30, 20) mm.
    f.add("a.drl", "T1\nX1000Y2000\nT2\nX1000Y4000G85X3000Y4000\nT100\nX3000Y2000\n");
    const DrillJobReport report = f.run();
    EXPECT_EQ(report.toolTablePagesPrinted, 2);
    EXPECT_EQ(f.titles(), std::vector<std::string>({"a.drl", "a.drl", "a.drl"}));

    EXPECT_EQ(f.messages(), std::vector<std::string>({kEnd}));

    const std::vector<std::string> drawing = f.printer.documents()[0].canvas.dumpLines();
    // T1's cross (two lines), the slot (one line 20 mm long), T100 with the mark of T28 (a
    // square with a six-ray star: three lines).
    EXPECT_EQ(count(drawing, "LineTo"), 2 + 1 + 3);
    EXPECT_EQ(count(drawing, "Rectangle"), 1);
    bool slotSeen = false;
    for (std::size_t i = 1; i < drawing.size(); ++i) {
        int x1, y1, x2, y2;
        if (std::sscanf(drawing[i - 1].c_str(), "MoveTo %d %d", &x1, &y1) == 2 &&
            std::sscanf(drawing[i].c_str(), "LineTo %d %d", &x2, &y2) == 2 && y1 == y2 &&
            std::abs((x2 - x1) - 472) <= 1)
            slotSeen = true;
    }
    EXPECT_TRUE(slotSeen);

    // A second file's progress counts the first file's second table page: its drawing is
    // page 4 of 5.
    JobFixture two;
    two.add("a.drl", "T1\nX1000Y2000\nT100\nX3000Y2000\n");
    two.add("b.drl", "T1\nX1000Y2000\n");
    two.run();
    ASSERT_FALSE(two.ui.progress.empty());
    EXPECT_EQ(two.ui.progress.back().file, "b.drl");
    EXPECT_EQ(two.ui.progress.back().page, 4);
    EXPECT_EQ(two.ui.progress.back().pages, 5);

    const std::vector<std::string> second = f.printer.documents()[2].canvas.dumpLines();
    int t100 = 0;
    for (const std::string& l : second) t100 += l.find("\"T100\"") != std::string::npos;
    EXPECT_EQ(t100, 1);
}

TEST(DrillJob, ATiledDrawingTakesFourSheetsAndItsToolTableOnePageWithTheHitsCountedOnce)
{
    JobFixture f;
    // Two holes 300 x 400 mm apart: at scale 1 the drawing spans 2 x 2 A4 sheets.
    f.add("big.drl", "T1\nX1000Y1000\nX31000Y41000\n");
    f.tab.tilePages = true;
    f.keepSnaps = true;
    const DrillJobReport report = f.run();
    ASSERT_EQ(report.outcome, DrillJobReport::Outcome::Finished) << report.error;
    EXPECT_EQ(f.titles(), std::vector<std::string>({"big.drl A1", "big.drl A2", "big.drl B1", "big.drl B2", "big.drl"}));
    EXPECT_EQ(report.drawingPagesPrinted, 4);
    EXPECT_EQ(report.toolTablePagesPrinted, 1);
    // Each hole's cross is on the sheet that holds its corner of the drawing: the bottom
    // left one on B1, the top right one on A2.
    const auto& docs = f.printer.documents();
    EXPECT_EQ(count(docs[0].canvas.dumpLines(), "LineTo"), 0);
    EXPECT_EQ(count(docs[1].canvas.dumpLines(), "LineTo"), 2);
    EXPECT_EQ(count(docs[2].canvas.dumpLines(), "LineTo"), 2);
    EXPECT_EQ(count(docs[3].canvas.dumpLines(), "LineTo"), 0);
    std::string table;
    for (const std::string& l : docs[4].canvas.dumpLines()) table += l + "\n";
    EXPECT_NE(table.find("\"2\""), std::string::npos) << table;
    EXPECT_EQ(table.find("\"8\""), std::string::npos) << table;
    // Every sheet measures on both holes, in board units; the tool table has none.
    ASSERT_EQ(report.pageSnaps.size(), 5u);
    for (int sheet = 0; sheet < 4; ++sheet) EXPECT_EQ(report.pageSnaps[std::size_t(sheet)].points().size(), 2u) << sheet;
    EXPECT_TRUE(report.pageSnaps[4].points().empty());
}

// A measurement on a drawing page takes the hits' own centres, with their tools and the
// sizes the file gives; the tool table pages have none. "すべて中止" ends the command after
// the page being read, keeping what was printed and saying so.
TEST(DrillJob, HitsAreKeptForMeasuringAndStopAllEndsTheCommand)
{
    JobFixture f;
    f.keepSnaps = true;
    f.add("a.drl", kTwoHoles);
    const DrillJobReport report = f.run();
    ASSERT_EQ(report.pageSnaps.size(), 2u);
    const auto& hits = report.pageSnaps[0].points();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].kind, SnapKind::Hole);
    EXPECT_EQ(hits[0].tool, 1);
    EXPECT_DOUBLE_EQ(hits[0].xMm, 10.0);
    EXPECT_DOUBLE_EQ(hits[0].yMm, 20.0);
    EXPECT_EQ(hits[1].tool, 2);
    EXPECT_DOUBLE_EQ(hits[1].xMm, 30.0);
    EXPECT_DOUBLE_EQ(hits[1].yMm, 40.0);
    EXPECT_EQ(report.pageSnaps[0].toolSizes.at(2), "1.0");
    EXPECT_TRUE(report.pageSnaps[1].points().empty());

    JobFixture stop;
    stop.add("a.drl", kTwoHoles);
    stop.add("b.drl", kTwoHoles);
    stop.add("c.drl", kTwoHoles);
    stop.ui.stopAllWhenStatus = "b.drlを印刷中です";
    const DrillJobReport stopped = stop.run();
    EXPECT_EQ(stopped.outcome, DrillJobReport::Outcome::Cancelled);
    // The stop came while b.drl was measured: no page of it was begun.
    EXPECT_EQ(stop.titles(), std::vector<std::string>({"a.drl", "a.drl"}));
    EXPECT_EQ(stop.printer.discards, 0);
    ASSERT_FALSE(stop.messages().empty());
    EXPECT_EQ(stop.messages().back(),
              "印刷を中止しました。\n印刷したページ: 2（a.drl, a.drl のツール表）　中止したページ: 2（b.drl, c.drl）");
}
