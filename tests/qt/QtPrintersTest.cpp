// PNG and PDF printers: documents become pages in order, aborted ones leave nothing, and the
// canvas state carries from one document to the next.
#include "QtTestTools.h"
#include "TestSupport.h"
#include "platform/CancelPoll.h"
#include "platform/Errors.h"
#include "platform/OutputFile.h"
#include "platform/ScriptedUi.h"
#include "platform/TextFile.h"
#include "platform/qt/OutputPrinters.h"
#include "platform/qt/QtPrinters.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <unistd.h>

using namespace perlido;
using namespace perlido::test;

namespace {

// A square outlined with the pen and filled with the brush (by default black on white).
void filledSquare(Canvas& c, int x, int y, int size, const Paint& paint = Paint{})
{
    // The pen draws the outline and the brush fills it, so giving both the same colour makes the
    // whole square one solid colour for the pixel checks below.
    c.rectangle(paint, x, y, x + size, y + size);
}

// The first test reads this square back from its PNG as qRgb(255, 0, 0), so here the low byte of
// the colour value ends up in the red channel.
const Paint kRedSquare{Pen{0x0000FF}, Brush{0x0000FF}};
const Paint kBlackSquare{Pen{kBlack}, Brush{kBlack}};

// Threshold at the middle of qGray's 0 to 255 range, so anti-aliased edges and grey rendering
// still give a clear yes or no for "inside a black square".
bool dark(QRgb p) { return qGray(p) < 128; }

// Page `page` of a PDF rendered in grey at dpi.
QImage renderPdfPage(const std::string& pdf, int page, int dpi, const TempDir& dir)
{
    // With -gray and -singlefile, pdftoppm writes exactly prefix + ".pgm" and adds no page number,
    // which is why the file name below can be fixed; if rendering fails the QImage is null.
    const std::string prefix = dir.file("render");
    runCommand("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " -f " + std::to_string(page) +
               " -l " + std::to_string(page) + " " + quoted(pdf) + " " + quoted(prefix));
    return QImage(QString::fromStdString(prefix + ".pgm"));
}

}  // namespace

TEST(PngPrinter, WritesOnePngPerEndedDocumentInPageOrder)
{
    TempDir dir;
    const std::string folder = dir.file("pages");  // made by the printer
    // The page size in pixels comes from A4's 210 × 297 mm at 50 dpi: 210 / 25.4 × 50 = 413.4 and
    // 297 / 25.4 × 50 = 584.6, both cut down to whole pixels (413 and 584, not 585).
    PngPrinter printer(folder, a4(50));
    EXPECT_EQ(printer.pageWidth(), 413);
    EXPECT_EQ(printer.pageHeight(), 584);

    printer.setTitle("row 1");
    printer.beginDoc();
    filledSquare(printer.canvas(), 10, 10, 50, kRedSquare);
    printer.endDoc();

    printer.beginDoc();
    filledSquare(printer.canvas(), 0, 0, 400, kRedSquare);
    printer.abort();

    // The orientation is changed between documents, and the next beginDoc uses it: the width
    // becomes the old height, 584.
    printer.setOrientation(Orientation::Landscape);
    printer.beginDoc();
    EXPECT_EQ(printer.pageWidth(), 584);
    filledSquare(printer.canvas(), 500, 20, 10, kBlackSquare);
    printer.endDoc();
    printer.finish();

    // Only the two ended documents are numbered; the aborted one takes no number, so the landscape
    // page is page-002 and not page-003.
    ASSERT_EQ(printer.files().size(), 2u);
    EXPECT_EQ(printer.files()[0], folder + "/page-001.png");
    EXPECT_EQ(printer.files()[1], folder + "/page-002.png");
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 2);

    const QImage first(QString::fromStdString(printer.files()[0]));
    EXPECT_EQ(first.size(), QSize(413, 584));
    EXPECT_EQ(first.pixel(30, 30), qRgb(255, 0, 0));
    EXPECT_EQ(first.pixel(100, 100), qRgb(255, 255, 255));  // the aborted page did not leak in
    // 50 dots per inch is 50 / 0.0254 ≈ 1968.5 dots per metre, stored as 1969.
    EXPECT_EQ(first.dotsPerMeterX(), 1969);                  // 50 dpi
    // The title set before the first beginDoc is stored in that PNG's text chunk under the key
    // "Title".
    EXPECT_EQ(first.text("Title").toStdString(), "row 1");

    const QImage second(QString::fromStdString(printer.files()[1]));
    EXPECT_EQ(second.size(), QSize(584, 413));
    // The black square drawn at x 500 to 510 fits only on the landscape page, 584 wide.
    EXPECT_EQ(second.pixel(505, 25), qRgb(0, 0, 0));
}

