// perlido: the desktop program. Makes the application with its Japanese base font, the
// program's model and printer, and the main window; puts the command line's files and
// options into the window (opening the preview when asked) and runs until the main window
// closes.
#include "app/DesktopCommand.h"
#include "app/MainModel.h"
#include "app/ui/TFormatWindows.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TPreview.h"
#include "platform/qt/widgets/OnScreen.h"
#include "platform/qt/widgets/Widgets.h"
#include "platform/qt/DesktopPrinter.h"
#include "platform/qt/JapaneseQtTexts.h"
#include "platform/qt/OutputPrinters.h"
#include "platform/qt/QtUi.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    perlido::ensureHeadlessPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Perlido Ver2"));
    QApplication::setApplicationDisplayName(QStringLiteral("Perlido Ver2"));

    // Qt has taken its own options out of the arguments by now.
    std::vector<std::string> args;
    const QStringList words = QApplication::arguments();
    for (int i = 1; i < words.size(); ++i) args.push_back(words[i].toStdString());
    const perlido::DesktopCommandLine line = perlido::parseDesktopCommandLine(args);
    if (line.action == perlido::DesktopCommandLine::Action::Help) {
        std::fputs(perlido::desktopUsageText().c_str(), stdout);
        return 0;
    }
    if (line.action == perlido::DesktopCommandLine::Action::Invalid) {
        std::fprintf(stderr, "perlido: %s\n%s", line.error.c_str(), perlido::desktopUsageText().c_str());
        return 2;
    }

    perlido::applyBaseFont();
    perlido::installJapaneseQtTexts();
    perlido::OnScreenGuard::install();
    QApplication::setWindowIcon(perlido::programIcon());

    perlido::MainModel model;
    perlido::DesktopPrinter printer;
    perlido::TMainForm window(model, printer);
    perlido::applyDesktopCommandLine(line, model, window.ui());
    window.GinFormat->load();
    window.refresh();
    if (!line.drillFiles.empty() && line.gerberFiles.empty() && line.prm.empty())
        window.PageControl1->setCurrentIndex(1);
    window.show();
    if (!line.package.empty()) window.openPackage(line.package);
    if (line.preview) {
        const bool drill = window.PageControl1->currentIndex() == 1;
        const bool stacked = line.stacked;
        QTimer::singleShot(0, &window, [&window, drill, stacked] {
            if (drill) window.previewDrillJob();
            else window.previewGerberJob();
            if (stacked && window.Preview) window.Preview->setStacked(true);
        });
    }
    return app.exec();
}
