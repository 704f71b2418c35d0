// DesktopPrinter: the dialogs' printer and the output of one job.
#include "platform/qt/DesktopPrinter.h"

#include "platform/Errors.h"
#include "platform/qt/QtPrinters.h"

#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>

namespace perlido {

namespace {

QPageLayout::Orientation qtOrientation(Orientation o)
{
    return o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The paper of the dialogs' page layout, portrait dimensions in millimetres.
struct ChosenPaper {
    std::string name;
    double widthMm = 210;
    double heightMm = 297;
};

// Gives A4, A3 and Letter short names and any other size its Qt key. The min and max turn the
// dimensions to portrait, so a size reported as 297 by 210 mm yields 210 by 297.
ChosenPaper chosenPaper(const QPrinter& printer)
{
    const QPageSize size = printer.pageLayout().pageSize();
    ChosenPaper paper;
    switch (size.id()) {
    case QPageSize::A4: paper.name = "A4"; break;
    case QPageSize::A3: paper.name = "A3"; break;
    case QPageSize::Letter: paper.name = "Letter"; break;
    default: paper.name = size.key().toStdString(); break;
    }
    const QSizeF mm = size.size(QPageSize::Millimeter);
    paper.widthMm = std::min(mm.width(), mm.height());
    paper.heightMm = std::max(mm.width(), mm.height());
    return paper;
}

}  // namespace

DesktopPrinter::DesktopPrinter() : m_setup(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The dialogs start from A4 until one of them changes the paper.
    m_setup->setPageSize(QPageSize(QPageSize::A4));
}

DesktopPrinter::~DesktopPrinter() = default;

void DesktopPrinter::startOutput()
{
    const ChosenPaper chosen = chosenPaper(*m_setup);
    // The previous printer goes first, as it points at the previous name.
    m_output.reset();
    m_paperName = chosen.name;
    const PaperSize paper{m_paperName.c_str(), chosen.widthMm, chosen.heightMm};
    // Read after the reset, so orientation() falls back to the set-up's page layout rather than
    // the previous output's.
    const Orientation o = orientation();
    const JobOptions options = jobOptions();
    std::unique_ptr<OutputPrinter> out;
    if (m_setup->outputFormat() == QPrinter::PdfFormat) {
        const std::string file = m_setup->outputFileName().toStdString();
        // Throwing here leaves m_output empty, since the old output was already dropped; the same
        // holds when either printer's constructor throws.
        if (file.empty()) throw PerlidoError("出力ファイル名が指定されていません");
        PageGeometry geometry;
        geometry.paper = paper;
        geometry.dpi = kDpi;
        geometry.orientation = o;
        // A PDF file is no printer: it is not calibrated, and it holds the chosen pages.
        auto pdf = std::make_unique<PdfPrinter>(file, geometry);
        // Of the job options, only the page selection applies to a PDF; copies, collation and
        // sides go to queues alone.
        pdf->setPageSelection(options.pages);
        out = std::move(pdf);
    } else {
        auto queue = std::make_unique<SystemPrinter>(m_setup->printerName().toStdString(), paper, kDpi);
        queue->setOrientation(o);
        queue->setJobOptions(options);
        // Without a lookup the queue gets no calibration; the lookup is keyed by the queue's own
        // name.
        if (m_calibrationLookup) queue->setCalibration(m_calibrationLookup(queue->queueName()));
        out = std::move(queue);
    }
    m_output = std::move(out);
    // A watch set before any output existed is handed on here, and the previous job's output names
    // are cleared.
    m_output->setWatch(m_watch);
    m_lastOutputs.clear();
}

PageGeometry DesktopPrinter::pageSetup() const
{
    const ChosenPaper chosen = chosenPaper(*m_setup);
    PageGeometry geometry;
    // The name stays empty, so this geometry holds no pointer into m_paperName.
    geometry.paper = PaperSize{"", chosen.widthMm, chosen.heightMm};
    geometry.dpi = kDpi;
    geometry.orientation = orientation();
    return geometry;
}

JobOptions DesktopPrinter::jobOptions() const
{
    JobOptions o;
    // A copy count below one is sent as one.
    o.copies = std::max(1, m_setup->copyCount());
    o.collate = m_setup->collateCopies();
    switch (m_setup->duplex()) {
    case QPrinter::DuplexLongSide: o.sides = Sides::LongEdge; break;
    case QPrinter::DuplexShortSide: o.sides = Sides::ShortEdge; break;
    case QPrinter::DuplexAuto:
        // Automatic duplex binds on the short edge for landscape and on the long edge otherwise.
        o.sides = m_setup->pageLayout().orientation() == QPageLayout::Landscape ? Sides::ShortEdge : Sides::LongEdge;
        break;
    default: o.sides = Sides::One; break;
    }
    // Qt's ranges are written out as text and parsed again; pages 1 to 3 and page 5 become
    // "1-3,5-5". When parsing fails, o.pages keeps the value JobOptions starts with.
    if (m_setup->printRange() == QPrinter::PageRange && !m_setup->pageRanges().isEmpty()) {
        std::string text;
        for (const QPageRanges::Range& r : m_setup->pageRanges().toRangeList()) {
            if (!text.empty()) text += ',';
            text += std::to_string(r.from) + "-" + std::to_string(r.to);
        }
        if (const std::optional<PageRanges> pages = PageRanges::parse(text)) o.pages = *pages;
    }
    return o;
}

std::optional<Calibration> DesktopPrinter::calibration() const
{
    return m_output ? m_output->calibration() : std::nullopt;
}

OutputPrinter& DesktopPrinter::output() const
{
    // Every job call below goes through here, so using one before startOutput() throws instead of
    // reaching a null output.
    if (!m_output) throw PerlidoError("プリンタが選択されていません");
    return *m_output;
}

DeviceCaps DesktopPrinter::deviceCaps() const { return output().deviceCaps(); }
int DesktopPrinter::pageWidth() const { return output().pageWidth(); }
int DesktopPrinter::pageHeight() const { return output().pageHeight(); }

Orientation DesktopPrinter::orientation() const
{
    // While a job's output exists, its orientation wins over the dialogs' layout.
    if (m_output) return m_output->orientation();
    return m_setup->pageLayout().orientation() == QPageLayout::Landscape ? Orientation::Landscape
                                                                         : Orientation::Portrait;
}

void DesktopPrinter::setOrientation(Orientation o)
{
    m_setup->setPageOrientation(qtOrientation(o));
    if (m_output) m_output->setOrientation(o);
}

void DesktopPrinter::setTitle(const std::string& title) { output().setTitle(title); }
void DesktopPrinter::setPageLabel(const std::string& label) { output().setPageLabel(label); }
void DesktopPrinter::setJobName(const std::string& name) { output().setJobName(name); }
void DesktopPrinter::beginDoc() { output().beginDoc(); }
bool DesktopPrinter::endDoc() { return output().endDoc(); }

void DesktopPrinter::setWatch(CancelPoll* watch)
{
    m_watch = watch;
    if (m_output) m_output->setWatch(watch);
}

void DesktopPrinter::abort()
{
    if (m_output) m_output->abort();
}

bool DesktopPrinter::printing() const { return m_output && m_output->printing(); }

// Without an output, drawing goes to the idle recording canvas.
Canvas& DesktopPrinter::canvas() { return m_output ? m_output->canvas() : static_cast<Canvas&>(m_idleCanvas); }

void DesktopPrinter::finish()
{
    if (!m_output) return;
    // The output is moved out first, so it is gone even when finish() throws, and the next job
    // must call startOutput() again. A job still printing is aborted before it is finished.
    std::unique_ptr<OutputPrinter> out = std::move(m_output);
    if (out->printing()) out->abort();
    out->finish();
    m_lastOutputs = out->outputs();
}

void DesktopPrinter::finishAfterFailure()
{
    if (!m_output) return;
    std::unique_ptr<OutputPrinter> out = std::move(m_output);
    if (out->printing()) out->abort();
    // Same order as finish(), but with the output's own ending after a failure; the outputs it
    // reports are still kept.
    out->finishAfterFailure();
    m_lastOutputs = out->outputs();
}

void DesktopPrinter::discard()
{
    if (!m_output) return;
    std::unique_ptr<OutputPrinter> out = std::move(m_output);
    // Unlike finish(), no abort is called first, and no output names are kept.
    out->discard();
    m_lastOutputs.clear();
}

}  // namespace perlido
