// TableCommand: the table list printed from the command line.
#include "app/TableCommand.h"

#include "aperture/ApertureFiles.h"
#include "aperture/GapImport.h"
#include "aperture/TablePrintout.h"
#include "platform/Errors.h"
#include "platform/OutputFile.h"

#include <strings.h>

namespace perlido {

namespace {

bool isGapFileName(const std::string& path)
{
    // Compares the last four characters without regard to case, so "BOARD.GAP" and "board.gap"
    // both count; a name shorter than four characters is never a GAP file.
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".gap") == 0;
}

}  // namespace

int runTableCommand(const GerberCommandOptions& o, Printer& printer, Ui& ui, int* pagesOut)
{
    if (o.files.empty()) return ExitUsage;
    ApertureTable table;
    const std::string& file = o.files[0];
    // The output is checked against both the file and its macro library before anything is read; a
    // GAP file has no library, so its second entry is an empty string.
    const std::vector<std::string> inputs{file, isGapFileName(file) ? std::string() : macroLibraryName(file)};
    if (refuseOutputOverInput(o.output, inputs, ui)) return ExitUsage;
    try {
        if (isGapFileName(file))
            importGapReporting(table, ui, file);
        else
            loadTableFile(table, ui, file);
        // Any result other than Printed counts as a failure.
        if (printApertureTable(table, ui, printer, pagesOut) != TablePrintResult::Printed) return ExitFailed;
    } catch (const PerlidoError& e) {
        // The message names the file as the user wrote it on the command line (shownPath), not as
        // its full path.
        ui.messageDlg(describeError(e, ui.shownPath(e.context())), MsgType::Error, MsgButtons::Ok);
        return ExitFailed;
    }
    return ExitOk;
}

}  // namespace perlido
