// perlido: the desktop program. For now a window that says what the program is; the
// print jobs run from perlido-print.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Perlido Ver2");
    QLabel label(QString::fromUtf8(
        "Perlido Ver2.0.29\n\nガーバー・ドリルデータを実寸で印刷するプログラムです。\n"
        "印刷はコマンド perlido-print で行えます（perlido-print --help）。"));
    label.setWindowTitle(QString::fromUtf8("Perlido Ver2"));
    label.setMargin(24);
    label.show();
    return app.exec();
}
