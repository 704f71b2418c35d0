// ApertureFiles: table records, macro library lines, and the load and save commands.
#include "aperture/ApertureFiles.h"

#include "platform/BusyCursor.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <filesystem>

namespace perlido {

namespace {

bool isMacroShape(const std::string& shape) { return shape.find("Macro") != std::string::npos; }

bool isDefaultCaption(const std::string& caption)
{
    return fileNamePart(caption) == ApertureTable::kDefaultCaption;
}

// Start of the last n characters (UTF-8 code points) of text; 0 when it has fewer.
std::size_t lastCharsStart(const std::string& text, std::size_t n)
{
    std::size_t pos = text.size();
    while (n > 0 && pos > 0) {
        --pos;
        if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) --n;
    }
    return pos;
}

// Text without its first character (when first is set) and its last character.
std::string dropEnds(const std::string& text, bool first)
{
    std::size_t begin = 0;
    if (first && !text.empty()) {
        begin = 1;
        while (begin < text.size() && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) ++begin;
    }
    const std::size_t end = lastCharsStart(text, 1);
    return end > begin ? text.substr(begin, end - begin) : std::string();
}

void putField(std::string& record, std::size_t lengthAt, std::size_t fieldSize, std::string_view cp932)
{
    const std::string_view text = cp932Prefix(cp932, fieldSize);
    record[lengthAt] = char(text.size());
    record.replace(lengthAt + 1, text.size(), text.data(), text.size());
}

// A length byte above the field size is taken as the field size: the text never reaches
// into the next field.
std::string_view getField(std::string_view record, std::size_t lengthAt, std::size_t fieldSize)
{
    const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(record[lengthAt]), fieldSize);
    return record.substr(lengthAt + 1, length);
}

}  // namespace

std::string macroLibraryName(const std::string& tablePath)
{
    const auto dot = tablePath.find('.');
    if (dot == std::string::npos) return tablePath + ".lib";
    return tablePath.substr(0, dot + 1) + "lib";
}

// ------------------------------------------------------------------ table records

bool readTableRecords(ApertureTable& table, const std::string& path)
{
    table.clearAll();
    // Only the records matter: a longer file is not read past them.
    const std::string bytes = readFileBytes(path, std::size_t(kTableFileSize));
    Cp932Codec codec;
    bool hasMacro = false;
    for (int row = 1; row <= ApertureTable::kRowCount; ++row) {
        const std::size_t at = std::size_t(row - 1) * kTableRecordSize;
        if (bytes.size() < at + kTableRecordSize) throw PerlidoError(kReadPastEnd, path);
        const std::string_view record = std::string_view(bytes).substr(at, kTableRecordSize);
        std::string shape = codec.toUtf8(getField(record, 0, kTableShapeField));
        std::string size = codec.toUtf8(getField(record, 1 + kTableShapeField, kTableSizeField));
        if (isMacroShape(shape)) hasMacro = true;
        table.setShape(row, std::move(shape));
        table.setSize(row, std::move(size));
    }
    return hasMacro;
}

std::string tableRecordBytes(const ApertureTable& table)
{
    Cp932Codec codec;
    std::string bytes;
    bytes.reserve(kTableFileSize);
    for (int row = 1; row <= ApertureTable::kRowCount; ++row) {
        // Bytes past a text stay zero.
        std::string record(kTableRecordSize, '\0');
        putField(record, 0, kTableShapeField, codec.fromUtf8(table.shape(row)));
        putField(record, 1 + kTableShapeField, kTableSizeField, codec.fromUtf8(table.size(row)));
        bytes += record;
    }
    return bytes;
}

void writeTableRecords(const ApertureTable& table, const std::string& path)
{
    writeFileReplacing(path, tableRecordBytes(table));
}

// ------------------------------------------------------------------ macro library

std::string macroLineFromFile(const std::string& fileLine)
{
    if (fileLine == "%") return "END";
    return dropEnds(fileLine, !fileLine.empty() && fileLine[0] == '%');
}

std::vector<std::string> macroLibraryFileLines(const ApertureTable& table)
{
    std::vector<std::string> lines;
    bool inDefinition = false;
    for (int i = 1; i <= table.macroCount(); ++i) {
        const std::string& line = table.macroLine(i);
        if (line == "END") {
            lines.push_back("%");
            inDefinition = false;
        } else if (!inDefinition) {
            lines.push_back("%" + line + "*");
            inDefinition = true;
        } else {
            lines.push_back(line + "*");
        }
    }
    return lines;
}

void readMacroLibrary(ApertureTable& table, const std::string& path)
{
    // Opened before the count is reset, so that a library that cannot be opened leaves
    // the macro lines as they were.
    TextFileReader reader(path);
    table.resetMacroCount();
    std::string line;
    while (reader.readLine(line)) {
        // The store has room for 999 lines: a longer library stops here, with the lines
        // that fit kept and in use.
        if (table.macroCount() >= ApertureTable::kMacroLineCapacity)
            throw PerlidoError(ApertureTable::macroLinesFullMessage(), path);
        table.appendMacroLine(macroLineFromFile(line));
        table.setLibraryLoaded(true);
    }
}

