// The PDF writer: pages drawn by the example jobs give the pixels Qt's PDF engine gives for
// the same operations (rendered by pdftoppm at 300 and 600 dpi, differences only along
// edges); fonts are embedded as subsets and the text, Japanese file names included, comes
// back out; a page given up part way is cut out of the file, which stays valid.
#include "QtTestTools.h"
#include "TestSupport.h"

#include "app/DrillCommand.h"
#include "app/PrintCommand.h"
#include "app/TableCommand.h"
#include "platform/OutputFile.h"
#include "platform/PdfWriter.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPdfFonts.h"
#include "platform/qt/QtPrinters.h"

#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace perlido;
using namespace perlido::test;

namespace {

// The printed documents of a command run on a recording printer.
struct RecordedJob {
    RecordingPrinter printer{a4(600)};
    std::vector<const RecordedDocument*> pages;
};

// The reference: the recorded pages drawn by the Qt canvas into Qt's PDF engine.
void writeWithQt(const RecordedJob& job, const std::string& path)
{
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(600);
    QPainter painter;
    for (std::size_t i = 0; i < job.pages.size(); ++i) {
        const RecordedDocument& doc = *job.pages[i];
        const QPageLayout layout(QPageSize(QPageSize::A4),
                                 doc.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait,
                                 QMarginsF(0, 0, 0, 0));
        writer.setPageLayout(layout);
        if (i == 0) ASSERT_TRUE(painter.begin(&writer));
        else writer.newPage();
        QtCanvas canvas(painter, 600);
        doc.canvas.replay(canvas);
    }
    painter.end();
}

// The same pages through the PDF printer.
void writeWithPdfPrinter(const RecordedJob& job, const std::string& path)
{
    PdfPrinter printer(path, a4(600));
    for (const RecordedDocument* doc : job.pages) {
        printer.setOrientation(doc->orientation);
        printer.beginDoc();
        doc->canvas.replay(printer.canvas());
        printer.endDoc();
    }
    printer.finish();
}

QImage renderPage(const std::string& pdf, int page, int dpi, const std::string& prefix)
{
    runCommand("pdftoppm -gray -aa no -aaVector no -singlefile -r " + std::to_string(dpi) + " -f " +
               std::to_string(page) + " -l " + std::to_string(page) + " " + quoted(pdf) + " " + quoted(prefix));
    return QImage(QString::fromStdString(prefix + ".pgm"));
}

struct PageDifference {
    long long differing = 0;  // pixels of another grey
    long long offEdge = 0;    // of those, pixels whose grey is not found next to them in the other page
    long long ink = 0;        // pixels not white in the reference
};

// A pixel that differs lies along an edge when each page has the other's grey within one
// pixel of it: the edge moved by at most a pixel.
PageDifference compare(const QImage& a, const QImage& b)
{
    PageDifference d;
    const auto near = [](const QImage& image, int x, int y, uchar grey) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < image.width() && ny < image.height() &&
                    image.constScanLine(ny)[nx] == grey)
                    return true;
            }
        return false;
    };
    for (int y = 0; y < a.height(); ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] != 255) ++d.ink;
            if (ra[x] == rb[x]) continue;
            ++d.differing;
            if (!near(a, x, y, rb[x]) || !near(b, x, y, ra[x])) ++d.offEdge;
        }
    }
    return d;
}

}  // namespace

