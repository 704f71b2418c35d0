// perlido-print: the print jobs without a window. Parses the command line, makes the
// printer (PDF, PNG pages or a print queue), runs the job with answers and messages on the
// terminal, and completes the output.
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

OutputRequest outputRequest(const OutputSpec& spec)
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
        std::unique_ptr<OutputPrinter> printer = makeOutputPrinter(outputRequest(output));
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

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "drill") return drillMain(argc, argv, {args.begin() + 1, args.end()});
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
