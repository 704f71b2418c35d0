// PreviewProbe: how quickly the desktop program's preview shows its first page, and how it
// reads a large file. The preview runs as "プレビュー" runs it (the main window, its printing
// window with the progress bar, the recorded pages, the preview window drawn once).
// It measures and reports; it asserts nothing.
//
//   PreviewProbe EXAMPLES_FOLDER            the example job (board.prm): time to the first
//                                           page on screen, three runs
//   PreviewProbe GERBER APT                 a large RS-274D file: time, peak memory, the
//                                           progress the printing window showed
//   PreviewProbe GERBER APT --cancel PERCENT  the same, cancelled once PERCENT of the file
//                                           has been measured, and again once PERCENT has
//                                           been read for the page: how long each took
// bench/run-preview-probe.sh makes the large file and runs all three.
#include "BenchOptions.h"
#include "aperture/ApertureFiles.h"
#include "app/MainModel.h"
#include "app/ParameterFile.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TPreview.h"
#include "platform/Paths.h"
#include "platform/RecordingPrinter.h"
#include "platform/qt/QtUi.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace perlido;

namespace {

// The desktop Ui with its real printing window, without other dialogs; it notes what the
// progress bar showed, and can press the window's cancel button part way through.
class ProbeUi : public QtUi {
public:
    ProbeUi() : QtUi(nullptr) {}
    MsgResult messageDlg(const std::string& text, MsgType, MsgButtons) override
    {
        std::printf("  message: %s\n", text.c_str());
        return MsgResult::Yes;
    }
    void showProgress(const JobProgress& p) override
    {
        QtUi::showProgress(p);
        ++updates;
        if (p.total > 0 && printingWindow().isVisible()) {
            const double part = double(p.done) / double(p.total);
            if (p.phase == JobProgress::Phase::Reading) lastReading = part;
            if (cancelAt >= 0 && p.phase == cancelPhase && part >= cancelAt && !cancelClock.isValid()) {
                cancelClock.start();
                printingWindow().Button1->click();
            }
        }
    }
    int updates = 0;
    double lastReading = 0;
    double cancelAt = -1;
    JobProgress::Phase cancelPhase = JobProgress::Phase::Reading;
    QElapsedTimer cancelClock;
};

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1000.0;  // kB
}

}  // namespace

int main(int argc, char** argv)
{
    static const char* const kUsage =
        "usage: PreviewProbe EXAMPLES | PreviewProbe GERBER APT [--cancel PERCENT]\n"
        "Times the preview's first page of the example job in EXAMPLES, or previews GERBER\n"
        "(time, peak memory, progress, zooms) and with --cancel cancels it PERCENT of the way.\n";
    bench::checkOptions(argc, argv, kUsage, {"--cancel"});
    if ((argc != 2 && argc != 3 && argc != 5) || (argc == 5 && std::strcmp(argv[3], "--cancel") != 0))
        bench::usageError(kUsage);
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // An empty settings file: no start-up message about a missing one.
    QFile(folder.filePath(QStringLiteral("Perlido.INI"))).open(QIODevice::WriteOnly);
    ProbeUi ui;
    MainModel model;
    model.startFolder = QDir(folder.path()).absolutePath().toStdString();
    RecordingPrinter printer;
    TMainForm window(model, printer, &ui);
    window.show();
    QApplication::processEvents();

    if (argc == 2) {
        const std::string examples = fullPath(argv[1]);
        loadTableFile(model.apertures, ui, examples + "/board.apt");
        loadParameterFile(examples + "/board.prm", model.gerber, ui);
        for (int run = 1; run <= 3; ++run) {
            QElapsedTimer clock;
            clock.start();
            window.previewGerberJob();
            window.Preview->View->grab();  // the first page drawn
            QApplication::processEvents();
            std::printf("example job, run %d: first page on screen after %lld ms (%d pages)\n", run,
                        (long long)clock.elapsed(), window.Preview->pageCount());
        }
        std::printf("peak memory %.1f MB\n", peakMb());
        return 0;
    }

    loadTableFile(model.apertures, ui, argv[2]);
    model.gerber.paths[1] = fullPath(argv[1]);
    model.gerber.cell(1, GerberTab::ColFileName) = fileNamePart(model.gerber.paths[1]);
    if (argc == 5) {
        ui.cancelAt = std::atof(argv[4]) / 100.0;
        for (JobProgress::Phase phase : {JobProgress::Phase::Measuring, JobProgress::Phase::Reading}) {
            ui.cancelPhase = phase;
            ui.cancelClock.invalidate();
            QElapsedTimer clock;
            clock.start();
            window.previewGerberJob();
            std::printf("cancel at %.0f %% %s: the job ended %lld ms after the button (%lld ms in all), %s\n",
                        ui.cancelAt * 100, phase == JobProgress::Phase::Reading ? "read" : "measured",
                        ui.cancelClock.isValid() ? (long long)ui.cancelClock.elapsed() : -1LL,
                        (long long)clock.elapsed(), window.Preview ? "a preview window" : "no preview window");
        }
        std::printf("peak memory %.1f MB\n", peakMb());
        return 0;
    }
    const double before = peakMb();
    QElapsedTimer clock;
    clock.start();
    window.previewGerberJob();
    const qint64 recorded = clock.elapsed();
    std::printf("large file: job %lld ms, %d progress updates, reading shown up to %.0f %%\n", (long long)recorded,
                ui.updates, ui.lastReading * 100);
    if (window.Preview) {
        PageView* view = window.Preview->View;
        view->grab();
        std::printf("first page on screen after %lld ms\n", (long long)clock.elapsed());
        // Drawing the view again at other zooms: through the painter below one screen
        // pixel per page pixel, through the page device from there up.
        for (double zoom : {0.5, 1.0, 2.0}) {
            const QPointF centre(view->width() / 2.0, view->height() / 2.0);
            view->zoomAbout(centre, zoom / view->zoom());
            QElapsedTimer draw;
            draw.start();
            view->grab();
            std::printf("view drawn at zoom %.1f in %lld ms\n", view->zoom(), (long long)draw.elapsed());
        }
    } else {
        std::printf("no preview window\n");
    }
    std::printf("peak memory %.1f MB (%.1f MB before the job)\n", peakMb(), before);
    return 0;
}
