// The Gerber print job against the recording printer: placement, pages, titles, cancel,
// the RS-274X check, failures and the end message.
#include "JobFixtures.h"

#include "gerber/ParameterHandler.h"
#include "gerber/Rs274xParameters.h"
#include "job/Extents.h"
#include "job/GerberJob.h"
#include "platform/CancelPoll.h"
#include "platform/Errors.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace perlido;
using perlido::test::TempDir;

TEST(GerberJobPlacement, ScaleAndOrientationRules)
{
    struct Case {
        const char* name;
        double w, h;
        int pw, ph;
        bool given;
        float scale;
        bool fixed;
        float expectScale;
        bool expectTurn;
    } cases[] = {
        {"auto compares margins: height decides", 100, 200, 185, 272, false, 1, false, 1.36f, false},
        {"auto on a tiny board follows the width", 10, 20, 185, 272, false, 1, false, 18.5f, false},
        {"given scale fits", 100, 100, 185, 272, true, 1, false, 1.0f, false},
        {"given scale fits when turned", 250, 150, 185, 272, true, 1, false, 1.0f, true},
        {"wide board larger than the page: turned and fitted", 400, 300, 185, 272, true, 1, false,
         float(272.0L / 400.0L), true},
        {"fixed scale is used as given", 400, 300, 185, 272, true, 1, true, 1.0f, false},
    };
    for (const Case& c : cases) {
        const PagePlacement p = choosePlacement(c.w, c.h, c.pw, c.ph, c.given, c.scale, c.fixed, kGerberPlacement);
        EXPECT_EQ(p.scale, c.expectScale) << c.name;
        EXPECT_EQ(p.turnToLandscape, c.expectTurn) << c.name;
        if (c.expectTurn) {
            EXPECT_EQ(p.printableWidth, c.ph) << c.name;
        }
    }
    // A board of no width or height has nothing to fit: it keeps the scale in hand (1 under
    // automatic scale); one of no width only is fitted to its height.
    EXPECT_EQ(choosePlacement(0, 0, 185, 272, false, 1, false, kGerberPlacement).scale, 1.0f);
    EXPECT_EQ(choosePlacement(0, 0, 185, 272, true, 2.5f, false, kGerberPlacement).scale, 2.5f);
    EXPECT_EQ(choosePlacement(0, 500, 185, 272, true, 1, false, kGerberPlacement).scale, float(272.0L / 500.0L));
}

TEST(GerberJobPlacement, MappingCentresTheBoardAndMapsBothWays)
{
    // 0.125 mm pixels keep the arithmetic exact.
    const PageMetrics page{0.125, 0.125, 185, 272};
    const BoardBox box{10, 20, 100, 40};
    DeviceMapping m = boardMapping(box, 1.0f, page, 0, 0, kGerberPlacement);
    EXPECT_EQ(m.offsetX, -340);   // round((10 - ((185 - 100) / 2 + 10)) / 0.125)
    EXPECT_EQ(m.offsetY, -848);   // round((20 - ((272 - 40) / 2 + 10)) / 0.125)
    EXPECT_EQ(m.flipBase, 2336);  // trunc((272 + 20) / 0.125)
    // Where the arithmetic is exact the drill job's order of centring gives the same.
    const DeviceMapping drill = boardMapping(box, 1.0f, page, 0, 0, kDrillPlacement);
    EXPECT_EQ(drill.offsetX, m.offsetX);
    EXPECT_EQ(drill.offsetY, m.offsetY);

    // The board's lower left corner 52.5 mm from the left, its bottom 166 mm from the top.
    EXPECT_EQ(boardToDevice(m, 10, 20), (Point{420, 1328}));
    EXPECT_EQ(boardToDevice(m, 110, 60), (Point{1220, 1008}));
    // Paper offsets move right and up by millimetres on paper, whatever the scale.
    const DeviceMapping moved = boardMapping(box, 2.0f, page, 5, 5, kGerberPlacement);
    const DeviceMapping still = boardMapping(box, 2.0f, page, 0, 0, kGerberPlacement);
    EXPECT_EQ(boardToDevice(moved, 10, 20).x - boardToDevice(still, 10, 20).x, 40);
    EXPECT_EQ(boardToDevice(moved, 10, 20).y - boardToDevice(still, 10, 20).y, -40);

    // And back: page pixels to board millimetres, unmirrored and mirrored.
    for (bool mirrored : {false, true}) {
        m.mirrored = mirrored;
        for (const auto& [x, y] : {std::pair{10.0, 20.0}, std::pair{110.0, 60.0}, std::pair{-3.5, 0.25}}) {
            const Point p = boardToDevice(m, x, y);
            const BoardPoint b = boardPointOf(m, p.x, p.y);
            EXPECT_DOUBLE_EQ(b.xMm, x) << mirrored;
            EXPECT_DOUBLE_EQ(b.yMm, y) << mirrored;
        }
    }
}

