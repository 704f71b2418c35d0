// perlido-print: the print jobs without a window. Parses the command line, makes the
// printer (PDF, PNG pages or a print queue), runs the job with answers and messages on the
// terminal, and completes the output.
#include "app/PrintCommand.h"
#include "app/TerminalUi.h"
#include "platform/Errors.h"
#include "platform/qt/OutputPrinters.h"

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

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLine command = parseCommandLine(args);
    if (command.action == CommandLine::Action::Help) {
        std::cout << usageText();
        return ExitOk;
    }
    if (command.action == CommandLine::Action::Invalid) {
        std::cerr << "perlido-print: " << command.error << "\n"
                  << "使い方は perlido-print --help をご覧下さい。" << std::endl;
        return ExitUsage;
    }

    const GerberCommandOptions& options = command.gerber;
    TerminalUi ui(std::cerr, options.answerYes);
    try {
        QtPrintSession session(argc, argv);
        std::unique_ptr<OutputPrinter> printer = makeOutputPrinter(outputRequest(options.output));
        GerberJobReport report;
        const int code = runGerberCommand(options, currentFolder(), *printer, ui, &report);
        if (!report.errorContext.empty()) std::cerr << "  ファイル: " << report.errorContext << std::endl;
        printer->finish();
        for (const std::string& out : printer->outputs()) std::cerr << "出力: " << out << std::endl;
        if (report.pagesPrinted == 0 && code == ExitOk)
            std::cerr << "印刷されたページはありません。" << std::endl;
        return code;
    } catch (const PerlidoError& e) {
        std::cerr << "エラー: " << e.what();
        if (!e.context().empty()) std::cerr << " (" << e.context() << ")";
        std::cerr << std::endl;
        return ExitFailed;
    }
}
