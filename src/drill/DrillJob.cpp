// DrillJob: the command frame (print dialog, page metrics, canvas settings) and the steps of
// one drill file: composition, extents, placement, drawing page, tool table page, end message.
#include "drill/DrillJob.h"

#include "drill/DrillComposer.h"
#include "drill/HitMarks.h"
#include "drill/TintedCanvas.h"
#include "drill/ToolTable.h"
#include "gerber/Coordinates.h"
#include "job/GerberJob.h"
#include "job/JobEnding.h"
#include "job/Placement.h"
#include "job/Tiling.h"
#include "job/TrueSize.h"
#include "platform/ByteReader.h"
#include "platform/CancelPoll.h"
#include "platform/ChunkedQueue.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/InputSpool.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "platform/Printer.h"
#include "platform/RecordingCanvas.h"
#include "platform/Ui.h"

#include <new>

#include <sys/stat.h>

namespace perlido {

namespace {

const char* const kEndMessage = "ドリル印刷が終了しました！";
const char* const kPrinting = "を印刷中です";
const char* const kFontName = "MS ゴシック";
constexpr int kFontPoints = 9;

}  // namespace

BoardBox boardBoxOf(const DrillExtents& e) { return {e.minX, e.minY, e.width(), e.height()}; }

int drillMarkSize(float scale, double mmPerPixelX)
{
    return clampDevice(roundHalfEven(1.0L * (long double)scale / mmPerPixelX));
}

DrillMarkSink::DrillMarkSink(Canvas& canvas, const Paint& ink, const DeviceMapping& map, int markSize,
                             SnapPoints* snaps)
    : m_canvas(canvas), m_ink(ink), m_map(map), m_markSize(markSize), m_snaps(snaps)
{
}

void DrillMarkSink::hit(int tool, double xMm, double yMm)
{
    ++m_drawn;
    const Point p = boardToDevice(m_map, xMm, yMm);
    drawHitMark(m_canvas, m_ink, drillMarkOf(tool), p.x, p.y, m_markSize);
    if (m_snaps) m_snaps->add(SnapPoint{xMm, yMm, SnapKind::Hole, tool});
}

void DrillMarkSink::cut(int, double x1, double y1, double x2, double y2)
{
    ++m_drawn;
    const Point a = boardToDevice(m_map, x1, y1);
    const Point b = boardToDevice(m_map, x2, y2);
    m_canvas.moveTo(a.x, a.y);
    m_canvas.lineTo(m_ink.pen, b.x, b.y);
}

namespace {

std::uint64_t fileSize(const std::string& path)
{
    struct stat st;
    return ::stat(readablePath(path).c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0;
}

// One run of the command; lives inside DrillJob::run.
class CommandRun {
public:
    CommandRun(const DrillTab& tab, const DrillInFormat& format, Ui& ui, Printer& printer,
               DrillComposer* composer, DrillJobReport& report, JobProgress& progress, CancelPoll& watch)
        : m_tab(tab), m_format(format), m_ui(ui), m_printer(printer), m_composer(composer), m_report(report),
          m_progress(progress), m_watch(watch) {}

    void run();
    bool keepSnaps = false;

private:
    enum class Next { Continue, EndCommand };
    // One drill file: its drawing page (over the composed Gerber file, or over sheets),
    // its tool table and its end message.
    Next runFile(std::size_t index);
    struct FileRun;
    // The Gerber file under the marks, measured and drawn; its placement is the page's.
    Next compose(FileRun& f);
    // The format the file's header asks for, or the warning that it disagrees.
    void readFormat(FileRun& f, ByteReader& in);
    // The drill file's own extents and placement, when no Gerber file placed the page.
    Next measure(FileRun& f, ByteReader& in);
    void beginDrawing(FileRun& f);
    Canvas& drawingCanvas(FileRun& f);
    // The marks of every hit and the warning for a page without any.
    void drawHits(FileRun& f, ByteReader& in);
    void printSheets(FileRun& f);
    // Ends the drawing page and counts it; EndCommand after a stop.
    Next endDrawingPage(FileRun& f);
    void printToolTables(FileRun& f);
    void endFile(FileRun& f);
    // The title line of the drawing page: white on a black band over a composed Gerber
    // file, else in the ink.
    void printTitle(Canvas& c, const FileRun& f);

    // The command's ink and the pages' font.
    const Paint m_ink = kDrillInk;
    const Font m_font{kBlack, kFontName, kFontPoints};

    const DrillTab& m_tab;
    const DrillInFormat& m_format;
    Ui& m_ui;
    Printer& m_printer;
    DrillComposer* m_composer;
    DrillJobReport& m_report;
    JobProgress& m_progress;
    CancelPoll& m_watch;

    PageMetrics m_page;  // portrait, unswapped
    DrillToolTables m_tables;
    DrillCommandState m_state;
};

void CommandRun::run()
{
    // Every drill file is measured against the portrait page.
    m_printer.setOrientation(Orientation::Portrait);
    m_page = measurePage(m_printer, kDrillPlacement);

    m_tables.clearSizeTexts();
    // A drawing page and a tool table page per file, until a file's table needs more.
    m_progress.pages = int(m_tab.drillFiles.size()) * 2;
    for (std::size_t i = 0; i < m_tab.drillFiles.size(); ++i) {
        if (runFile(i) == Next::EndCommand) {
            // After "すべて中止" the file being read and those after it are named as stopped.
            if (m_ui.stopAllRequested() && !m_ui.stopRequested()) {
                for (std::size_t j = i; j < m_tab.drillFiles.size(); ++j) {
                    const std::string& file = m_tab.drillFiles[j];
                    std::vector<std::string>& stopped = m_report.abandonedPages;
                    if (j > i || stopped.empty() || stopped.back() != file) stopped.push_back(file);
                }
            }
            if (m_report.outcome == DrillJobReport::Outcome::Finished)
                m_report.outcome = m_ui.stopRequested() ? DrillJobReport::Outcome::Interrupted
                                                        : DrillJobReport::Outcome::Cancelled;
            break;
        }
    }
    m_report.errorContext.clear();
}

// What the steps of one drill file share.
struct CommandRun::FileRun {
    FileRun(const DrillTab& tab, std::size_t i) : index(i), path(tab.drillFiles[i]), gerber(tab.composition(i))
    {
        // A package's drill file names its pages by its function; others by the file.
        const std::string& pageName = DrillTab::entry(tab.pageNames, i);
        const std::string& pageLabel = DrillTab::entry(tab.pageLabels, i);
        shownName = pageName.empty() ? fileNamePart(path) : pageName;
        shownLabel = pageLabel.empty() ? fileNamePart(path) : pageLabel;
        titlePath = pageName.empty() ? path : pageName;
        sheets.keepMoves(false);
    }

    std::size_t index;
    const std::string& path;
    const std::string& gerber;  // composed under the marks; empty: none
    std::string shownName, shownLabel, titlePath;
    PageMetrics page;
    DeviceMapping map;
    // A calibrated printer stretches the placed drawing; scale and offsets stay as placed.
    std::optional<Calibration> calibration;
    std::string titleEnd;
    bool composed = false;
    bool abandoned = false;
    DrillInFormat format;
    DrillNumberFormat number;
    // A drawing that does not fit at the given scale, tiled: drawn once into `sheets`, then
    // printed sheet by sheet once it is complete.
    TileGrid tiles;
    BoardBox placed;  // the drawing placed, unscaled
    RecordingCanvas sheets;
    SnapPoints tiledSnaps;  // the drawing's points for measuring, the same on every sheet
};

void CommandRun::printTitle(Canvas& c, const FileRun& f)
{
    Font font = m_font;
    Brush brush = m_ink.brush;
    if (f.composed) {
        font.color = kWhite;
        brush.style = BrushStyle::Solid;
    }
    c.textOut(font, brush, 1, 1, pageTitle(f.titlePath, f.map.scale) + f.titleEnd);
}

CommandRun::Next CommandRun::runFile(std::size_t index)
{
    if (m_ui.stopAllRequested()) return Next::EndCommand;
    m_tables.clearCounts();
    // Each drill file starts from portrait and the unswapped printable sizes, whatever the
    // file before it needed.
    m_printer.setOrientation(Orientation::Portrait);
    FileRun f(m_tab, index);
    f.page = m_page;
    f.calibration = m_printer.calibration();
    f.titleEnd = f.calibration ? calibrationTitle(*f.calibration) : std::string();

    if (!f.gerber.empty() && m_composer && compose(f) == Next::EndCommand) return Next::EndCommand;

    m_report.errorContext = f.path;
    m_ui.showPrinting(fileNamePart(f.path) + kPrinting);
    m_progress.file = fileNamePart(f.path);
    // The file is opened once and read from its start for each pass.
    ByteReader in(f.path);
    readFormat(f, in);
    if (!f.composed && measure(f, in) == Next::EndCommand) return Next::EndCommand;
    drawHits(f, in);
    if (f.tiles.tiled()) {
        printSheets(f);
    } else if (!f.abandoned && m_tab.printRuler) {
        drawScaleRuler(m_printer.canvas(), m_font, f.map, m_printer.pageWidth(), m_printer.pageHeight(),
                       f.page.mmPerPixelX, f.page.mmPerPixelY);
    }
    if (endDrawingPage(f) == Next::EndCommand) return Next::EndCommand;
    printToolTables(f);
    endFile(f);
    return Next::Continue;
}

Canvas& CommandRun::drawingCanvas(FileRun& f) { return f.tiles.tiled() ? f.sheets : m_printer.canvas(); }

void CommandRun::beginDrawing(FileRun& f)
{
    if (f.tiles.tiled()) {
        m_progress.pages += f.tiles.sheets() - 1;
        return;
    }
    m_printer.beginDoc();
    m_report.pageMappings.push_back(f.map);
    if (keepSnaps) m_report.pageSnaps.emplace_back();
    ++m_progress.page;
}

CommandRun::Next CommandRun::compose(FileRun& f)
{
    // A failure without a file of its own (a number that does not convert) concerns the
    // file being read.
    m_report.errorContext = f.gerber;
    m_ui.showPrinting(fileNamePart(f.gerber) + kPrinting);
    m_progress.file = fileNamePart(f.gerber);
    CancelPoll measurePoll(m_ui, &m_progress);
    measurePoll.beginPhase(JobProgress::Phase::Measuring, fileSize(f.gerber));
    const ComposeMeasure measured = m_composer->measure(f.gerber, measurePoll);
    if (measured.outcome == ComposeMeasure::Outcome::EndCommand) return Next::EndCommand;
    if (measured.outcome == ComposeMeasure::Outcome::Declined) {
        // As a print dialog cancelled: no message; pages of files before stay printed.
        m_report.outcome = m_report.printedPages.empty() ? DrillJobReport::Outcome::DialogCancelled
                                                         : DrillJobReport::Outcome::Cancelled;
        return Next::EndCommand;
    }
    if (measured.outcome != ComposeMeasure::Outcome::Ready) return Next::Continue;
    f.composed = true;
    f.placed = boardBoxOf(measured.extents);
    f.map = placeBoard(f.placed, placementSettingsOf(m_tab), f.page, m_printer, kDrillPlacement, nullptr, &f.tiles);
    if (f.calibration) f.map = calibratedMapping(f.map, *f.calibration);
    m_printer.setTitle(f.shownName);
    m_printer.setPageLabel(f.shownLabel);
    beginDrawing(f);
    Canvas& c = drawingCanvas(f);
    // The title stands white on a black band over the Gerber image.
    if (m_tab.printTitle && !f.tiles.tiled()) printTitle(c, f);
    CancelPoll drawPoll(m_ui, &m_progress);
    // The Gerber file in a tint under the black marks: a mark on copper shows as well as
    // one on bare paper.
    TintedCanvas tinted(c, kComposedInk);
    const bool drawn = m_composer->draw(f.gerber, tinted, f.map, drawPoll);
    if (!drawn) {
        if (!f.tiles.tiled()) m_printer.abort();
        f.abandoned = true;
    }
    return Next::Continue;
}

void CommandRun::readFormat(FileRun& f, ByteReader& in)
{
    f.format = m_format;
    const DrillHeaderFormat header = readDrillHeader(in);
    if (m_format.formatFromHeader) {
        f.format = withHeaderFormat(m_format, header);
    } else {
        const std::string warning = drillHeaderWarning(fileNamePart(f.path), m_format, header, m_ui.commandLine());
        if (!warning.empty()) {
            m_report.warnings.push_back(warning);
            m_ui.messageDlg(warning, MsgType::Warning, MsgButtons::Ok);
        }
    }
    f.number = deriveDrillNumbers(f.format);
}

CommandRun::Next CommandRun::measure(FileRun& f, ByteReader& in)
{
    in.rewind();
    CancelPoll poll(m_ui, &m_progress);
    poll.beginPhase(JobProgress::Phase::Measuring, fileSize(f.path));
    DrillExtents extents;
    const DrillPassResult measured = readingFile(
        f.path, in, [&] { return runDrillExtentsPass(in, f.format, f.number, m_state.gCode, poll, extents); });
    if (measured == DrillPassResult::Cancelled) return Next::EndCommand;
    f.placed = boardBoxOf(extents);
    f.map = placeBoard(f.placed, placementSettingsOf(m_tab), f.page, m_printer, kDrillPlacement, nullptr, &f.tiles);
    if (f.calibration) f.map = calibratedMapping(f.map, *f.calibration);
    return Next::Continue;
}

void CommandRun::drawHits(FileRun& f, ByteReader& in)
{
    const int markSize = drillMarkSize(f.map.scale, f.page.mmPerPixelX);
    in.rewind();
    m_printer.setTitle(f.shownName);
    m_printer.setPageLabel(f.shownLabel);
    if (!f.composed) {
        beginDrawing(f);
        if (m_tab.printTitle && !f.tiles.tiled()) printTitle(m_printer.canvas(), f);
    }
    if (f.abandoned) {
        // The composition was given up: no hit of this file is drawn or counted.
        m_state.gCode.clear();
        return;
    }
    SnapPoints* snaps = keepSnaps ? (f.tiles.tiled() ? &f.tiledSnaps : &m_report.pageSnaps.back()) : nullptr;
    DrillMarkSink sink(drawingCanvas(f), m_ink, f.map, markSize, snaps);
    CancelPoll poll(m_ui, &m_progress);
    poll.beginPhase(JobProgress::Phase::Reading, fileSize(f.path));
    DrillHitPass pass(f.format, f.number, m_tables, m_state);
    if (readingFile(f.path, in, [&] { return pass.run(in, poll, sink); }) == DrillPassResult::Cancelled) {
        if (!f.tiles.tiled()) m_printer.abort();
        f.abandoned = true;
    } else if (sink.drawn() == 0) {
        // Nothing of this file is on the page: the page is named, and a file without a tool
        // or a hit is told not to look like a drill file.
        std::string warning;
        if (!f.composed) warning = emptyPageWarning(m_ui.shownPath(f.path));
        if (!pass.sawTool()) {
            if (!warning.empty()) warning += "\n";
            warning += m_ui.shownPath(f.path) + " はドリルファイルではないようです（工具も穴もありません）";
        }
        if (!warning.empty()) {
            m_report.warnings.push_back(warning);
            m_ui.messageDlg(warning, MsgType::Warning, MsgButtons::Ok);
        }
    }
    if (snaps) snaps->toolSizes = m_tables.toolSizeText;
}

// The sheets of the drawing, each ended as a page of its own but the last (ended with the
// drawing page).
void CommandRun::printSheets(FileRun& f)
{
    const TileGrid& tiles = f.tiles;
    if (f.abandoned) m_progress.page += tiles.sheets();
    for (int r = 0; r < tiles.rows && !f.abandoned; ++r) {
        for (int col = 0; col < tiles.columns && !f.abandoned; ++col) {
            const std::string sheet = " " + tileRowName(r) + std::to_string(col + 1);
            const Point shift = tileShift(tiles, r, col, f.calibration);
            m_printer.setTitle(f.shownName + sheet);
            m_printer.setPageLabel(f.shownLabel + sheet);
            m_printer.beginDoc();
            m_report.pageMappings.push_back(shiftedMapping(f.map, shift));
            if (keepSnaps) m_report.pageSnaps.push_back(f.tiledSnaps);
            ++m_progress.page;
            Canvas& c = m_printer.canvas();
            const int pageWidth = m_printer.pageWidth(), pageHeight = m_printer.pageHeight();
            {
                ShiftedCanvas onSheet(c, shift, pageWidth, pageHeight);
                f.sheets.replay(onSheet);
            }
            const long double s = f.map.scale;
            drawSheetMarks(c, m_font, tiles, r, col, double(f.placed.width * s), double(f.placed.height * s), f.page,
                           pageWidth, pageHeight, f.calibration);
            if (m_tab.printTitle) printTitle(c, f);
            if (m_tab.printRuler)
                drawScaleRuler(c, m_font, f.map, pageWidth, pageHeight, f.page.mmPerPixelX, f.page.mmPerPixelY);
            if (!m_printer.endDoc()) {
                f.abandoned = true;
            } else if (r + 1 < tiles.rows || col + 1 < tiles.columns) {
                ++m_report.drawingPagesPrinted;
                m_report.printedPages.push_back(f.path);
            }
        }
    }
    m_printer.setTitle(f.shownName);  // the tool table's
}

CommandRun::Next CommandRun::endDrawingPage(FileRun& f)
{
    if (f.abandoned || (!f.tiles.tiled() && !m_printer.endDoc())) {
        ++m_report.drawingPagesAbandoned;
        m_report.abandonedPages.push_back(f.path);
        // Ctrl+C ends the whole command; the button only gives up the page, "すべて中止"
        // every page from this one on, keeping those printed.
        if (m_ui.stopRequested()) {
            m_report.outcome = DrillJobReport::Outcome::Interrupted;
            return Next::EndCommand;
        }
        if (m_ui.stopAllRequested()) return Next::EndCommand;
    } else {
        ++m_report.drawingPagesPrinted;
        m_report.printedPages.push_back(f.path);
    }
    return Next::Continue;
}

// The tool table cannot be cancelled. Each of its pages is a print document of its own, as
// every page of a job is; they follow one another in the same print job.
void CommandRun::printToolTables(FileRun& f)
{
    m_printer.setWatch(nullptr);
    const int tablePages = toolTablePageCount(m_tables);
    // The page count assumed one table page per file; a long table adds its other pages.
    m_progress.pages += tablePages - 1;
    for (int p = 0; p < tablePages; ++p) {
        ++m_progress.page;
        m_printer.setPageLabel(f.shownLabel + " ツール表");
        m_printer.beginDoc();
        m_report.pageMappings.push_back(std::nullopt);
        if (keepSnaps) m_report.pageSnaps.emplace_back();
        printToolTable(m_printer.canvas(), m_ink, m_font, f.path, m_tables, f.page.mmPerPixelX, f.page.mmPerPixelY, p);
        m_printer.endDoc();
        ++m_report.toolTablePagesPrinted;
        m_report.printedPages.push_back(f.path + " のツール表");
    }
    m_printer.setWatch(&m_watch);
}

void CommandRun::endFile(FileRun& f)
{
    // One output for all files is complete before the last file's end message.
    const bool last = f.index + 1 == m_tab.drillFiles.size();
    if (last) m_printer.finish();
    m_ui.hidePrinting();
    std::string message = kEndMessage;
    if (f.abandoned) message += "\n" + pagesLine({f.path + " のツール表"}, {f.path});
    if (m_composer) {
        const std::string replaced = m_composer->takeTableReplaced();
        if (!replaced.empty()) {
            message += "\n" + tableReplacedLine(replaced);
            if (m_report.tableReplaced.empty()) m_report.tableReplaced = replaced;
        }
    }
    m_ui.messageDlg(message, MsgType::Information, MsgButtons::Ok);
    ++m_report.filesDone;
}

}  // namespace

DrillJob::DrillJob(const DrillTab& tab, const DrillInFormat& format, Ui& ui, Printer& printer,
                   DrillComposer* composer)
    : m_tab(tab), m_format(format), m_ui(ui), m_printer(printer), m_composer(composer)
{
}

DrillJobReport DrillJob::run()
{
    DrillJobReport report;
    if (!m_ui.printDialog(m_printer)) {
        report.outcome = DrillJobReport::Outcome::DialogCancelled;
        return report;
    }
    // The drawing lists and the recorded pages reuse each other's chunks for the whole job.
    const RecordChunkPool chunkPool;
    JobProgress progress;
    m_ui.clearStopAll();
    CancelPoll watch(m_ui, &progress);
    m_printer.setWatch(&watch);
    const std::optional<JobFailure> failure = runToFailure(m_printer, m_ui, [&] {
        // An output that would replace one of the files to print is refused before any is read.
        for (std::size_t i = 0; i < m_tab.drillFiles.size(); ++i)
            for (const std::string* path : {&m_tab.drillFiles[i], &m_tab.composition(i)})
                if (sameFile(m_printer.outputFile(), *path)) throw PerlidoError(outputOverInputMessage(*path));
        CommandRun command(m_tab, m_format, m_ui, m_printer, m_composer, report, progress, watch);
        command.keepSnaps = m_keepSnaps;
        command.run();
        if (report.outcome == DrillJobReport::Outcome::Interrupted) {
            m_printer.discard();
        } else {
            // The last file completed the output before its end message.
            if (report.filesDone < int(m_tab.drillFiles.size())) m_printer.finish();
            m_ui.hidePrinting();
            if (report.outcome == DrillJobReport::Outcome::Cancelled) {
                const std::string message =
                    report.printedPages.empty()
                        ? cancelledBeforeAnyPageMessage()
                        : "印刷を中止しました。\n" + pagesLine(report.printedPages, report.abandonedPages);
                m_ui.messageDlg(message, MsgType::Information, MsgButtons::Ok);
            }
        }
    });
    // Pages sent to a print queue stay printed; files stay as they were before the job.
    if (failure) reportFailure(*failure, report.outcome, report.error, report.errorContext);
    m_printer.setWatch(nullptr);
    m_ui.hidePrinting();
    return report;
}

}  // namespace perlido