TEST(GerberJobPlacement, PlacingTurnsThePrinterAndReadsTheTexts)
{
    RecordingPrinter printer;
    PageMetrics page = measurePage(printer, kGerberPlacement);
    // A4 at 600 dpi: 209.97 x 296.97 mm, truncated, 15 mm less.
    EXPECT_EQ(page.printableWidth, 194);
    EXPECT_EQ(page.printableHeight, 281);
    PlacementSettings settings;
    settings.offsetXText = "2.5";
    const DeviceMapping m = placeBoard({0, 0, 250, 150}, settings, page, printer, kGerberPlacement);
    EXPECT_EQ(printer.orientation(), Orientation::Landscape);
    EXPECT_EQ(page.printableWidth, 281);
    EXPECT_EQ(page.printableHeight, 194);
    EXPECT_EQ(m.scale, 1.0f);
    EXPECT_EQ(m.offsetX, boardMapping({0, 0, 250, 150}, 1.0f, page, 2.5, 0, kGerberPlacement).offsetX);

    settings.offsetYText = "1..2";
    EXPECT_THROW(placeBoard({0, 0, 10, 10}, settings, page, printer, kGerberPlacement), PerlidoError);
}

namespace {

using JobFixture = perlido::test::GerberJobFixture;

// A 100 mm horizontal line from (10, 20) mm and a flash at (60, 60) mm, in the 3.3 format:
// a board of 100 x 40 mm centred on (60, 40) mm.
const char* const kBoard = "D10*X10000Y20000D02*X110000Y20000D01*X60000Y60000D03*M02*";
const char* const kEnd = "ガーバー印刷が終了しました！";

}  // namespace

TEST(GerberJob, PrintsOnePagePerRowToScaleWithItsTitle)
{
    JobFixture f;
    f.addFile(1, "top.gbr", kBoard);
    f.addFile(2, "bottom.gbr", kBoard);
    const GerberJobReport report = f.run();
    ASSERT_EQ(report.outcome, GerberJobReport::Outcome::Finished);
    EXPECT_EQ(report.pagesPrinted, 2);
    const auto docs = f.printer.printedDocuments();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0]->title, "top.gbr");
    EXPECT_EQ(docs[1]->title, "bottom.gbr");
    EXPECT_EQ(f.messageTexts(), std::vector<std::string>({kEnd}));
    EXPECT_EQ(f.ui.statuses, std::vector<std::string>({"top.gbrを印刷中です", "bottom.gbrを印刷中です"}));
    EXPECT_FALSE(f.ui.busy());

    const std::vector<std::string> ops = docs[0]->canvas.dumpLines();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0], "TextOut 1 1 \"" + f.tab.paths[1] + "    Scale:  1\" font=FFFFFF brush=000000/solid");
    // The 100 mm line is 100 mm long on the page: 25.4 / 600 mm per pixel.
    int moveX = 0, lineX = 0, lineY = 0, moveY = 0;
    for (const std::string& op : ops) {
        if (op.rfind("LineTo", 0) == 0) std::sscanf(op.c_str(), "LineTo %d %d", &lineX, &lineY);
        if (op.rfind("MoveTo", 0) == 0 && lineX == 0) std::sscanf(op.c_str(), "MoveTo %d %d", &moveX, &moveY);
    }
    const double mmPerPixel = 25.4 / 600;
    EXPECT_NEAR((lineX - moveX) * mmPerPixel, 100.0, mmPerPixel);
    EXPECT_EQ(lineY, moveY);
    // Centred: the board's middle lies at the middle of the usable page (PW / 2 + 10 mm from
    // the left edge; PW = 209 - 15).
    EXPECT_NEAR((moveX + lineX) / 2.0 * mmPerPixel, (209 - 15) / 2.0 + 10, 2 * mmPerPixel);
}

TEST(GerberJob, CancelAbandonsOnlyThePageBeingDrawn)
{
    JobFixture f;
    f.addFile(1, "a.gbr", kBoard);
    f.addFile(2, "b.gbr", kBoard);
    f.ui.cancelWhenStatus = "a.gbrを印刷中です";
    f.ui.cancelAfterEventPasses = 2;  // past the extents pass, inside the drawing pass
    const GerberJobReport report = f.run();
    EXPECT_EQ(report.pagesPrinted, 1);
    EXPECT_EQ(report.pagesAbandoned, 1);
    ASSERT_EQ(f.printer.documents().size(), 2u);
    EXPECT_EQ(f.printer.documents()[0].state, RecordedDocument::State::Aborted);
    EXPECT_EQ(f.printer.documents()[1].state, RecordedDocument::State::Ended);
    // The end message says which pages were produced and which were abandoned.
    EXPECT_EQ(f.messageTexts(),
              std::vector<std::string>({std::string(kEnd) + "\n印刷したページ: 1（b.gbr）　中止したページ: 1（a.gbr）"}));
}