void writeMacroLibrary(const ApertureTable& table, const std::string& path)
{
    writeTextLines(path, macroLibraryFileLines(table));
}

// ------------------------------------------------------------------ commands

TableLoadResult loadTableWithDialogs(ApertureTable& table, Ui& ui)
{
    FileDialogRequest request;
    request.title = kLoadTableTitle;
    request.filter = kTableFilter;
    request.kind = FileKind::Table;
    const auto chosen = ui.openFileDialog(request);
    if (!chosen) return TableLoadResult::Cancelled;
    return loadTableFile(table, ui, *chosen);
}

TableLoadResult loadTableFile(ApertureTable& table, Ui& ui, const std::string& path)
{
    const std::string tablePath = fullPath(path);
    table.setFileField(tablePath);
    bool hasMacro;
    {
        BusyCursor busy(ui);
        hasMacro = readTableRecords(table, tablePath);
    }
    if (!hasMacro) return TableLoadResult::TableOnly;

    table.setLibraryLoaded(false);
    std::string library = macroLibraryName(table.fileField());
    if (!fileExists(library)) {
        FileDialogRequest request;
        request.title = kLoadMacroTitle;
        request.filter = kMacroFilter;
        request.kind = FileKind::Table;
        request.fileName = "";
        const auto chosen = ui.openFileDialog(request);
        library = chosen ? *chosen : std::string();
    }
    if (library.empty()) {
        ui.messageDlg(kMacroNotReadMessage, MsgType::Error, MsgButtons::Ok);
        return TableLoadResult::LibraryNotRead;
    }
    BusyCursor busy(ui);
    readMacroLibrary(table, library);
    return TableLoadResult::WithLibrary;
}

std::string proposeTableFileName(ApertureTable& table)
{
    if (isDefaultCaption(table.caption())) return "*.apt";
    std::string caption = table.caption();
    if (caption.find(".gap") != std::string::npos) {
        caption = caption.substr(0, lastCharsStart(caption, 3)) + "apt";
        table.setCaption(caption);
    }
    return fileNamePart(caption);
}

namespace {

// Saving once the path is chosen: caption and file field, then the library's questions,
// then the table and its library written as a pair: both are written in full before
// either replaces its old file, so a failed write (a full disk) leaves both old files, and
// a table on disk never points at a library that was not written with it. Where the
// library is declined, the table is saved alone.
TableSaveResult saveToChosenPath(ApertureTable& table, Ui& ui, const std::string& path)
{
    const std::string tablePath = fullPath(path);
    if (!isDefaultCaption(table.caption())) table.setCaption(fileNamePart(tablePath));
    table.setFileField(tablePath);

    std::string library;
    TableSaveResult result = TableSaveResult::TableOnly;
    if (table.macroCount() > 0) {
        result = TableSaveResult::WithLibrary;
        library = macroLibraryName(tablePath);
        if (fileExists(library)) {
            const MsgResult answer =
                ui.messageDlg(library + kMacroExistsQuestion, MsgType::Warning, MsgButtons::YesNo);
            if (answer != MsgResult::Yes) {
                FileDialogRequest request;
                request.title = kSaveMacroTitle;
                request.filter = kMacroFilter;
                request.defaultExtension = "lib";
                request.fileName = library;
                const auto chosen = ui.saveFileDialog(request);
                if (!chosen || chosen->empty()) {
                    result = TableSaveResult::LibraryCancelled;
                    library.clear();
                } else {
                    library = *chosen;
                }
            }
        }
    }
    BusyCursor busy(ui);
    FileReplacement pair;
    pair.stage(tablePath, tableRecordBytes(table));
    if (!library.empty()) pair.stage(library, textFileBytes(macroLibraryFileLines(table)));
    pair.commit();
    return result;
}

}  // namespace

TableSaveResult saveTableWithDialogs(ApertureTable& table, Ui& ui)
{
    FileDialogRequest request;
    request.title = kSaveTableTitle;
    request.filter = kTableFilter;
    request.kind = FileKind::Table;
    request.defaultExtension = "apt";
    request.fileName = proposeTableFileName(table);
    const auto chosen = ui.saveFileDialog(request);
    if (!chosen) return TableSaveResult::Cancelled;
    return saveToChosenPath(table, ui, *chosen);
}

TableSaveResult saveTableFile(ApertureTable& table, Ui& ui, const std::string& path)
{
    // The caption rule of the proposal applies here too, so that a save to a given path
    // leaves the caption as a save through the dialog would.
    proposeTableFileName(table);
    return saveToChosenPath(table, ui, path);
}

}  // namespace perlido
