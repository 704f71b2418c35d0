// System printer through a real CUPS queue: the private server of
// shared/tools/cups-test-queue.sh with its file-backed queue qa_pdf. Skipped when that server
// is not running (CUPS_SERVER names its socket, CUPS_SERVERROOT its configuration).
#include "QtTestTools.h"
#include "TestSupport.h"
#include "platform/Errors.h"
#include "platform/qt/DesktopPrinter.h"
#include "platform/qt/QtPrinters.h"

#include <QImage>
#include <QPageRanges>
#include <QPrinter>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace perlido;
using namespace perlido::test;

namespace {

// The private server's root folder, or empty when it is not running.
std::string privateCupsRoot()
{
    // Both variables must be set and non-empty, and the server variable is taken as a filesystem
    // path; the folder holding that path is returned as the root, under which the queue's output
    // file is looked for.
    const char* server = std::getenv("CUPS_SERVER");
    const char* config = std::getenv("CUPS_SERVERROOT");
    if (!server || !*server || !config || !*config) return {};
    struct stat st;
    // A path that exists but is not a socket counts as no server, so the tests that need one skip
    // rather than fail.
    if (stat(server, &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
    return std::filesystem::path(server).parent_path().string();
}

int lineCount(const std::string& text)
{
    int n = 0;
    // Only newline characters are counted, so a final line with no trailing newline adds nothing.
    for (char c : text) n += c == '\n';
    return n;
}

int completedJobs(const std::string& queue)
{
    // Each line of lpstat's listing is one job; stderr is discarded so an error message is not
    // counted as a job.
    return lineCount(runCommand("lpstat -W completed -o " + queue + " 2>/dev/null"));
}

bool jobsPending(const std::string& queue)
{
    return lineCount(runCommand("lpstat -o " + queue + " 2>/dev/null")) > 0;
}

void blackSquare(Canvas& c, int size)
{
    c.rectangle(Paint{Pen{kBlack}, Brush{kBlack}}, 0, 0, size, size);
}

}  // namespace

TEST(SystemPrinter, AnUnknownQueueIsAnErrorNamingTheQueue)
{
    try {
        // The constructor itself throws for an unknown queue, before any document is begun, and
        // the queue name travels as the error's context apart from its message.
        SystemPrinter printer("perlido_no_such_queue", *findPaper("A4"), 600);
        FAIL() << "no error";
    } catch (const PerlidoError& e) {
        EXPECT_STREQ(e.what(), "プリンタに接続できません");
        EXPECT_EQ(e.context(), "perlido_no_such_queue");
    }
}

TEST(SystemPrinter, TwoDocumentsGoToTheQueueAsOneJob)
{
    const std::string root = privateCupsRoot();
    if (root.empty())
        GTEST_SKIP() << "no private CUPS server: run shared/tools/cups-test-queue.sh and export "
                        "CUPS_SERVER and CUPS_SERVERROOT";
    const std::string queue = "qa_pdf";
    const std::string output = root + "/out/qa_pdf.pdf";
    // The output file is removed first so that its existence can serve the wait below as a sign
    // that this run's job was written.
    std::filesystem::remove(output);
    // Counting completed jobs beforehand lets the test require exactly one more, whatever earlier
    // runs left in the queue.
    const int before = completedJobs(queue);
    {
        SystemPrinter printer(queue, *findPaper("A4"), 600);
        // The queue's printable area: A4 less its 5 mm margins, at exactly 25.4 / dpi mm a pixel.
        const DeviceCaps caps = printer.deviceCaps();
        // (The queue's page description rounds A4 to 595 x 842 points.)
        EXPECT_NEAR(caps.horzSizeMm, 200.0, 0.3);
        EXPECT_NEAR(caps.vertSizeMm, 287.0, 0.3);
        // A 200 mm wide printable area at 600 dpi thus gives 200 * 600 / 25.4, about 4724 pixels
        // across.
        EXPECT_DOUBLE_EQ(caps.horzSizeMm / caps.horzRes, 25.4 / 600);
        // In portrait the page width is the horizontal resolution; after the switch to landscape
        // it is the vertical one, as checked below.
        EXPECT_EQ(printer.pageWidth(), caps.horzRes);

        printer.setTitle("perlido system printer test");
        printer.beginDoc();
        blackSquare(printer.canvas(), 600);  // one inch at the printable area's corner
        printer.endDoc();

        printer.setOrientation(Orientation::Landscape);
        EXPECT_EQ(printer.pageWidth(), caps.vertRes);
        printer.beginDoc();
        blackSquare(printer.canvas(), 1200);
        printer.endDoc();

        // This third document is begun and then aborted, and the PDF is expected to hold only two
        // pages, so an aborted document must leave no page behind.
        printer.beginDoc();
        blackSquare(printer.canvas(), 3000);
        printer.abort();
        printer.finish();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The loop polls every 200 ms for up to 60 s until one more job has completed, none is pending
    // and the file exists; the asserts after it report whatever a timeout left undone.
    while ((completedJobs(queue) < before + 1 || jobsPending(queue) || !std::filesystem::exists(output)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(completedJobs(queue), before + 1) << "one job, completed";
    ASSERT_FALSE(jobsPending(queue));

    const PdfFacts facts = pdfFacts(output);
    EXPECT_EQ(facts.pages, 2);
    for (const auto& [w, h] : facts.pageSizes) {
        // A page may come out portrait or landscape, so its shorter and longer sides are compared
        // with A4's width and height.
        EXPECT_NEAR(std::min(w, h), kA4WidthPt, 0.5);
        EXPECT_NEAR(std::max(w, h), kA4HeightPt, 0.5);
    }

    // Device (0, 0) is the corner of the printable area, 5 mm (about 20 pixels at 100 dpi) in.
    TempDir dir;
    // Only page 1 is rendered, at 100 dpi in grey; -singlefile writes p1.pgm with no page number
    // added to the name.
    runCommand("pdftoppm -gray -singlefile -r 100 -f 1 -l 1 " + quoted(output) + " " + quoted(dir.file("p1")));
    const QImage page(QString::fromStdString(dir.file("p1.pgm")));
    ASSERT_FALSE(page.isNull());
    // The one-inch square spans about pixels 20 to 120 at 100 dpi, so (70, 70) lies inside it,
    // (10, 10) in the margin and (130, 130) beyond it.
    EXPECT_LT(qGray(page.pixel(70, 70)), 128);
    EXPECT_GT(qGray(page.pixel(10, 10)), 128);
    EXPECT_GT(qGray(page.pixel(130, 130)), 128);
}

namespace {

// The attributes the server keeps for a job of the queue: the latest job's, as ipptool
// lists them ("name (type) = value" lines).
std::string latestJobAttributes(const std::string& queue)
{
    // The first column of each lpstat line ends in "-number"; sed keeps what follows the last
    // hyphen, and the numeric sort puts the highest job number last.
    const std::string jobs = runCommand("lpstat -W completed -o " + queue + " 2>/dev/null | awk '{print $1}' | "
                                        "sed 's/.*-//' | sort -n | tail -n 1");
    const std::string number = jobs.substr(0, jobs.find('\n'));
    const std::string socket = std::getenv("CUPS_SERVER");
    std::string encoded;
    // Encoding each '/' as %2F lets the whole socket path stand in the host part of the ipp URI.
    for (char c : socket) encoded += c == '/' ? std::string("%2F") : std::string(1, c);
    return runCommand("ipptool -tv " + quoted("ipp://" + encoded + "/jobs/" + number) + " get-job-attributes.test 2>&1");
}

}  // namespace

TEST(DesktopPrinter, ThePrintDialogsChoicesGoWithTheJobAndTheQueuesCalibrationWithItsPages)
{
    const std::string root = privateCupsRoot();
    if (root.empty()) GTEST_SKIP() << "no private CUPS server";
    if (runCommand("command -v ipptool").empty()) GTEST_SKIP() << "no ipptool";
    const std::string queue = "qa_pdf";
    const int before = completedJobs(queue);
    DesktopPrinter printer;
    // Only the test queue has a calibration; startOutput is expected to look it up for the printer
    // chosen in the setup, as the checks after it show.
    printer.setCalibrationLookup([&](const std::string& q) -> std::optional<Calibration> {
        if (q == queue) return Calibration{1.01, 0.99};
        return std::nullopt;
    });
    QPrinter& setup = printer.setup();
    setup.setPrinterName(QString::fromStdString(queue));
    setup.setCopyCount(3);
    setup.setCollateCopies(false);
    setup.setDuplex(QPrinter::DuplexShortSide);
    setup.setPrintRange(QPrinter::PageRange);
    QPageRanges ranges;
    ranges.addRange(1, 1);
    setup.setPageRanges(ranges);
    printer.startOutput();
    ASSERT_TRUE(printer.calibration());
    EXPECT_EQ(*printer.calibration(), (Calibration{1.01, 0.99}));
    printer.setOrientation(Orientation::Landscape);
    // Two documents are printed, while the page range 1-1, the copies and the duplex choice are
    // checked only as attributes of the job, not in printed pages.
    for (int page = 0; page < 2; ++page) {
        printer.setTitle("perlido dialog choices");
        printer.beginDoc();
        blackSquare(printer.canvas(), 600);
        printer.endDoc();
    }
    printer.finish();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((completedJobs(queue) < before + 1 || jobsPending(queue)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string attributes = latestJobAttributes(queue);
    // Qt keeps a two-sided choice only for a queue that can print both sides (the test
    // queue cannot): the job says what the dialog's printer holds.
    const std::string sides = setup.duplex() == QPrinter::DuplexShortSide ? "sides (keyword) = two-sided-short-edge"
                                                                           : "sides (keyword) = one-sided";
    // Each attribute is searched for as a substring of ipptool's verbose listing, and the whole
    // listing is printed on failure.
    EXPECT_NE(attributes.find(sides), std::string::npos) << sides << "\n" << attributes;
    for (const char* want : {"copies (integer) = 3",
                             "print-scaling (keyword) = none", "media (keyword) = iso_a4_210x297mm",
                             "page-ranges (rangeOfInteger) = 1-1",
                             "multiple-document-handling (keyword) = separate-documents-uncollated-copies",
                             "orientation-requested (enum) = landscape"})
        EXPECT_NE(attributes.find(want), std::string::npos) << want << "\n" << attributes;
}
