// EventGapProbe: how long the desktop program goes without handling window events while it
// prints a large Gerber file to PDF. The job runs as the print button runs it (the printing
// window, the QtUi's event passes, the PDF printer); a 5 ms timer records the time between
// its ticks, and the longest gap is reported with the phase of the job it ended in. It
// measures and reports; it asserts nothing.
//
// Usage: EventGapProbe GERBER APT OUT.pdf     (bench/run-event-gap.sh makes the input)
#include "BenchOptions.h"
#include "aperture/ApertureFiles.h"
#include "aperture/ApertureTable.h"
#include "gerber/GerberInFormat.h"
#include "gerber/Rs274xParameters.h"
#include "job/GerberJob.h"
#include "job/GerberTab.h"
#include "platform/PageGeometry.h"
#include "platform/Paths.h"
#include "platform/qt/OutputPrinters.h"
#include "platform/qt/QtPrinters.h"
#include "platform/qt/QtUi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace perlido;

namespace {

const char* const kPhases[] = {"extents", "reading", "painting", "writing"};

// The desktop Ui without the print dialog; it remembers the phase last shown.
class ProbeUi : public QtUi {
public:
    ProbeUi() : QtUi(nullptr) {}
    bool printDialog(Printer&) override { return true; }
    MsgResult messageDlg(const std::string& text, MsgType, MsgButtons) override
    {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return MsgResult::Yes;
    }
    void showProgress(const JobProgress& p) override
    {
        QtUi::showProgress(p);
        phase = p.phase;
        page = p.page;
        done = p.done;
        total = p.total;
    }
    std::uint64_t done = 0, total = 0;
    JobProgress::Phase phase = JobProgress::Phase::Measuring;
    int page = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    static const char* const kUsage =
        "usage: EventGapProbe GERBER APT OUT.pdf\n"
        "Prints GERBER to OUT.pdf as the desktop program does and reports the longest gap in event handling.\n";
    bench::checkOptions(argc, argv, kUsage);
    if (argc != 4) bench::usageError(kUsage);
    ensureHeadlessPlatform();
    QApplication app(argc, argv);
    ProbeUi ui;
    ApertureTable table;
    loadTableFile(table, ui, argv[2]);
    GerberInFormat format;
    GerberTab tab;
    tab.paths[1] = fullPath(argv[1]);
    tab.cell(1, GerberTab::ColFileName) = fileNamePart(tab.paths[1]);
    PageGeometry geometry;
    geometry.paper = *findPaper("A4");
    geometry.dpi = 600;
    PdfPrinter printer(argv[3], geometry);
    Rs274xParameters params(table, format);

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    const char* longestPhase = "";
    int longestPage = 0;
    std::vector<qint64> over100;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 gap = now - last;
        last = now;
        if (gap > 100) {
            over100.push_back(gap);
            if (std::getenv("PROBE_VERBOSE"))
                std::fprintf(stderr, "gap %lld ms at %.2f s, %s %llu/%llu\n", (long long)gap, now / 1000.0,
                             kPhases[int(ui.phase)], (unsigned long long)ui.done, (unsigned long long)ui.total);
        }
        if (gap > longest) {
            longest = gap;
            longestPhase = kPhases[int(ui.phase)];
            longestPage = ui.page;
        }
    });
    tick.start();
    QTimer::singleShot(0, [&] {
        last = clock.elapsed();
        GerberJob job(tab, format, table, ui, printer, params);
        const GerberJobReport report = job.run();
        const qint64 end = clock.elapsed();
        // The time from the last tick to the job's end counts as a gap too.
        if (end - last > longest) {
            longest = end - last;
            longestPhase = "end of job";
        }
        std::printf("job: %d page(s) printed, %.2f s\n", report.pagesPrinted, end / 1000.0);
        std::printf("longest event gap: %lld ms (ending in %s, page %d)\n", (long long)longest, longestPhase,
                    longestPage);
        std::printf("gaps over 100 ms: %zu\n", over100.size());
        app.quit();
    });
    return app.exec();
}
