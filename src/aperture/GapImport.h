// GapImport: fills the aperture table from a GAP file, the plain-text aperture list that
// other CAM tools write. Shape words become the table's shape texts; sizes are copied as
// text, nothing is converted.
#pragma once

#include "aperture/ApertureTable.h"
#include "platform/Ui.h"

#include <optional>
#include <string>
#include <vector>

namespace perlido {

inline constexpr const char* kGapTitle = "GAPﾌｧｲﾙの選択";
inline constexpr const char* kGapFilter = "GAP アパーチャファイル (*.gap)|*.gap|すべてのファイル (*)|*";
// Shown once after an import that met D codes the table has no row for.
inline constexpr const char* kGapSkippedMessage = "D10～D999の範囲外のDコードの行は取り込みませんでした：";
// How many skipped codes the message names before it ends in "…".
inline constexpr std::size_t kGapSkippedShown = 10;

// One data line of a GAP file, as the import reads it.
struct GapLine {
    int row = 0;          // D code - 9; outside 1 ... 990 the line has no row
    std::string label;    // token 1, whole: the row's D code label
    std::string shape;    // the table's shape text for the shape word
    std::string size;     // the size text written
};

// Reads a data line. A first token that is no letter and an integer throws the run-time's
// conversion message ("'<text>' は整数ではありません").
GapLine parseGapDataLine(const std::string& line);

// The header: the first line holding "GAPFile" and no "!".
bool isGapHeaderLine(const std::string& line);

struct GapImportReport {
    bool headerFound = false;
    int linesImported = 0;
    // Token 1 of every data line whose D code has no row, in file order; those lines
    // change nothing.
    std::vector<std::string> skippedLabels;
};

// The import given a path (made full first): the file field and the caption name the
// file, all rows are emptied, then the data lines fill their rows, a later line for the
// same D code overwriting an earlier one. Macro lines are not touched. A conversion
// failure ends the import with the rows read so far kept; a file that cannot be opened
// throws after the rows were emptied.
GapImportReport importGapFile(ApertureTable& table, const std::string& path);

// The table window's "GAPの取込": open dialog, hourglass, import, and the one warning that
// names skipped D codes. Nothing when the dialog is cancelled.
std::optional<GapImportReport> importGapWithDialogs(ApertureTable& table, Ui& ui);
// The same after the file is chosen (perlido-print --gap).
GapImportReport importGapReporting(ApertureTable& table, Ui& ui, const std::string& path);

// The warning text for skipped D codes; empty when none were skipped.
std::string gapSkippedText(const GapImportReport& report);

}  // namespace perlido
