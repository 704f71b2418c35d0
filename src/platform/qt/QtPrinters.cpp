// QtPrinters: document bookkeeping, PNG pages, the PDF file and the system print job.
#include "platform/qt/QtPrinters.h"

#include "platform/CancelPoll.h"
#include "platform/Errors.h"
#include "platform/qt/OutputDevice.h"
#include "platform/BandedPage.h"
#include "platform/PngWriter.h"
#include "platform/RasterCanvas.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPdfFonts.h"
#include "platform/OutputFile.h"
#include "platform/qt/QtTextPainter.h"

#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace perlido {

namespace {

constexpr const char* kCannotWrite = "ファイルに書き込めません";
constexpr const char* kNoPageImage = "ページの画像を作成できません";
constexpr const char* kNoPrinter = "プリンタに接続できません";
constexpr const char* kCannotSendJob = "プリンタへ印刷ジョブを送信できません";

QString qtPath(const std::string& path) { return QString::fromUtf8(path.c_str()); }

QPageSize qtPageSize(const PaperSize& paper)
{
    const QString name = QString::fromUtf8(paper.name);
    if (name.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) return QPageSize(QPageSize::A4);
    if (name.compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0) return QPageSize(QPageSize::A3);
    if (name.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0) return QPageSize(QPageSize::Letter);
    return QPageSize(QSizeF(paper.widthMm, paper.heightMm), QPageSize::Millimeter, name);
}

QPageLayout::Orientation qtOrientation(Orientation o)
{
    return o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The paper as print systems name it: the standard names of the three papers, else a
// custom size in millimetres.
std::string mediaName(const PaperSize& paper)
{
    const std::string name = paper.name ? paper.name : "";
    const auto is = [&](const char* n) { return QString::fromStdString(name).compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("A4")) return "iso_a4_210x297mm";
    if (is("A3")) return "iso_a3_297x420mm";
    if (is("Letter")) return "na_letter_8.5x11in";
    char custom[64];
    std::snprintf(custom, sizeof custom, "custom_%gx%gmm_%gx%gmm", paper.widthMm, paper.heightMm, paper.widthMm,
                  paper.heightMm);
    return custom;
}

// Sends a PDF file to a print queue as one job with the attributes given, in blocks, each
// shown as progress under watch. Returns the print system's complaint, or an empty text
// when the queue took it.
std::string sendToQueue(const std::string& queue, const std::string& title, const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& attributes, CancelPoll* watch)
{
    const auto lastError = [] {
        const char* text = cupsLastErrorString();
        return std::string(text && *text ? text : "IPP error");
    };
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return std::strerror(errno);
    const std::string name = title.empty() ? std::string("Perlido") : title;
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [key, value] : attributes) count = cupsAddOption(key.c_str(), value.c_str(), count, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), name.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job <= 0) {
        std::fclose(in);
        return lastError();
    }
    std::string failure;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, name.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        failure = lastError();
    } else {
        if (watch) watch->beginPhase(JobProgress::Phase::Writing, 0, 1 << 16);
        std::vector<char> block(64 * 1024);
        std::size_t n = 0;
        while (failure.empty() && (n = std::fread(block.data(), 1, block.size(), in)) > 0) {
            if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, block.data(), n) != HTTP_STATUS_CONTINUE)
                failure = lastError();
            else if (watch)
                watch->advance(n);
        }
        if (failure.empty() && std::ferror(in)) failure = std::strerror(EIO);
        const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
        if (failure.empty() && status > IPP_STATUS_OK_CONFLICTING) failure = lastError();
    }
    std::fclose(in);
    if (!failure.empty()) cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    return failure;
}

}  // namespace

// ================================================================ DocumentPrinter

void DocumentPrinter::beginDoc()
{
    if (m_printing) throw std::logic_error("beginDoc while a document is open");
    // Drawing outside a document reaches no page.
    m_idleCanvas.clear();
    m_skipping = !m_selection.contains(++m_documentsBegun);
    if (m_skipping && !m_nowhere) m_nowhere = std::make_unique<NullCanvas>();
    if (!m_skipping) openDocument();
    m_printing = true;
}

bool DocumentPrinter::endDoc()
{
    if (!m_printing) return false;
    m_printing = false;
    if (m_skipping) return true;
    return closeDocument();
}

void DocumentPrinter::abort()
{
    if (!m_printing) return;
    m_printing = false;
    if (!m_skipping) dropDocument();
}

Canvas& DocumentPrinter::canvas()
{
    if (!m_printing) return m_idleCanvas;
    return m_skipping ? *m_nowhere : documentCanvas();
}

// ================================================================ PngPrinter

PngPrinter::PngPrinter(std::string folder, PageGeometry geometry, PageDevice device)
    : m_folder(std::move(folder)), m_geometry(geometry), m_device(device)
{
    m_document.keepMoves(false);
    setOrientation(geometry.orientation);
}

