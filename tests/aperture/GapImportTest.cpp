// GAP import: data lines as a table of cases, the header rule, the file-level effects on
// the table and the report of D codes that have no row.
#include "aperture/GapImport.h"

#include "aperture/ApertureFiles.h"
#include "platform/Errors.h"
#include "platform/ScriptedUi.h"
#include "platform/TextFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace perlido;
using perlido::test::TempDir;

// Every case runs through parseGapDataLine, and the expected row fits row = code − 9 for codes 10
// to 1000. For example, D0100 reads as 100, giving row 91. D9 gives row 0, meaning it has no row.
// The letter before the number is not checked, so X999 lands on row 990 like D999.
TEST(GapDataLine, ShapeWordsTokensAndSizes)
{
    // Fields are split at single blanks. In "D18  ROUND" the double blank makes token 1 empty, so
    // the shape is the unknown marker and token 3 is the literal "X". Which tokens form the size
    // depends on the shape word: ROUND keeps token 3 only, and RECTANGLE joins tokens 3 and 5 with
    // a dash.
    struct Case { const char* line; int row; const char* label; const char* shape; const char* size; } cases[] = {
        {"D10 ROUND X 0.5 Y 0.5", 1, "D10", "丸", "0.5"},
        {"D11 RECTANGLE X 1.2 Y 0.8 E", 2, "D11", "長方形", "1.2-0.8"},
        {"D12 THERMAL X 1.5 Y 1.0 E", 3, "D12", "サーマル×", "1.5-1.0-0.5"},
        {"D13 OBLONG X 2 Y 1 E", 4, "D13", "楕円形", "2-1"},
        {"D14 SQUARE X 1.27 Y 1.27", 5, "D14", "正方形", "1.27"},
        {"D15 DONUT X 1.5 Y 0.7", 6, "D15", "キリ穴", "1.5"},                // first size only
        {"D16 TARGET X 9 Y 9", 7, "D16", "トンボ", "**********"},
        {"D17 round X 0.5 Y 0.5", 8, "D17", "？？？？？", "0.5"},             // case-sensitive
        {"D18  ROUND X 0.3 Y 0.3", 9, "D18", "？？？？？", "X"},              // two blanks: empty word
        {"D19 ROUND  X 0.3 Y", 10, "D19", "丸", "0.3"},                      // blanks before token 3
        {"D20 RECTANGLE X 1.2 Y 0.8", 11, "D20", "長方形", "1.2-"},          // token 6 ends the line
        {"D21 ROUND X 0.5", 12, "D21", "丸", ""},                            // token 4 ends the line
        {"D22 ROUND X 0.5   ", 13, "D22", "丸", ""},                         // trailing blanks are cut first
        {"X999 ROUND X 0.1 Y 0.1", 990, "X999", "丸", "0.1"},                // any letter
        {"D0100 ROUND X 0.1 Y 0.1", 91, "D0100", "丸", "0.1"},
        {"D9 ROUND X 0.1 Y 0.1", 0, "D9", "丸", "0.1"},                      // no row
        {"D1000 ROUND X 0.1 Y 0.1", 991, "D1000", "丸", "0.1"},
    };
    for (const auto& c : cases) {
        // Each check streams the input line, so a failure names the case that broke.
        const GapLine g = parseGapDataLine(c.line);
        EXPECT_EQ(g.row, c.row) << c.line;
        EXPECT_EQ(g.label, c.label) << c.line;
        EXPECT_EQ(g.shape, c.shape) << c.line;
        EXPECT_EQ(g.size, c.size) << c.line;
    }
}

// A code that fails integer conversion throws PerlidoError, and its message quotes the text that
// was converted. With no blank in the line that text is empty, and a number too large for the
// integer type fails the same way as letters do.
TEST(GapDataLine, NonIntegerCodeGivesTheConversionMessage)
{
    struct Case { const char* line; const char* message; } cases[] = {
        {"", "'' は整数ではありません"},
        {"D10", "'' は整数ではありません"},                 // no blank: token 1 is empty
        {"! comment line", "'' は整数ではありません"},
        {"Dxx ROUND X 1 Y 1", "'xx' は整数ではありません"},
        {"D99999999999 ROUND X 1", "'99999999999' は整数ではありません"},
    };
    for (const auto& c : cases) {
        try {
            parseGapDataLine(c.line);
            ADD_FAILURE() << c.line;
        } catch (const PerlidoError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.line;
        }
    }
}

// The match is case-sensitive and may sit anywhere in the line, but any '!' in the line rules the
// header out.
TEST(GapDataLine, HeaderHoldsGapFileAndNoExclamationMark)
{
    EXPECT_TRUE(isGapHeaderLine("GAPFile 1.0"));
    EXPECT_TRUE(isGapHeaderLine("  xGAPFilex"));
    EXPECT_FALSE(isGapHeaderLine("! GAPFile"));
    EXPECT_FALSE(isGapHeaderLine("GAPfile"));
}

namespace {

// Each test gets a fresh temporary folder, an empty table and a UI with nothing scripted.
struct GapImportTest : ::testing::Test {
    TempDir dir;
    ApertureTable table;
    ScriptedUi ui;

    // Every call writes the same job.gap, so a later call replaces the file from an earlier one.
    std::string gap(const std::vector<std::string>& lines)
    {
        const std::string path = dir.file("job.gap");
        writeTextLines(path, lines);
        return path;
    }
};

}  // namespace

