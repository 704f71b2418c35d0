// perlido: the desktop program. Makes the application with its Japanese base font, the
// program's model and printer, and the main window, and runs until the main window closes.
#include "app/MainModel.h"
#include "app/ui/TMainForm.h"
#include "platform/qt/widgets/Widgets.h"
#include "platform/qt/DesktopPrinter.h"
#include "platform/qt/JapaneseQtTexts.h"
#include "platform/qt/OutputPrinters.h"

#include <QApplication>

int main(int argc, char** argv)
{
    perlido::ensureHeadlessPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Perlido Ver2"));
    QApplication::setApplicationDisplayName(QStringLiteral("Perlido Ver2"));
    perlido::applyBaseFont();
    perlido::installJapaneseQtTexts();
    QApplication::setWindowIcon(perlido::programIcon());

    perlido::MainModel model;
    perlido::DesktopPrinter printer;
    perlido::TMainForm window(model, printer);
    window.show();
    return app.exec();
}
