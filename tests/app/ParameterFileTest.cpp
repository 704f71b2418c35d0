// Print parameter files: the 180-line layout, round trips, the missing-file rule and its
// guard against names that leave the parameter file's folder, and jobs whose files lie in
// other folders (copied beside the parameter file or named by full paths).
#include "TestSupport.h"

#include "app/ParameterFile.h"
#include "platform/Errors.h"
#include "platform/ScriptedUi.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

using namespace perlido;
using perlido::test::readFile;
using perlido::test::TempDir;

namespace {

GerberTab twoRowGrid(const TempDir& dir)
{
    GerberTab tab;
    tab.paths[1] = dir.write("top.gbr", "D10*");
    tab.paths[2] = dir.write("bottom.gbr", "D10*");
    tab.cell(1, GerberTab::ColFileName) = "top.gbr";
    tab.cell(2, GerberTab::ColFileName) = "bottom.gbr";
    tab.cell(1, GerberTab::ColMirror) = GerberTab::kYes;
    tab.cell(2, GerberTab::ColPolarity) = GerberTab::kNegative;
    tab.cell(1, GerberTab::ColSign1) = GerberTab::kMinus;
    tab.cell(1, GerberTab::ColMember1) = " 2";
    return tab;
}

const std::string kMissingTail = "のファイルがありません。ロードしたパラメータファイルと同じフォルダ内にこのファイルが必要です。処理を中止します。";

}  // namespace

TEST(ParameterFile, LinesGoColumnByColumn)
{
    TempDir dir;
    const std::vector<std::string> lines = parameterFileLines(twoRowGrid(dir));
    ASSERT_EQ(lines.size(), 180u);
    EXPECT_EQ(lines[0], "top.gbr");
    EXPECT_EQ(lines[1], "bottom.gbr");
    EXPECT_EQ(lines[30], " 要");        // column 3, row 1
    EXPECT_EQ(lines[46], "○");         // column 4, row 2
    EXPECT_EQ(lines[60], "－");         // column 5, row 1
    EXPECT_EQ(lines[75], " 2");         // column 6, row 1
    EXPECT_EQ(lines[179], "");
}

TEST(ParameterFile, RoundTripPointsThePathsIntoTheFileFolder)
{
    TempDir dir;
    const GerberTab saved = twoRowGrid(dir);
    const std::string prm = dir.file("job.prm");
    saveParameterFile(prm, saved);
    EXPECT_EQ(readFileBytes(prm).substr(0, 9), "top.gbr\r\n");

    GerberTab loaded;
    loaded.paths[5] = "/somewhere/else.gbr";  // a selection of five files before
    loaded.cell(5, GerberTab::ColFileName) = "else.gbr";
    ScriptedUi ui;
    EXPECT_EQ(loadParameterFile(prm, loaded, ui), ParameterLoadResult::Loaded);
    EXPECT_EQ(loaded.cells, saved.cells);
    EXPECT_EQ(loaded.paths[1], saved.paths[1]);
    EXPECT_EQ(loaded.paths[2], saved.paths[2]);
    EXPECT_EQ(loaded.paths[5], "") << "rows without a name get no path";
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(ui.busy());
}