TEST(GerberJob, CancelDuringTheExtentsPassEndsTheJob)
{
    JobFixture f;
    f.addFile(1, "a.gbr", kBoard);
    f.ui.cancelWhenStatus = "a.gbrを印刷中です";
    EXPECT_EQ(f.run().outcome, GerberJobReport::Outcome::Cancelled);
    EXPECT_TRUE(f.printer.documents().empty());
    EXPECT_FALSE(f.ui.printingVisible());
    // Not "finished": the job says it was cancelled before any page.
    EXPECT_EQ(f.messageTexts(), std::vector<std::string>({"印刷を中止しました。ページは印刷されていません。"}));
}

TEST(GerberJob, Rs274xJobWithoutParametersInItsSmallestFileStops)
{
    JobFixture f;
    f.format.format = GerberFormat::RS274X;
    f.addFile(1, "big.gbr", std::string("%FSLAX33Y33*%\n%MOMM*%\n") + kBoard + "\nG04 padding padding*\n");
    f.addFile(2, "small.gbr", kBoard);
    const GerberJobReport report = f.run();
    EXPECT_EQ(report.outcome, GerberJobReport::Outcome::Failed);
    EXPECT_TRUE(report.stoppedByFormatCheck);
    EXPECT_TRUE(f.printer.documents().empty());
    // The error box only: a job stopped by the check has not finished.
    EXPECT_EQ(f.messageTexts(),
              std::vector<std::string>({"拡張ガーバー（RS274X）と思われないので処理を中止します。"
                                        "フォーマットを確認して下さい。"}));
    EXPECT_EQ(f.ui.messages[0].type, MsgType::Error);
}

TEST(GerberJob, Rs274xParametersHoldForTheJobAndEmptyTheTable)
{
    JobFixture f;
    f.format.format = GerberFormat::RS274X;
    f.table.setFileField("/tmp/old.apt");
    f.addFile(1, "x.gbr", "%FSLAX24Y24*%\n%MOIN*%\nX10000Y10000D02*\n");
    f.run();
    // The file's format held for the job only.
    EXPECT_EQ(f.format.decimalDigits, "3");
    EXPECT_EQ(f.format.unit, Unit::Mm);
    EXPECT_EQ(f.table.fileField(), "");
    EXPECT_EQ(f.table.shape(1), "");
}

