// Which format each file of a job is read in (by content, as chosen, or as the user answers),
// and what a job tells about a scale it had to fit to the page.
#include "TestSupport.h"

#include "gerber/Rs274xParameters.h"
#include "job/FileFormats.h"
#include "job/GerberJob.h"
#include "job/Placement.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

using namespace perlido;
using perlido::test::TempDir;

namespace {

const GerberFormat X = GerberFormat::RS274X;
const GerberFormat D = GerberFormat::RS274D;
const char* const kEnd = "ガーバー印刷が終了しました！";

const char* const kXFile = "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.2*%\nD10*\nX10000Y10000D02*\nX50000Y10000D01*\nM02*\n";
const char* const kDFile = "G04 plain*\nD10*\nX10000Y10000D02*\nX50000Y10000D01*\nM02*\n";

std::string question(const std::string& file) { return file + " は RS-274X 形式のファイルです。RS-274X として読みますか？"; }

}  // namespace

TEST(FileFormats, EachChoiceDecidesEveryFile)
{
    TempDir dir;
    GerberTab tab;
    tab.paths[1] = dir.write("x.gbr", kXFile);
    tab.paths[2] = dir.write("d.gbr", kDFile);
    tab.paths[3] = dir.file("gone.gbr");  // left to the job, which reports it
    struct Case {
        const char* name;
        FormatChoice choice;
        GerberFormat chosen;
        bool answerYes;
        GerberFormat x, d, gone;
        int questions;
    } cases[] = {
        {"auto reads by content", FormatChoice::Auto, D, true, X, D, D, 0},
        {"auto under RS274X chosen", FormatChoice::Auto, X, true, X, D, X, 0},
        {"ask, answered yes", FormatChoice::Ask, D, true, X, D, D, 1},
        {"ask, answered no", FormatChoice::Ask, D, false, D, D, D, 1},
        {"ask never asks under RS274X", FormatChoice::Ask, X, true, X, X, X, 0},
        {"as chosen: RS274D", FormatChoice::AsChosen, D, true, D, D, D, 0},
        {"as chosen: RS274X", FormatChoice::AsChosen, X, true, X, X, X, 0},
    };
    for (const Case& c : cases) {
        tab.formatChoice = c.choice;
        ScriptedUi ui;
        ui.answerYes = c.answerYes;
        const std::array<GerberFormat, 17> f = decideFileFormats(tab, c.chosen, ui);
        EXPECT_EQ(f[1], c.x) << c.name;
        EXPECT_EQ(f[2], c.d) << c.name;
        EXPECT_EQ(f[3], c.gone) << c.name;
        EXPECT_EQ(f[4], c.chosen) << c.name;  // an empty slot
        EXPECT_EQ(int(ui.messages.size()), c.questions) << c.name;
        if (c.questions == 1) {
            EXPECT_EQ(ui.messages[0].text, question(tab.paths[1])) << c.name;
            EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo) << c.name;
        }
    }
}

TEST(FileFormats, AFileInSeveralRowsIsAskedAboutOnce)
{
    TempDir dir;
    GerberTab tab;
    tab.formatChoice = FormatChoice::Ask;
    tab.paths[1] = tab.paths[4] = dir.write("x.gbr", kXFile);
    tab.paths[2] = dir.write("d.gbr", kDFile);
    ScriptedUi ui;
    const auto f = decideFileFormats(tab, D, ui);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(f[1], X);
    EXPECT_EQ(f[4], X);
    EXPECT_TRUE(mixedFormats(tab, f));  // one RS-274D file among them
    tab.paths[2].clear();
    EXPECT_FALSE(mixedFormats(tab, f));
    EXPECT_FALSE(mixedFormats(GerberTab(), f));
}

namespace {

// A job over files in a temporary folder with the real RS-274X parameter handling.
struct FormatJob {
    TempDir dir;
    GerberTab tab;
    GerberInFormat format;
    ApertureTable table;
    ScriptedUi ui;
    RecordingPrinter printer;

    FormatJob()
    {
        // Apertures for D10 ... D17, so that a file read as RS-274D asks nothing about them.
        for (int row = 1; row <= 8; ++row) {
            table.setShape(row, "丸");
            table.setSize(row, "0.2");
        }
    }
    GerberJobReport run()
    {
        Rs274xParameters params(table, format);
        params.setUi(&ui);
        return GerberJob(tab, format, table, ui, printer, params).run();
    }
    std::string title(std::size_t page) const
    {
        const std::vector<std::string> ops = printer.documents().at(page).canvas.dumpLines();
        return ops.empty() ? std::string() : ops[0];
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& m : ui.messages) out.push_back(m.text);
        return out;
    }
};

}  // namespace

TEST(FileFormats, AutoReadsAModernCadFileAsRs274xAndKeepsTheChosenFormat)
{
    FormatJob f;
    f.tab.formatChoice = FormatChoice::Auto;
    f.tab.paths[1] = test::example("rs274x/mm-top.gbr");
    const GerberJobReport report = f.run();
    ASSERT_EQ(report.outcome, GerberJobReport::Outcome::Finished) << report.error;
    ASSERT_EQ(report.pageMappings.size(), 1u);
    EXPECT_EQ(report.pageMappings[0].scale, 1.0f);
    EXPECT_NE(f.title(0).find("    Scale:  1\""), std::string::npos) << f.title(0);
    EXPECT_EQ(f.texts(), std::vector<std::string>({kEnd}));
    // The file's FS and MO held for the job only: the format is the user's again.
    EXPECT_EQ(f.format.decimalDigits, "3");
    EXPECT_EQ(f.format.format, D);
}

