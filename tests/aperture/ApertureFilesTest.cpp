// Aperture table and macro library files: records and byte cutting, the library name
// rule, library lines, and the load and save commands with their dialogs and messages.
#include "aperture/ApertureFiles.h"

#include "platform/Errors.h"
#include "platform/ScriptedUi.h"
#include "platform/TextFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace perlido;
using perlido::test::TempDir;
using Lines = std::vector<std::string>;

namespace {

// Each test gets a fresh temporary folder, an empty table and a scripted user, so files, dialogs
// and messages never carry over between tests.
struct ApertureFilesTest : ::testing::Test {
    TempDir dir;
    ApertureTable table;
    ScriptedUi ui;

    // Resetting the count first makes the store hold exactly these lines, numbered from 1 in the
    // given order.
    void setMacroLines(const Lines& lines)
    {
        table.resetMacroCount();
        for (const auto& line : lines) table.appendMacroLine(line);
    }
    Lines macroLines() const
    {
        // Macro lines are numbered from 1 to macroCount(), so the loop runs inclusive.
        Lines lines;
        for (int i = 1; i <= table.macroCount(); ++i) lines.push_back(table.macroLine(i));
        return lines;
    }
    // A table file whose row 1 is a macro shape, written by the program itself.
    std::string writeMacroTable(const std::string& name)
    {
        // writeTableRecords writes only the records and no library, so each test decides for
        // itself whether a .lib file sits beside the table.
        ApertureTable t;
        t.setShape(1, "Macro 1");
        t.setSize(1, "**********");
        const std::string path = dir.file(name);
        writeTableRecords(t, path);
        return path;
    }
};

std::string record(const std::string& shape, const std::string& size)
{
    // Lays out one record the way the tests expect it on disk: byte 0 holds the shape length, and
    // the shape follows from byte 1. Byte 16 holds the size length, and the size follows from byte
    // 17. All other bytes stay zero. Callers keep the shape within 15 bytes and the size within
    // 20.
    std::string r(kTableRecordSize, '\0');
    r[0] = char(shape.size());
    r.replace(1, shape.size(), shape);
    r[16] = char(size.size());
    r.replace(17, size.size(), size);
    return r;
}

}  // namespace

TEST(ApertureFileNames, LibraryNameTakesTheFirstDotOfTheFullPath)
{
    struct Case { const char* table; const char* library; } cases[] = {
        {"/pcb/board.apt", "/pcb/board.lib"},
        {"/pcb.old/board.apt", "/pcb.lib"},     // folder names count
        {"/pcb/board", "/pcb/board.lib"},
        {"/pcb/board.top.apt", "/pcb/board.lib"},
        {"/pcb/board.", "/pcb/board.lib"},
    };
    // Everything from the first '.' in the whole path onward is replaced by ".lib", and a path
    // with no dot just gets ".lib" appended. For example, "/pcb/board.top.apt" keeps "/pcb/board".
    for (const auto& c : cases) EXPECT_EQ(macroLibraryName(c.table), c.library) << c.table;
    // "." is dropped and "x/.." cancels out, leaving "/pcb/board.apt".
    EXPECT_EQ(fullPath("/pcb/./x/../board.apt"), "/pcb/board.apt");
    EXPECT_EQ(fileNamePart("/t/job.apt"), "job.apt");
}

