// Tests of the desktop Ui: the printing window, message boxes with Japanese buttons, the
// filter texts, and the print dialog's PDF choice putting every page of a job in one file.
#include "QtTestTools.h"
#include "TestSupport.h"
#include "WindowTestTools.h"

#include "aperture/ApertureFiles.h"
#include "app/FileFilters.h"
#include "app/MainModel.h"
#include "app/ui/TMainForm.h"
#include "platform/qt/DesktopPrinter.h"
#include "platform/qt/JapaneseQtTexts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace perlido {
namespace {

using test::TempDir;

// Runs action on the first modal window of type T that opens, from inside its event loop.
template <typename T>
void whenModalOpens(std::function<void(T&)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(*w);
        }
    });
    timer->start();
}

// Types a path into a file dialog's name box and accepts it as its open button does; a
// dialog that does not take the choice is cancelled rather than left waiting.
void choosePath(QFileDialog& dialog, const std::string& path)
{
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(path));
    static_cast<QDialog&>(dialog).accept();
    QTimer::singleShot(500, &dialog, [&dialog] {
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog did not take " << dialog.selectedFiles().join(' ').toStdString();
            dialog.reject();
        }
    });
}

TEST(TPrtAbort, CancelWritesNgAndClosesTheWindowAndStopAllAlsoStopsTheJob)
{
    TPrtAbort window;
    EXPECT_EQ(window.windowTitle().toStdString(), "印刷中");
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.Button1->text().toStdString(), "キャンセル");
    EXPECT_EQ(window.StopAllButton->text().toStdString(), "すべて中止");
    window.setStatus("a.gbr を印刷中です");
    window.showCentred();
    window.reject();  // Escape does not cancel
    EXPECT_TRUE(window.isVisible());
    window.Button1->click();
    EXPECT_EQ(window.status(), "NG");
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.stopAll()) << "the cancel gives up the page only";

    window.setStatus("b.gbr を印刷中です");
    window.showCentred();
    window.StopAllButton->click();
    EXPECT_EQ(window.status(), "NG");
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.stopAll());
    window.startJob();
    EXPECT_FALSE(window.stopAll());
}

// One bar for the whole job: the extents pass, then each page's reading, painting and
// writing in turn; it only goes forward, whatever phase starts again at 0.
TEST(TPrtAbort, TheBarShowsTheWholeJobAndNeverGoesBack)
{
    using Phase = JobProgress::Phase;
    const auto at = [](int page, Phase phase, double fraction) {
        JobProgress p;
        p.page = page;
        p.pages = 2;
        p.phase = phase;
        p.total = 100;
        p.done = std::uint64_t(fraction * 100);
        return p;
    };
    const JobProgress steps[] = {at(0, Phase::Measuring, 0.5), at(0, Phase::Measuring, 1), at(1, Phase::Reading, 0.5),
                                 at(1, Phase::Painting, 0), at(1, Phase::Writing, 1), at(2, Phase::Reading, 0),
                                 at(2, Phase::Painting, 0.5), at(2, Phase::Writing, 1)};
    double last = -1;
    for (const JobProgress& p : steps) {
        const double f = TPrtAbort::jobFraction(p);
        EXPECT_GE(f, last) << "page " << p.page << " phase " << int(p.phase);
        last = f;
    }
    EXPECT_DOUBLE_EQ(last, 1.0);

    TPrtAbort window;
    window.startJob();
    window.setProgress(at(1, Phase::Writing, 0.5));
    const int shown = window.Bar->value();
    window.setProgress(at(1, Phase::Reading, 0));  // a phase seen again (a member file)
    EXPECT_EQ(window.Bar->value(), shown);
    EXPECT_EQ(window.PageLabel->text(), QStringLiteral("ページ 1 / 2  読込み中"));
    window.startJob();
    EXPECT_EQ(window.Bar->value(), 0);
}

