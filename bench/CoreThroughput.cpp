// CoreThroughput: the Gerber print job without an output device: extents pass, drawing
// pass and drawing-list replay onto a canvas that paints nothing. Separates the cost of
// reading Gerber from the cost of rasterising or writing PDF.
//   CoreThroughput TABLE.apt FILE.gbr [rs274x]
#include "BenchOptions.h"
#include "aperture/ApertureFiles.h"
#include "app/TerminalUi.h"
#include "gerber/Rs274xParameters.h"
#include "job/GerberJob.h"
#include "platform/PageGeometry.h"
#include "platform/Printer.h"

#include <chrono>
#include <sstream>
#include <iostream>
#include <sys/stat.h>

using namespace perlido;

namespace {

// Counts the operations it is given and draws nothing.
class CountingCanvas : public Canvas {
public:
    // Counts every drawing call the job replays onto this canvas, whatever its size: a polygon of
    // many points adds one, as a single line does.
    long long operations = 0;

protected:
    void doLineTo(Point, Point) override { ++operations; }
    void doEllipse(int, int, int, int) override { ++operations; }
    void doRectangle(int, int, int, int) override { ++operations; }
    void doPolygon(const Point*, int) override { ++operations; }
    void doPolyPolygon(const Point*, const int*, int) override { ++operations; }
    void doArc(int, int, int, int, int, int, int, int) override { ++operations; }
    void doPie(int, int, int, int, int, int, int, int) override { ++operations; }
    void doTextOut(int, int, const std::string&) override { ++operations; }
};

// A printer that owns the counting canvas; its page size and device caps come from a default
// PageGeometry, and beginDoc/endDoc only flip the open flag that printing() reports, with endDoc
// always succeeding.
class NullPrinter : public Printer {
public:
    CountingCanvas canvasImpl;
    PageGeometry geometry;
    bool open = false;
    DeviceCaps deviceCaps() const override { return geometry.deviceCaps(); }
    int pageWidth() const override { return geometry.widthPx(); }
    int pageHeight() const override { return geometry.heightPx(); }
    Orientation orientation() const override { return geometry.orientation; }
    void setOrientation(Orientation o) override { geometry.orientation = o; }
    void setTitle(const std::string&) override {}
    void beginDoc() override { open = true; }
    bool endDoc() override { open = false; return true; }
    void abort() override { open = false; }
    bool printing() const override { return open; }
    Canvas& canvas() override { return canvasImpl; }
};

}  // namespace

int main(int argc, char** argv)
{
    static const char* const kUsage =
        "usage: CoreThroughput TABLE.apt FILE.gbr [rs274x]\n"
        "Times the Gerber job of FILE.gbr (RS-274D with TABLE.apt, or RS-274X) without a device.\n";
    bench::checkOptions(argc, argv, kUsage);
    // Two or three arguments; a third must be exactly "rs274x", so "CoreThroughput t.apt f.gbr x"
    // ends with the usage and status 2.
    if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "rs274x")) bench::usageError(kUsage);
    struct stat st;
    // The file size feeds the MB/s figure; a missing file ends with status 1 and no message.
    if (::stat(argv[2], &st) != 0) return 1;
    // The job's messages go into a stream that is never printed, so terminal output stays out of
    // the timing.
    std::ostringstream quiet;
    TerminalUi ui(quiet, true);
    ApertureTable table;
    // Loading the table and building the job inputs happen before the clock starts, so they are
    // not timed.
    loadTableFile(table, ui, argv[1]);
    GerberInFormat format;
    if (argc == 4) format.format = GerberFormat::RS274X;
    GerberTab tab;
    tab.paths[1] = argv[2];
    NullPrinter printer;
    Rs274xParameters params(table, format);
    const auto start = std::chrono::steady_clock::now();
    GerberJob(tab, format, table, ui, printer, params).run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // MB is 10^6 bytes: 46,000,000 bytes in 2 s prints "46 MB in 2 s = 23 MB/s".
    std::cout << "core: " << st.st_size / 1e6 << " MB in " << seconds << " s = " << st.st_size / 1e6 / seconds
              << " MB/s, " << printer.canvasImpl.operations << " canvas operations\n";
    return 0;
}