PngPrinter::~PngPrinter() = default;

PageGeometry PngPrinter::geometry() const
{
    PageGeometry g = m_geometry;
    g.orientation = orientation();
    return g;
}

Canvas& PngPrinter::openDocument()
{
    m_docGeometry = geometry();
    if (m_device == PageDevice::Raster) {
        // Recorded, and drawn in bands on every core when the document ends.
        m_document.clear();
        return m_document;
    }
    const PageGeometry& g = m_docGeometry;
    m_image = newPageImage(g);
    m_painter = std::make_unique<QPainter>(&m_image);
    m_canvas = std::make_unique<QtCanvas>(*m_painter, g.dpi);
    return *m_canvas;
}

QImage PngPrinter::newPageImage(const PageGeometry& g) const
{
    QImage image(g.widthPx(), g.heightPx(), QImage::Format_RGB32);
    if (image.isNull()) throw PerlidoError(kNoPageImage, m_folder);
    image.fill(Qt::white);
    return image;
}

Canvas& PngPrinter::documentCanvas()
{
    if (m_device == PageDevice::Raster) return m_document;
    return *m_canvas;
}

void PngPrinter::dropDocument()
{
    m_document.clear();
    m_canvas.reset();
    m_painter.reset();
    m_image = QImage();
}

// Whether every pixel of the page is black or white.
static bool onlyBlackAndWhite(const QImage& image)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (line[x] != kBlackPixel && line[x] != kWhitePixel) return false;
    }
    return true;
}

static std::string pageFileName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "page-%03d.png", number);
    return name;
}

bool PngPrinter::closeDocument()
{
    // A page of black and white only (every mono page) is written with one bit per pixel:
    // the same pixels, a far smaller file, and a fraction of the compression time. The page
    // device knows which colours it drew; the Qt canvas's page is looked through.
    bool oneBit = false;
    QImage image;
    PackedPage packed;
    if (m_device == PageDevice::Raster) {
        // Drawn in bands on every core and kept packed band by band, so the page is never
        // held at 32 bits per pixel; a cancel is looked for while the bands are drawn.
        const PageGeometry& g = m_docGeometry;
        bool complete = false;
        try {
            QtTextPainter text(g.dpi);
            CancelPoll* poll = watch();
            // Every look shows the bands drawn so far as the painting's progress.
            const auto stop = [&](int done, int bands) {
                poll->beginPhase(JobProgress::Phase::Painting, std::uint64_t(bands), 1);
                return done > 0 ? poll->advance(std::uint64_t(done)) : poll->pollNow();
            };
            complete = drawPacked(m_document, g.widthPx(), g.heightPx(), &text, packed, {},
                                  poll ? std::function<bool(int, int)>(stop) : std::function<bool(int, int)>());
        } catch (const std::bad_alloc&) {
            m_document.clear();
            throw PerlidoError(kNoPageImage, m_folder);
        } catch (...) {
            m_document.clear();
            throw;
        }
        m_document.clear();
        if (!complete) return false;
        oneBit = packed.blackAndWhite();
    } else {
        m_canvas.reset();
        m_painter.reset();  // ends painting
        oneBit = onlyBlackAndWhite(m_image);
        image = std::move(m_image);
        m_image = QImage();
    }
    if (watch() && watch()->cancelled()) return false;

    const QString folder = qtPath(m_folder.empty() ? std::string(".") : m_folder);
    if (!QDir().mkpath(folder)) throw PerlidoError(kCannotWrite, m_folder);
    const int number = int(m_files.size() + m_pending.size()) + 1;
    const std::string path = QDir(folder).filePath(QString::fromStdString(pageFileName(number))).toStdString();

    // The page is written in full under a temporary name now and named at finish().
    auto file = std::make_unique<OutputDevice>(path);
    file->setWatch(watch(), true);
    if (watch()) watch()->beginPhase(JobProgress::Phase::Writing, 0, 1 << 16);
    PngPage page;
    if (m_device == PageDevice::Raster) {
        page.rows = [&packed, oneBit](int y, unsigned char* out) { packed.row(y, oneBit, out); };
        page.width = packed.width();
        page.height = packed.height();
    } else {
        page.pixels = reinterpret_cast<const std::uint32_t*>(image.constBits());
        page.width = image.width();
        page.height = image.height();
    }
    page.oneBit = oneBit;
    page.dpi = m_docGeometry.dpi;
    page.title = title();
    const bool written = writePng(page, [&file](const void* data, std::size_t size) {
        return file->write(static_cast<const char*>(data), qint64(size)) == qint64(size);
    });
    if (file->cancelled()) return false;  // the temporary file goes with file
    file->throwIfFailed();
    if (!written) throw PerlidoError(kCannotWrite, path);
    file->setWatch(nullptr, false);
    file->closeFile();
    m_pending.push_back(std::move(file));
    return true;
}