TEST(FileFormats, TheDesktopAsksAndReadsTheFileAsAnswered)
{
    for (bool yes : {true, false}) {
        FormatJob f;
        f.tab.formatChoice = FormatChoice::Ask;
        f.tab.paths[1] = test::example("rs274x/mm-top.gbr");
        f.ui.answerYes = yes;
        const GerberJobReport report = f.run();
        ASSERT_EQ(report.outcome, GerberJobReport::Outcome::Finished) << yes;
        ASSERT_FALSE(f.ui.messages.empty());
        EXPECT_EQ(f.ui.messages[0].text, question(f.tab.paths[1]));
        EXPECT_EQ(f.ui.messages[0].type, MsgType::Confirmation);
        EXPECT_EQ(f.format.format, D) << yes;
        ASSERT_EQ(report.pageMappings.size(), 1u);
        if (yes) {
            EXPECT_EQ(report.pageMappings[0].scale, 1.0f);
            EXPECT_EQ(f.texts().size(), 2u);  // the question and the end message
        } else {
            // Read as RS-274D in 3.3 digits the 60 x 40 mm board is tens of metres wide: the
            // fitted scale is told as a likely misread, during the job and in the end message.
            EXPECT_LT(report.pageMappings[0].scale, 0.01f);
            ASSERT_EQ(report.notices.size(), 1u);
            EXPECT_EQ(report.notices[0].rfind(f.tab.paths[1] + ": 用紙に合わせたスケールが ", 0), 0u)
                << report.notices[0];
            EXPECT_NE(report.notices[0].find("RS-274X"), std::string::npos);
            ASSERT_EQ(f.ui.messages.size(), 3u);
            EXPECT_EQ(f.ui.messages[1].text, report.notices[0]);
            EXPECT_EQ(f.ui.messages[1].type, MsgType::Warning);
            EXPECT_EQ(f.ui.messages[2].text, std::string(kEnd) + "\n" + report.notices[0]);
        }
    }
}

TEST(FileFormats, ForcedRs274dReadsAsBefore)
{
    FormatJob f;
    f.tab.formatChoice = FormatChoice::AsChosen;
    f.tab.paths[1] = test::example("rs274x/mm-top.gbr");
    const GerberJobReport report = f.run();
    ASSERT_EQ(report.pageMappings.size(), 1u);
    EXPECT_LT(report.pageMappings[0].scale, 0.01f);
    EXPECT_EQ(f.ui.messages[0].type, MsgType::Warning);  // no question, the tiny scale told
}

TEST(ScaleNotice, AGivenScaleChangedByFittingIsToldOnce)
{
    PlacementSettings given;
    given.scaleText = "2.50";
    PagePlacement fitted;
    fitted.fitted = true;
    fitted.scale = 0.73456f;
    EXPECT_EQ(scaleNotice("top.gbr", given, fitted), "top.gbr: 用紙に収まらないため、スケール 0.7346 で印刷しました（指定 2.50）");

    // Nothing to tell: the scale fitted, or a fit that came out at the given scale, or
    // automatic scale.
    PagePlacement asGiven;
    asGiven.scale = 2.5f;
    EXPECT_EQ(scaleNotice("top.gbr", given, asGiven), "");
    PagePlacement same = fitted;
    same.scale = 2.5f;
    EXPECT_EQ(scaleNotice("top.gbr", given, same), "");
    PlacementSettings automatic;
    automatic.scaleGiven = false;
    EXPECT_EQ(scaleNotice("top.gbr", automatic, fitted), "");

    // A fitted scale under 0.01 names the likely cause, under either mode.
    PagePlacement tiny = fitted;
    tiny.scale = 0.004f;
    const std::string told = scaleNotice("top.gbr", automatic, tiny);
    EXPECT_EQ(told.rfind("top.gbr: 用紙に合わせたスケールが 0.004 と極端に小さくなりました。", 0), 0u) << told;
    EXPECT_NE(scaleNotice("top.gbr", given, tiny).find("（指定 2.50）"), std::string::npos);

    // The fitting itself says whether it fitted.
    EXPECT_TRUE(choosePlacement(400, 300, 185, 272, true, 1, false, kGerberPlacement).fitted);
    EXPECT_FALSE(choosePlacement(250, 150, 185, 272, true, 1, false, kGerberPlacement).fitted);
    EXPECT_FALSE(choosePlacement(400, 300, 185, 272, true, 1, true, kGerberPlacement).fitted);
}

TEST(ScaleNotice, TheJobNamesTheFileOfTheLargestBoard)
{
    FormatJob f;
    f.tab.scaleText = "4";
    f.tab.paths[1] = f.dir.write("small.gbr", kDFile);  // 40 mm wide, no height
    f.tab.paths[2] = f.dir.write("big.gbr", "D10*X0Y0D02*X100000Y80000D01*M02*");
    const GerberJobReport report = f.run();
    ASSERT_EQ(report.outcome, GerberJobReport::Outcome::Finished) << report.error;
    ASSERT_EQ(report.notices.size(), 1u);
    EXPECT_EQ(report.notices[0].rfind(f.tab.paths[2] + ": 用紙に収まらないため、スケール ", 0), 0u)
        << report.notices[0];
    EXPECT_NE(report.notices[0].find("（指定 4）"), std::string::npos);
    const std::vector<std::string> texts = f.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], report.notices[0]);
    EXPECT_EQ(texts[1], std::string(kEnd) + "\n" + report.notices[0]);
}