// Every page of the example jobs (the board with its title, the shape sampler hatched and
// in colour, a drill page with its tool table, the aperture table list) through both.
TEST(PdfWriter, GivesThePixelsOfQtsPdfEngineUpToEdges)
{
    struct Job {
        const char* name;
        std::vector<std::string> args;
        enum { Gerber, Drill, Table } kind;
    };
    const std::string ex = PERLIDO_EXAMPLES;
    const std::vector<Job> jobs = {
        {"board", {"gerber", "--apt", ex + "/board.apt", ex + "/board-top.gbr", ex + "/board-bottom.gbr"}, Job::Gerber},
        {"shapes hatched in colour",
         {"gerber", "--apt", ex + "/shapes.apt", "--hatch", "--colour", "--auto-scale", ex + "/shapes.gbr"},
         Job::Gerber},
        {"rs274x", {"gerber", "--format", "rs274x", ex + "/rs274x/mm-top.gbr"}, Job::Gerber},
        {"drill", {"drill", ex + "/drill/board.drl=" + ex + "/board-top.gbr", "--apt", ex + "/board.apt"}, Job::Drill},
        {"table", {"table", ex + "/board.apt"}, Job::Table},
    };
    QImageReader::setAllocationLimit(0);  // a page at 600 dpi is larger than Qt reads by default
    TempDir dir;
    for (const Job& job : jobs) {
        RecordedJob recorded;
        ScriptedUi ui;
        if (job.kind == Job::Drill) {
            const DrillCommandLine line =
                parseDrillCommandLine(std::vector<std::string>(job.args.begin() + 1, job.args.end()));
            ASSERT_EQ(line.action, DrillCommandLine::Action::Drill) << line.error;
            ASSERT_EQ(runDrillCommand(line.drill, dir.path(), recorded.printer, ui), ExitOk) << job.name;
        } else {
            const CommandLine line = parseCommandLine(job.args);
            ASSERT_TRUE(line.action == CommandLine::Action::Gerber || line.action == CommandLine::Action::Table)
                << line.error;
            const int status = job.kind == Job::Table ? runTableCommand(line.gerber, recorded.printer, ui)
                                                      : runGerberCommand(line.gerber, dir.path(), recorded.printer, ui);
            ASSERT_EQ(status, ExitOk) << job.name;
        }
        recorded.pages = recorded.printer.printedDocuments();
        ASSERT_FALSE(recorded.pages.empty()) << job.name;

        const std::string reference = dir.file("qt.pdf"), ours = dir.file("ours.pdf");
        writeWithQt(recorded, reference);
        writeWithPdfPrinter(recorded, ours);
        for (int dpi : {300, 600}) {
            for (std::size_t page = 1; page <= recorded.pages.size(); ++page) {
                const QImage a = renderPage(reference, int(page), dpi, dir.file("a"));
                const QImage b = renderPage(ours, int(page), dpi, dir.file("b"));
                ASSERT_FALSE(a.isNull());
                ASSERT_EQ(a.size(), b.size()) << job.name << " page " << page;
                const PageDifference d = compare(a, b);
                const std::string where =
                    std::string(job.name) + " page " + std::to_string(page) + " at " + std::to_string(dpi) + " dpi";
                // Every differing pixel is an edge moved by at most one pixel, and such
                // pixels are few against the ink of the page.
                EXPECT_EQ(d.offEdge, 0) << where << ": " << d.differing << " differing";
                EXPECT_LE(d.differing, d.ink / 200 + 100) << where << ": ink " << d.ink;
            }
        }
    }
}

