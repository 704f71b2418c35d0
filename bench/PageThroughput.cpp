// PageThroughput: the image side of a PNG page without Qt. Runs the Gerber print job once
// into a recording, then draws the recorded page with the page device (one thread, then
// every core, whole and packed as the PNG printer draws it), and encodes it as PNG at several deflate levels, reporting time and size.
//   PageThroughput TABLE.apt FILE.gbr [rs274x] [DPI]
// Text operations (the title) are skipped: they need Qt.
#include "BenchOptions.h"
#include "aperture/ApertureFiles.h"
#include "app/TerminalUi.h"
#include "gerber/Rs274xParameters.h"
#include "job/GerberJob.h"
#include "platform/BandedPage.h"
#include "platform/PageGeometry.h"
#include "platform/PngWriter.h"
#include "platform/RecordingPrinter.h"

#include <chrono>
#include <ctime>
#include <cstring>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

using namespace perlido;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    static const char* const kUsage =
        "usage: PageThroughput TABLE.apt FILE.gbr [rs274x] [DPI]\n"
        "Times the page device on the page of FILE.gbr (default 600 dpi) and the PNG deflate levels.\n";
    bench::checkOptions(argc, argv, kUsage);
    if (argc < 3) bench::usageError(kUsage);
    std::ostringstream quiet;
    TerminalUi ui(quiet, true);
    ApertureTable table;
    loadTableFile(table, ui, argv[1]);
    GerberInFormat format;
    int dpi = 600;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "rs274x") == 0) format.format = GerberFormat::RS274X;
        else dpi = std::atoi(argv[i]);
    }
    GerberTab tab;
    tab.paths[1] = argv[2];
    PageGeometry geometry;
    geometry.dpi = dpi;
    RecordingPrinter printer(geometry);
    Rs274xParameters params(table, format);
    auto start = std::chrono::steady_clock::now();
    GerberJob(tab, format, table, ui, printer, params).run();
    const double jobSeconds = secondsSince(start);
    const auto pages = printer.printedDocuments();
    if (pages.empty()) {
        std::cerr << "no page printed\n";
        return 1;
    }
    const RecordedDocument& page = *pages.front();
    geometry.orientation = page.orientation;
    const int width = geometry.widthPx(), height = geometry.heightPx();
    std::cout << "job (read, draw list, record): " << jobSeconds << " s, " << page.canvas.size()
              << " operations; page " << width << " x " << height << " at " << dpi << " dpi\n";

    std::vector<std::uint32_t> pixels;
    bool oneBit = true;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    for (const int threads : {1, cores}) {
        pixels.assign(std::size_t(width) * height, kWhitePixel);
        start = std::chrono::steady_clock::now();
        oneBit = drawBanded(page.canvas, pixels.data(), width, height, nullptr, {threads, 0});
        std::cout << "page device, " << threads << " thread(s): " << secondsSince(start) << " s\n";
    }
    // As the PNG printer draws a page: small bands, each packed as soon as it is drawn; the
    // best of three runs, as the machine may be busy with other work.
    for (const int threads : {1, cores}) {
        double best = 0, bestCpu = 0;
        for (int run = 0; run < 3; ++run) {
            PackedPage packed;
            const std::clock_t cpuStart = std::clock();
            start = std::chrono::steady_clock::now();
            drawPacked(page.canvas, width, height, nullptr, packed, {threads, 0});
            const double seconds = secondsSince(start);
            const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
            if (run == 0 || seconds < best) best = seconds;
            if (run == 0 || cpu < bestCpu) bestCpu = cpu;
        }
        std::cout << "packed page device, " << threads << " thread(s), best of 3: " << best << " s (processor time "
                  << bestCpu << " s)\n";
    }
    for (const int level : {1, 3, 6, 9}) {
        PngPage png;
        png.pixels = pixels.data();
        png.width = width;
        png.height = height;
        png.oneBit = oneBit;
        png.dpi = dpi;
        png.level = level;
        std::size_t bytes = 0;
        start = std::chrono::steady_clock::now();
        writePng(png, [&](const void*, std::size_t n) { bytes += n; return true; }, cores);
        std::cout << "PNG (" << (oneBit ? "one bit" : "RGB") << "), deflate level " << level << ": "
                  << secondsSince(start) << " s, " << bytes << " bytes\n";
    }
    return 0;
}
