// GerberJob: the job frame: the extents pass, placement (job/Placement), the pages of the
// printed rows with their members, cancel, the one failure path and the end message.
#include "job/GerberJob.h"

#include "job/FileFormats.h"
#include "job/Placement.h"
#include "job/Tiling.h"
#include "job/TrueSize.h"

#include "platform/ByteReader.h"
#include "platform/CancelPoll.h"
#include "gerber/Coordinates.h"
#include "gerber/Interpreter.h"
#include "gerber/ParameterHandler.h"
#include "gerber/Rs274xParameters.h"
#include "job/JobEnding.h"
#include "platform/ChunkedQueue.h"
#include "platform/ColourNames.h"
#include "render/Renderer.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/InputSpool.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "platform/RecordingCanvas.h"

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace perlido {

namespace {

const char* const kEndMessage = "ガーバー印刷が終了しました！";
const char* const kNotRs274xMessage =
    "拡張ガーバー（RS274X）と思われないので処理を中止します。フォーマットを確認して下さい。";
const char* const kPrinting = "を印刷中です";
const char* const kComposing = "を合成中です";

}  // namespace

std::string tableReplacedLine(const std::string& fileField)
{
    return "アパーチャテーブル「" + fileNamePart(fileField) + "」は、RS-274X ファイルのアパーチャ定義に置き換えられました（" +
           Rs274xParameters::kUnsaved + "）。";
}

GerberJob::GerberJob(GerberTab& tab, GerberInFormat& format, ApertureTable& table, Ui& ui,
                     Printer& printer, ParameterHandler& params)
    : m_tab(tab), m_format(format), m_table(table), m_ui(ui), m_printer(printer), m_params(params)
{
}

namespace {

// A row of the grid as the job prints it: its cells read once, when the job starts.
struct PrintRow {
    // "●" positive, "○" negative; any other text follows the image polarity.
    enum class Polarity { AsImage, Positive, Negative };
    // A composite member: "－" subtracts, any other sign adds. A member text that is not a
    // number keeps row 0 and is read again when it is drawn, which stops the job with the
    // conversion's message at the moment it always did.
    struct Member {
        bool subtract = false;
        int row = 0;
        const std::string* text = nullptr;
    };

    int row = 0;
    const std::string* path = nullptr;
    const std::string* pageName = nullptr;   // empty: the path names the page
    const std::string* pageLabel = nullptr;  // empty: the file name labels the page
    bool mirrored = false;
    Polarity polarity = Polarity::AsImage;
    Colour colour = kBlack;  // the row's ink: its colour in colour mode, else black
    std::array<Member, 4> members{};
    int memberCount = 0;  // up to the first member cell or sign left empty

    bool negativePage(bool imageNegative) const
    {
        return polarity == Polarity::Negative || (imageNegative && polarity != Polarity::Positive);
    }
    std::string title() const { return pageName->empty() ? fileNamePart(*path) : *pageName; }
    std::string label() const { return pageLabel->empty() ? fileNamePart(*path) : *pageLabel; }
};

PrintRow printRowOf(const GerberTab& tab, int row)
{
    PrintRow r;
    r.row = row;
    r.path = &tab.paths[std::size_t(row)];
    r.pageName = &tab.pageNames[std::size_t(row)];
    r.pageLabel = &tab.pageLabels[std::size_t(row)];
    r.mirrored = tab.cell(row, GerberTab::ColMirror) == GerberTab::kYes;
    const std::string& polarity = tab.cell(row, GerberTab::ColPolarity);
    r.polarity = polarity == GerberTab::kPositive   ? PrintRow::Polarity::Positive
                 : polarity == GerberTab::kNegative ? PrintRow::Polarity::Negative
                                                    : PrintRow::Polarity::AsImage;
    r.colour = tab.colourMode ? printableColour(tab.rowColours[std::size_t(row)]) : kBlack;
    for (int column = GerberTab::ColMember1; column <= GerberTab::ColMember4; column += 2) {
        const std::string& sign = tab.cell(row, column - 1);
        const std::string& member = tab.cell(row, column);
        if (member.empty() || sign.empty()) break;
        PrintRow::Member& m = r.members[std::size_t(r.memberCount++)];
        m.subtract = sign == GerberTab::kMinus;
        m.text = &member;
        if (!tryStrToInt(member, m.row)) m.row = 0;
    }
    return r;
}

// The rows that print a page of their own, in grid order: not "不要", and given a file.
std::vector<PrintRow> printedRows(const GerberTab& tab)
{
    std::vector<PrintRow> rows;
    for (int row = 1; row <= GerberTab::kFileRows; ++row)
        if (tab.cell(row, GerberTab::ColSingleOutput) != GerberTab::kNo && !tab.paths[std::size_t(row)].empty())
            rows.push_back(printRowOf(tab, row));
    return rows;
}

// The bytes of the tab's files, for the progress of the extents pass.
std::uint64_t filesBytes(const GerberTab& tab)
{
    std::uint64_t bytes = 0;
    for (const std::string& p : tab.paths) {
        struct stat st;
        if (!p.empty() && ::stat(readablePath(p).c_str(), &st) == 0) bytes += std::uint64_t(st.st_size);
    }
    return bytes;
}

// One run of the job; lives inside GerberJob::run.
class JobRun {
public:
    JobRun(GerberTab& tab, GerberInFormat& format, ApertureTable& table, Ui& ui, Printer& printer,
           ParameterHandler& params, JobProgress& progress)
        : m_tab(tab), m_ui(ui), m_printer(printer), m_params(params), m_ctx(format, table, ui),
          m_progress(progress), m_chosenFormat(format.format) {}

    // Prints the page of every printed row with its members, running the extents pass and
    // the placement before the first. Returns early with the report's outcome set when a
    // cancel in the extents pass (Cancelled) or Ctrl+C (Interrupted) ends the job; failures
    // are thrown. Completing or dropping the output is the caller's.
    void run(GerberJobReport& report);
    void keepSnapPoints(bool keep) { m_keepSnaps = keep; }
    void setTableGuard(const std::function<bool()>& guard) { m_tableGuard = guard; }
    void useMeasuredFiles(MeasuredFiles* measured) { m_measured = measured; }
    // What the job told about its scale.
    const std::vector<std::string>& notices() const { return m_notices; }

private:
    // The page metrics, the formats of the files and the canvas's fill, once per job.
    void startJob();
    enum class Prepare { Ready, EndJob };
    Prepare prepare(const PrintRow& row, GerberJobReport& report);
    void paintNegativeBackground(Canvas& canvas);
    void beginNegativePage(Canvas& canvas);
    // Draws the file of a grid slot onto the page, with pass the paint of its drawing.
    PassResult drawFile(int slot, Canvas& canvas, const Paint& pass);
    bool drawMembers(const PrintRow& row, Canvas& canvas);
    enum class Next { Continue, Stop };
    // The page of one row (over the sheets of a tiled job); Stop ends the job.
    Next printRow(const PrintRow& row, GerberJobReport& report);
    // The row's ink in the row's paint and in the pass colours.
    void takeRowColours(const PrintRow& row);
    // The page of a row on one sheet.
    Next printPlainRow(const PrintRow& row, GerberJobReport& report);
    // The page of a row over the sheets of the tile grid: drawn once, each sheet showing
    // its part of it.
    Next printTiledRow(const PrintRow& row, GerberJobReport& report);
    // The title line of a page: the file (or the page's name) and the scale.
    void printTitle(Canvas& canvas, const std::string& path, const std::string& pageName);
    // Ends a page of path (or abandons it when it was not drawn) and counts it. Stop:
    // abandoned with every page after it ("すべて中止").
    enum class Ended { Printed, Abandoned, Stop };
    Ended endPage(bool drawn, const std::string& path, GerberJobReport& report);
    void warnEmpty(const std::string& path, GerberJobReport& report);

    GerberTab& m_tab;
    Ui& m_ui;
    Printer& m_printer;
    ParameterHandler& m_params;
    GerberContext m_ctx;
    JobProgress& m_progress;

    std::uint64_t m_filesBytes = 0;  // the sizes of the tab's files, when the job starts
    PageMetrics m_page;  // measured when the job starts; exchanged sizes once turned
    bool m_extentsDone = false;
    bool m_imageNegative = false;
    // The format every file starts from: the input format, with the unit and coordinate
    // type of an RS-274D job's first-read file.
    GerberInFormat m_fileStart;
    Extents m_job;  // JobExtents scaled, mm on paper
    GerberFormat m_chosenFormat;
    // The format every path slot is read in, decided before the extents pass.
    std::array<GerberFormat, 17> m_fileFormats{};
    // Files of both formats: the RS-274X files read their apertures into a table of the
    // job's own, so that the loaded table the RS-274D files use stays as it is.
    bool m_mixedFormats = false;
    ApertureTable m_rs274xTable;
    // What the job tells about its scale, again in its end message.
    std::vector<std::string> m_notices;
    std::optional<Calibration> m_calibration;  // of the printer, when it has one
    TileGrid m_tiles;  // one sheet unless a board that does not fit is tiled
    // The row's paint, set as its page begins: the row's colour (white over the background
    // of a negative page) for the file and the title's box, and the title's font, white on
    // the row colour, black on a negative page. Its pen keeps the width the files drawn
    // before left it with, from page to page: a negative page's background is outlined
    // with it.
    Paint m_rowPaint;
    Font m_titleFont;
    bool m_keepSnaps = false;
    MeasuredFiles* m_measured = nullptr;
    std::function<bool()> m_tableGuard;
};

// While an RS-274X file of a mixed job is read, the context's table holds that job's own
// table of RS-274X apertures (the tables' contents are exchanged, and exchanged back).
class OwnTable {
public:
    OwnTable(ApertureTable& table, ApertureTable& own, bool active) : m_table(table), m_own(own), m_active(active)
    {
        if (m_active) std::swap(m_table, m_own);
    }
    ~OwnTable()
    {
        if (m_active) std::swap(m_table, m_own);
    }
    OwnTable(const OwnTable&) = delete;
    OwnTable& operator=(const OwnTable&) = delete;

private:
    ApertureTable& m_table;
    ApertureTable& m_own;
    bool m_active;
};

// The first page pass of the job: number format, extents, RS-274X check, scale,
// orientation and offsets.
JobRun::Prepare JobRun::prepare(const PrintRow& row, GerberJobReport& report)
{
    GerberInFormat& format = m_ctx.format;

    ExtentsInput input;
    input.paths = m_tab.paths;
    input.firstRowPositive = row.polarity == PrintRow::Polarity::Positive;
    input.measured = m_measured;
    for (int slot = 1; slot <= GerberTab::kFileRows; ++slot) input.formats[std::size_t(slot)] = m_fileFormats[std::size_t(slot)];
    CancelPoll poll(m_ui, &m_progress);
    poll.beginPhase(JobProgress::Phase::Measuring, m_filesBytes);
    const ExtentsResult extents = runExtentsPass(input, format, m_ctx.number, m_imageNegative, poll);
    m_imageNegative = extents.imageNegative;
    m_fileStart = format;
    if (extents.outcome == ExtentsResult::Outcome::Cancelled) {
        report.outcome = m_ui.stopRequested() ? GerberJobReport::Outcome::Interrupted
                                              : GerberJobReport::Outcome::Cancelled;
        return Prepare::EndJob;
    }
    if (extents.outcome == ExtentsResult::Outcome::NotRs274x) {
        report.stoppedByFormatCheck = true;
        throw PerlidoError(kNotRs274xMessage);
    }
    for (int slot = 1; slot <= GerberTab::kFileRows; ++slot) {
        const std::size_t k = std::size_t(slot);
        if (extents.missingFormat[k] || extents.missingUnit[k])
            m_ui.messageDlg(missingDeclarationsWarning(m_tab.paths[k], extents.missingFormat[k], extents.missingUnit[k], format),
                            MsgType::Warning, MsgButtons::Ok);
        if (extents.knockout[k]) m_ui.messageDlg(knockoutWarning(m_tab.paths[k]), MsgType::Warning, MsgButtons::Ok);
    }
    // A job of RS-274D and RS-274X files keeps the loaded table for its RS-274D files; the
    // RS-274X files build a table of their own, which the job drops.
    if (extents.parameterSeen && !m_mixedFormats) {
        if (m_tableGuard && !m_tableGuard()) {
            report.outcome = GerberJobReport::Outcome::DialogCancelled;
            return Prepare::EndJob;
        }
        // The RS-274X files rebuild the table from their own aperture definitions; it is no
        // longer the file it was loaded from, and the caption says so as the field does.
        const std::string before = m_ctx.table.fileField();
        if (!before.empty() && before != Rs274xParameters::kUnsaved) report.tableReplaced = before;
        m_ctx.table.setFileField("");
        m_ctx.table.setCaption(ApertureTable::kDefaultCaption);
        m_ctx.table.clearAll();
    }

    const Extents& e = extents.job;
    PagePlacement placement;
    const PlacementSettings settings = placementSettingsOf(m_tab);
    m_ctx.mapping = placeBoard({e.minX, e.minY, e.width, e.height}, settings, m_page, m_printer, kGerberPlacement,
                               &placement, &m_tiles);
    if (m_tiles.tiled()) m_progress.pages *= m_tiles.sheets();
    // A calibrated printer stretches the placed board; scale and offsets stay as placed.
    m_calibration = m_printer.calibration();
    if (m_calibration) m_ctx.mapping = calibratedMapping(m_ctx.mapping, *m_calibration);
    const std::string notice =
        scaleNotice(m_ui.shownPath(m_tab.paths[std::size_t(extents.jobSlot)]), settings, placement);
    if (!notice.empty()) {
        m_notices.push_back(notice);
        m_ui.messageDlg(notice, MsgType::Warning, MsgButtons::Ok);
    }
    const long double s = m_ctx.mapping.scale;
    m_job.minX = double(e.minX * s);
    m_job.minY = double(e.minY * s);
    m_job.maxX = double(e.maxX * s);
    m_job.maxY = double(e.maxY * s);
    m_job.width = double(e.width * s);
    m_job.height = double(e.height * s);
    m_extentsDone = true;
    return Prepare::Ready;
}

// One filled rectangle over the job's extents widened by 10 mm, in the current colours.
void JobRun::paintNegativeBackground(Canvas& canvas)
{
    const DeviceMapping& map = m_ctx.mapping;
    auto deviceX = [&](double mm) {
        return clampDevice(truncToward0((long double)mm / map.mmPerPixelX) - map.offsetX);
    };
    auto deviceY = [&](double mm) {
        const long long y1 = truncToward0((long double)mm / map.mmPerPixelY) - map.offsetY;
        return clampDevice(map.mirrored ? y1 : map.flipBase - y1);
    };
    const int left = deviceX(m_job.minX - 10), right = deviceX(m_job.maxX + 10);
    const int yA = deviceY(m_job.minY - 10), yB = deviceY(m_job.maxY + 10);
    canvas.rectangle(m_rowPaint, left, std::min(yA, yB), right, std::max(yA, yB));
}

// A negative page, plain or tiled: the background in the row's colour, then the shapes in
// white and the title in black.
void JobRun::beginNegativePage(Canvas& canvas)
{
    paintNegativeBackground(canvas);
    m_rowPaint.brush.color = kWhite;
    m_rowPaint.pen.color = kWhite;
    m_ctx.colours.negativeImage = true;
    m_titleFont.color = kBlack;
}

PassResult JobRun::drawFile(int slot, Canvas& canvas, const Paint& pass)
{
    const std::string& path = m_tab.paths[std::size_t(slot)];
    ByteReader in(path);
    m_ctx.filePath = path;
    // Every file starts from the job's format and reads its own declarations as it goes.
    m_ctx.format = m_fileStart;
    m_ctx.format.format = m_fileFormats[std::size_t(slot)];
    deriveNumberFormat(m_ctx.format, m_ctx.number);
    const OwnTable ownTable(m_ctx.table, m_rs274xTable, m_mixedFormats && m_ctx.format.format == GerberFormat::RS274X);
    m_ctx.simplifiedWarned = false;
    CancelPoll poll(m_ui, &m_progress);
    struct stat st;
    poll.beginPhase(JobProgress::Phase::Reading,
                    ::stat(readablePath(path).c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0);
    Renderer renderer(m_ctx, canvas, pass);
    GerberInterpreter interpreter(m_ctx, renderer, poll, m_params);
    const PassResult result = readingFile(path, in, [&] { return interpreter.run(in); });
    m_rowPaint.pen.width = renderer.passPaint().pen.width;
    if (result != PassResult::Completed) return result;
    try {
        const bool painted = renderer.flush(&poll);
        m_rowPaint.pen.width = renderer.passPaint().pen.width;
        return painted ? PassResult::Completed : PassResult::Cancelled;
    } catch (const PerlidoError& e) {
        if (!e.context().empty()) throw;
        throw PerlidoError(e.what(), path);
    }
}

// The composite members of a row, drawn onto its page; false when the page was given up.
bool JobRun::drawMembers(const PrintRow& row, Canvas& canvas)
{
    const bool positivePage = row.polarity != PrintRow::Polarity::Negative;
    for (int k = 0; k < row.memberCount; ++k) {
        const PrintRow::Member& member = row.members[std::size_t(k)];
        const int memberRow = member.row ? member.row : strToInt(*member.text);
        if (memberRow < 1 || memberRow > GerberTab::kFileRows) continue;
        const std::string& path = m_tab.paths[std::size_t(memberRow)];
        if (path.empty()) continue;

        Colour colour;
        if (member.subtract) {
            colour = positivePage ? kWhite : kBlack;
            if (positivePage) m_ctx.colours.rowColour = kWhite;
        } else if (m_tab.colourMode) {
            colour = printableColour(m_tab.rowColours[std::size_t(memberRow)]);
        } else {
            colour = positivePage ? kBlack : kWhite;
        }
        m_ctx.colours.rowBrushColour = colour;

        m_ui.showPrinting(fileNamePart(path) + kComposing);
        m_progress.file = fileNamePart(path);
        const PassResult result = drawFile(memberRow, canvas, Paint{Pen{colour, m_rowPaint.pen.width, PenMode::Copy}, Brush{colour}});
        if (result != PassResult::Completed) return false;
    }
    return true;
}

void JobRun::run(GerberJobReport& report)
{
    m_filesBytes = filesBytes(m_tab);
    // A big job's drawing lists take about as many bytes as its files: that much chunk
    // memory, up to 16 MiB ahead, is faulted in on another core from the start of the
    // extents pass on.
    const RecordChunkReserve reserve(std::size_t(std::min<std::uint64_t>(8, m_filesBytes / kRecordChunkBytes)));
    startJob();
    const std::vector<PrintRow> rows = printedRows(m_tab);
    m_progress.pages = int(rows.size());
    for (const PrintRow& row : rows)
        if (printRow(row, report) == Next::Stop) return;
}

void JobRun::startJob()
{
    m_page = measurePage(m_printer, kGerberPlacement);
    m_ctx.regionFill = m_tab.regionFill;
    m_fileFormats = decideFileFormats(m_tab, m_chosenFormat, m_ui);
    m_mixedFormats = mixedFormats(m_tab, m_fileFormats);
}

JobRun::Next JobRun::printRow(const PrintRow& row, GerberJobReport& report)
{
    const std::string& path = *row.path;
    if (m_ui.stopAllRequested()) {
        // The whole job was stopped: no further page is begun.
        ++report.pagesAbandoned;
        report.abandonedFiles.push_back(path);
        return Next::Continue;
    }
    m_progress.file = fileNamePart(path);
    takeRowColours(row);
    m_ui.showPrinting(fileNamePart(path) + kPrinting);
    if (!m_extentsDone && prepare(row, report) == Prepare::EndJob) return Next::Stop;
    m_ctx.mapping.mirrored = row.mirrored;
    return m_tiles.tiled() ? printTiledRow(row, report) : printPlainRow(row, report);
}

void JobRun::takeRowColours(const PrintRow& row)
{
    m_ctx.colours.negativeImage = row.polarity == PrintRow::Polarity::Negative;
    m_titleFont.color = m_ctx.colours.negativeImage ? kBlack : kWhite;
    m_rowPaint = Paint{Pen{row.colour, m_rowPaint.pen.width, PenMode::Copy}, Brush{row.colour, BrushStyle::Solid}};
    m_ctx.colours.rowColour = row.colour;
    m_ctx.colours.rowBrushColour = row.colour;
}

JobRun::Next JobRun::printPlainRow(const PrintRow& row, GerberJobReport& report)
{
    const std::string& path = *row.path;
    ++m_progress.page;
    // Opening the file first: a file that has gone ends the job before a page begins.
    { ByteReader probe(path); }
    m_printer.setJobName(m_tab.jobName);
    m_printer.setTitle(row.title());
    m_printer.setPageLabel(row.label());
    m_printer.beginDoc();
    report.pageMappings.push_back(m_ctx.mapping);
    report.pageRows.push_back(row.row);
    m_ctx.snaps = nullptr;
    if (m_keepSnaps) {
        report.pageSnaps.emplace_back();
        m_ctx.snaps = &report.pageSnaps.back();
    }
    Canvas& canvas = m_printer.canvas();
    if (row.negativePage(m_imageNegative)) {
        beginNegativePage(canvas);
    }
    if (m_tab.printTitle) printTitle(canvas, path, *row.pageName);
    const std::uint64_t shapesBefore = canvas.shapesDrawn();

    const PassResult result = drawFile(row.row, canvas, m_rowPaint);
    const bool drawn = result == PassResult::Completed && drawMembers(row, canvas);
    const bool empty = drawn && canvas.shapesDrawn() == shapesBefore;
    if (drawn && m_tab.printRuler)
        drawScaleRuler(canvas, m_titleFont, m_ctx.mapping, m_printer.pageWidth(), m_printer.pageHeight(), m_page.mmPerPixelX,
                       m_page.mmPerPixelY);
    if (drawn) m_progress.file = fileNamePart(path);
    if (!drawn) m_printer.abort();
    const Ended ended = endPage(drawn, path, report);
    if (ended == Ended::Stop) return Next::Stop;
    if (ended == Ended::Printed && empty) warnEmpty(path, report);
    return Next::Continue;
}

void JobRun::printTitle(Canvas& canvas, const std::string& path, const std::string& pageName)
{
    canvas.textOut(m_titleFont, m_rowPaint.brush, 1, 1, pageTitle(pageName.empty() ? path : pageName, m_ctx.mapping.scale) +
                             (m_calibration ? calibrationTitle(*m_calibration) : std::string()));
}

JobRun::Ended JobRun::endPage(bool drawn, const std::string& path, GerberJobReport& report)
{
    if (drawn && m_printer.endDoc()) {
        ++report.pagesPrinted;
        report.printedFiles.push_back(path);
        return Ended::Printed;
    }
    ++report.pagesAbandoned;
    report.abandonedFiles.push_back(path);
    if (!m_ui.stopRequested()) return Ended::Abandoned;
    report.outcome = GerberJobReport::Outcome::Interrupted;
    return Ended::Stop;
}

void JobRun::warnEmpty(const std::string& path, GerberJobReport& report)
{
    report.emptyPages.push_back(path);
    m_ui.messageDlg(emptyPageWarning(m_ui.shownPath(path)), MsgType::Warning, MsgButtons::Ok);
}

JobRun::Next JobRun::printTiledRow(const PrintRow& row, GerberJobReport& report)
{
    const std::string& path = *row.path;
    // Opening the file first: a file that has gone ends the job before a page begins.
    { ByteReader probe(path); }

    // The whole page, drawn once with the row's paint.
    RecordingCanvas page;
    page.keepMoves(false);
    if (row.negativePage(m_imageNegative)) {
        beginNegativePage(page);
    }
    const std::uint64_t shapesBefore = page.shapesDrawn();
    // The file's points for measuring, given with every sheet (in board units, they hold
    // for each sheet's mapping).
    SnapPoints rowSnaps;
    m_ctx.snaps = m_keepSnaps ? &rowSnaps : nullptr;
    const PassResult result = drawFile(row.row, page, m_rowPaint);
    const bool drawn = result == PassResult::Completed && drawMembers(row, page);
    m_ctx.snaps = nullptr;
    const bool empty = drawn && page.shapesDrawn() == shapesBefore;
    if (!drawn) {
        m_progress.page += m_tiles.sheets();
        ++report.pagesAbandoned;
        report.abandonedFiles.push_back(path);
        if (m_ui.stopRequested()) {
            report.outcome = GerberJobReport::Outcome::Interrupted;
            return Next::Stop;
        }
        return Next::Continue;
    }
    m_progress.file = fileNamePart(path);

    const std::string title = row.title();
    const std::string label = row.label();
    const int pageWidth = m_printer.pageWidth(), pageHeight = m_printer.pageHeight();
    for (int r = 0; r < m_tiles.rows; ++r) {
        for (int c = 0; c < m_tiles.columns; ++c) {
            ++m_progress.page;
            const std::string sheet = " " + tileRowName(r) + std::to_string(c + 1);
            const Point shift = tileShift(m_tiles, r, c, m_calibration);
            m_printer.setJobName(m_tab.jobName);
            m_printer.setTitle(title + sheet);
            m_printer.setPageLabel(label + sheet);
            m_printer.beginDoc();
            report.pageMappings.push_back(shiftedMapping(m_ctx.mapping, shift));
            report.pageRows.push_back(row.row);
            if (m_keepSnaps) report.pageSnaps.push_back(rowSnaps);
            Canvas& canvas = m_printer.canvas();
            {
                ShiftedCanvas onSheet(canvas, shift, pageWidth, pageHeight);
                page.replay(onSheet);
            }
            drawSheetMarks(canvas, m_titleFont, m_tiles, r, c, m_job.width, m_job.height, m_page, pageWidth, pageHeight,
                           m_calibration);
            if (m_tab.printTitle) printTitle(canvas, path, *row.pageName);
            if (m_tab.printRuler)
                drawScaleRuler(canvas, m_titleFont, m_ctx.mapping, pageWidth, pageHeight, m_page.mmPerPixelX, m_page.mmPerPixelY);
            if (endPage(true, path, report) == Ended::Stop) return Next::Stop;
        }
    }
    if (empty) warnEmpty(path, report);
    return Next::Continue;
}

}  // namespace

GerberJobReport GerberJob::run()
{
    GerberJobReport report;
    if (!m_ui.printDialog(m_printer)) {
        report.outcome = GerberJobReport::Outcome::DialogCancelled;
        return report;
    }
    m_ui.setBusy(true);
    m_ui.clearStopAll();
    // The drawing lists and the recorded pages reuse each other's chunks for the whole job.
    const RecordChunkPool chunkPool;
    // The files' own declarations hold for the job that reads them: afterwards the input
    // format is the one the user chose.
    const GerberInFormat chosenFormat = m_format;
    // The printer's long steps (pages written, the output completed) report through the
    // job's progress too.
    JobProgress progress;
    CancelPoll watch(m_ui, &progress);
    m_printer.setWatch(&watch);
    const std::optional<JobFailure> failure = runToFailure(m_printer, m_ui, [&] {
        // An output that would replace one of the files to print is refused before any is read.
        for (const std::string& path : m_tab.paths)
            if (sameFile(m_printer.outputFile(), path)) throw PerlidoError(outputOverInputMessage(path));
        JobRun job(m_tab, m_format, m_table, m_ui, m_printer, m_params, progress);
        job.keepSnapPoints(m_keepSnaps);
        job.setTableGuard(m_tableGuard);
        job.useMeasuredFiles(m_measured);
        job.run(report);
        report.notices = job.notices();
        if (report.outcome == GerberJobReport::Outcome::Interrupted || m_ui.stopRequested()) {
            m_printer.discard();
            report.outcome = GerberJobReport::Outcome::Interrupted;
        } else {
            // The end message comes once the output is complete.
            m_printer.finish();
        }
    });
    m_format = chosenFormat;
    // Pages sent to a print queue stay printed; files stay as they were before the job.
    if (failure) reportFailure(*failure, report.outcome, report.error, report.errorContext);
    m_printer.setWatch(nullptr);
    m_ui.hidePrinting();
    switch (report.outcome) {
    case GerberJobReport::Outcome::Finished: {
        std::string message = kEndMessage;
        if (report.pagesAbandoned > 0) message += "\n" + pagesLine(report.printedFiles, report.abandonedFiles);
        for (const std::string& notice : report.notices) message += "\n" + notice;
        if (!report.tableReplaced.empty()) message += "\n" + tableReplacedLine(report.tableReplaced);
        m_ui.messageDlg(message, MsgType::Information, MsgButtons::Ok);
        break;
    }
    case GerberJobReport::Outcome::Cancelled:
        m_ui.messageDlg(cancelledBeforeAnyPageMessage(), MsgType::Information, MsgButtons::Ok);
        break;
    default:
        break;
    }
    m_ui.setBusy(false);
    return report;
}

}  // namespace perlido