TEST(ParameterFile, MissingOrOutsideFilesEmptyTheGrid)
{
    struct Case {
        const char* name;
        const char* firstLine;
    } cases[] = {
        {"moved away", "gone.gbr"},
        {"parent folder", "../top.gbr"},
        {"sub folder", "sub/top.gbr"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        GerberTab tab = twoRowGrid(dir);
        std::vector<std::string> lines = parameterFileLines(tab);
        lines[0] = c.firstLine;
        writeTextLines(dir.file("job.prm"), lines);
        ScriptedUi ui;
        EXPECT_EQ(loadParameterFile(dir.file("job.prm"), tab, ui), ParameterLoadResult::MissingGerberFile) << c.name;
        ASSERT_EQ(ui.messages.size(), 1u) << c.name;
        EXPECT_EQ(ui.messages[0].text, dir.path() + "/" + c.firstLine + kMissingTail) << c.name;
        EXPECT_EQ(ui.messages[0].type, MsgType::Error);
        EXPECT_EQ(tab.cell(2, GerberTab::ColFileName), "") << c.name;
        EXPECT_EQ(tab.paths[2], "") << c.name;
    }
}

TEST(ParameterFile, ShortLongAndMissingFiles)
{
    TempDir dir;
    dir.write("a.gbr", "D10*");
    // A file of 181 lines: the second block starts at column 1, row 1 and leaves the rest
    // empty.
    std::vector<std::string> lines(181);
    lines[0] = "a.gbr";
    lines[16] = "不要";
    lines[180] = "a.gbr";
    writeTextLines(dir.file("long.prm"), lines);
    GerberTab tab;
    ScriptedUi ui;
    EXPECT_EQ(loadParameterFile(dir.file("long.prm"), tab, ui), ParameterLoadResult::Loaded);
    EXPECT_EQ(tab.cell(1, GerberTab::ColFileName), "a.gbr");
    EXPECT_EQ(tab.cell(2, GerberTab::ColSingleOutput), "");

    // A truncated file: the missing lines are empty.
    dir.write("short.prm", "a.gbr\r\n\r\n");
    GerberTab shortTab;
    EXPECT_EQ(loadParameterFile(dir.file("short.prm"), shortTab, ui), ParameterLoadResult::Loaded);
    EXPECT_EQ(shortTab.paths[1], dir.path() + "/a.gbr");

    // A file that cannot be opened changes nothing.
    GerberTab untouched = twoRowGrid(dir);
    const auto before = untouched.cells;
    EXPECT_THROW(loadParameterFile(dir.file("none.prm"), untouched, ui), PerlidoError);
    EXPECT_EQ(untouched.cells, before);
}

TEST(ParameterFile, DialogsUseTheProgramsTitlesAndFilter)
{
    TempDir dir;
    ScriptedUi ui;
    ui.saveDialogAnswers.push_back(dir.file("x.prm"));
    EXPECT_TRUE(saveParametersWithDialog(twoRowGrid(dir), ui));
    ui.openDialogAnswers.push_back(std::nullopt);
    GerberTab tab;
    EXPECT_FALSE(loadParametersWithDialog(tab, ui));
    ASSERT_EQ(ui.saveDialogsShown.size(), 1u);
    ASSERT_EQ(ui.openDialogsShown.size(), 1u);
    EXPECT_EQ(ui.saveDialogsShown[0].title, "印刷ﾊﾟﾗﾒｰﾀの保存");
    EXPECT_EQ(ui.saveDialogsShown[0].fileName, std::optional<std::string>("*.prm"));
    EXPECT_EQ(ui.openDialogsShown[0].title, "印刷ﾊﾟﾗﾒｰﾀの選択");
    EXPECT_EQ(ui.openDialogsShown[0].filter, "印刷パラメータファイル (*.prm)|*.prm|すべてのファイル (*)|*");
    EXPECT_TRUE(fileExists(dir.file("x.prm")));
}

namespace {

// A job of three rows: one file beside the parameter file, two from another folder.
struct SpreadJob {
    TempDir prmDir, otherDir;
    GerberTab tab;
    std::string prm;
    SpreadJob()
    {
        prm = prmDir.file("job.prm");
        const std::string files[] = {prmDir.write("top.gbr", "D10*"), otherDir.write("bottom.gbr", "D11*"),
                                     otherDir.write("silk.gbr", "D12*")};
        tab.setFiles({files[0], files[1], files[2]}, 3);
        tab.cell(2, GerberTab::ColMirror) = GerberTab::kYes;
    }
};

}  // namespace

TEST(ParameterFile, FilesFromOtherFoldersAreCopiedBesideOrNamedByFullPath)
{
    // Cancel writes nothing.
    {
        SpreadJob job;
        ScriptedUi ui;
        ui.answers = {MsgResult::Cancel};
        EXPECT_FALSE(saveParameterFileAsking(job.prm, job.tab, ui));
        EXPECT_FALSE(fileExists(job.prm));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_NE(ui.messages[0].text.find(job.otherDir.file("bottom.gbr")), std::string::npos);
        EXPECT_NE(ui.messages[0].text.find("「job.prm」"), std::string::npos);
        EXPECT_EQ(ui.messages[0].text.find(job.prmDir.file("top.gbr")), std::string::npos)
            << "a file beside the parameter file is not in question";
    }
    // No: full paths for the others, the plain name for the file beside it; loading reads
    // the full paths as they stand.
    {
        SpreadJob job;
        ScriptedUi ui;
        ui.answers = {MsgResult::No};
        ASSERT_TRUE(saveParameterFileAsking(job.prm, job.tab, ui));
        const std::vector<std::string> lines = readTextLines(job.prm);
        EXPECT_EQ(lines[0], "top.gbr");
        EXPECT_EQ(lines[1], job.otherDir.file("bottom.gbr"));
        EXPECT_FALSE(fileExists(job.prmDir.file("bottom.gbr")));

        GerberTab loaded;
        EXPECT_EQ(loadParameterFile(job.prm, loaded, ui), ParameterLoadResult::Loaded);
        EXPECT_EQ(loaded.paths[1], job.prmDir.file("top.gbr"));
        EXPECT_EQ(loaded.paths[2], job.otherDir.file("bottom.gbr"));
        EXPECT_EQ(loaded.cell(2, GerberTab::ColFileName), "bottom.gbr");
        EXPECT_EQ(loaded.cell(2, GerberTab::ColMirror), GerberTab::kYes);

        // A file of that name put beside the parameter file is taken first.
        job.prmDir.write("bottom.gbr", "D13*");
        EXPECT_EQ(loadParameterFile(job.prm, loaded, ui), ParameterLoadResult::Loaded);
        EXPECT_EQ(loaded.paths[2], job.prmDir.file("bottom.gbr"));
    }
    // Yes: copies beside it, and plain names. A different file already of that name there
    // is kept, and its row keeps the full path (the user is told); an identical one is used.
    {
        SpreadJob job;
        const std::string clash = job.prmDir.write("silk.gbr", "something else");
        ScriptedUi ui;
        ui.answers = {MsgResult::Yes};
        ASSERT_TRUE(saveParameterFileAsking(job.prm, job.tab, ui));
        EXPECT_EQ(readFile(job.prmDir.file("bottom.gbr")), "D11*");
        EXPECT_EQ(readFile(clash), "something else");
        const std::vector<std::string> lines = readTextLines(job.prm);
        EXPECT_EQ(lines[1], "bottom.gbr");
        EXPECT_EQ(lines[2], job.otherDir.file("silk.gbr"));
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[1].type, MsgType::Information);
        EXPECT_NE(ui.messages[1].text.find(job.otherDir.file("silk.gbr")), std::string::npos);

        ui.answers = {MsgResult::Yes};
        ASSERT_TRUE(saveParameterFileAsking(job.prm, job.tab, ui));
        EXPECT_EQ(readTextLines(job.prm)[1], "bottom.gbr") << "the copy made before is the same file";
    }
}

TEST(ParameterFile, StoredFullPathFoundNowhereEmptiesTheGrid)
{
    for (const std::string stored : {std::string("/no/such/folder/gone.gbr"), std::string("C:\\board\\gone.gbr")}) {
        TempDir dir;
        GerberTab tab = twoRowGrid(dir);
        std::vector<std::string> lines = parameterFileLines(tab);
        lines[1] = stored;
        writeTextLines(dir.file("job.prm"), lines);
        ScriptedUi ui;
        EXPECT_EQ(loadParameterFile(dir.file("job.prm"), tab, ui), ParameterLoadResult::MissingGerberFile);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, stored + kMissingStoredFileMessage);
        EXPECT_EQ(tab.paths[1], "");

        // The same line finds the file by its last part beside the parameter file.
        dir.write("gone.gbr", "D10*");
        EXPECT_EQ(loadParameterFile(dir.file("job.prm"), tab, ui), ParameterLoadResult::Loaded) << stored;
        EXPECT_EQ(tab.paths[2], dir.file("gone.gbr"));
    }
}