TEST_F(GapImportTest, ReplacesTheTableLaterLinesOverwriteAndMacroLinesStay)
{
    table.setShape(500, "丸");
    table.setSize(500, "1");
    table.appendMacroLine("M1");
    // The preamble line looks like data but comes before the header, so it is ignored; the '!'
    // line is not a header either. The second D10 line then overwrites row 1, so three lines count
    // as imported but only two rows hold data.
    const std::string path = gap({"preamble D10 ROUND", "! GAPFile not this", "GAPFile", "D10 ROUND X 0.5 Y 0.5",
                                  "D11 SQUARE X 1 Y 1", "D10 OBLONG X 2 Y 1 E"});
    const GapImportReport report = importGapFile(table, path);
    EXPECT_TRUE(report.headerFound);
    EXPECT_EQ(report.linesImported, 3);
    EXPECT_EQ(table.fileField(), path);
    EXPECT_EQ(table.caption(), path);
    EXPECT_EQ(table.shape(1), "楕円形");
    EXPECT_EQ(table.size(1), "2-1");
    EXPECT_EQ(table.shape(2), "正方形");
    // Row 500 was filled before the import and is now empty, which shows the import clears the
    // table before reading.
    EXPECT_EQ(table.shape(500), "");
    // The macro line added before the import is still there afterwards.
    EXPECT_EQ(table.macroCount(), 1);
    EXPECT_EQ(table.macroLine(1), "M1");
}

TEST_F(GapImportTest, NoHeaderImportsNothingAndCodesWithoutRowAreReportedOnce)
{
    table.setShape(3, "丸");
    // Without a header no line is imported, yet row 3, set before the call, is still cleared.
    EXPECT_FALSE(importGapFile(table, gap({"D10 ROUND X 1 Y 1"})).headerFound);
    EXPECT_EQ(table.shape(1), "");
    EXPECT_EQ(table.shape(3), "");

    std::vector<std::string> lines{"GAPFile", "D5 ROUND X 1 Y 1", "D10 ROUND X 1 Y 1"};
    for (int i = 0; i < 12; ++i) lines.push_back("D" + std::to_string(1000 + i) + " ROUND X 1 Y 1");
    const GapImportReport report = importGapReporting(table, ui, gap(lines));
    EXPECT_EQ(report.linesImported, 1);
    // Thirteen labels are skipped: D5, which maps to row 0, plus D1000 to D1011, whose rows lie
    // past the table. D10 is the only line imported.
    ASSERT_EQ(report.skippedLabels.size(), 13u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type, MsgType::Warning);
    // All skipped codes go into one warning. It lists the first ten labels in file order and then
    // an ellipsis.
    EXPECT_EQ(ui.messages[0].text, std::string(kGapSkippedMessage) +
                                       " D5 D1000 D1001 D1002 D1003 D1004 D1005 D1006 D1007 D1008 …");
    EXPECT_EQ(table.label(1), "D10");
    // The busy state set during the import is released when it returns.
    EXPECT_FALSE(ui.busy());
}

TEST_F(GapImportTest, ConversionFailureKeepsRowsReadSoFar)
{
    // The empty third line fails integer conversion, so the import throws before it reaches D11.
    const std::string path = gap({"GAPFile", "D10 ROUND X 0.5 Y 0.5", "", "D11 ROUND X 1 Y 1"});
    EXPECT_THROW(importGapFile(table, path), PerlidoError);
    // Rows written before the failure are kept, because nothing rolls them back.
    EXPECT_EQ(table.shape(1), "丸");
    EXPECT_EQ(table.shape(2), "");
}

TEST_F(GapImportTest, DialogCancelChangesNothingAndMissingFileFailsAfterClearing)
{
    table.setShape(1, "丸");
    // With no answer queued the open dialog is cancelled, the call returns no value and the table
    // is untouched.
    EXPECT_FALSE(importGapWithDialogs(table, ui).has_value());
    ASSERT_EQ(ui.openDialogsShown.size(), 1u);
    EXPECT_EQ(ui.openDialogsShown[0].title, kGapTitle);
    EXPECT_EQ(ui.openDialogsShown[0].filter, kGapFilter);
    EXPECT_EQ(table.shape(1), "丸");

    const std::string missing = dir.file("missing.gap");
    ui.openDialogAnswers.push_back(missing);
    try {
        importGapWithDialogs(table, ui);
        ADD_FAILURE();
    } catch (const PerlidoError& e) {
        EXPECT_EQ(std::string(e.what()), kFileNotFound);
    }
    // Once a file is chosen, the table is cleared and its file field set before the open fails, so
    // a missing file leaves an empty table that names it.
    EXPECT_EQ(table.shape(1), "");
    EXPECT_EQ(table.fileField(), missing);
    EXPECT_FALSE(ui.busy());
}

TEST_F(GapImportTest, ImportedTableSavesUnderTheGapNameAndLoadsBack)
{
    const std::string path = gap({"GAPFile", "D10 ROUND X 0.5 Y 0.5", "D12 THERMAL X 1.5 Y 1.0 E", "D999 TARGET X 1 Y 1"});
    importGapFile(table, path);
    // The proposed table name is the GAP file's base name with the extension changed to .apt.
    EXPECT_EQ(proposeTableFileName(table), "job.apt");
    const std::string apt = dir.file("job.apt");
    ASSERT_EQ(saveTableFile(table, ui, apt), TableSaveResult::TableOnly);
    EXPECT_EQ(table.caption(), "job.apt");

    ApertureTable loaded;
    loadTableFile(loaded, ui, apt);
    // Every row is compared, so both shape and size survive the save and the load.
    for (int row = 1; row <= ApertureTable::kRowCount; ++row) {
        EXPECT_EQ(loaded.shape(row), table.shape(row)) << row;
        EXPECT_EQ(loaded.size(row), table.size(row)) << row;
    }
    EXPECT_EQ(loaded.size(3), "1.5-1.0-0.5");
    EXPECT_EQ(loaded.shape(990), "トンボ");
}