TEST(PngPrinter, AFolderThatCannotBeMadeIsAnError)
{
    TempDir dir;
    // A plain file named "file" sits where a parent folder is needed, so making "file/pages" has
    // to fail.
    const std::string blocker = dir.write("file", "x");
    PngPrinter printer(blocker + "/pages", a4(20));
    printer.beginDoc();
    try {
        // The folder is first needed when the page is written, so the error comes from endDoc and
        // not from the constructor or beginDoc.
        printer.endDoc();
        FAIL() << "no error";
    } catch (const PerlidoError& e) {
        // The error's context is the folder that could not be made, not the page file.
        EXPECT_EQ(e.context(), blocker + "/pages");
    }
    EXPECT_FALSE(printer.printing());
}

TEST(PdfPrinter, PutsEveryEndedDocumentOnItsOwnPageOfOneFile)
{
    TempDir dir;
    const std::string path = dir.file("job.pdf");
    {
        // At 600 dpi, 210 / 25.4 × 600 = 4960.6 and 297 / 25.4 × 600 = 7015.7, again cut down to
        // 4960 × 7015.
        PdfPrinter printer(path, a4(600));
        EXPECT_EQ(printer.pageWidth(), 4960);
        EXPECT_EQ(printer.pageHeight(), 7015);
        // Size in mm divided by pixel count gives mm per pixel, which must be one inch (25.4 mm)
        // over 600.
        EXPECT_DOUBLE_EQ(printer.deviceCaps().horzSizeMm / printer.deviceCaps().horzRes, 25.4 / 600);

        printer.setTitle("first row");
        printer.beginDoc();
        filledSquare(printer.canvas(), 600, 600, 600, kBlackSquare);  // one inch square, one inch in
        Font font;
        font.pointSize = 12;
        printer.canvas().textOut(font, kBlackSquare.brush, 1, 1, "Scale:  1");
        printer.endDoc();

        printer.setTitle("aborted row");
        printer.beginDoc();
        filledSquare(printer.canvas(), 0, 0, 4000, kBlackSquare);
        printer.abort();

        printer.setTitle("third row");
        printer.setOrientation(Orientation::Landscape);
        printer.beginDoc();
        filledSquare(printer.canvas(), 6000, 600, 600, kBlackSquare);
        printer.endDoc();

        EXPECT_FALSE(std::filesystem::exists(path));  // written when the printer is finished
        printer.finish();
        // The file is listed once, however many pages it holds.
        EXPECT_EQ(printer.outputs(), std::vector<std::string>{path});
    }
    const PdfFacts facts = pdfFacts(path);
    EXPECT_EQ(facts.pages, 2);
    // The PDF keeps the title of its first ended document; the titles set later are not used.
    EXPECT_EQ(facts.title, "first row");
    ASSERT_EQ(facts.pageSizes.size(), 2u);
    EXPECT_NEAR(facts.pageSizes[0].first, kA4WidthPt, 0.5);
    EXPECT_NEAR(facts.pageSizes[0].second, kA4HeightPt, 0.5);
    EXPECT_NEAR(facts.pageSizes[1].first, kA4HeightPt, 0.5);   // landscape
    EXPECT_NEAR(facts.pageSizes[1].second, kA4WidthPt, 0.5);

    const QImage first = renderPdfPage(path, 1, 20, dir);
    ASSERT_FALSE(first.isNull());
    // At 20 dpi the square's 600 to 1200 device pixels (one to two inches) become 20 to 40. The
    // aborted 4000-pixel square would have covered 0 to 133, which is why pixel 50 must stay
    // light.
    EXPECT_TRUE(dark(first.pixel(30, 30)));     // inside the square (20 ... 40 at 20 dpi)
    EXPECT_FALSE(dark(first.pixel(50, 50)));    // outside: the aborted page did not leak in
    const QImage second = renderPdfPage(path, 2, 20, dir);
    // Landscape A4 at 20 dpi is 297 / 25.4 × 20 = 233.9 wide, and pdftoppm gives 234.
    EXPECT_EQ(second.width(), 234);
    // The square at 6000 to 6600 across and 600 to 1200 down becomes 200 to 220 by 20 to 40 at 20
    // dpi, so (210, 30) falls inside it.
    EXPECT_TRUE(dark(second.pixel(210, 30)));
}

