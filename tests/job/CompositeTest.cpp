// Composite pages: which files are drawn onto a row's page, in which order and colours,
// negative pages with their background, image polarity and mirroring.
#include "JobFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace perlido;
using perlido::test::TempDir;
using Lines = std::vector<std::string>;

namespace {

// The values keep red in the low byte, so row 1's pen dumps as "0000FF" and row 2's as "FF0000" in
// the expected colours below.
constexpr Colour kRed = 0x0000FF, kBlue = 0xFF0000, kLime = 0x00FF00;

struct Composite : perlido::test::GerberJobFixture {
    // Five files, each one round flash of its own place: file r flashes at (r * 10, r * 10) mm.
    Composite()
    {
        table.setShape(1, "丸");
        table.setSize(1, "1");
        for (int r = 1; r <= 5; ++r) {
            const std::string v = std::to_string(r * 10000);
            // For r = 2 this writes f2.gbr holding "D10*X20000Y20000D03*", the flash at (20, 20)
            // mm.
            tab.paths[std::size_t(r)] = dir.write("f" + std::to_string(r) + ".gbr", "D10*X" + v + "Y" + v + "D03*");
            tab.cell(r, GerberTab::ColFileName) = "f" + std::to_string(r) + ".gbr";
            tab.cell(r, GerberTab::ColSingleOutput) = GerberTab::kNo;  // only the rows a case names
        }
        // Rows 4 and 5 get no colour entry, and the colour-mode cases draw only rows 1 and 3.
        tab.rowColours[1] = kRed;
        tab.rowColours[2] = kBlue;
        tab.rowColours[3] = kLime;
        tab.printTitle = false;
    }
    // Marks a row for printing, since the constructor set every row to not print.
    void print(int row) { tab.cell(row, GerberTab::ColSingleOutput) = GerberTab::kYes; }
    // Fills a member slot. The sign goes in the column just before the member's number, and the
    // number is text with a leading space, as the cases pass it.
    void member(int row, int column, const char* sign, const char* number)
    {
        tab.cell(row, column - 1) = sign;
        tab.cell(row, column) = number;
    }

    // The colours of the flashes of a printed document, in painting order, and its first
    // operation when that is the negative background.
    static Lines flashColours(const RecordedDocument& doc)
    {
        Lines out;
        for (const std::string& op : doc.canvas.dumpLines()) {
            // rfind at position 0 is a prefix test. The six characters after "pen=" are the pen's
            // hex colour.
            if (op.rfind("Ellipse", 0) == 0) out.push_back(op.substr(op.find("pen=") + 4, 6));
            // A rectangle appears here only as a negative page's background, so it is tagged to
            // tell it apart from flashes.
            if (op.rfind("Rectangle", 0) == 0) out.push_back("background " + op.substr(op.find("pen=") + 4, 6));
        }
        return out;
    }
};

}  // namespace

// Each case sets up a fresh fixture, then checks the flash colours of every printed document and
// the status lines in order.
TEST(Composite, MembersColoursAndOrder)
{
    struct Case {
        const char* name;
        std::function<void(Composite&)> setUp;
        std::vector<Lines> pages;  // per printed document: background and flash colours
        // Every status line the job reported, in order. A skipped or unreached member adds none.
        Lines statuses;
    } cases[] = {
        {"mono positive, a subtracted member paints white",
         [](Composite& c) { c.print(2); c.member(2, GerberTab::ColMember1, "－", " 5"); },
         {{"000000", "FFFFFF"}}, {"f2.gbrを印刷中です", "f5.gbrを合成中です"}},
        {"a row not to be printed takes its members with it",
         [](Composite& c) { c.print(2); c.tab.cell(1, GerberTab::ColSingleOutput) = GerberTab::kNo;
                            // Row 1 is not printed, so its member row 3 is never drawn. Only row
                            // 2's single flash appears.
                            c.member(1, GerberTab::ColMember1, "＋", " 3"); },
         {{"000000"}}, {"f2.gbrを印刷中です"}},
        {"a gap in the member columns ends the page",
         [](Composite& c) { c.print(1); c.member(1, GerberTab::ColMember1, "＋", " 2");
                            // Member 2 is left empty, so member 3 is never reached and f3 appears
                            // in no status.
                            c.member(1, GerberTab::ColMember3, "＋", " 3"); },
         {{"000000", "000000"}}, {"f1.gbrを印刷中です", "f2.gbrを合成中です"}},
        {"a member without a sign ends the page",
         [](Composite& c) { c.print(1); c.member(1, GerberTab::ColMember1, "", " 2"); },
         {{"000000"}}, {"f1.gbrを印刷中です"}},
        {"a member without a path is skipped",
         [](Composite& c) { c.print(1); c.tab.paths[4].clear(); c.member(1, GerberTab::ColMember1, "＋", " 4");
                            // Row 4's path is cleared, so f4 gets no status and no flash, yet
                            // member 2 after it is still drawn.
                            c.member(1, GerberTab::ColMember2, "＋", " 3"); },
         {{"000000", "000000"}}, {"f1.gbrを印刷中です", "f3.gbrを合成中です"}},
        {"colour mode: a member is drawn in its own row's colour",
         [](Composite& c) { c.tab.colourMode = true; c.print(1); c.member(1, GerberTab::ColMember1, "＋", " 3"); },
         {{"0000FF", "00FF00"}}, {"f1.gbrを印刷中です", "f3.gbrを合成中です"}},
        {"negative colour page: background in the row colour, drawing white",
         [](Composite& c) { c.tab.colourMode = true; c.print(1); c.tab.cell(1, GerberTab::ColPolarity) = "○";
                            // The polarity cell makes the page negative: the background takes row
                            // 1's colour and both flashes paint white.
                            c.member(1, GerberTab::ColMember1, "＋", " 3"); },
         {{"background 0000FF", "FFFFFF", "FFFFFF"}}, {"f1.gbrを印刷中です", "f3.gbrを合成中です"}},
        {"each printed row is its own page",
         [](Composite& c) { c.print(1); c.print(3); c.member(3, GerberTab::ColMember1, "＋", " 1"); },
         {{"000000"}, {"000000", "000000"}},
         {"f1.gbrを印刷中です", "f3.gbrを印刷中です", "f1.gbrを合成中です"}},
    };
    for (const Case& c : cases) {
        // A new fixture for every case keeps one case's setup from reaching the next.
        Composite job;
        c.setUp(job);
        const GerberJobReport report = job.run();
        EXPECT_EQ(report.outcome, GerberJobReport::Outcome::Finished) << c.name;
        const auto docs = job.printer.printedDocuments();
        // An ASSERT failure returns from the whole test, so the cases after it are not run.
        ASSERT_EQ(docs.size(), c.pages.size()) << c.name;
        for (std::size_t i = 0; i < docs.size(); ++i) EXPECT_EQ(Composite::flashColours(*docs[i]), c.pages[i]) << c.name;
        EXPECT_EQ(job.ui.statuses, c.statuses) << c.name;
    }
}

