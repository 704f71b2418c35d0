// JobEnding: the messages of a job's end.
#include "job/JobEnding.h"

#include "platform/Paths.h"
#include "platform/Printer.h"
#include "platform/Ui.h"

namespace perlido {

std::string fileNamesOf(const std::vector<std::string>& files)
{
    std::string out;
    for (const std::string& f : files) {
        // A separator goes before every name but the first: {"a/x.gbr", "b/y.gbr"} gives "x.gbr,
        // y.gbr", and an empty list gives an empty string.
        if (!out.empty()) out += ", ";
        out += fileNamePart(f);
    }
    return out;
}

std::string pagesLine(const std::vector<std::string>& printed, const std::vector<std::string>& abandoned)
{
    std::string line = "印刷したページ: " + std::to_string(printed.size());
    // The counts always appear; the parenthesised file list is added only when that list has
    // entries.
    if (!printed.empty()) line += "（" + fileNamesOf(printed) + "）";
    line += "　中止したページ: " + std::to_string(abandoned.size());
    if (!abandoned.empty()) line += "（" + fileNamesOf(abandoned) + "）";
    return line;
}

std::string cancelledBeforeAnyPageMessage() { return "印刷を中止しました。ページは印刷されていません。"; }

std::string emptyPageWarning(const std::string& file)
{
    return file + " には描画するデータがありませんでした（タイトルだけのページです）";
}

JobFailure endJobWithFailure(const PerlidoError& error, Printer& printer, Ui& ui)
{
    JobFailure failure;
    failure.context = error.context();
    // The open document is given up before the stop check, so it is dropped whether the output is
    // then discarded or finished.
    if (printer.printing()) printer.abort();
    if (ui.stopRequested()) {
        printer.discard();
        failure.interrupted = true;
        return failure;
    }
    // The message is built before finishAfterFailure, so a second error while sending is appended
    // only when its text differs from the first.
    std::string message = describeError(error, ui.shownPath(error.context()));
    try {
        printer.finishAfterFailure();
    } catch (const PerlidoError& writeError) {
        const std::string more = describeError(writeError, ui.shownPath(writeError.context()));
        if (more != message) message += "\n" + more;
    }
    // The printing display is hidden before the modal error box is shown.
    ui.hidePrinting();
    ui.messageDlg(message, MsgType::Error, MsgButtons::Ok);
    failure.message = message;
    return failure;
}

void reportFailure(const JobFailure& failure, JobOutcome& outcome, std::string& error, std::string& errorContext)
{
    // An interrupted job keeps error and errorContext untouched, because nothing was shown to the
    // user.
    if (failure.interrupted) {
        outcome = JobOutcome::Interrupted;
        return;
    }
    outcome = JobOutcome::Failed;
    if (!failure.context.empty()) errorContext = failure.context;
    error = failure.message;
}

}  // namespace perlido