TEST(PdfPrinter, NoEndedDocumentLeavesNoFile)
{
    TempDir dir;
    const std::string path = dir.file("empty.pdf");
    {
        PdfPrinter printer(path, a4(600));
        printer.beginDoc();
        printer.abort();
        printer.finish();
        EXPECT_TRUE(printer.outputs().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    // Nothing is left in the folder at all, so no temporary file is left either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
}

TEST(OutputPrinters, RequestsAreCheckedBeforeAnythingIsPrinted)
{
    OutputKind kind;
    EXPECT_TRUE(parseOutputKind("png", kind));
    EXPECT_EQ(kind, OutputKind::Png);
    // Parsing is strict: the upper case and the trailing space both make it fail.
    EXPECT_FALSE(parseOutputKind("PDF ", kind));

    OutputRequest request;
    request.kind = OutputKind::Png;
    // The target does not exist, yet the successful request below still returns a printer, so the
    // target is not touched when the printer is made.
    request.target = "/nonexistent";
    request.paper = "B5";
    EXPECT_THROW(makeOutputPrinter(request), PerlidoError);
    request.paper = "a3";
    // The paper name is accepted here in lower case ("a3"), and this dpi is what makes the request
    // fail.
    request.dpi = 100000;
    EXPECT_THROW(makeOutputPrinter(request), PerlidoError);
    request.dpi = 300;
    request.orientation = Orientation::Landscape;
    const auto printer = makeOutputPrinter(request);
    // Landscape A3 is 420 mm across: 420 / 25.4 × 300 = 4960.6, cut down to 4960.
    EXPECT_EQ(printer->pageWidth(), 4960);  // A3 across at 300 dpi
    EXPECT_EQ(printer->orientation(), Orientation::Landscape);
}

namespace {

// Names of the files in a folder, sorted.
std::vector<std::string> folderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A disk that takes limit bytes and then reports itself full, for the writes of this scope.
struct FullDiskAfter {
    explicit FullDiskAfter(std::size_t limit)
    {
        // The lambda keeps its own count of bytes still allowed, copied from limit, so each
        // FullDiskAfter starts with a fresh budget.
        OutputFile::setWriteFunctionForTesting([left = limit](int fd, const void* data, std::size_t size) mutable {
            if (left == 0) {
                errno = ENOSPC;
                return ssize_t(-1);
            }
            // A write that crosses the limit writes only what is left and returns a short count.
            // Example: with 2000 left, a 4096-byte write writes 2000, and the next call fails with
            // ENOSPC.
            const ssize_t n = ::write(fd, data, std::min(size, left));
            if (n > 0) left -= std::size_t(n);
            return n;
        });
    }
    // nullptr is passed back when the scope ends, so the hook does not stay installed after the
    // scope.
    ~FullDiskAfter() { OutputFile::setWriteFunctionForTesting(nullptr); }
};

void printPages(Printer& printer, int pages)
{
    for (int i = 0; i < pages; ++i) {
        printer.beginDoc();
        // Each page's square is moved by one pixel, so no two pages are the same.
        filledSquare(printer.canvas(), 10 + i, 10, 100);
        printer.canvas().textOut(Font{}, Brush{}, 1, 1, "page " + std::to_string(i + 1));
        printer.endDoc();
    }
}

}  // namespace

TEST(PdfPrinter, AFullDiskFailsTheOutputAndKeepsTheOldFile)
{
    // Full at the first byte, part way through, and near the end of the file (about 4.4 kB).
    for (const std::size_t limit : {std::size_t(0), std::size_t(2000), std::size_t(4300)}) {
        TempDir dir;
        const std::string path = dir.write("job.pdf", "the old file");
        PdfPrinter printer(path, a4(300));
        // Declared after the printer, so the hook is removed before the printer is destroyed.
        const FullDiskAfter disk(limit);
        // Both calls are inside the check because the PDF is written at finish, so the full disk
        // can fail either call.
        EXPECT_THROW(
            {
                printPages(printer, 3);
                printer.finish();
            },
            PerlidoError)
            << limit;
        EXPECT_EQ(readFileBytes(path), "the old file") << limit;
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>({"job.pdf"})) << "no temporary file left";
    }
}

TEST(PdfPrinter, DiscardLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.write("job.pdf", "the old file");
    PdfPrinter printer(path, a4(100));
    printPages(printer, 2);
    // Pages already ended are dropped; finish then writes nothing over the old file.
    printer.discard();
    printer.finish();
    EXPECT_EQ(readFileBytes(path), "the old file");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>({"job.pdf"}));
}