TEST_F(ApertureFilesTest, EmptyTableIs36630ZeroBytesAndLoadsWithoutLibrary)
{
    const std::string path = dir.file("empty.apt");
    // A row is set before clearAll so that the zero output shows clearAll really empties rows, not
    // just that the table was new.
    table.setShape(5, "丸");
    table.clearAll();
    ASSERT_EQ(saveTableFile(table, ui, path), TableSaveResult::TableOnly);
    // The output is 990 records of 37 bytes each (990 × 37 = 36630), all zero because every length
    // byte and field is empty.
    EXPECT_EQ(test::readFile(path), std::string(36630, '\0'));

    ApertureTable loaded;
    // Row 1 is filled before the load so that the empty result shows the load clears rows that the
    // file leaves empty.
    loaded.setShape(1, "丸");
    EXPECT_EQ(loadTableFile(loaded, ui, path), TableLoadResult::TableOnly);
    EXPECT_EQ(loaded.shape(1), "");
    EXPECT_EQ(loaded.fileField(), path);
    // This table has no macro rows, and the load opens no library dialog and shows no message.
    EXPECT_TRUE(ui.openDialogsShown.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ApertureFilesTest, RecordsRoundTripWithFieldsCutInCodePage932Bytes)
{
    const std::string size24 = "1.2345678901234567890123";
    table.setShape(1, "丸");
    table.setSize(1, "0.8");
    table.setShape(2, "長方形");
    // The size field is 20 bytes wide, so a 25-byte text loses its last 5 bytes.
    table.setSize(2, size24 + "4");                   // 25 bytes: comes back as 20
    // The shape field is 15 bytes wide. Cutting at 15 would split a two-byte character, so only 14
    // bytes (7 characters) are kept, as the checks at 439 and 447 show.
    table.setShape(3, "楕円ドーナツ楕円ドーナツ");   // 24 bytes: 14 bytes, no half character
    table.setSize(3, "1-2-0.3");
    table.setShape(990, "Macro 12");
    table.setSize(990, "**********");
    const std::string path = dir.file("t.apt");
    writeTableRecords(table, path);

    const std::string bytes = test::readFile(path);
    ASSERT_EQ(bytes.size(), 36630u);
    // The first 37 bytes are exactly row 1's record as record() would build it, which pins the
    // layout and the byte form of the shape text.
    EXPECT_EQ(bytes.substr(0, 37), record("\x8A\xDB", "0.8"));
    EXPECT_EQ(bytes[2 * 37], 14);                      // row 3's shape length
    // Offset 15 of row 3's record is the last byte of its 15-byte shape field; it stays zero
    // because the cut text ended at 14.
    EXPECT_EQ(bytes[2 * 37 + 15], '\0');               // the byte after the cut text

    ApertureTable loaded;
    EXPECT_TRUE(readTableRecords(loaded, path));
    EXPECT_EQ(loaded.shape(1), "丸");
    EXPECT_EQ(loaded.size(1), "0.8");
    EXPECT_EQ(loaded.size(2), size24.substr(0, 20));
    EXPECT_EQ(loaded.shape(3), "楕円ドーナツ楕");
    EXPECT_EQ(loaded.shape(990), "Macro 12");
    EXPECT_EQ(loaded.size(990), "**********");
    EXPECT_EQ(loaded.shape(4), "");
}

TEST_F(ApertureFilesTest, LengthBytesBeyondTheirFieldAreClampedAndExtraBytesIgnored)
{
    // Every record is filled with 'A' and then given length bytes of 255 and 200, both wider than
    // their fields (15 and 20).
    std::string r(kTableRecordSize, 'A');
    r[0] = char(255);
    r[16] = char(200);
    std::string bytes;
    for (int i = 0; i < ApertureTable::kRowCount; ++i) bytes += r;
    const std::string path = dir.write("odd.apt", bytes + "trailing bytes");
    // Reading clamps each length to its field width, so rows read as 15 and 20 'A's. The bytes
    // after the 990th record are never looked at.
    readTableRecords(table, path);
    EXPECT_EQ(table.shape(1), std::string(15, 'A'));
    EXPECT_EQ(table.size(990), std::string(20, 'A'));
}

TEST_F(ApertureFilesTest, ShortFileStopsAtTheFirstIncompleteRecord)
{
    table.setShape(700, "丸");
    setMacroLines({"OLD", "END"});
    const std::string path =
        dir.write("short.apt", record("Macro 1", "**********") + record("\x8A\xDB", "0.5") + "\x03" "abc");
    dir.write("short.lib", "%NEW*\r\n%\r\n");
    try {
        loadTableFile(table, ui, path);
        ADD_FAILURE() << "a short file loaded";
    } catch (const PerlidoError& e) {
        // The error carries the table's path as its context, which lets a message name the file.
        EXPECT_STREQ(e.what(), kReadPastEnd);
        EXPECT_EQ(e.context(), path);
    }
    // By the time of the throw, the path field is already set and rows 1 and 2 are already filled.
    // Row 700, set before the load, is empty, so the table is cleared before reading starts.
    EXPECT_EQ(table.fileField(), path);
    EXPECT_EQ(table.shape(1), "Macro 1");
    EXPECT_EQ(table.size(2), "0.5");
    EXPECT_EQ(table.shape(3), "");
    EXPECT_EQ(table.shape(700), "");                    // cleared before reading
    // short.lib sits beside the table and row 1 is a macro, yet the old lines remain: the throw
    // stops the load before any library read.
    EXPECT_EQ(macroLines(), (Lines{"OLD", "END"}));     // no library read
    // The busy indicator is released even though the load ends by throwing.
    EXPECT_FALSE(ui.busy());
}

TEST_F(ApertureFilesTest, LibraryLinesOfTheExampleAndBack)
{
    setMacroLines({"M1", "1,1,0.5,0,0", "END", "M2", "END"});
    const std::string lib = dir.file("m.lib");
    writeMacroLibrary(table, lib);
    // A name line becomes "%name*", a body line gets a trailing '*', and END becomes a lone "%",
    // each ending in CR LF. Five store lines therefore give five file lines.
    EXPECT_EQ(test::readFile(lib), "%M1*\r\n1,1,0.5,0,0*\r\n%\r\n%M2*\r\n%\r\n");

    ApertureTable loaded;
    readMacroLibrary(loaded, lib);
    EXPECT_EQ(loaded.macroCount(), 5);
    // Reading a library sets libraryLoaded as well as the lines.
    EXPECT_TRUE(loaded.libraryLoaded());
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(loaded.macroLine(i), table.macroLine(i)) << i;
}

TEST(ApertureMacroLines, FileLineConversion)
{
    struct Case { const char* file; const char* entry; } cases[] = {
        {"%", "END"}, {"%THERM1*", "THERM1"}, {"1,1,$1,0,0*", "1,1,$1,0,0"},
        {"%X", ""}, {"*", ""}, {"", ""}, {"7,0,0,1,0.8,0.1,45", "7,0,0,1,0.8,0.1,4"},
        {"%円*", "円"}, {"1,円", "1,"},                 // characters, not bytes
    };
    // As the cases show, a lone "%" becomes END. Otherwise a leading '%' and the last character
    // are removed, whatever that character is, counted in characters. So "%X" gives "", "…,45"
    // gives "…,4", and "1,円" gives "1,".
    for (const auto& c : cases) EXPECT_EQ(macroLineFromFile(c.file), c.entry) << c.file;
}

TEST_F(ApertureFilesTest, LoadReadsTheLibraryNamedAfterTheTable)
{
    const std::string path = writeMacroTable("board.apt");
    // The table is board.apt, so the name rule looks for board.lib beside it. The last "%" has no
    // line end and still reads as END.
    dir.write("board.lib", "%M1*\r\n1,1,0.5,0,0*\r\n%");
    EXPECT_EQ(loadTableFile(table, ui, path), TableLoadResult::WithLibrary);
    EXPECT_EQ(macroLines(), (Lines{"M1", "1,1,0.5,0,0", "END"}));
    EXPECT_TRUE(table.libraryLoaded());
    EXPECT_TRUE(ui.openDialogsShown.empty());
    EXPECT_FALSE(ui.busy());
    // busyCalls above zero shows the indicator was used; busy() being false shows it was released.
    EXPECT_GT(ui.busyCalls, 0);
}

TEST_F(ApertureFilesTest, MissingLibraryAndCancelledDialogKeepThePreviousMacroLines)
{
    setMacroLines({"KEEP", "1,1,1,0,0", "END"});
    // The flag is set beforehand so that its going false below is caused by the failed library
    // read.
    table.setLibraryLoaded(true);
    const std::string path = writeMacroTable("board.apt");

    // No board.lib exists and no dialog answer is queued, so the dialog counts as cancelled. The
    // load still finishes as LibraryNotRead rather than throwing.
    EXPECT_EQ(loadTableFile(table, ui, path), TableLoadResult::LibraryNotRead);
    ASSERT_EQ(ui.openDialogsShown.size(), 1u);
    EXPECT_EQ(ui.openDialogsShown[0].title, "ｱﾊﾟｰﾁｬﾏｸﾛﾌｧｲﾙの選択");
    EXPECT_EQ(ui.openDialogsShown[0].filter, "Aperture Macro Files(*.lib)|*.lib|All Files(*.*)|*.*");
    // An empty file name is proposed here, unlike the table dialog at 578, which leaves the name
    // unset.
    EXPECT_EQ(ui.openDialogsShown[0].fileName, std::optional<std::string>(""));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "ｱﾊﾟｰﾁｬﾏｸﾛﾌｧｲﾙの読込みがされませんでした。");
    EXPECT_EQ(ui.messages[0].type, MsgType::Error);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
    // The old lines stay, but the loaded flag is cleared and the table rows from the file are kept
    // (row 1 below).
    EXPECT_EQ(macroLines(), (Lines{"KEEP", "1,1,1,0,0", "END"}));
    EXPECT_FALSE(table.libraryLoaded());
    EXPECT_EQ(table.shape(1), "Macro 1");
}