TEST(GerberJob, ReplacingALoadedTableIsAskedAndToldInTheEndMessage)
{
    JobFixture f;
    f.format.format = GerberFormat::RS274X;
    f.table.setFileField("/tables/board.apt");
    f.table.setCaption("board.apt");
    f.addFile(1, "x.gbr", "%FSLAX33Y33*%\n%MOMM*%\nD10*X10000Y20000D02*X110000Y20000D01*M02*\n");
    int asked = 0;
    bool allow = false;
    auto run = [&] {
        GerberJob job(f.tab, f.format, f.table, f.ui, f.printer, f.params);
        job.setTableGuard([&] {
            ++asked;
            return allow;
        });
        return job.run();
    };

    // Refused: nothing printed, nothing said, the table as loaded.
    EXPECT_EQ(run().outcome, GerberJobReport::Outcome::DialogCancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(f.printer.printedDocuments().empty());
    EXPECT_TRUE(f.ui.messages.empty());
    EXPECT_EQ(f.table.fileField(), "/tables/board.apt");
    EXPECT_EQ(f.table.shape(1), "丸");

    // Allowed: the end message names the table replaced; the caption no longer names it.
    allow = true;
    const GerberJobReport report = run();
    ASSERT_EQ(report.outcome, GerberJobReport::Outcome::Finished);
    EXPECT_EQ(report.tableReplaced, "/tables/board.apt");
    EXPECT_EQ(f.messageTexts().back(),
              std::string(kEnd) + "\nアパーチャテーブル「board.apt」は、RS-274X ファイルのアパーチャ定義に置き換えられました（未保存）。");
    EXPECT_EQ(f.table.caption(), ApertureTable::kDefaultCaption);

    // The next job replaces no loaded table: the end message stays plain.
    f.table.setFileField(Rs274xParameters::kUnsaved);
    EXPECT_EQ(run().tableReplaced, "");
    EXPECT_EQ(f.messageTexts().back(), kEnd);
}

TEST(GerberJob, FailuresEndTheJobWithTheirMessage)
{
    JobFixture f;
    f.addFile(1, "a.gbr", kBoard);
    f.tab.paths[2] = f.dir.file("gone.gbr");  // listed, then removed before printing
    const GerberJobReport report = f.run();
    EXPECT_EQ(report.outcome, GerberJobReport::Outcome::Failed);
    EXPECT_EQ(f.messageTexts(), std::vector<std::string>({"ファイルが見つかりません: " + f.tab.paths[2]}));
    EXPECT_EQ(report.errorContext, f.tab.paths[2]);
    EXPECT_TRUE(f.printer.printedDocuments().empty());

    JobFixture g;
    g.addFile(1, "a.gbr", kBoard);
    g.tab.scaleText = "1,5";
    EXPECT_EQ(g.run().outcome, GerberJobReport::Outcome::Failed);
    EXPECT_EQ(g.messageTexts(), std::vector<std::string>({"'1,5' は正しい浮動小数点値ではありません"}));

    // An output that is one of the files to print (the same file under another name).
    JobFixture h;
    h.addFile(1, "a.gbr", kBoard);
    h.printer.outputFileName = h.dir.path() + "/./a.gbr";
    EXPECT_EQ(h.run().outcome, GerberJobReport::Outcome::Failed);
    EXPECT_EQ(h.messageTexts(), std::vector<std::string>({"出力先が入力ファイルと同じです: " + h.tab.paths[1]}));
    EXPECT_TRUE(h.printer.documents().empty());
}

TEST(GerberJob, NoToAnApertureQuestionAbandonsThePageOnly)
{
    JobFixture f;
    f.addFile(1, "a.gbr", "D20*X0Y0D03*X100000Y50000D03*");
    f.addFile(2, "b.gbr", kBoard);
    f.ui.answerYes = false;
    const GerberJobReport report = f.run();
    EXPECT_EQ(report.pagesPrinted, 1);
    ASSERT_EQ(f.printer.documents().size(), 2u);
    EXPECT_EQ(f.printer.documents()[0].state, RecordedDocument::State::Aborted);
    EXPECT_EQ(f.messageTexts().back(), std::string(kEnd) + "\n印刷したページ: 1（b.gbr）　中止したページ: 1（a.gbr）");
}

TEST(GerberJob, RowNotToBePrintedStillCountsForTheExtents)
{
    JobFixture f;
    f.addFile(1, "small.gbr", "X10000Y10000D03*X210000Y110000D03*");  // 200 x 100 mm, smallest
    f.addFile(2, "b.gbr", std::string(kBoard) + "\nG04 a longer file*\n");
    f.tab.cell(1, GerberTab::ColSingleOutput) = GerberTab::kNo;
    f.tab.scaleGiven = false;
    f.run();
    ASSERT_EQ(f.printer.printedDocuments().size(), 1u);
    EXPECT_EQ(f.printer.printedDocuments()[0]->title, "b.gbr");
    // The scale was fitted to the 200 x 100 mm board of row 1: 194 / 200.
    const std::string title = f.printer.printedDocuments()[0]->canvas.dumpLines()[0];
    EXPECT_NE(title.find("Scale:  0.97"), std::string::npos) << title;
}

TEST(GerberJob, CancelActsInEveryPhaseOfAPage)
{
    // A cancel abandons the page in whichever phase it comes; the next row still prints.
    // Before any page (the extents pass) it ends the job.
    using Phase = JobProgress::Phase;
    struct Case {
        Phase phase;
        GerberJobReport::Outcome outcome;
        int printed;
        int abandoned;
    } cases[] = {
        {Phase::Measuring, GerberJobReport::Outcome::Cancelled, 0, 0},
        {Phase::Reading, GerberJobReport::Outcome::Finished, 1, 1},
        {Phase::Painting, GerberJobReport::Outcome::Finished, 1, 1},
        {Phase::Writing, GerberJobReport::Outcome::Finished, 1, 1},
    };
    for (const Case& c : cases) {
        JobFixture f;
        f.addFile(1, "a.gbr", kBoard);
        f.addFile(2, "b.gbr", kBoard);
        f.ui.cancelInPhase = c.phase;
        const GerberJobReport report = f.run();
        const int phase = int(c.phase);
        EXPECT_EQ(report.outcome, c.outcome) << phase;
        EXPECT_EQ(report.pagesPrinted, c.printed) << phase;
        EXPECT_EQ(report.pagesAbandoned, c.abandoned) << phase;
        if (c.printed == 1) {
            ASSERT_EQ(f.printer.documents().size(), 2u) << phase;
            EXPECT_EQ(f.printer.documents()[0].state, RecordedDocument::State::Aborted) << phase;
            EXPECT_EQ(f.printer.documents()[1].state, RecordedDocument::State::Ended) << phase;
        } else {
            EXPECT_TRUE(f.printer.documents().empty());
        }
        EXPECT_EQ(f.printer.discards, 0) << phase;
    }
}

TEST(GerberJob, ProgressNamesTheFilePageAndPhase)
{
    JobFixture f;
    f.addFile(1, "a.gbr", kBoard);
    f.addFile(2, "b.gbr", kBoard);
    f.run();
    std::vector<std::string> seen;
    for (const JobProgress& p : f.ui.progress) {
        const std::string step = p.file + " " + std::to_string(p.page) + "/" + std::to_string(p.pages) + " " +
                                 std::to_string(int(p.phase));
        if (seen.empty() || seen.back() != step) seen.push_back(step);
        EXPECT_LE(p.fraction(), 1.0);
    }
    EXPECT_EQ(seen, std::vector<std::string>({"a.gbr 0/2 0", "a.gbr 1/2 1", "a.gbr 1/2 2", "a.gbr 1/2 3",
                                              "b.gbr 2/2 1", "b.gbr 2/2 2", "b.gbr 2/2 3"}));
}

TEST(GerberJob, ContentErrorsNameTheFileAndLine)
{
    JobFixture f;
    f.addFile(1, "a.gbr", kBoard);
    f.addFile(2, "b.gbr", "D10*\nX10000Y20000D02*\nX1.2.3Y5D01*\n");
    f.format.decimalDigits = "3";
    const GerberJobReport report = f.run();
    EXPECT_EQ(report.outcome, GerberJobReport::Outcome::Failed);
    EXPECT_EQ(f.messageTexts(),
              std::vector<std::string>({f.tab.paths[2] + ", line 3: '1.2.3' は正しい浮動小数点値ではありません"}));
    // Met in the extents pass, before any page.
    EXPECT_TRUE(f.printer.documents().empty());

    // A runaway number is quoted in part.
    JobFixture g;
    g.addFile(1, "a.gbr", "D10*X" + std::string(100, '1') + ".5.5Y0D03*");
    g.run();
    ASSERT_EQ(g.messageTexts().size(), 1u);
    EXPECT_NE(g.messageTexts()[0].find("'" + std::string(40, '1') + "…' は"), std::string::npos)
        << g.messageTexts()[0];
}

TEST(GerberJob, APageWithNothingDrawnIsToldWithItsFile)
{
    JobFixture f;
    f.addFile(1, "garbage.gbr", "this is not Gerber data at all\n");
    f.addFile(2, "b.gbr", kBoard);
    const GerberJobReport report = f.run();
    EXPECT_EQ(report.pagesPrinted, 2);
    EXPECT_EQ(report.emptyPages, std::vector<std::string>({f.tab.paths[1]}));
    ASSERT_EQ(f.ui.messages.size(), 2u);
    EXPECT_EQ(f.ui.messages[0].type, MsgType::Warning);
    EXPECT_EQ(f.ui.messages[0].text,
              f.tab.paths[1] + " には描画するデータがありませんでした（タイトルだけのページです）");
    EXPECT_EQ(f.ui.messages[1].text, kEnd);
}

namespace {

// The drawing operations of every page of a job, without its title line.
std::vector<std::vector<std::string>> pagesOf(JobFixture& f)
{
    f.tab.printTitle = false;
    const GerberJobReport report = f.run();
    EXPECT_EQ(report.outcome, GerberJobReport::Outcome::Finished);
    std::vector<std::vector<std::string>> pages;
    // The pen's moves are not drawing.
    for (const auto* doc : f.printer.printedDocuments()) {
        pages.emplace_back();
        for (const std::string& op : doc->canvas.dumpLines())
            if (op.rfind("MoveTo", 0) != 0) pages.back().push_back(op);
    }
    return pages;
}

}  // namespace

// However a drawing is written, it is measured as it is drawn: the same extents and the
// same page for flashes at the corners of a 20 x 10 mm box at (100, 50) mm, and for two
// strokes along its long sides.
TEST(GerberJob, EveryWayOfWritingADrawingGivesTheSameExtentsAndPage)
{
    const std::string head = "%FSLAX44Y44*%\n%MOMM*%\n%ADD10R,0.7X0.7*%\n%ADD11C,0.2*%\n";
    const std::string incHead = "%FSLIX44Y44*%\n%MOMM*%\n%ADD10R,0.7X0.7*%\n%ADD11C,0.2*%\n";
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> flashes = {
        {"coordinates on D03", head + "D10*\nX1000000Y500000D03*\nX1200000Y500000D03*\nX1000000Y600000D03*\n"
                                       "X1200000Y600000D03*\nM02*\n"},
        {"a bare D03 after D02", head + "D10*\nX1000000Y500000D02*\nD03*\nX1200000Y500000D02*\nD03*\n"
                                         "X1000000Y600000D02*\nD03*\nX1200000Y600000D02*\nD03*\nM02*\n"},
        {"incremental", incHead + "D10*\nX1000000Y500000D03*\nX200000Y0D03*\nX-200000Y100000D03*\nX200000Y0D03*\nM02*\n"},
        {"step and repeat", head + "%SRX2Y2I20J10*%\nD10*\nX1000000Y500000D03*\n%SR*%\nM02*\n"},
        {"a block aperture", head + "%ABD20*%\nD10*\nX0Y0D03*\nX200000Y0D03*\n%AB*%\n"
                                     "D20*\nX1000000Y500000D03*\nX1000000Y600000D03*\nM02*\n"},
    };
    const std::vector<Case> strokes = {
        {"coordinates on D01", head + "D11*\nX1000000Y500000D02*\nX1200000Y500000D01*\n"
                                       "X1000000Y600000D02*\nX1200000Y600000D01*\nM02*\n"},
        {"D01 left in force", head + "D11*\nX1000000Y500000D02*\nG01X1200000Y500000D01*\n"
                                      "X1000000Y600000D02*\nD01X1200000Y600000*\nM02*\n"},
        {"incremental", incHead + "D11*\nX1000000Y500000D02*\nX200000Y0D01*\nX-200000Y100000D02*\nX200000Y0D01*\nM02*\n"},
    };
    // Dots: strokes that start and end where the pen stands.
    const std::vector<Case> dots = {
        {"coordinates on D01", head + "D11*\nX1000000Y500000D02*\nX1000000Y500000D01*\n"
                                       "X1200000Y600000D02*\nX1200000Y600000D01*\nM02*\n"},
        {"a bare D01 after D02", head + "D11*\nX1000000Y500000D02*\nD01*\nX1200000Y600000D02*\nD01*\nM02*\n"},
    };
    for (const auto* group : {&flashes, &strokes, &dots}) {
        std::vector<std::string> first;
        for (const Case& c : *group) {
            SCOPED_TRACE(c.name);
            JobFixture f;
            f.format.format = GerberFormat::RS274X;
            f.addFile(1, "layer.gbr", c.text);
            ExtentsInput input;
            input.paths = f.tab.paths;
            GerberInFormat format = f.format;
            NumberFormat number;
            CancelPoll poll(f.ui);
            const Extents e = runExtentsPass(input, format, number, false, poll).job;
            EXPECT_NEAR(e.minX, 100, 1e-4);
            EXPECT_NEAR(e.maxX, 120, 1e-4);
            EXPECT_NEAR(e.minY, 50, 1e-4);
            EXPECT_NEAR(e.maxY, 60, 1e-4);
            auto pages = pagesOf(f);
            ASSERT_EQ(pages.size(), 1u);
            // Copies of a step and repeat come in their own order; on a page of dark
            // objects only the set of them counts.
            std::sort(pages[0].begin(), pages[0].end());
            if (first.empty()) first = pages[0];
            else EXPECT_EQ(pages[0], first);
        }
    }
}

// Layers of one job written in different number formats and units (two in 2.5 inch with
// trailing zeros left out, one in 4.5 without a unit of its own) each print as they print
// alone.
TEST(GerberJob, EachFileIsReadInItsOwnFormat)
{
    // The outline of a 2 x 1 inch board and a pad at its middle, in each file's own words.
    const std::string inchTz = "G04 layer*\n%FSTAX25Y25*%%MOIN*%\n%ADD10C,0.01*%\n%ADD11C,0.05*%\n"
                               "D10*\nX0Y0D02*\nX02D01*\nY01D01*\nX0D01*\nY0D01*\nD11*\nX01Y005D03*\nM02*\n";
    const std::string mm45 = "G04 layer without a unit*\n%FSLAX45Y45*%\n%ADD10C,0.254*%\n%ADD11C,1.27*%\n"
                             "D10*\nX0Y0D02*\nX5080000D01*\nY2540000D01*\nX0D01*\nY0D01*\nD11*\nX2540000Y1270000D03*\nM02*\n";
    const std::vector<std::string> files = {inchTz, inchTz + "G04 second copy*\n", mm45};
    JobFixture job;
    job.format.format = GerberFormat::RS274X;
    for (std::size_t i = 0; i < files.size(); ++i) job.addFile(int(i) + 1, "l" + std::to_string(i) + ".gbr", files[i]);
    const auto pages = pagesOf(job);
    ASSERT_EQ(pages.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        JobFixture alone;
        alone.format.format = GerberFormat::RS274X;
        alone.addFile(1, "l" + std::to_string(i) + ".gbr", files[i]);
        const auto page = pagesOf(alone);
        ASSERT_EQ(page.size(), 1u);
        EXPECT_EQ(pages[i], page[0]);
    }
}

// A job of an RS-274D file with the loaded table and an RS-274X file with its own apertures:
// each is read in its format, and the RS-274X file's D10 neither replaces the loaded D10 on
// the RS-274D page nor stays in the table after the job.
TEST(GerberJob, RS274XFilesOfAMixedJobKeepTheirAperturesToThemselves)
{
    JobFixture f;
    f.tab.formatChoice = FormatChoice::Auto;
    f.table.setShape(1, "丸");
    f.table.setSize(1, "0.5");
    f.addFile(1, "old.gbr", "G04 plotter file*\nD10*\nX010000Y010000D03*\nX050000Y030000D03*\nM02*\n");
    f.addFile(2, "new.gbr",
              "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,2.0*%\nD10*\nX10000Y10000D03*\nX50000Y30000D03*\nM02*\n");
    Rs274xParameters params(f.table, f.format);
    f.tab.printTitle = false;
    const GerberJobReport report = GerberJob(f.tab, f.format, f.table, f.ui, f.printer, params).run();
    ASSERT_EQ(report.outcome, GerberJobReport::Outcome::Finished);
    const auto docs = f.printer.printedDocuments();
    ASSERT_EQ(docs.size(), 2u);
    // The two pages flash at the same places, with the 0.5 mm and the 2 mm circle.
    auto flashes = [](const std::vector<std::string>& ops) {
        std::vector<std::string> out;
        for (const std::string& op : ops)
            if (op.rfind("Ellipse", 0) == 0) out.push_back(op);
        return out;
    };
    const auto d = flashes(docs[0]->canvas.dumpLines()), x = flashes(docs[1]->canvas.dumpLines());
    ASSERT_EQ(d.size(), 2u);
    ASSERT_EQ(x.size(), 2u);
    int l0, t0, r0, b0, l1, t1, r1, b1;
    std::sscanf(d[0].c_str(), "Ellipse %d %d %d %d", &l0, &t0, &r0, &b0);
    std::sscanf(x[0].c_str(), "Ellipse %d %d %d %d", &l1, &t1, &r1, &b1);
    const double mmPerPixel = 25.4 / 600;
    EXPECT_NEAR((r0 - l0) * mmPerPixel, 0.5, 2 * mmPerPixel);
    EXPECT_NEAR((r1 - l1) * mmPerPixel, 2.0, 2 * mmPerPixel);
    EXPECT_EQ(l0 + r0, l1 + r1);
    EXPECT_EQ(t0 + b0, t1 + b1);
    EXPECT_EQ(f.table.shape(1), "丸");
    EXPECT_EQ(f.table.size(1), "0.5");
    EXPECT_EQ(f.format.format, GerberFormat::RS274D);
}

namespace {

// The device box of a page's strokes and flashes (the LineTo ends and MoveTo starts).
struct InkBox {
    int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
};
InkBox strokeBox(const std::vector<std::string>& ops)
{
    InkBox b;
    for (const std::string& op : ops) {
        int x = 0, y = 0;
        if (std::sscanf(op.c_str(), "LineTo %d %d", &x, &y) != 2 && std::sscanf(op.c_str(), "MoveTo %d %d", &x, &y) != 2)
            continue;
        b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
    }
    return b;
}

}  // namespace

TEST(GerberJob, ACalibratedPrinterStretchesTheBoardAboutThePageOriginAndSaysSoInTheTitle)
{
    JobFixture plain;
    plain.addFile(1, "top.gbr", kBoard);
    ASSERT_EQ(plain.run().pagesPrinted, 1);
    const InkBox a = strokeBox(plain.printer.printedDocuments()[0]->canvas.dumpLines());

    JobFixture f;
    f.addFile(1, "top.gbr", kBoard);
    f.printer.calibrationFactors = Calibration{1.00223, 0.99681};
    const GerberJobReport report = f.run();
    ASSERT_EQ(report.pagesPrinted, 1);
    const std::vector<std::string> ops = f.printer.printedDocuments()[0]->canvas.dumpLines();
    EXPECT_EQ(ops[0], "TextOut 1 1 \"" + f.tab.paths[1] + "    Scale:  1  校正 X 1.0022 / Y 0.9968\" font=FFFFFF brush=000000/solid");
    const InkBox b = strokeBox(ops);
    // Every position is the uncalibrated one times the factor of its axis: the stretched
    // one is truncated to whole pixels as the plain one was, so they agree within a pixel
    // and a half at the board's edges...
    EXPECT_NEAR(b.minX, a.minX * 1.00223, 1.5);
    EXPECT_NEAR(b.maxX, a.maxX * 1.00223, 1.5);
    EXPECT_NEAR(b.minY, a.minY * 0.99681, 1.5);
    EXPECT_NEAR(b.maxY, a.maxY * 0.99681, 1.5);
    // ... and the board is wider and higher by the factors within one pixel; the scale the
    // job chose stays 1.
    EXPECT_NEAR(b.maxX - b.minX, (a.maxX - a.minX) * 1.00223, 1.0);
    EXPECT_NEAR(b.maxY - b.minY, (a.maxY - a.minY) * 0.99681, 1.0);
    EXPECT_EQ(report.pageMappings[0].scale, 1.0f);
}

TEST(GerberJob, TheRulerIsDrawnOnlyWhenAskedAndLeavesTheBoardAsItWas)
{
    JobFixture plain;
    plain.addFile(1, "top.gbr", kBoard);
    plain.run();
    JobFixture ruled;
    ruled.addFile(1, "top.gbr", kBoard);
    ruled.tab.printRuler = true;
    ruled.run();
    const std::vector<std::string> a = plain.printer.printedDocuments()[0]->canvas.dumpLines();
    const std::vector<std::string> b = ruled.printer.printedDocuments()[0]->canvas.dumpLines();
    ASSERT_GT(b.size(), a.size());
    // The page without the ruler is the ruled page's beginning (the title names each job's
    // own folder): nothing else changed.
    const auto differ = std::mismatch(a.begin() + 1, a.end(), b.begin() + 1);
    EXPECT_TRUE(differ.first == a.end()) << *differ.first << "\n" << *differ.second;
    const std::string labels = [&] {
        std::string all;
        for (std::size_t i = a.size(); i < b.size(); ++i) all += b[i] + "\n";
        return all;
    }();
    EXPECT_NE(labels.find("100 mm  Scale: 1"), std::string::npos) << labels;
}

namespace {

std::vector<std::string> snapTexts(const SnapPoints& points)
{
    static const char* const kinds[] = {"end", "flash", "vertex", "centre", "hole"};
    std::vector<std::string> out;
    for (const SnapPoint& p : points.points()) {
        char text[80];
        std::snprintf(text, sizeof text, "%s %.4f %.4f", kinds[int(p.kind)], p.xMm, p.yMm);
        out.push_back(text);
    }
    return out;
}

}  // namespace

// The points a measurement can take are the file's own, in board millimetres, not the
// pixels they were drawn on: line ends, flash centres, region vertices and arc centres
// (in quarter-circle mode the centre equally far from both ends). Points moved by an image
// parameter are not the file's: none are kept for them (measuring falls back to the page).
TEST(GerberJob, SnapPointsAreTheFilesOwnCoordinates)
{
    const std::string head = "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,0.2*%\n%ADD11R,1.5X1.0*%\n";
    const struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> points;
    } cases[] = {
        {"lines and a flash", head + "D10*X100001Y200003D02*X1100001Y200003D01*Y350000D01*D11*X600000Y600000D03*M02*\n",
         {"end 10.0001 20.0003", "end 110.0001 20.0003", "end 110.0001 35.0000", "flash 60.0000 60.0000"}},
        {"a region", head + "G36*X0Y0D02*X1200000Y0D01*Y800000D01*X0D01*Y0D01*G37*M02*\n",
         {"vertex 0.0000 0.0000", "vertex 120.0000 0.0000", "vertex 120.0000 80.0000", "vertex 0.0000 80.0000",
          "vertex 0.0000 0.0000"}},
        {"a multi-quadrant arc", head + "D10*G75*X300000Y200000D02*G03X100000Y200000I-100000J0D01*M02*\n",
         {"end 30.0000 20.0000", "end 10.0000 20.0000", "centre 20.0000 20.0000"}},
        {"a quarter arc", head + "D10*G74*X300000Y200000D02*G03X200000Y300000I100000J0D01*M02*\n",
         {"end 30.0000 20.0000", "end 20.0000 30.0000", "centre 20.0000 20.0000"}},
        {"inch units", "%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*X0Y0D02*X100000Y0D01*M02*\n",
         {"end 0.0000 0.0000", "end 25.4000 0.0000"}},
        {"an image offset", "%FSLAX34Y34*%\n%MOMM*%\n%OFA5.0B0*%\n%ADD10C,0.2*%\nD10*X0Y0D02*X100000Y0D01*M02*\n", {}},
    };
    for (const Case& c : cases) {
        JobFixture f;
        f.format.format = GerberFormat::RS274X;
        f.keepSnaps = true;
        f.addFile(1, "a.gbr", c.file);
        const GerberJobReport report = f.run();
        ASSERT_EQ(report.pagesPrinted, 1) << c.what;
        ASSERT_EQ(report.pageSnaps.size(), 1u) << c.what;
        EXPECT_EQ(snapTexts(report.pageSnaps[0]), c.points) << c.what;
    }

    // Without asking, a job keeps none.
    JobFixture plain;
    plain.addFile(1, "a.gbr", kBoard);
    EXPECT_TRUE(plain.run().pageSnaps.empty());
}