TEST(QtUi, MessageBoxesHaveTheirTypeCaptionAndJapaneseButtons)
{
    QtUi ui(nullptr);
    std::vector<std::string> buttons;
    std::string caption;
    whenModalOpens<QMessageBox>([&](QMessageBox& box) {
        caption = box.windowTitle().toStdString();
        for (QAbstractButton* b : box.buttons()) buttons.push_back(b->text().toStdString());
        box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ui.messageDlg("上書きしますか？", MsgType::Warning, MsgButtons::YesNo), MsgResult::No);
    EXPECT_EQ(caption, "警告");
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<std::string>{"いいえ(&N)", "はい(&Y)"}));

    whenModalOpens<QMessageBox>([&](QMessageBox& box) {
        caption = box.windowTitle().toStdString();
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ui.messageDlg("ファイルが見つかりません", MsgType::Error, MsgButtons::Ok), MsgResult::Ok);
    EXPECT_EQ(caption, "エラー");
}

TEST(QtUi, ProgramFiltersBecomeQtNameFilters)
{
    EXPECT_EQ(qtNameFilters("Parameter Files(*.prm)|*.prm|All Files(*.*)|*.*"),
              (QStringList{QStringLiteral("Parameter Files(*.prm)"), QStringLiteral("All Files(*.*)")}));
    EXPECT_EQ(qtNameFilters("Tables|*.apt;*.tbl"), QStringList{QStringLiteral("Tables (*.apt *.tbl)")});
}

TEST(JapaneseQtTexts, QtsOwnDialogWordsComeOutInJapanese)
{
    JapaneseQtTexts texts;
    EXPECT_EQ(texts.translate("QUnixPrintWidget", "Print to File (PDF)").toStdString(), "PDF ファイルに出力");
    EXPECT_EQ(texts.translate("QPlatformTheme", "Cancel").toStdString(), "キャンセル");
    EXPECT_EQ(texts.translate("QFileSystemModel", "Type").toStdString(), "種類");  // the file dialog's column
    EXPECT_TRUE(texts.translate("QPrintDialog", "no such text").isEmpty());  // Qt keeps its own
}

TEST(QtUi, EventsAreHandledAtMostEveryTwentyMilliseconds)
{
    QtUi ui(nullptr);
    int posted = 0;
    ui.processEvents();  // the first pass runs at once
    for (int i = 0; i < 3; ++i) {
        QTimer::singleShot(0, [&] { ++posted; });
        ui.processEvents();
    }
    EXPECT_EQ(posted, 0);  // within the interval nothing ran
    QThread::msleep(QtUi::kEventIntervalMs + 5);
    ui.processEvents();
    EXPECT_EQ(posted, 3);
}

// The shared open dialog: an empty file name empties the name box whatever the last user
// left there, and each kind of file opens in the folder where one was last chosen.
TEST(QtUi, FileDialogsEmptyTheNameWhenAskedAndOfferTheLastFolderOfTheirKind)
{
    TempDir gerbers, drills;
    const std::string top = gerbers.write("top.gbr", "M02*");
    const std::string a = drills.write("a.drl", "M30");
    LastFolders folders;
    QtUi ui(nullptr);
    ui.setLastFolders(&folders);

    FileDialogRequest drill;
    drill.title = "ﾄﾞﾘﾙﾌｧｲﾙの選択";
    drill.filter = "All Files(*.*)|*.*";
    drill.kind = FileKind::Drill;
    whenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
        choosePath(dialog, a);
    });
    EXPECT_EQ(ui.openFilesDialog(drill), (std::vector<std::string>{a}));
    EXPECT_EQ(folders[FileKind::Drill], drills.path());

    // The composition's Gerber dialog: no drill names in its name box, and the folder of
    // the last Gerber file rather than the drill folder the dialog was left in.
    folders[FileKind::Gerber] = gerbers.path();
    FileDialogRequest gerber;
    gerber.title = "ｶﾞｰﾊﾞｰﾌｧｲﾙの選択";
    gerber.filter = "All Files(*.*)|*.*";
    gerber.fileName = "";
    gerber.kind = FileKind::Gerber;
    std::string nameBox = "not seen", folder;
    whenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
        nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text().toStdString();
        folder = dialog.directory().absolutePath().toStdString();
        dialog.reject();
    });
    EXPECT_EQ(ui.openFileDialog(gerber), std::nullopt);
    EXPECT_EQ(nameBox, "");
    EXPECT_EQ(folder, gerbers.path());

    // A folder gone since is not offered: the dialog stays where it was.
    folders[FileKind::Gerber] = gerbers.file("gone");
    whenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
        folder = dialog.directory().absolutePath().toStdString();
        choosePath(dialog, top);
    });
    EXPECT_EQ(ui.openFileDialog(gerber), std::optional<std::string>(top));
    EXPECT_EQ(folder, gerbers.path());
    EXPECT_EQ(folders[FileKind::Gerber], gerbers.path());
}

