// perlido-print: the print jobs without a window. Parses the command line, makes the
// printer (PDF, PNG pages or a print queue), runs the job with answers and messages on the
// terminal, and completes the output.
#include "app/CalibrationCommand.h"
#include "app/DiffCommand.h"
#include "app/DrillCommand.h"
#include "app/PrintCommand.h"
#include "app/TableCommand.h"
#include "app/TerminalUi.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/qt/OutputPrinters.h"

#include <functional>
#include <new>
#include <iostream>
#include <unistd.h>

using namespace perlido;

namespace {

std::string currentFolder();

// The request of an output: where, the job options, and the calibration of the print queue
// (or of the queue --calibration names) from Perlido.INI of the current folder, unless ui
// is null. Throws PerlidoError when that calibration is asked for and missing, or cannot
// be used.
OutputRequest outputRequest(const OutputSpec& spec, Ui* ui)
{
    OutputRequest request;
    switch (spec.kind) {
    case OutputSpec::Kind::Pdf: request.kind = OutputKind::Pdf; break;
    case OutputSpec::Kind::Png: request.kind = OutputKind::Png; break;
    case OutputSpec::Kind::Printer: request.kind = OutputKind::Printer; break;
    }
    request.target = spec.target;
    request.paper = spec.paper;
    request.dpi = spec.dpi;
    request.job = spec.job;
    const bool asked = !spec.calibrationQueue.empty();
    const std::string queue = asked ? spec.calibrationQueue
                              : spec.kind == OutputSpec::Kind::Printer ? spec.target : std::string();
    if (ui && !queue.empty()) {
        const AppSettings settings = commandSettings(currentFolder(), *ui);
        std::string error;
        request.calibration = storedCalibration(settings.extras, queue, &error);
        if (!error.empty()) throw PerlidoError(error, settingsPath(currentFolder()));
        if (asked && !request.calibration)
            throw PerlidoError("プリンタ " + queue + " の校正は保存されていません（perlido-print calibrate）",
                               settingsPath(currentFolder()));
    }
    return request;
}

std::string currentFolder()
{
    std::string buffer(4096, '\0');
    if (!::getcwd(buffer.data(), buffer.size())) return ".";
    return buffer.c_str();
}

// What a job run reports to the frame below.
struct PagesOutcome {
    int pagesPrinted = 0;
};

// The terminal's Ui: a progress line on a terminal, plain lines otherwise, none when quiet.
// The files are shown in messages as the user named them.
TerminalUi makeUi(const GerberInputOptions& input, const OutputSpec& output, const std::vector<std::string>& files)
{
    const TerminalUi::Progress progress = output.quiet              ? TerminalUi::Progress::None
                                          : ::isatty(STDERR_FILENO) ? TerminalUi::Progress::Line
                                                                    : TerminalUi::Progress::PlainLines;
    TerminalUi ui(std::cerr, input.answerYes, progress);
    for (const std::string& file : files)
        if (!file.empty()) ui.nameFile(fullPath(file), file);
    return ui;
}

// Makes the printer of the command, runs the job on it and completes the output. Ctrl+C,
// SIGTERM or SIGHUP drop the output and end the command with 128 and the signal's number
// (130, 143, 129).
int printWith(int argc, char** argv, const OutputSpec& output, TerminalUi& ui,
              const std::function<int(OutputPrinter&, PagesOutcome&)>& job)
{
    TerminalUi::catchInterrupt();
    try {
        QtPrintSession session(argc, argv);
        std::unique_ptr<OutputPrinter> printer = makeOutputPrinter(outputRequest(output, &ui));
        PagesOutcome outcome;
        const int code = job(*printer, outcome);
        if (ui.stopRequested()) {
            printer->discard();
            ui.hidePrinting();
            std::cerr << "中断しました。出力は書き込まれていません。" << std::endl;
            return 128 + TerminalUi::stopSignal();
        }
        // A failed job leaves the files of before as they were; only a printer queue gets
        // the pages finished before the failure.
        if (code == ExitFailed) printer->finishAfterFailure();
        else printer->finish();
        for (const std::string& out : printer->outputs()) std::cerr << "出力: " << out << std::endl;
        if (outcome.pagesPrinted == 0 && code == ExitOk)
            std::cerr << "印刷されたページはありません。" << std::endl;
        return code;
    } catch (const PerlidoError& e) {
        std::cerr << "エラー: " << describeError(e, ui.shownPath(e.context())) << std::endl;
        return ExitFailed;
    } catch (const std::bad_alloc&) {
        // Memory ran out outside a page (a settings or table file, the output's end): the
        // job failed, the outputs are dropped with the printer.
        std::cerr << "エラー: " << kOutOfMemory << std::endl;
        return ExitFailed;
    }
}

int usageError(const std::string& error)
{
    std::cerr << "perlido-print: " << error << "\n"
              << "使い方は perlido-print --help をご覧下さい。" << std::endl;
    return ExitUsage;
}

int drillMain(int argc, char** argv, const std::vector<std::string>& args)
{
    const DrillCommandLine command = parseDrillCommandLine(args);
    if (command.action == DrillCommandLine::Action::Help) {
        std::cout << drillUsageText();
        return ExitOk;
    }
    if (command.action == DrillCommandLine::Action::Invalid) return usageError(command.error);
    const DrillCommandOptions& options = command.drill;
    std::vector<std::string> files;
    for (const DrillCommandOptions::File& file : options.files) {
        files.push_back(file.drill);
        files.push_back(file.gerber);
    }
    TerminalUi ui = makeUi(options.gerber, options.output, files);
    return printWith(argc, argv, options.output, ui, [&](OutputPrinter& printer, PagesOutcome& outcome) {
        DrillJobReport report;
        const int code = runDrillCommand(options, currentFolder(), printer, ui, &report);
        outcome.pagesPrinted = report.drawingPagesPrinted + report.toolTablePagesPrinted;
        return code;
    });
}

int calibrateMain(int argc, char** argv, const std::vector<std::string>& args)
{
    const CalibrateCommandLine command = parseCalibrateCommandLine(args);
    if (command.action == CalibrateCommandLine::Action::Help) {
        std::cout << calibrateUsageText();
        return ExitOk;
    }
    if (command.action == CalibrateCommandLine::Action::Invalid) return usageError(command.error);
    TerminalUi ui = makeUi(GerberInputOptions(), command.output, {});
    TerminalUi::catchInterrupt();
    try {
        QtPrintSession session(argc, argv);
        // The page measures the printer as it is: never calibrated.
        std::unique_ptr<OutputPrinter> printer = makeOutputPrinter(outputRequest(command.output, nullptr));
        if (command.action == CalibrateCommandLine::Action::Store)
            return storeMeasuredCalibration(*printer, command.queue, command.measured, currentFolder(), ui);
        const int code = runCalibrationPage(*printer, command.queue, ui);
        for (const std::string& out : printer->outputs()) std::cerr << "出力: " << out << std::endl;
        return code;
    } catch (const PerlidoError& e) {
        std::cerr << "エラー: " << describeError(e, ui.shownPath(e.context())) << std::endl;
        return ExitFailed;
    }
}

int diffMain(int argc, char** argv, const std::vector<std::string>& args)
{
    const DiffCommandLine command = parseDiffCommandLine(args);
    if (command.action == DiffCommandLine::Action::Help) {
        std::cout << diffUsageText();
        return ExitOk;
    }
    if (command.action == DiffCommandLine::Action::Invalid) return usageError(command.error);
    const DiffCommandOptions& options = command.diff;
    std::vector<std::string> files = options.oldFiles;
    files.insert(files.end(), options.newFiles.begin(), options.newFiles.end());
    TerminalUi ui = makeUi(options, options.output, files);
    return printWith(argc, argv, options.output, ui, [&](OutputPrinter& printer, PagesOutcome& outcome) {
        DiffReport report;
        const int result = runDiffCommand(options, currentFolder(), printer, ui, &report);
        // Two revisions alike print nothing by design; the end message says so, and the
        // remark on a job without pages would only repeat it.
        outcome.pagesPrinted = result == ExitOk ? 1 : report.pagesPrinted;
        return result;
    });
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "drill") return drillMain(argc, argv, {args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "diff") return diffMain(argc, argv, {args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "calibrate") return calibrateMain(argc, argv, {args.begin() + 1, args.end()});
    const CommandLine command = parseCommandLine(args);
    if (command.action == CommandLine::Action::Help) {
        std::cout << usageText();
        return ExitOk;
    }
    if (command.action == CommandLine::Action::Invalid) return usageError(command.error);

    const GerberCommandOptions& options = command.gerber;
    std::vector<std::string> files = options.files;
    files.push_back(options.prm);
    TerminalUi ui = makeUi(options, options.output, files);
    if (command.action == CommandLine::Action::Table)
        return printWith(argc, argv, options.output, ui, [&](OutputPrinter& printer, PagesOutcome& outcome) {
            return runTableCommand(options, printer, ui, &outcome.pagesPrinted);
        });
    return printWith(argc, argv, options.output, ui, [&](OutputPrinter& printer, PagesOutcome& outcome) {
        GerberJobReport report;
        const int code = runGerberCommand(options, currentFolder(), printer, ui, &report);
        outcome.pagesPrinted = report.pagesPrinted;
        return code;
    });
}