void PngPrinter::finish()
{
    if (m_pending.empty()) return;
    std::vector<std::unique_ptr<OutputDevice>> pages = std::move(m_pending);
    m_pending.clear();
    for (std::unique_ptr<OutputDevice>& page : pages) {
        page->commit();
        m_files.push_back(page->target());
    }
    // Page files of an earlier run that this output did not replace.
    const QDir folder(qtPath(m_folder.empty() ? std::string(".") : m_folder));
    const QRegularExpression pageName(QStringLiteral("^page-\\d{3,}\\.png$"));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!pageName.match(name).hasMatch()) continue;
        const std::string path = folder.filePath(name).toStdString();
        if (std::find(m_files.begin(), m_files.end(), path) == m_files.end()) QFile::remove(folder.filePath(name));
    }
}

void PngPrinter::discard()
{
    if (printing()) abort();
    m_pending.clear();  // each temporary file goes with its device
}

// ================================================================ PdfPages

PdfPages::PdfPages() = default;
PdfPages::~PdfPages() = default;

void PdfPages::beginPage(const std::string& target, const PdfPageBox& box)
{
    if (!writer) {
        file = std::make_unique<OutputFile>(target);
        fonts = std::make_unique<QtPdfFonts>();
        writer = std::make_unique<PdfWriter>(*file, fonts.get());
    }
    writer->beginPage(box);
}

bool PdfPages::endPage(CancelPoll* watch, const std::string& title, const std::string& label)
{
    // The page went into the file while it was drawn; only its end is left.
    if (watch && watch->cancelled()) {
        writer->dropPage();
        return false;
    }
    writer->endPage(title, label);
    // The document's title is that of its first page, as a print job is named once.
    if (writer->pageCount() == 1) firstTitle = title;
    return true;
}

void PdfPages::dropPage()
{
    if (writer) writer->dropPage();
}

bool PdfPages::complete(CancelPoll* watch, const std::string& jobName)
{
    if (!writer) return false;
    if (writer->pageOpen()) writer->dropPage();
    if (writer->pageCount() == 0) {
        discard();
        return false;
    }
    if (watch) watch->beginPhase(JobProgress::Phase::Writing, 0, 1 << 16);
    writer->finish(jobName.empty() ? firstTitle : jobName);
    writer.reset();
    fonts.reset();
    file->close();
    return true;
}

void PdfPages::discard() noexcept
{
    writer.reset();
    fonts.reset();
    if (file) file->discard();
    file.reset();
}

// A sheet in whole points, as print systems name their paper sizes (A4 is 595 x 842).
static double sheetPoints(double mm) { return std::round(mm / 25.4 * 72.0); }

// ================================================================ PdfPrinter

PdfPrinter::PdfPrinter(std::string path, PageGeometry geometry)
    : m_path(std::move(path)), m_geometry(geometry)
{
    setOrientation(geometry.orientation);
}

PdfPrinter::~PdfPrinter()
{
    // An output not finished is dropped.
    discard();
}

PageGeometry PdfPrinter::geometry() const
{
    PageGeometry g = m_geometry;
    g.orientation = orientation();
    return g;
}

Canvas& PdfPrinter::openDocument()
{
    const PageGeometry g = geometry();
    const bool portrait = g.orientation == Orientation::Portrait;
    PdfPageBox box;
    box.widthPt = sheetPoints(portrait ? g.paper.widthMm : g.paper.heightMm);
    box.heightPt = sheetPoints(portrait ? g.paper.heightMm : g.paper.widthMm);
    box.dpi = g.dpi;
    box.widthPx = g.widthPx();
    box.heightPx = g.heightPx();
    m_pages.beginPage(m_path, box);
    return m_pages.writer->canvas();
}

void PdfPrinter::dropDocument() { m_pages.dropPage(); }

bool PdfPrinter::closeDocument() { return m_pages.endPage(watch(), title(), pageLabel()); }

void PdfPrinter::finish()
{
    if (!m_pages.file) return;
    if (!m_pages.complete(watch(), jobName())) return;
    std::unique_ptr<OutputFile> file = std::move(m_pages.file);
    file->commit();
    m_written = true;
}

void PdfPrinter::discard()
{
    if (printing()) abort();
    m_pages.discard();
}

std::vector<std::string> PdfPrinter::outputs() const
{
    if (m_written) return {m_path};
    return {};
}

// ================================================================ SystemPrinter