TEST(Composite, CancelledMemberAbandonsThePageAndTheNextRowStartsAfresh)
{
    Composite job;
    job.print(1);
    job.print(2);
    job.member(1, GerberTab::ColMember1, "＋", " 3");
    job.member(2, GerberTab::ColMember1, "＋", " 3");
    // The cancel fires at the first row's member, so the first document is aborted. The second row
    // reports the same status, yet its page must still end with both flashes.
    job.ui.cancelWhenStatus = "f3.gbrを合成中です";
    job.run();
    // documents() includes the aborted document, unlike printedDocuments() used elsewhere.
    ASSERT_EQ(job.printer.documents().size(), 2u);
    EXPECT_EQ(job.printer.documents()[0].state, RecordedDocument::State::Aborted);
    EXPECT_EQ(job.printer.documents()[1].state, RecordedDocument::State::Ended);
    EXPECT_EQ(Composite::flashColours(job.printer.documents()[1]), Lines({"000000", "000000"}));
}

TEST(Composite, ImageNegativeMakesPagesNegativeExceptPositiveRows)
{
    Composite job;
    job.format.format = GerberFormat::RS274X;
    // Clearing rows 4 and 5 leaves three files, and so three pages.
    job.tab.paths[4].clear();
    job.tab.paths[5].clear();
    // The smallest file declares the format and a negative image.
    job.tab.paths[1] = job.dir.write("neg.gbr", "%FSLAX33Y33*%%MOMM*%%IPNEG*%\nD10*X10000Y10000D03*");
    // The G04 comment line makes these files longer than neg.gbr, so that one stays the smallest.
    for (int r = 2; r <= 3; ++r)
        job.tab.paths[std::size_t(r)] = job.dir.write(
            "f" + std::to_string(r) + "x.gbr",
            "%FSLAX33Y33*%\n%MOMM*%\nG04 a longer file than the first*\nD10*X20000Y20000D03*");
    job.table.setShape(1, "丸");
    job.print(1);
    job.print(2);
    job.print(3);
    // Row 3 is marked positive, so its page must start without a background.
    job.tab.cell(3, GerberTab::ColPolarity) = GerberTab::kPositive;
    job.run();
    const auto docs = job.printer.printedDocuments();
    ASSERT_EQ(docs.size(), 3u);
    // RS-274X empties the table; the flashes ask about D10 and go on with size 0, so only
    // the background tells the pages apart.
    EXPECT_EQ(Composite::flashColours(*docs[0]).front(), "background 000000");
    EXPECT_EQ(Composite::flashColours(*docs[1]).front(), "background 000000");
    // rfind at 0 not matching means the first operation is a flash, not a background.
    EXPECT_NE(Composite::flashColours(*docs[2]).front().rfind("background", 0), 0u);
}

TEST(Composite, MirrorOfTheRowAppliesToItsMembers)
{
    // Returns the centre Y of the index-th ellipse in painting order; for example, "Ellipse 100
    // 200 140 240" gives 220. at() throws if there are fewer flashes.
    auto flashY = [](const RecordedDocument& doc, std::size_t index) {
        std::vector<int> ys;
        for (const std::string& op : doc.canvas.dumpLines())
            if (op.rfind("Ellipse", 0) == 0) {
                int x1, y1, x2, y2;
                std::sscanf(op.c_str(), "Ellipse %d %d %d %d", &x1, &y1, &x2, &y2);
                ys.push_back((y1 + y2) / 2);
            }
        return ys.at(index);
    };
    Composite plain, mirrored;
    for (Composite* c : {&plain, &mirrored}) {
        c->print(1);
        c->member(1, GerberTab::ColMember1, "＋", " 2");
        c->tab.cell(2, GerberTab::ColMirror) = GerberTab::kNo;  // the member's own cell is not read
    }
    // Only the printed row's mirror cell differs between the two runs.
    mirrored.tab.cell(1, GerberTab::ColMirror) = GerberTab::kYes;
    plain.run();
    mirrored.run();
    const RecordedDocument& p = *plain.printer.printedDocuments().at(0);
    const RecordedDocument& m = *mirrored.printer.printedDocuments().at(0);
    // Unmirrored, the member (higher Y on the board) lies higher on the page; mirrored, lower.
    EXPECT_LT(flashY(p, 1), flashY(p, 0));
    // Index 0 is row 1's own flash at (10, 10) mm, and index 1 is member f2's flash at (20, 20)
    // mm.
    EXPECT_GT(flashY(m, 1), flashY(m, 0));
}
