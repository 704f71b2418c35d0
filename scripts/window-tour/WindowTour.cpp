// perlido_window_tour: opens the desktop program's windows one after another on a real
// display and takes a screenshot of each, for looking them over (not a test).
// Usage: perlido_window_tour OUTPUT_FOLDER EXAMPLES_FOLDER
#include "aperture/ApertureFiles.h"
#include "aperture/ui/TAptbl.h"
#include "aperture/ui/TSizeIn.h"
#include "app/MainModel.h"
#include "app/ParameterFile.h"
#include "app/ui/THelp.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TPreview.h"
#include "gerber/Coordinates.h"
#include "platform/qt/widgets/OnScreen.h"
#include "platform/qt/widgets/Widgets.h"
#include "platform/qt/DesktopPrinter.h"
#include "platform/qt/JapaneseQtTexts.h"
#include "platform/qt/QtUi.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <iostream>

namespace {

// Where the screenshots go.
struct Shots {
    std::string folder;
};

void shoot(const Shots& shots, QWidget* w, const std::string& name)
{
    QApplication::processEvents();
    const std::string file = shots.folder + "/" + name + ".png";
    // The window as the display shows it (children and pop-ups included); without a
    // display that can be read back (the offscreen platform), as the window paints itself.
    QPixmap shot = w->screen()->grabWindow(w->winId());
    if (shot.isNull() || QGuiApplication::platformName() == QStringLiteral("offscreen")) shot = w->grab();
    if (shot.isNull() || !shot.save(QString::fromStdString(file))) std::cerr << "failed: " << file << "\n";
    std::cerr << name << ": " << w->windowTitle().toStdString() << " " << w->width() << "x" << w->height()
              << " -> " << file << "\n";
}

// Takes the modal window that the action opens, then closes it.
void shootModal(const Shots& shots, const std::string& name, const std::function<void()>& open)
{
    QTimer::singleShot(400, [&shots, name] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            std::cerr << name << ": no modal window\n";
            return;
        }
        shoot(shots, w, name);
        w->close();
    });
    open();
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Measures in the preview between two board points, clicking a few screen pixels off each
// as a hand does, and shoots the window with the readout.
void measure(const Shots& shots, perlido::TPreview& preview, std::pair<double, double> a,
             std::pair<double, double> b, const std::string& name)
{
    perlido::PageView* view = preview.View;
    if (!view->measuring()) preview.MeasureButton->click();
    const perlido::DeviceMapping& map = *preview.page(preview.currentPage()).mapping;
    for (const auto& [x, y] : {a, b}) {
        const perlido::Point p = perlido::boardToDevice(map, x, y);
        const QPointF at = view->pageToView(QPointF(p.x, p.y)) + QPointF(3, -2);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, view->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view, &e);
        }
    }
    wait(200);
    std::cerr << name << ": " << preview.MeasureLabel->text().toStdString() << "\n";
    shoot(shots, &preview, name);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: perlido_window_tour OUTPUT_FOLDER EXAMPLES_FOLDER\n";
        return 2;
    }
    QApplication app(argc, argv);
    perlido::applyBaseFont();
    perlido::installJapaneseQtTexts();
    perlido::OnScreenGuard::install();
    const Shots shots{argv[1]};
    const std::string examples = argv[2];
    QDir().mkpath(QString::fromStdString(shots.folder));

    perlido::MainModel model;
    perlido::DesktopPrinter printer;
    // Without a settings file in the current folder the program says so at start; the
    // tour answers that message.
    QTimer::singleShot(1000, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    perlido::TMainForm window(model, printer);
    window.show();
    QTimer::singleShot(500, [&] {
        perlido::selectGerberFiles(model.gerber, {examples + "/board-top.gbr", examples + "/board-bottom.gbr"});
        model.gerber.cell(1, perlido::GerberTab::ColMirror) = perlido::GerberTab::kYes;
        model.gerber.cell(2, perlido::GerberTab::ColPolarity) = perlido::GerberTab::kPositive;
        model.gerber.cell(2, perlido::GerberTab::ColSign1) = perlido::GerberTab::kPlus;
        model.gerber.cell(2, perlido::GerberTab::ColMember1) = " 1";
        // Two long names that differ only near their end.
        model.gerber.cell(3, perlido::GerberTab::ColFileName) = "customer-project-mainboard-2024-revB-F_Cu.gbr";
        model.gerber.cell(4, perlido::GerberTab::ColFileName) = "customer-project-mainboard-2024-revB-B_Cu.gbr";
        model.recentParameterFiles = {examples + "/board.prm", "/home/user/projects/customer-project/mainboard-2024/revB/print.prm"};
        window.refresh();
        wait(200);
        shoot(shots, &window, "main-gerber");
        window.RadioGroupMode->button(1)->click();
        wait(200);
        shoot(shots, &window, "main-gerber-colour");
        window.RadioGroupMode->button(0)->click();
        QTimer::singleShot(300, [&] {
            shoot(shots, window.RecentMenu, "recent-menu");
            window.RecentMenu->close();
        });
        window.RecentMenu->exec(window.RecentButton->mapToGlobal(QPoint(0, window.RecentButton->height())));

        perlido::selectDrillFiles(model.drill, {examples + "/board.drl", examples + "/board-npth.drl"});
        perlido::setComposition(model.drill, 0, examples + "/board-top.gbr");
        window.refresh();
        window.PageControl1->setCurrentIndex(1);
        wait(200);
        shoot(shots, &window, "main-drill");
        window.PageControl1->setCurrentIndex(0);

        shootModal(shots, "picker-sel1", [&] { window.GridCellClick(1, 6); });
        shootModal(shots, "picker-sel2", [&] { window.GridCellClick(1, 3); });
        shootModal(shots, "format-gerber", [&] { window.openGerberInFormat(); });
        shootModal(shots, "format-drill", [&] { window.openDrillInFormat(); });
        perlido::loadTableFile(model.apertures, window.ui(), examples + "/board.apt");
        shootModal(shots, "aperture-table", [&] { window.openApertureTable(); });
        // The table window's pickers and the macro preview, opened as a cell click opens them.
        shootModal(shots, "picker-shape", [&] { window.Aptbl->pickShape(); });
        shootModal(shots, "size-input", [&] {
            perlido::SizeInput input;
            input.open("D12", "1.2-0.8", "長方形");
            window.Aptbl->editSize(input);
        });
        {
            auto& t = model.apertures;
            const char* lines[] = {"TOUR", "1,1,3.0,0,0", "1,0,1.6,0,0", "21,1,3.4,0.5,0,0,45",
                                   "5,1,6,0,0,1.0,0", "4,1,3,-1.5,-1.5,-0.5,-1.5,-1.5,-0.5,-1.5,-1.5,0",
                                   "6,1.2,-1.2,1.0,0.1,0.1,2,0.05,1.2,0", "END"};
            int n = 900;
            for (const char* line : lines) t.putMacroLine(n++, line);
            t.setShape(990, "Macro 900");
            t.setSize(990, "**********");
        }
        shootModal(shots, "macro-preview", [&] { window.Aptbl->showMacroPreview(990); });
        shootModal(shots, "version", [&] { window.Button11->click(); });
        // A size that does not fit the shape's form: the message over the size input.
        QTimer::singleShot(300, [&shots] {
            auto* size = qobject_cast<perlido::TSizeIn*>(QApplication::activeModalWidget());
            if (!size) return;
            size->Edit1->setText(QStringLiteral("1.20.8"));
            QTimer::singleShot(400, [&shots, size] {
                if (QWidget* box = QApplication::activeModalWidget()) {
                    shoot(shots, box, "size-refused");
                    box->close();
                }
                QTimer::singleShot(200, [size] { size->close(); });
            });
            size->Button1->click();
        });
        {
            perlido::SizeInput input;
            input.open("D12", "1.2-0.8", "長方形");
            window.Aptbl->editSize(input);
        }
        // Files from two folders saved in one parameter file: the question.
        {
            const QString other = QDir::tempPath() + QStringLiteral("/perlido-tour-other");
            QDir().mkpath(other);
            QFile::copy(QString::fromStdString(examples + "/board-bottom.gbr"), other + QStringLiteral("/board-bottom.gbr"));
            perlido::GerberTab tab;
            tab.setFiles({examples + "/board-top.gbr", other.toStdString() + "/board-bottom.gbr"}, 2);
            QTimer::singleShot(400, [&shots] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    shoot(shots, box, "parameter-save-question");
                    box->button(QMessageBox::Cancel)->click();
                }
            });
            perlido::saveParameterFileAsking(QDir::tempPath().toStdString() + "/perlido-tour.prm", tab, window.ui());
        }
        shootModal(shots, "calibration", [&] { window.openCalibration(); });
        // A package: the message about files left out comes first, then the file list.
        QTimer::singleShot(400, [&shots] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->close();
            QTimer::singleShot(600, [&shots] {
                if (QWidget* w = QApplication::activeModalWidget()) {
                    shoot(shots, w, "package");
                    w->close();
                }
            });
        });
        window.openPackage(examples + "/../tests/fixtures/packages/kicad-board");

        // An edited table: the unsaved mark beside the file field.
        QTimer::singleShot(300, [&] {
            QTimer::singleShot(300, [] {
                if (auto* size = qobject_cast<perlido::TSizeIn*>(QApplication::activeModalWidget())) {
                    size->Edit1->setText(QStringLiteral("0.9"));
                    size->Button1->click();
                }
            });
            window.Aptbl->CellSel(3, 1);
            wait(200);
            shoot(shots, window.Aptbl, "aperture-table-edited");
            window.Aptbl->close();
        });
        window.openApertureTable();
        // An RS-274X job about to replace the edited table: the question (cancelled).
        QTimer::singleShot(400, [&shots] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shoot(shots, box, "table-replace-question");
                box->button(QMessageBox::Cancel)->click();
            }
        });
        window.Aptbl->confirmDropEdits("このジョブの RS-274X ファイルのアパーチャ定義が、アパーチャテーブルの内容を置き換えます。");

        // Measuring in the preview: the scale bar and the outline of the top layer, and two
        // mounting holes on the drill page.
        perlido::selectGerberFiles(model.gerber, {examples + "/board-top.gbr"});
        window.refresh();
        window.previewGerberJob();
        if (window.Preview) {
            window.Preview->move(0, 0);
            wait(400);
            measure(shots, *window.Preview, {20, 20}, {120, 20}, "preview-measure-bar");
            measure(shots, *window.Preview, {10, 10}, {130, 10}, "preview-measure-outline");
            window.Preview->View->trueSize();
            wait(200);
            shoot(shots, window.Preview, "preview-true-size");
            shootModal(shots, "screen-size", [&] { window.Preview->ScreenSizeButton->click(); });
            window.Preview->close();
        }
        perlido::selectDrillFiles(model.drill, {examples + "/drill/board.drl"});
        window.refresh();
        window.previewDrillJob();
        if (window.Preview) {
            window.Preview->move(0, 0);
            wait(400);
            measure(shots, *window.Preview, {14.5, 14.5}, {125.5, 14.5}, "preview-measure-drill");
            window.Preview->close();
        }
        shootModal(shots, "gerber-file-dialog", [&] { window.chooseGerberFiles(); });
        // The README's pictures: the example job's preview, and its stacked view.
        perlido::loadParameterFile(examples + "/board.prm", model.gerber, window.ui());
        window.refresh();
        window.previewGerberJob();
        if (window.Preview) {
            window.Preview->move(0, 0);
            wait(400);
            shoot(shots, window.Preview, "preview");
            window.Preview->StackButton->click();
            wait(400);
            shoot(shots, window.Preview, "preview-stacked");
            window.Preview->close();
        }

        auto& ui = static_cast<perlido::QtUi&>(window.ui());
        ui.showPrinting("board-top.gbrを印刷中です");
        wait(300);
        shoot(shots, &ui.printingWindow(), "printing");
        ui.hidePrinting();

        // A print job through the print dialog into a PDF file, with the dialog and the end
        // message on the screen.
        printer.setup().setOutputFormat(QPrinter::PdfFormat);
        printer.setup().setOutputFileName(QString::fromStdString(shots.folder + "/tour.pdf"));
        QTimer::singleShot(600, [&shots] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shoot(shots, dialog, "print-dialog");
                QTimer::singleShot(600, [&shots] {
                    if (QWidget* box = QApplication::activeModalWidget()) {
                        shoot(shots, box, "end-message");
                        box->close();
                    }
                });
                dialog->accept();
            }
        });
        window.printGerberJob();

        window.openHelp();
        wait(400);
        shoot(shots, window.Help, "help");
        window.Help->close();
        // Quitting with the table edited asks first.
        QTimer::singleShot(500, [&shots] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                shoot(shots, box, "save-question");
                if (auto* message = qobject_cast<QMessageBox*>(box)) message->button(QMessageBox::No)->click();
            }
        });
        window.close();
    });
    return app.exec();
}
