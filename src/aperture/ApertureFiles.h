// ApertureFiles: the aperture table on disk. A table file holds the 990 rows as fixed
// records; a macro library file beside it, named after the table file, holds the macro
// definition lines that "Macro n" shapes refer to. Loading and saving come in two forms:
// the ones behind the table window's buttons, which show the open and save dialogs, and
// the ones given a path (from code and perlido-print), which show only the dialogs and
// questions that the library needs.
//
// File failures throw PerlidoError with the run-time's message and the path; the caller
// of a command shows it. As in the table window, what a command has changed before the
// failure stays changed.
#pragma once

#include "aperture/ApertureTable.h"
#include "platform/Paths.h"
#include "platform/Ui.h"

#include <string>
#include <vector>

namespace perlido {

// Table file layout: 990 records of 37 bytes, no header.
inline constexpr int kTableRecordSize = 37;
inline constexpr int kTableShapeField = 15;
inline constexpr int kTableSizeField = 20;
inline constexpr int kTableFileSize = ApertureTable::kRowCount * kTableRecordSize;  // 36,630

// Dialog and message texts.
inline constexpr const char* kTableFilter = "アパーチャテーブルファイル (*.apt)|*.apt|すべてのファイル (*)|*";
inline constexpr const char* kMacroFilter = "Aperture Macro Files(*.lib)|*.lib|All Files(*.*)|*.*";
inline constexpr const char* kLoadTableTitle = "ｱﾊﾟｰﾁｬﾃｰﾌﾞﾙの選択";
inline constexpr const char* kLoadMacroTitle = "ｱﾊﾟｰﾁｬﾏｸﾛﾌｧｲﾙの選択";
inline constexpr const char* kSaveTableTitle = "ｱﾊﾟｰﾁｬﾃｰﾌﾞﾙの保存";
inline constexpr const char* kSaveMacroTitle = "ｱﾊﾟｰﾁｬﾏｸﾛﾌｧｲﾙの保存";
inline constexpr const char* kMacroNotReadMessage = "ｱﾊﾟｰﾁｬﾏｸﾛﾌｧｲﾙの読込みがされませんでした。";
inline constexpr const char* kMacroExistsQuestion = "のｱﾊﾟｰﾁｬﾏｸﾛﾌｧｲﾙは既に存在します。上書きしますか？";

enum class TableLoadResult {
    Cancelled,        // the table dialog was cancelled; nothing changed
    TableOnly,        // no macro shapes, no library looked for
    WithLibrary,      // macro shapes and their library read
    LibraryNotRead,   // macro shapes, but no library chosen: the "not read" message was shown
};

enum class TableSaveResult {
    Cancelled,        // the table dialog was cancelled; nothing written
    TableOnly,        // no macro lines in use, no library written
    WithLibrary,      // table and library written
    LibraryCancelled, // table written; the library dialog was cancelled
};

// The library of a table file: the full path up to and including its first "." (folder
// names count) followed by "lib", or the path + ".lib" when it holds no ".".
std::string macroLibraryName(const std::string& tablePath);


// The table window's "ロード": open dialog, then loadTableFile.
TableLoadResult loadTableWithDialogs(ApertureTable& table, Ui& ui);
// Loads a table file given by path (made full first): the file field, all rows and, when
// the table has macro shapes, the library by the name rule or, when that file is missing,
// the library chosen in the open dialog.
TableLoadResult loadTableFile(ApertureTable& table, Ui& ui, const std::string& path);

// The table window's "セーブ": proposed name, save dialog, then saveTableFile.
TableSaveResult saveTableWithDialogs(ApertureTable& table, Ui& ui);
// Saves to a table file given by path (made full first): caption and file field, all
// records and, while macro lines are in use, the library (asking before overwriting it).
// Every question comes first; then the table and its library are written as a pair, so
// that a failed write leaves both old files as they were.
TableSaveResult saveTableFile(ApertureTable& table, Ui& ui, const std::string& path);

// The name the save dialog proposes, from the caption: "*.apt" for an unsaved table, else
// the caption's file-name part, after a GAP file's caption has had its last three
// characters replaced by "apt" (that caption change stays even if the save is cancelled).
std::string proposeTableFileName(ApertureTable& table);

// The pieces, for GAP import and tests.
// Reads the records into the rows (after clearing them); true when a shape holds "Macro".
// A short file stops at the first incomplete record with "ファイルの末尾以降を読み込みました".
bool readTableRecords(ApertureTable& table, const std::string& path);
std::string tableRecordBytes(const ApertureTable& table);
void writeTableRecords(const ApertureTable& table, const std::string& path);
// Reads library lines 1 ... n into the macro lines; stops with the store's "full" message
// when the file has more lines than the store has room for, keeping the lines read.
void readMacroLibrary(ApertureTable& table, const std::string& path);
void writeMacroLibrary(const ApertureTable& table, const std::string& path);

// Macro line <-> library file line.
std::vector<std::string> macroLibraryFileLines(const ApertureTable& table);
std::string macroLineFromFile(const std::string& fileLine);

}  // namespace perlido