// The print button with the desktop printer: the print dialog's "print to file" choice
// receives every page of the job in one PDF file.
TEST(DesktopPrinting, PdfChosenInThePrintDialogGetsEveryPageInOneFile)
{
    TempDir folder;
    MainModel model;
    model.startFolder = folder.path();
    DesktopPrinter printer;
    test::TestUi ui;
    ui.realPrintDialog = true;
    TMainForm window(model, printer, &ui);
    loadTableFile(model.apertures, ui, test::example("board.apt"));
    ui.filesAnswers.push_back({test::example("board-top.gbr"), test::example("board-bottom.gbr")});
    window.chooseGerberFiles();

    const std::string pdf = folder.file("job.pdf");
    printer.setup().setOutputFormat(QPrinter::PdfFormat);
    printer.setup().setOutputFileName(QString::fromStdString(pdf));
    bool dialogShown = false;
    whenModalOpens<QPrintDialog>([&](QPrintDialog& dialog) {
        dialogShown = true;
        // Looked at once the dialog has settled: it opens on the file choice of the
        // printer's last use.
        QTimer::singleShot(100, &dialog, [&dialog] {
            auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
            ASSERT_NE(printers, nullptr);
            EXPECT_EQ(printers->currentIndex(), printers->count() - 1);
            dialog.accept();
        });
    });
    window.printGerberJob();
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(ui.messages.back(), "ガーバー印刷が終了しました！");
    const test::PdfFacts facts = test::pdfFacts(pdf);
    EXPECT_EQ(facts.pages, 2);
    EXPECT_EQ(printer.outputs(), std::vector<std::string>{pdf});
    EXPECT_FALSE(printer.hasOutput());  // the next job asks the dialog again

    // A second job to the same file replaces it with that job's pages.
    model.gerber.cell(1, GerberTab::ColSingleOutput) = GerberTab::kNo;
    whenModalOpens<QPrintDialog>([](QPrintDialog& dialog) { QTimer::singleShot(100, &dialog, &QDialog::accept); });
    window.printGerberJob();
    EXPECT_EQ(test::pdfFacts(pdf).pages, 1);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.path().extension() == ".pdf";
    EXPECT_EQ(files, 1);
}