SystemPrinter::SystemPrinter(const std::string& queueName, const PaperSize& paper, int dpi)
    : m_queue(queueName), m_dpi(dpi)
{
    QPrinterInfo info = queueName.empty() ? QPrinterInfo::defaultPrinter()
                                          : QPrinterInfo::printerInfo(qtPath(queueName));
    // QPrinter itself falls back to the default queue for an unknown name without a word.
    if (info.isNull()) fail(kNoPrinter);
    m_queue = info.printerName().toStdString();

    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setPrinterName(info.printerName());
    if (!m_printer->isValid() || m_printer->printerName() != info.printerName()) fail(kNoPrinter);
    m_printer->setResolution(dpi);
    m_printer->setFullPage(false);
    m_printer->setPageSize(qtPageSize(paper));
    m_media = mediaName(paper);
    // Margins start from the default queue's; the printable area is this queue's.
    const QPageLayout layout = m_printer->pageLayout();
    m_printer->setPageMargins(layout.minimumMargins(), layout.units());
}

SystemPrinter::~SystemPrinter()
{
    // A job not finished is not sent.
    discard();
}

void SystemPrinter::fail(const char* message) const
{
    throw PerlidoError(message, m_queue.empty() ? std::string("(既定のプリンタ)") : m_queue);
}

QPageLayout SystemPrinter::pageLayout() const
{
    QPageLayout l = m_printer->pageLayout();
    l.setOrientation(qtOrientation(orientation()));
    l.setMargins(l.minimumMargins());
    return l;
}

QRect SystemPrinter::printableRect() const { return pageLayout().paintRectPixels(m_dpi); }

DeviceCaps SystemPrinter::deviceCaps() const
{
    const QRect r = printableRect();
    DeviceCaps caps;
    caps.horzRes = r.width();
    caps.vertRes = r.height();
    caps.horzSizeMm = caps.horzRes * 25.4 / m_dpi;
    caps.vertSizeMm = caps.vertRes * 25.4 / m_dpi;
    return caps;
}

int SystemPrinter::pageWidth() const { return printableRect().width(); }
int SystemPrinter::pageHeight() const { return printableRect().height(); }

Canvas& SystemPrinter::openDocument()
{
    const QPageLayout layout = pageLayout();
    const QRect area = layout.paintRectPixels(m_dpi);
    const QRectF sheet = layout.fullRectPoints();
    PdfPageBox box;
    box.widthPt = sheet.width();
    box.heightPt = sheet.height();
    box.dpi = m_dpi;
    box.leftPx = area.left();
    box.topPx = area.top();
    box.widthPx = area.width();
    box.heightPx = area.height();
    // The job's file waits in the temporary folder until it is sent.
    const std::string spool = QDir(QDir::tempPath()).filePath(QStringLiteral("perlido-job.pdf")).toStdString();
    m_pages.beginPage(spool, box);
    return m_pages.writer->canvas();
}

void SystemPrinter::dropDocument() { m_pages.dropPage(); }

bool SystemPrinter::closeDocument()
{
    if (!m_pages.endPage(watch(), title(), pageLabel())) return false;
    m_pageOrientations.push_back(orientation());
    return true;
}

void SystemPrinter::discard()
{
    if (printing()) abort();
    m_pages.discard();
    m_pageOrientations.clear();
}

std::vector<std::pair<std::string, std::string>> SystemPrinter::jobAttributes() const
{
    const JobOptions& o = m_jobOptions;
    std::vector<std::pair<std::string, std::string>> a;
    // The page is exact as it is: a print system that fits it into the printable area
    // would shrink the board by a few percent.
    a.emplace_back("print-scaling", "none");
    a.emplace_back("media", m_media);
    a.emplace_back("copies", std::to_string(std::max(1, o.copies)));
    a.emplace_back("multiple-document-handling",
                   o.collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies");
    a.emplace_back("sides", o.sides == Sides::LongEdge    ? "two-sided-long-edge"
                            : o.sides == Sides::ShortEdge ? "two-sided-short-edge"
                                                          : "one-sided");
    if (!o.pages.all()) a.emplace_back("page-ranges", o.pages.text());
    if (!m_pageOrientations.empty() &&
        std::all_of(m_pageOrientations.begin(), m_pageOrientations.end(),
                    [&](Orientation x) { return x == m_pageOrientations.front(); }))
        a.emplace_back("orientation-requested", m_pageOrientations.front() == Orientation::Landscape ? "4" : "3");
    return a;
}

void SystemPrinter::finish()
{
    if (!m_pages.file) return;
    if (!m_pages.complete(watch(), jobName())) return;
    std::unique_ptr<OutputFile> file = std::move(m_pages.file);
    const std::string spool = file->tempPath();
    std::string failure;
    try {
        failure = sendToQueue(m_queue, m_pages.firstTitle, spool, jobAttributes(), watch());
    } catch (...) {
        file->discard();
        throw;
    }
    file->discard();
    m_pageOrientations.clear();
    if (!failure.empty()) throw PerlidoError(std::string(kCannotSendJob) + " (" + failure + ")", m_queue);
}

}  // namespace perlido