TEST(PngPrinter, AFolderHoldsExactlyThisOutputsPagesAfterwards)
{
    TempDir dir;
    const std::string folder = dir.file("pages");
    std::filesystem::create_directory(folder);
    for (const char* name : {"page-001.png", "page-002.png", "page-003.png", "notes.txt", "page-1.png"})
        dir.write(std::string("pages/") + name, "old");
    PngPrinter printer(folder, a4(20));
    printPages(printer, 2);
    // Until the output is finished, the earlier run's pages stand as they were.
    EXPECT_EQ(readFileBytes(folder + "/page-003.png"), "old");
    printer.finish();
    // Only old files of the form page-NNN beyond the new pages are removed (page-003). notes.txt
    // and page-1.png do not have that form and are kept.
    EXPECT_EQ(folderNames(folder), std::vector<std::string>({"notes.txt", "page-001.png", "page-002.png", "page-1.png"}));
    EXPECT_FALSE(QImage(QString::fromStdString(folder + "/page-002.png")).isNull());

    // A failed page leaves the old pages and no temporary file.
    TempDir other;
    const std::string full = other.file("pages");
    std::filesystem::create_directory(full);
    other.write("pages/page-001.png", "old");
    PngPrinter failing(full, a4(20));
    {
        // 100 bytes is less than one PNG page, so the page write fails part way through.
        const FullDiskAfter disk(100);
        EXPECT_THROW(printPages(failing, 1), PerlidoError);
    }
    // finish after the failed page must neither remove the old page-001 nor write over it.
    failing.finish();
    EXPECT_EQ(folderNames(full), std::vector<std::string>({"page-001.png"}));
    EXPECT_EQ(readFileBytes(full + "/page-001.png"), "old");
}

// A cancel pressed while the page is written, or while it is drawn (in bands, under the
// job's watch), is seen before the page is written, and abandons it.
TEST(PngPrinter, ACancelWhileAPageIsDrawnOrWrittenAbandonsIt)
{
    for (const JobProgress::Phase phase : {JobProgress::Phase::Writing, JobProgress::Phase::Painting}) {
        SCOPED_TRACE(phase == JobProgress::Phase::Writing ? "writing" : "drawing");
        TempDir dir;
        ScriptedUi ui;
        JobProgress progress;
        CancelPoll watch(ui, &progress);
        // The pages go straight into the temporary folder, so any file left behind would show in
        // the listing below.
        PngPrinter printer(dir.path(), a4(50));
        printer.setWatch(&watch);
        printer.beginDoc();
        filledSquare(printer.canvas(), 10, 10, 100);
        ui.cancelInPhase = phase;
        // endDoc returns false when the page is abandoned, rather than throwing.
        EXPECT_FALSE(printer.endDoc());
        printer.finish();
        EXPECT_TRUE(printer.files().empty());
        EXPECT_TRUE(folderNames(dir.path()).empty());
        if (phase == JobProgress::Phase::Painting) {
            ASSERT_FALSE(ui.progress.empty());
            // While drawing, the printer reports progress in the Painting phase through the watch,
            // and that report is where the scripted cancel is seen.
            EXPECT_EQ(ui.progress.back().phase, JobProgress::Phase::Painting);
        }
    }
}
