// The desktop program's command line: files sorted onto the tabs in the order given, the
// job options of perlido-print gerber overriding only what they name, and the errors.
#include "TestSupport.h"

#include "app/DesktopCommand.h"
#include "app/MainModel.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

namespace perlido {
namespace {

// The order of files on the command line decides their rows. Options change only the model fields
// they name and leave other values from the settings as they were.
TEST(DesktopCommand, FilesGoToTheirTabsInTheOrderGivenAndOptionsOverrideOnlyWhatTheyName)
{
    const DesktopCommandLine line = parseDesktopCommandLine(
        {"--preview", "--apt", test::example("board.apt"), "--no-title", "--unit=inch", test::example("board-top.gbr"),
         test::example("board-bottom.gbr"), test::example("board-mask.gbr"), test::example("drill/board.drl")});
    ASSERT_EQ(line.action, DesktopCommandLine::Action::Run) << line.error;
    EXPECT_TRUE(line.preview);
    EXPECT_FALSE(line.stacked);
    // --stacked implies preview even though --preview was not given.
    const DesktopCommandLine stacked = parseDesktopCommandLine({"--stacked", test::example("board.prm")});
    EXPECT_TRUE(stacked.preview);
    EXPECT_TRUE(stacked.stacked);

    MainModel model;
    // --no-title must clear printTitle, while scaleText stays "2.50" because no scale option was
    // given.
    model.gerber.scaleText = "2.50";  // as the settings file left it
    model.gerber.printTitle = true;
    ScriptedUi ui;
    applyDesktopCommandLine(line, model, ui);
    EXPECT_TRUE(ui.messages.empty());
    // Not sorted: bottom would come first by name.
    EXPECT_EQ(model.gerber.cell(1, GerberTab::ColFileName), "board-top.gbr");
    EXPECT_EQ(model.gerber.cell(2, GerberTab::ColFileName), "board-bottom.gbr");
    EXPECT_EQ(model.gerber.cell(3, GerberTab::ColFileName), "board-mask.gbr");
    // The one file with a drill extension goes to the drill tab, not to a Gerber row.
    ASSERT_EQ(model.drill.drillFiles.size(), 1u);
    EXPECT_FALSE(model.gerber.printTitle);
    EXPECT_EQ(model.gerber.scaleText, "2.50");
    EXPECT_EQ(model.gerberIn.unit, Unit::Inch);
    // --apt loads the example table, so row D10 holds the shape given there.
    EXPECT_EQ(model.apertures.shape(ApertureTable::rowOfDCode(10)), "丸");
}

// Drill files by their extension, whatever its case; everything else is a Gerber file.
TEST(DesktopCommand, DrillFilesAreKnownByTheirExtension)
{
    // Upper-case NC still counts as drill, and .txt is treated as a drill extension too.
    const DesktopCommandLine line = parseDesktopCommandLine(
        {"a.drl", "b.NC", "c.xnc", "d.drd", "e.tap", "f.gbr", "g.gtl", "h.xln", "i.cnc", "j.exc", "k.txt"});
    ASSERT_EQ(line.action, DesktopCommandLine::Action::Run) << line.error;
    EXPECT_EQ(line.drillFiles, (std::vector<std::string>{"a.drl", "b.NC", "c.xnc", "d.drd", "e.tap", "h.xln",
                                                         "i.cnc", "j.exc", "k.txt"}));
    EXPECT_EQ(line.gerberFiles, (std::vector<std::string>{"f.gbr", "g.gtl"}));
    // The help text names every one of them.
    for (const std::string& e : drillFileExtensions())
        EXPECT_NE(desktopUsageText().find(e + " "), std::string::npos) << e;
}

// Seventeen Gerber files overflow the fifteen rows. The first fifteen keep their order, and one
// warning reports the rest.
TEST(DesktopCommand, MoreThanFifteenGerberFilesKeepsTheFirstFifteenAndWarns)
{
    std::vector<std::string> args;
    for (int i = 1; i <= 17; ++i) args.push_back("f" + std::to_string(i) + ".gbr");
    MainModel model;
    ScriptedUi ui;
    applyDesktopCommandLine(parseDesktopCommandLine(args), model, ui);
    EXPECT_EQ(model.gerber.cell(15, GerberTab::ColFileName), "f15.gbr");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type, MsgType::Warning);
}

TEST(DesktopCommand, WrongCommandLines)
{
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // A bare --apt has no value to take. Only the Invalid action is checked for it, so its error
    // text is left open.
    const Case cases[] = {
        {{"--bogus"}, "不明なオプションです: --bogus"},
        {{"--unit", "feet"}, "--unit の値が正しくありません: feet"},
        {{"a.prm", "b.gbr"}, "印刷パラメータファイルとガーバーファイルは一緒に指定できません"},
        {{"--apt"}, nullptr},
    };
    for (const Case& c : cases) {
        const DesktopCommandLine line = parseDesktopCommandLine(c.args);
        EXPECT_EQ(line.action, DesktopCommandLine::Action::Invalid) << c.args[0];
        if (c.error) {
            EXPECT_EQ(line.error, c.error);
        }
    }
    EXPECT_EQ(parseDesktopCommandLine({"--help"}).action, DesktopCommandLine::Action::Help);
    // An empty argument list is a valid run with nothing to load.
    EXPECT_EQ(parseDesktopCommandLine({}).action, DesktopCommandLine::Action::Run);
}

}  // namespace
}  // namespace perlido