TEST_F(ApertureFilesTest, MissingLibraryChosenInTheDialog)
{
    const std::string path = writeMacroTable("board.apt");
    // The dialog answer points to a library under another name. Bare LF line ends are read too.
    ui.openDialogAnswers.push_back(dir.write("elsewhere.lib", "%A*\n%\n"));
    EXPECT_EQ(loadTableFile(table, ui, path), TableLoadResult::WithLibrary);
    EXPECT_EQ(macroLines(), (Lines{"A", "END"}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ApertureFilesTest, LibraryLongerThanTheStoreStopsWithTheLinesThatFit)
{
    const std::string path = writeMacroTable("big.apt");
    std::string lib;
    // 1200 name lines, each "%L<n>*", more than the store can hold.
    for (int i = 1; i <= 1200; ++i) lib += "%L" + std::to_string(i) + "*\r\n";
    dir.write("big.lib", lib);
    try {
        loadTableFile(table, ui, path);
        ADD_FAILURE() << "1200 library lines were accepted";
    } catch (const PerlidoError& e) {
        EXPECT_EQ(e.what(), ApertureTable::macroLinesFullMessage());
    }
    EXPECT_EQ(table.macroCount(), ApertureTable::kMacroLineCapacity);
    EXPECT_EQ(table.macroLine(999), "L999");
}

TEST_F(ApertureFilesTest, LoadDialogCancelledChangesNothing)
{
    table.setShape(1, "丸");
    table.setFileField("/x/old.apt");
    // No open answer is queued, so the dialog is cancelled, and neither the rows nor the path
    // field change.
    EXPECT_EQ(loadTableWithDialogs(table, ui), TableLoadResult::Cancelled);
    ASSERT_EQ(ui.openDialogsShown.size(), 1u);
    EXPECT_EQ(ui.openDialogsShown[0].title, "ｱﾊﾟｰﾁｬﾃｰﾌﾞﾙの選択");
    EXPECT_EQ(ui.openDialogsShown[0].filter, "アパーチャテーブルファイル (*.apt)|*.apt|すべてのファイル (*)|*");
    EXPECT_FALSE(ui.openDialogsShown[0].fileName.has_value());  // as last used
    EXPECT_EQ(table.shape(1), "丸");
    EXPECT_EQ(table.fileField(), "/x/old.apt");
}

TEST_F(ApertureFilesTest, SaveProposalAndCaption)
{
    // An unsaved table proposes "*.apt" and keeps its caption.
    const std::string first = dir.file("first.apt");
    ui.saveDialogAnswers.push_back(first);
    // The queued answer is the path the dialog returns, so the save goes to first.
    EXPECT_EQ(saveTableWithDialogs(table, ui), TableSaveResult::TableOnly);
    ASSERT_EQ(ui.saveDialogsShown.size(), 1u);
    EXPECT_EQ(ui.saveDialogsShown[0].title, "ｱﾊﾟｰﾁｬﾃｰﾌﾞﾙの保存");
    EXPECT_EQ(ui.saveDialogsShown[0].filter, "アパーチャテーブルファイル (*.apt)|*.apt|すべてのファイル (*)|*");
    EXPECT_EQ(ui.saveDialogsShown[0].defaultExtension, std::optional<std::string>("apt"));
    EXPECT_EQ(ui.saveDialogsShown[0].fileName, std::optional<std::string>("*.apt"));
    EXPECT_EQ(table.caption(), "アパーチャテーブル");
    EXPECT_EQ(table.fileField(), first);

    // After a GAP import the caption's ".gap" becomes "apt", even when the save is cancelled.
    table.setCaption("/g/job.gap");
    // No save answer is queued this time, so the dialog is cancelled after the proposal is made.
    // The caption's rewrite to "/g/job.apt" has already happened, and the path field keeps first.
    EXPECT_EQ(saveTableWithDialogs(table, ui), TableSaveResult::Cancelled);
    EXPECT_EQ(ui.saveDialogsShown.back().fileName, std::optional<std::string>("job.apt"));
    EXPECT_EQ(table.caption(), "/g/job.apt");
    EXPECT_EQ(table.fileField(), first);

    const std::string saved = dir.file("job.apt");
    ui.saveDialogAnswers.push_back(saved);
    saveTableWithDialogs(table, ui);
    // After this save, the caption becomes the file-name part of the saved path.
    EXPECT_EQ(table.caption(), "job.apt");
    EXPECT_EQ(table.fileField(), saved);

    // A save to a given path follows the same caption rule.
    table.setCaption("/g/other.gap");
    // With no dialog, the given path's file-name part becomes the caption, just as a dialog save
    // does.
    saveTableFile(table, ui, dir.file("given.apt"));
    EXPECT_EQ(table.caption(), "given.apt");
}

TEST_F(ApertureFilesTest, LibraryIsWrittenOnlyWhileMacroLinesAreInUse)
{
    setMacroLines({"M1", "END"});
    const std::string path = dir.file("b.apt");
    EXPECT_EQ(saveTableFile(table, ui, path), TableSaveResult::WithLibrary);
    // With macro lines in the store, b.apt takes the library b.lib beside it.
    EXPECT_EQ(test::readFile(dir.file("b.lib")), "%M1*\r\n%\r\n");

    // With the count at zero, the save writes no library at all and reports TableOnly.
    table.resetMacroCount();  // as a print job leaves it
    const std::string other = dir.file("c.apt");
    EXPECT_EQ(saveTableFile(table, ui, other), TableSaveResult::TableOnly);
    EXPECT_FALSE(fileExists(dir.file("c.lib")));
}

TEST_F(ApertureFilesTest, ExistingLibraryOverwriteQuestion)
{
    setMacroLines({"NEW", "END"});
    const std::string path = dir.file("q.apt");
    const std::string lib = dir.write("q.lib", "old");
    // The question names the library by its full path.
    const std::string question = lib + "のｱﾊﾟｰﾁｬﾏｸﾛﾌｧｲﾙは既に存在します。上書きしますか？";

    // Yes: overwritten.
    ui.answerYes = true;
    EXPECT_EQ(saveTableFile(table, ui, path), TableSaveResult::WithLibrary);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, question);
    EXPECT_EQ(ui.messages[0].type, MsgType::Warning);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(test::readFile(lib), "%NEW*\r\n%\r\n");

    // No: the library save dialog proposes the library; its choice gets the library.
    dir.write("q.lib", "old");
    ui.answerYes = false;
    const std::string chosen = dir.file("chosen.lib");
    ui.saveDialogAnswers.push_back(chosen);
    EXPECT_EQ(saveTableFile(table, ui, path), TableSaveResult::WithLibrary);
    ASSERT_EQ(ui.saveDialogsShown.size(), 1u);
    EXPECT_EQ(ui.saveDialogsShown[0].title, "ｱﾊﾟｰﾁｬﾏｸﾛﾌｧｲﾙの保存");
    EXPECT_EQ(ui.saveDialogsShown[0].filter, "Aperture Macro Files(*.lib)|*.lib|All Files(*.*)|*.*");
    EXPECT_EQ(ui.saveDialogsShown[0].defaultExtension, std::optional<std::string>("lib"));
    // The dialog proposes the library path that was refused, and the chosen path receives the
    // lines.
    EXPECT_EQ(ui.saveDialogsShown[0].fileName, std::optional<std::string>(lib));
    EXPECT_EQ(test::readFile(lib), "old");
    EXPECT_EQ(test::readFile(chosen), "%NEW*\r\n%\r\n");

    // No, then cancel: the table is written, no library.
    EXPECT_EQ(saveTableFile(table, ui, path), TableSaveResult::LibraryCancelled);
    EXPECT_EQ(test::readFile(lib), "old");
    EXPECT_EQ(test::readFile(path).size(), 36630u);
}

// The table and its library are saved as a pair: every question first, then both written
// in full before either replaces its file. A library that cannot be written leaves the old
// table too, so the table on disk never points at a library that was not saved with it.
TEST_F(ApertureFilesTest, TableAndLibraryAreSavedAsAPair)
{
    setMacroLines({"NEW", "END"});
    const std::string path = dir.write("p.apt", "old table");
    const std::string lib = dir.write("p.lib", "old library");
    // A read-only library makes its write fail after the overwrite question.
    ASSERT_EQ(chmod(lib.c_str(), 0444), 0);  // answered Yes to overwriting, then refused
    // The save throws, yet both files below keep their old bytes.
    EXPECT_THROW(saveTableFile(table, ui, path), PerlidoError);
    ASSERT_EQ(ui.messages.size(), 1u) << "the overwrite question came before any write";
    EXPECT_EQ(test::readFile(path), "old table");
    EXPECT_EQ(test::readFile(lib), "old library");

    // The library declined: the table is saved alone.
    ui.answerYes = false;
    // answerYes is false and no dialog answer is queued, so the library is skipped and only the
    // table replaces its old file.
    EXPECT_EQ(saveTableFile(table, ui, path), TableSaveResult::LibraryCancelled);
    EXPECT_EQ(test::readFile(path).size(), 36630u);
    EXPECT_EQ(test::readFile(lib), "old library");
}

TEST_F(ApertureFilesTest, SaveAndLoadRoundTripWithLibrary)
{
    table.setShape(1, "Macro 1");
    table.setSize(1, "**********");
    table.setShape(2, "サーマル×");
    table.setSize(2, "2-1.2-0.3");
    setMacroLines({"THERM1", "7,0,0,2,1.2,0.3,45", "END"});
    const std::string path = dir.file("rt.apt");
    ASSERT_EQ(saveTableFile(table, ui, path), TableSaveResult::WithLibrary);

    ApertureTable loaded;
    EXPECT_EQ(loadTableFile(loaded, ui, path), TableLoadResult::WithLibrary);
    // Every one of the 990 rows is compared, so empty rows must come back empty too.
    for (int r = 1; r <= ApertureTable::kRowCount; ++r) {
        EXPECT_EQ(loaded.shape(r), table.shape(r)) << r;
        EXPECT_EQ(loaded.size(r), table.size(r)) << r;
    }
    EXPECT_EQ(loaded.macroCount(), 3);
    EXPECT_EQ(loaded.macroLine(2), "7,0,0,2,1.2,0.3,45");
    // The caption stays the default, while a save to a given path sets it (see 612).
    EXPECT_EQ(loaded.caption(), "アパーチャテーブル");  // a load leaves the caption
}