// The title's Japanese file name and the tool table's text are in the file as glyphs of an
// embedded font subset, and come back out as text.
TEST(PdfWriter, EmbedsFontSubsetsWhoseTextComesBackOut)
{
    TempDir dir;
    const std::string ex = PERLIDO_EXAMPLES;
    const std::string drill = dir.file("基板の穴.drl");
    std::filesystem::copy_file(ex + "/drill/board.drl", drill);
    const std::string pdf = dir.file("out.pdf");
    {
        const DrillCommandLine line = parseDrillCommandLine({drill + "=" + ex + "/board-top.gbr", "--apt", ex + "/board.apt"});
        ASSERT_EQ(line.action, DrillCommandLine::Action::Drill) << line.error;
        PdfPrinter printer(pdf, a4(600));
        ScriptedUi ui;
        ASSERT_EQ(runDrillCommand(line.drill, dir.path(), printer, ui), ExitOk);
        printer.finish();
    }
    EXPECT_NE(runCommand("qpdf --check " + quoted(pdf) + " 2>&1").find("No syntax or stream encoding errors"),
              std::string::npos);
    // pdffonts: name, type, encoding, embedded, subset, Unicode table.
    const std::string fonts = runCommand("pdffonts " + quoted(pdf));
    std::istringstream lines(fonts);
    std::string row;
    int fontRows = 0;
    while (std::getline(lines, row)) {
        if (row.find("CID TrueType") == std::string::npos) continue;
        ++fontRows;
        EXPECT_NE(row.find("+IPA"), std::string::npos) << row;  // a subset's name
        EXPECT_NE(row.find("Identity-H       yes yes yes"), std::string::npos) << row;
    }
    EXPECT_GE(fontRows, 1) << fonts;
    const std::string text = runCommand("pdftotext -enc UTF-8 " + quoted(pdf) + " -");
    EXPECT_NE(text.find("基板の穴.drl"), std::string::npos) << text;
    EXPECT_NE(text.find("ツール"), std::string::npos) << text;
    // Subsets: the font files are megabytes, the two pages are not.
    EXPECT_LT(std::filesystem::file_size(pdf), 200u * 1024) << "fonts embedded whole?";
}

// A page given up part way, after much of it already went into the file, is cut back out;
// the pages before and after it remain, and the file is valid.
TEST(PdfWriter, APageGivenUpIsCutOutOfTheFile)
{
    TempDir dir;
    const std::string pdf = dir.file("out.pdf");
    PdfPrinter printer(pdf, a4(600));
    const auto page = [&](int lines) {
        printer.beginDoc();
        Canvas& c = printer.canvas();
        for (long long i = 0; i < lines; ++i) {
            c.moveTo(int(i * 7919 % 4900), int(i * 104729 % 7000));
            c.lineTo(Pen{kBlack, 3}, int(i * 15485863 % 4900), int(i * 32452843 % 7000));
        }
    };
    page(10);
    ASSERT_TRUE(printer.endDoc());
    page(300000);  // megabytes, far beyond what is held before it is written
    printer.abort();
    page(20);
    ASSERT_TRUE(printer.endDoc());
    printer.finish();
    EXPECT_NE(runCommand("qpdf --check " + quoted(pdf) + " 2>&1").find("No syntax or stream encoding errors"),
              std::string::npos);
    EXPECT_EQ(pdfFacts(pdf).pages, 2);
    EXPECT_LT(std::filesystem::file_size(pdf), 20u * 1024);
}

// Cancel pressed while a Gerber page is drawn (and so written) abandons that page; the job
// goes on with the next row, whose page is the file's only one.
TEST(PdfWriter, CancelWhileAPageIsWrittenAbandonsThatPage)
{
    TempDir dir;
    const std::string ex = PERLIDO_EXAMPLES;
    const std::string pdf = dir.file("out.pdf");
    const CommandLine line =
        parseCommandLine({"gerber", "--apt", ex + "/board.apt", ex + "/board-top.gbr", ex + "/board-bottom.gbr"});
    PdfPrinter printer(pdf, a4(600));
    ScriptedUi ui;
    ui.cancelInPhase = JobProgress::Phase::Reading;
    GerberJobReport report;
    EXPECT_EQ(runGerberCommand(line.gerber, dir.path(), printer, ui, &report), ExitPagesAbandoned);
    EXPECT_EQ(report.pagesAbandoned, 1);
    const PdfFacts facts = pdfFacts(pdf);
    EXPECT_EQ(facts.pages, 1);
    EXPECT_NE(runCommand("pdftotext " + quoted(pdf) + " -").find("board-bottom.gbr"), std::string::npos);
    EXPECT_NE(runCommand("qpdf --check " + quoted(pdf) + " 2>&1").find("No syntax or stream encoding errors"),
              std::string::npos);
}