// "すべて中止" gives up the page being read and begins no page after it; the pages
// finished stay printed, and the end message lists them with those stopped.
TEST(GerberJob, StopAllAbandonsThePageBeingReadAndEveryPageAfterIt)
{
    JobFixture f;
    f.addFile(1, "a.gbr", kBoard);
    f.addFile(2, "b.gbr", kBoard);
    f.addFile(3, "c.gbr", kBoard);
    f.ui.stopAllWhenStatus = "b.gbrを印刷中です";
    const GerberJobReport report = f.run();
    EXPECT_EQ(report.outcome, GerberJobReport::Outcome::Finished);
    EXPECT_EQ(report.pagesPrinted, 1);
    EXPECT_EQ(report.pagesAbandoned, 2);
    ASSERT_EQ(f.printer.documents().size(), 2u) << "no page begun after the stop";
    EXPECT_EQ(f.printer.documents()[0].state, RecordedDocument::State::Ended);
    EXPECT_EQ(f.printer.documents()[1].state, RecordedDocument::State::Aborted);
    EXPECT_EQ(f.printer.discards, 0);
    EXPECT_EQ(f.printer.finishes, 1);
    EXPECT_EQ(f.messageTexts(), std::vector<std::string>({std::string(kEnd) +
                                                           "\n印刷したページ: 1（a.gbr）　中止したページ: 2（b.gbr, c.gbr）"}));
    // The next job starts without the stop.
    f.ui.messages.clear();
    EXPECT_EQ(f.run().pagesPrinted, 3);
}