TEST(DesktopPrinting, CancelledPrintDialogWritesNothing)
{
    TempDir folder;
    DesktopPrinter printer;
    printer.setup().setOutputFormat(QPrinter::PdfFormat);
    printer.setup().setOutputFileName(QString::fromStdString(folder.file("none.pdf")));
    QtUi ui(nullptr);
    whenModalOpens<QPrintDialog>([](QPrintDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(ui.printDialog(printer));
    EXPECT_FALSE(printer.hasOutput());
    printer.finish();
    EXPECT_FALSE(std::filesystem::exists(folder.file("none.pdf")));
}

// The same print button with a CUPS queue chosen in the print dialog: the job reaches the
// queue as one job of one page per row. Needs the private CUPS server of
// tests/e2e/lib/cups-test-queue.sh (CUPS_SERVER and CUPS_SERVERROOT set); skipped without it.
TEST(DesktopPrinting, QueueChosenInThePrintDialogGetsTheJobAsOneJob)
{
    const char* server = std::getenv("CUPS_SERVER");
    const char* config = std::getenv("CUPS_SERVERROOT");
    if (!server || !*server || !config || !*config || !std::filesystem::exists(server))
        GTEST_SKIP() << "no private CUPS server";
    const std::string queue = "qa_pdf";
    const std::string output = std::filesystem::path(server).parent_path().string() + "/out/qa_pdf.pdf";
    std::filesystem::remove(output);
    auto completed = [&] {
        const std::string out = test::runCommand("lpstat -W completed -o " + queue + " 2>/dev/null");
        return int(std::count(out.begin(), out.end(), '\n'));
    };
    const int before = completed();

    TempDir folder;
    MainModel model;
    model.startFolder = folder.path();
    DesktopPrinter printer;
    printer.setup().setOutputFormat(QPrinter::NativeFormat);
    printer.setup().setPrinterName(QString::fromStdString(queue));
    test::TestUi ui;
    ui.realPrintDialog = true;
    TMainForm window(model, printer, &ui);
    loadTableFile(model.apertures, ui, test::example("board.apt"));
    ui.filesAnswers.push_back({test::example("board-top.gbr"), test::example("board-bottom.gbr")});
    window.chooseGerberFiles();
    whenModalOpens<QPrintDialog>([&](QPrintDialog& dialog) { dialog.accept(); });
    window.printGerberJob();
    EXPECT_EQ(ui.messages.back(), "ガーバー印刷が終了しました！");
    EXPECT_EQ(printer.outputs(), std::vector<std::string>{queue});

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((completed() < before + 1 || !std::filesystem::exists(output)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(completed(), before + 1);
    EXPECT_EQ(test::pdfFacts(output).pages, 2);
}

}  // namespace
}  // namespace perlido

namespace perlido {
namespace {

// The Gerber dialog opens on every extension CAD tools write, in either case, keeps
// "Gerber Files(*.ger)" among its types and ends with every file; a name typed that the
// type does not show is still taken.
TEST(QtUi, TheGerberDialogShowsTheCadToolsFilesAndTakesATypedName)
{
    TempDir folder;
    const std::string kicad = folder.write("board-F_Cu.gtl", "M02*");
    folder.write("TOP.GBL", "M02*");
    folder.write("art01.ART", "M02*");
    const std::string notes = folder.write("notes.xyz", "text");
    const QStringList filters = qtNameFilters(gerberOpenFilter());
    ASSERT_GE(filters.size(), 3);
    EXPECT_TRUE(filters.front().startsWith(QStringLiteral("ガーバーファイル (*.gbr *.ger *.geb *.pho *.art")));
    EXPECT_TRUE(filters.contains(QStringLiteral("Gerber Files(*.ger)")));
    EXPECT_EQ(filters.back(), QStringLiteral("すべてのファイル (*)"));
    const QStringList drill = qtNameFilters(drillOpenFilter());
    EXPECT_EQ(drill.front(), QStringLiteral("ドリルファイル (*.drl *.txt *.xln *.exc *.cnc *.tap *.drd *.nc *.xnc *.ncd)"));
    EXPECT_EQ(drill.back(), QStringLiteral("すべてのファイル (*)"));

    QtUi ui(nullptr);
    LastFolders folders{{FileKind::Gerber, folder.path()}};
    ui.setLastFolders(&folders);
    FileDialogRequest request;
    request.title = "ｶﾞｰﾊﾞｰﾌｧｲﾙの選択";
    request.filter = gerberOpenFilter();
    request.kind = FileKind::Gerber;
    QStringList shown;
    QString chosenFilter;
    whenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
        chosenFilter = dialog.selectedNameFilter();
        auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        // The folder is read in the background: wait until its files are listed.
        for (int i = 0; i < 200 && shown.size() < 3; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            shown.clear();
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                shown << list->model()->index(row, 0, root).data().toString();
        }
        choosePath(dialog, notes);
    });
    EXPECT_EQ(ui.openFilesDialog(request), std::vector<std::string>{notes});
    EXPECT_EQ(chosenFilter, filters.front());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("TOP.GBL"), QStringLiteral("art01.ART"), QStringLiteral("board-F_Cu.gtl")}));
    (void)kicad;
}

}  // namespace
}  // namespace perlido
