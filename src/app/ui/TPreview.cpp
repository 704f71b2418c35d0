// TPreview: running a job into recorded pages, the page view and the preview window.
#include "app/ui/TPreview.h"

#include "app/MainModel.h"
#include "drill/DrillComposer.h"
#include "drill/DrillJob.h"
#include "gerber/Coordinates.h"
#include "gerber/Rs274xParameters.h"
#include "job/GerberJob.h"
#include "job/JobEnding.h"
#include "job/Placement.h"
#include "platform/ColourNames.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/RasterCanvas.h"
#include "platform/qt/DesktopPrinter.h"
#include "platform/qt/PagePainter.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtTextPainter.h"
#include "platform/qt/QtUi.h"
#include "platform/qt/widgets/Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QGridLayout>
#include <QScrollBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace perlido {

namespace {

// The job's Ui while it runs for the preview: everything goes to the window's Ui, except
// that there is no print dialog to ask and no end message to show (the preview window is
// the job's result), and the printing window says that a preview is being made.
class PreviewUi : public Ui {
public:
    // The constructor sets the printing window's caption and the destructor puts back "印刷中", so
    // the caption reads as a preview exactly for as long as this object lives.
    static constexpr const char* kCaption = "プレビュー作成中";
    explicit PreviewUi(DesktopUi& ui) : m_ui(ui) { m_ui.setPrintingCaption(kCaption); }
    ~PreviewUi() override { m_ui.setPrintingCaption("印刷中"); }
    PreviewUi(const PreviewUi&) = delete;
    PreviewUi& operator=(const PreviewUi&) = delete;

    MsgResult messageDlg(const std::string& text, MsgType type, MsgButtons buttons) override
    {
        // An information message with only an OK button is answered Ok without being shown, since
        // such messages report the end of the job. Warnings, questions and errors still reach the
        // user through the window's Ui.
        if (type == MsgType::Information && buttons == MsgButtons::Ok) return MsgResult::Ok;
        return m_ui.messageDlg(text, type, buttons);
    }
    // No dialog is shown; returning true lets the job go on straight to the recording printer it
    // was given.
    bool printDialog(Printer&) override { return true; }
    void showPrinting(const std::string& status) override { m_ui.showPrinting(previewStatus(status)); }
    void hidePrinting() override { m_ui.hidePrinting(); }
    std::string printingStatus() const override { return m_ui.printingStatus(); }
    void processEvents() override { m_ui.processEvents(); }
    void showProgress(const JobProgress& progress) override { m_ui.showProgress(progress); }
    bool stopRequested() const override { return m_ui.stopRequested(); }
    bool stopAllRequested() const override { return m_ui.stopAllRequested(); }
    void clearStopAll() override { m_ui.clearStopAll(); }
    std::string shownPath(const std::string& path) const override { return m_ui.shownPath(path); }
    void setBusy(bool busy) override { m_ui.setBusy(busy); }
    std::optional<std::string> openFileDialog(const FileDialogRequest& r) override { return m_ui.openFileDialog(r); }
    std::optional<std::string> saveFileDialog(const FileDialogRequest& r) override { return m_ui.saveFileDialog(r); }

private:
    // "x.gbr を印刷中です" is "x.gbr のプレビューを作成中です" here.
    static std::string previewStatus(const std::string& status)
    {
        // The status must end in exactly these bytes to be rewritten; any other status, such as
        // one from a stopped file, passes through unchanged.
        static const std::string printing = "を印刷中です";
        if (status.size() >= printing.size() && status.compare(status.size() - printing.size(), printing.size(), printing) == 0)
            return status.substr(0, status.size() - printing.size()) + " のプレビューを作成中です";
        return status;
    }

    DesktopUi& m_ui;
};

// What a job may change in the model, put back when the preview's run ends: a print job
// turns the RS-274X table over to its files and may change the input formats.
class ModelKeeper {
public:
    // The five parts are copied on construction and written back on destruction. Whatever the job
    // changes in the model is therefore undone when the record function returns, and also when it
    // leaves by an exception.
    explicit ModelKeeper(MainModel& model)
        : m_model(model), m_gerber(model.gerber), m_drill(model.drill), m_gerberIn(model.gerberIn),
          m_drillIn(model.drillIn), m_apertures(model.apertures)
    {
    }
    ~ModelKeeper()
    {
        m_model.gerber = m_gerber;
        m_model.drill = m_drill;
        m_model.gerberIn = m_gerberIn;
        m_model.drillIn = m_drillIn;
        m_model.apertures = m_apertures;
    }
    ModelKeeper(const ModelKeeper&) = delete;
    ModelKeeper& operator=(const ModelKeeper&) = delete;

private:
    MainModel& m_model;
    GerberTab m_gerber;
    DrillTab m_drill;
    GerberInFormat m_gerberIn;
    DrillInFormat m_drillIn;
    ApertureTable m_apertures;
};

}  // namespace

// A desktop printer gives its page setup. A recording printer gives its geometry with its current
// orientation. Any other printer gives a default geometry that carries only the printer's
// orientation.
PageGeometry previewGeometry(Printer& printer)
{
    if (auto* desktop = dynamic_cast<DesktopPrinter*>(&printer)) return desktop->pageSetup();
    if (auto* recording = dynamic_cast<RecordingPrinter*>(&printer)) {
        PageGeometry g = recording->geometry();
        g.orientation = recording->orientation();
        return g;
    }
    PageGeometry g;
    g.orientation = printer.orientation();
    return g;
}

// Locals are destroyed in reverse order: previewUi puts the caption back first, then keep restores
// the model, and run.pages is moved out to the caller. The job gets a copy of the tab, with the
// format choice the desktop uses, so the Gerber tab itself is left untouched.
PreviewRun recordGerberJob(MainModel& model, Printer& printer, DesktopUi& ui)
{
    PreviewRun run;
    run.pages = std::make_unique<RecordingPrinter>(previewGeometry(printer));
    ModelKeeper keep(model);
    PreviewUi previewUi(ui);
    GerberTab tab = model.gerber;
    tab.formatChoice = desktopFormatChoice(tab);
    Rs274xParameters params(model.apertures, model.gerberIn);
    GerberJob job(tab, model.gerberIn, model.apertures, previewUi, *run.pages, params);
    // Snap points are kept so that a measurement in the preview can snap to the file's own
    // coordinates rather than to drawn pixels.
    job.keepSnapPoints(true);
    GerberJobReport report = job.run();
    // The k-th mapping, snap set and stack colour belong to the k-th recorded document; TPreview
    // indexes them by document index for this reason.
    for (const DeviceMapping& m : report.pageMappings) run.mappings.push_back(m);
    run.snaps = std::move(report.pageSnaps);
    // Each recorded page takes the printable form of the colour of the grid row it came from.
    // These colours tint the layers in the stacked view.
    for (int row : report.pageRows) run.stackColours.push_back(printableColour(tab.rowColours[std::size_t(row)]));
    run.jobName = tab.jobName;
    // Any outcome not listed here, including the job's normal end, counts as Finished.
    switch (report.outcome) {
    case GerberJobReport::Outcome::Cancelled: run.end = PreviewRun::End::Cancelled; break;
    case GerberJobReport::Outcome::Interrupted: run.end = PreviewRun::End::Interrupted; break;
    case GerberJobReport::Outcome::Failed: run.end = PreviewRun::End::Failed; break;
    default: run.end = PreviewRun::End::Finished; break;
    }
    run.shownFiles = report.printedFiles;
    run.abandonedFiles = report.abandonedFiles;
    return run;
}

// The composer prints Gerber files under the drill pages. It is given the Gerber tab's input
// format, apertures and region fill, and uses the desktop's format choice when the drill tab has
// no page names, otherwise Auto. No stack colours are recorded, so a drill preview has no stacked
// view.
PreviewRun recordDrillJob(MainModel& model, Printer& printer, DesktopUi& ui)
{
    PreviewRun run;
    run.pages = std::make_unique<RecordingPrinter>(previewGeometry(printer));
    ModelKeeper keep(model);
    PreviewUi previewUi(ui);
    DrillTab tab = model.drill;
    GerberDrillComposer composer(previewUi, model.gerberIn, model.apertures, model.gerber.regionFill,
                                 model.drill.pageNames.empty() ? kDesktopFormatChoice : FormatChoice::Auto);
    DrillJob job(tab, model.drillIn, previewUi, *run.pages, &composer);
    job.keepSnapPoints(true);
    DrillJobReport report = job.run();
    run.mappings = report.pageMappings;
    run.snaps = std::move(report.pageSnaps);
    switch (report.outcome) {
    case DrillJobReport::Outcome::Cancelled: run.end = PreviewRun::End::Cancelled; break;
    case DrillJobReport::Outcome::Interrupted: run.end = PreviewRun::End::Interrupted; break;
    case DrillJobReport::Outcome::Failed: run.end = PreviewRun::End::Failed; break;
    default: run.end = PreviewRun::End::Finished; break;
    }
    run.shownFiles = report.printedPages;
    run.abandonedFiles = report.abandonedPages;
    return run;
}

// options is taken by value, so the page settings and keep flags set below never reach the
// caller's options.
PreviewRun recordDiffJob(MainModel& model, Printer& printer, DesktopUi& ui, const std::vector<std::string>& oldFiles,
                         const std::vector<std::string>& newFiles, DiffOptions options, DiffReport* reportOut)
{
    PreviewRun run;
    run.pages = std::make_unique<RecordingPrinter>(previewGeometry(printer));
    ModelKeeper keep(model);
    PreviewUi previewUi(ui);
    std::optional<DiffRevision> oldRevision, newRevision;
    // Reading either revision can fail. The error is then shown once, and the run is returned as
    // Failed with an empty recorder, which previewHasPages reports as having no pages.
    try {
        oldRevision.emplace(oldFiles);
        newRevision.emplace(newFiles);
    } catch (const PerlidoError& e) {
        ui.messageDlg(describeError(e, ui.shownPath(e.context())), MsgType::Error, MsgButtons::Ok);
        run.end = PreviewRun::End::Failed;
        return run;
    }
    // The comparison is printed with the Gerber tab's page settings: scale, offsets, title and the
    // rest.
    options.page = model.gerber;
    options.keepSnapPoints = true;
    // Each layer's old and new pages are kept apart from the comparison pages; these per-layer
    // pages are what the stacked view overlays for either revision.
    options.keepLayerPages = true;
    DiffJob job(*oldRevision, *newRevision, options, model.gerberIn, model.apertures, previewUi, *run.pages);
    DiffReport report = job.run();
    run.mappings = report.pageMappings;
    run.snaps = std::move(report.pageSnaps);
    // Each layer in the colour of the Gerber tab's row of its place, as a job of the
    // layers' files would print them.
    run.revisionLayers = std::move(report.layerPages);
    // Layer i takes the colour of row 1 + i mod kFileRows. Layer 0 uses row 1, and layer kFileRows
    // wraps back to row 1, because row 0 of the colour list is never used here.
    for (std::size_t i = 0; i < run.revisionLayers.size(); ++i)
        run.revisionColours.push_back(
            printableColour(model.gerber.rowColours[1 + i % std::size_t(GerberTab::kFileRows)]));
    run.oldName = oldRevision->name();
    run.newName = newRevision->name();
    switch (report.outcome) {
    case JobOutcome::Cancelled: run.end = PreviewRun::End::Cancelled; break;
    case JobOutcome::Interrupted: run.end = PreviewRun::End::Interrupted; break;
    case JobOutcome::Failed: run.end = PreviewRun::End::Failed; break;
    default: run.end = PreviewRun::End::Finished; break;
    }
    // Abandoned layers are listed as abandoned. Changed layers are listed as shown, or every layer
    // that was not abandoned when allLayers is set.
    for (const DiffLayer& layer : report.layers) {
        if (layer.state == DiffLayer::State::Abandoned) run.abandonedFiles.push_back(layer.name);
        else if (layer.state == DiffLayer::State::Changed || options.allLayers) run.shownFiles.push_back(layer.name);
    }
    // The full report goes to the caller only when asked for, after its pages and snaps have
    // already been moved into the run.
    if (reportOut) *reportOut = std::move(report);
    return run;
}

// There are no pages without a recorder or after an interrupted run. Otherwise at least one
// document must have ended; documents that were begun but not ended do not count.
bool previewHasPages(const PreviewRun& run)
{
    if (!run.pages || run.end == PreviewRun::End::Interrupted) return false;
    for (const RecordedDocument& d : run.pages->documents())
        if (d.state == RecordedDocument::State::Ended) return true;
    return false;
}

std::string previewEndMessage(const PreviewRun& run)
{
    switch (run.end) {
    case PreviewRun::End::Interrupted:
    case PreviewRun::End::Failed:  // the job showed its failure
        return {};
    case PreviewRun::End::Cancelled:
        return "プレビューを中止しました。表示するページはありません。";
    case PreviewRun::End::Finished: break;
    }
    if (!previewHasPages(run)) {
        if (run.abandonedFiles.empty()) return "プレビューするページがありません。";
        return "プレビューを中止しました。表示するページはありません。\n中止したページ: " +
               std::to_string(run.abandonedFiles.size()) + "（" + fileNamesOf(run.abandonedFiles) + "）";
    }
    if (run.abandonedFiles.empty()) return {};
    std::string line = "表示したページ: " + std::to_string(run.shownFiles.size());
    if (!run.shownFiles.empty()) line += "（" + fileNamesOf(run.shownFiles) + "）";
    line += "　中止したページ: " + std::to_string(run.abandonedFiles.size()) + "（" + fileNamesOf(run.abandonedFiles) + "）";
    return "中止したページはプレビューに表示されません。\n" + line;
}

// ---------------------------------------------------------------- page view

namespace {

// This is also the margin by which the scroll bars let the view run past each edge of the paper.
constexpr double kFitMargin = 12;  // screen pixels around a fitted page

}  // namespace

// Mouse tracking reports the cursor's board position without a button held. The widget is opaque
// because renderCache fills every pixel, and strong focus lets the view take the zoom, pan and
// page keys.
PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(200, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// Stepping to a page of the same size keeps zoom and position, so the same spot can be compared
// across pages. A page of a new size, or the first page, gets the current fit again, which does
// nothing when the fit is None.
void PageView::setPage(const PreviewPage* page)
{
    const bool sameSize = m_page && page && m_page->size == page->size;
    m_page = page;
    m_cacheValid = false;
    if (!sameSize) applyFit();
    update();
}

// Example: in an 800×600 view, a 4800×6600 px page fits at min(776/4800, 576/6600) ≈ 0.0873, so
// zooming out stops near 0.0218. The result never drops below 1e-3.
double PageView::minZoom() const
{
    if (!m_page || m_page->size.isEmpty()) return 1e-3;
    // A quarter of the fitted page is as small as it gets.
    const double fit = std::min((width() - 2 * kFitMargin) / m_page->size.width(),
                                (height() - 2 * kFitMargin) / m_page->size.height());
    return std::max(1e-3, fit / 4);
}

void PageView::setZoom(double zoom, QPointF origin)
{
    // The lower bound is capped at kMaxZoom so the two bounds never cross. When the requested zoom
    // is clamped, the origin is rescaled about the view's centre by clamped/zoom; halving the
    // zoom, for example, halves the centre's distance to the origin, so the centre still shows the
    // same page point.
    const double clamped = std::clamp(zoom, std::min(minZoom(), kMaxZoom), kMaxZoom);
    if (clamped != zoom) {
        // Keep the view's centre where it was asked to be.
        const QPointF centre(width() / 2.0, height() / 2.0);
        origin = centre - (centre - origin) * (clamped / zoom);
    }
    m_zoom = clamped;
    m_origin = origin;
    m_cacheValid = false;
    update();
    updateScrollBars();
    emit zoomChanged(m_zoom);
}

// A measured screen DPI, when set and positive, takes priority. Otherwise the screen's reported
// physical DPI is used, with 96 when the screen reports none.
double PageView::screenDpi() const
{
    if (m_screenDpi && *m_screenDpi > 0) return *m_screenDpi;
    // The screen's own report of its size: a ruler on it reads true where that is honest.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const double dpi = s ? s->physicalDotsPerInchX() : 0;
    return dpi > 0 ? dpi : 96.0;
}

// A ratio of 1 means one inch of paper is one inch on screen. Example: a 600 dpi page on a 96 dpi
// screen shows true size at zoom 0.16, since 0.16 × 600 / 96 = 1.
double PageView::trueSizeRatio() const
{
    const int dpi = m_page ? m_page->dpi : 600;
    return m_zoom * dpi / screenDpi();
}

// Panning drops the fit, so a later resize leaves the page where the user put it instead of
// re-centring it.
void PageView::pan(QPointF delta)
{
    if (!m_page) return;
    m_fit = Fit::None;
    m_origin += delta;
    m_cacheValid = false;
    update();
    updateScrollBars();
}

void PageView::setScrollBars(QScrollBar* horizontal, QScrollBar* vertical)
{
    m_hBar = horizontal;
    m_vBar = vertical;
    // Each call connects both bars again, so this is meant to be called once per pair of bars.
    for (QScrollBar* bar : {m_hBar, m_vBar})
        connect(bar, &QScrollBar::valueChanged, this, [this] { scrolled(); });
    updateScrollBars();
}

// The bars span the paper at the zoom in use with a margin around it; a bar's value is how
// far the view's edge stands past the start of that span.
void PageView::updateScrollBars()
{
    if (!m_hBar || !m_vBar) return;
    // The flag lets scrolled ignore the valueChanged signals raised by the setValue calls below;
    // otherwise syncing the bars would move the page.
    m_syncingBars = true;
    const QSizeF paper = paperSize() * m_zoom;
    const auto sync = [](QScrollBar* bar, double start, double length, int viewLength) {
        // range is the zoomed paper plus both margins, less the view, and value is margin minus
        // origin. Example: paper 2000 px wide in an 800 px view gives range ceil(2024) − 800 =
        // 1224, and an origin of −100 gives value 112. A paper that fits leaves the bar disabled.
        const int range = std::max(0, int(std::ceil(length + 2 * kFitMargin)) - viewLength);
        bar->setRange(0, range);
        bar->setPageStep(std::max(1, viewLength));
        bar->setSingleStep(std::max(1, viewLength / 20));
        bar->setValue(std::clamp(int(std::lround(kFitMargin - start)), 0, range));
        bar->setEnabled(range > 0);
    };
    sync(m_hBar, m_origin.x(), paper.width(), width());
    sync(m_vBar, m_origin.y(), paper.height(), height());
    m_syncingBars = false;
}

void PageView::scrolled()
{
    // This inverts the mapping of updateScrollBars: origin = margin − value.
    if (m_syncingBars || !m_page) return;
    const QPointF origin(kFitMargin - m_hBar->value(), kFitMargin - m_vBar->value());
    // A bar without range leaves the page where the fit put it.
    const QPointF target(m_hBar->maximum() > 0 ? origin.x() : m_origin.x(),
                         m_vBar->maximum() > 0 ? origin.y() : m_origin.y());
    if (target == m_origin) return;
    m_fit = Fit::None;
    m_origin = target;
    m_cacheValid = false;
    update();
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    // A step is a tenth of the view's smaller side, but at least 20 px. A positive delta moves the
    // page right, so Left shows more of the page's left side.
    const double step = std::max(20, std::min(width(), height()) / 10);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomAbout(centre, 1.25); break;
    case Qt::Key_Minus: zoomAbout(centre, 1 / 1.25); break;
    case Qt::Key_0: fitPage(); break;
    case Qt::Key_1: trueSize(); break;
    case Qt::Key_Left: pan(QPointF(step, 0)); break;
    case Qt::Key_Right: pan(QPointF(-step, 0)); break;
    case Qt::Key_Up: pan(QPointF(0, step)); break;
    case Qt::Key_Down: pan(QPointF(0, -step)); break;
    // Page keys only emit pageStep; the window turns that into showPage, which ignores steps past
    // either end.
    case Qt::Key_PageUp: emit pageStep(-1); break;
    case Qt::Key_PageDown: emit pageStep(1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void PageView::applyFit()
{
    // With Fit::None nothing happens. Page fits the whole paper and centres it both ways. Width
    // fills the width between the margins, centres it horizontally and puts the top at the margin.
    if (!m_page || m_page->size.isEmpty()) return;
    const QSizeF s = m_page->size;
    const double w = std::max(1.0, width() - 2 * kFitMargin);
    const double h = std::max(1.0, height() - 2 * kFitMargin);
    if (m_fit == Fit::Page) {
        const double z = std::min(w / s.width(), h / s.height());
        setZoom(z, QPointF((width() - s.width() * z) / 2, (height() - s.height() * z) / 2));
    } else if (m_fit == Fit::Width) {
        const double z = w / s.width();
        setZoom(z, QPointF((width() - s.width() * z) / 2, kFitMargin));
    }
}

void PageView::fitPage()
{
    m_fit = Fit::Page;
    applyFit();
}

void PageView::fitWidth()
{
    m_fit = Fit::Width;
    applyFit();
}

void PageView::trueSize()
{
    if (!m_page) return;
    m_fit = Fit::None;
    // This zoom makes one page pixel cover screenDpi/dpi screen pixels. For example, a 600 dpi
    // page on a 96 dpi screen gives 0.16. It goes through zoomAbout so that the view's centre
    // stays on the same page point.
    const double z = screenDpi() / m_page->dpi;
    const QPointF centre(width() / 2.0, height() / 2.0);
    zoomAbout(centre, z / m_zoom);
}

void PageView::zoomAbout(QPointF viewPos, double factor)
{
    // A zero, negative or NaN factor is rejected. The new origin keeps the page point under
    // viewPos in place, and the zoom is clamped here already, so setZoom will not recentre.
    if (!(factor > 0)) return;
    m_fit = Fit::None;
    const QPointF pagePoint = viewToPage(viewPos);
    const double z = std::clamp(m_zoom * factor, std::min(minZoom(), kMaxZoom), kMaxZoom);
    setZoom(z, viewPos - pagePoint * z);
}

QSizeF PageView::paperSize() const
{
    // The stacked view uses the first layer's paper. An empty size means there is nothing to draw
    // and renderCache stops after the background.
    if (m_stacked && !m_layers.empty()) return m_layers.front()->size;
    return m_page ? m_page->size : QSizeF();
}

namespace {

// Passes every drawing on to a target canvas but the texts.
class WithoutTexts : public Canvas {
public:
    // Shapes are forwarded with this canvas's current pen and brush. doLineTo issues its own
    // moveTo so each line starts at its recorded start point, and texts are dropped.
    explicit WithoutTexts(Canvas& target) : m_target(target) {}

protected:
    void doMoveTo(Point to) override { m_target.moveTo(to.x, to.y); }
    void doLineTo(Point from, Point to) override
    {
        m_target.moveTo(from.x, from.y);
        m_target.lineTo(pen, to.x, to.y);
    }
    void doEllipse(int x1, int y1, int x2, int y2) override { m_target.ellipse(Paint{pen, brush}, x1, y1, x2, y2); }
    void doRectangle(int x1, int y1, int x2, int y2) override { m_target.rectangle(Paint{pen, brush}, x1, y1, x2, y2); }
    void doPolygon(const Point* points, int count) override { m_target.polygon(Paint{pen, brush}, points, count); }
    void doPolyPolygon(const Point* points, const int* counts, int polygons) override
    {
        m_target.polyPolygon(Paint{pen, brush}, points, counts, polygons);
    }
    void doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override
    {
        m_target.arc(pen, x1, y1, x2, y2, x3, y3, x4, y4);
    }
    void doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override
    {
        m_target.pie(Paint{pen, brush}, x1, y1, x2, y2, x3, y3, x4, y4);
    }
    void doTextOut(int, int, const std::string&) override {}

private:
    Canvas& m_target;
};

}  // namespace

// The title is re-recorded only when it changes. It is written at 1,1 with a clear brush into its
// own recorded document, and drawStack later draws that document as one extra layer on top.
void PageView::setStack(bool stacked, std::vector<const PreviewPage*> layers, const std::string& title)
{
    m_stacked = stacked;
    m_layers = std::move(layers);
    if (title != m_stackTitleText) {
        // Written where and as the job writes a page's title.
        m_stackTitleText = title;
        m_stackTitle.canvas.clear();
        if (!title.empty()) m_stackTitle.canvas.textOut(Font{}, Brush{kWhite, BrushStyle::Clear}, 1, 1, title);
    }
    m_cacheValid = false;
    update();
}

// Turning measuring on or off both clear the ends, so a new measurement always starts with a first
// click.
void PageView::setMeasuring(bool on)
{
    m_measuring = on;
    m_measureFrom.reset();
    m_measureTo.reset();
    m_fromExact.reset();
    m_toExact.reset();
    m_measureFixed = false;
    setCursor(on ? Qt::CrossCursor : Qt::OpenHandCursor);
    update();
}

void PageView::drawPage(QPainter& painter, const PreviewPage& page, bool withText) const
{
    if (!page.document) return;
    const QRectF paper(m_origin, page.size * m_zoom);
    painter.save();
    painter.setClipRect(paper);
    // Only the visible page rows are rasterised, each at the full page width, with rows and
    // columns clamped to the page. The whole recorded page is replayed into that band, and then
    // only the visible columns are scaled up without smoothing, so each device pixel shows as a
    // sharp square.
    if (m_zoom >= 1.0) {
        // At a page pixel or more per screen pixel the rows in view are drawn by the page
        // device at the page's own resolution, as the PNG pages are, and each page pixel is
        // shown as the square it is: what is seen is what the device pixels will be.
        const int pageW = int(page.size.width());
        const int pageH = int(page.size.height());
        const QPointF topLeft = viewToPage(QPointF(0, 0));
        const QPointF bottomRight = viewToPage(QPointF(width(), height()));
        const int top = std::clamp(int(std::floor(topLeft.y())), 0, pageH);
        const int bottom = std::clamp(int(std::ceil(bottomRight.y())), 0, pageH);
        const int left = std::clamp(int(std::floor(topLeft.x())), 0, pageW);
        const int right = std::clamp(int(std::ceil(bottomRight.x())), 0, pageW);
        if (bottom > top && right > left) {
            QImage rows(pageW, bottom - top, QImage::Format_RGB32);
            rows.fill(Qt::white);
            PageBand band;
            band.pixels = reinterpret_cast<std::uint32_t*>(rows.bits());
            band.width = pageW;
            band.top = top;
            band.height = bottom - top;
            band.pageHeight = pageH;
            QtTextPainter text(page.dpi);
            RasterCanvas canvas(band, &text);
            WithoutTexts shapes(canvas);
            // Without text, the replay goes through WithoutTexts, which draws the same shapes but
            // skips the page's own title.
            page.document->canvas.replay(withText ? static_cast<Canvas&>(canvas) : shapes);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            const QRectF target(pageToView(QPointF(left, top)), pageToView(QPointF(right, bottom)));
            painter.drawImage(target, rows, QRectF(left, 0, right - left, bottom - top));
        }
    } else {
        // Below that the page is drawn at the screen's resolution from its operations.
        QTransform toView;
        toView.translate(m_origin.x(), m_origin.y());
        toView.scale(m_zoom, m_zoom);
        if (withText) {
            paintRecordedPage(painter, page.document->canvas, page.size, page.dpi, toView);
        } else {
            painter.save();
            painter.setTransform(toView, true);
            {
                QtCanvas canvas(painter, page.dpi, page.size);
                WithoutTexts shapes(canvas);
                page.document->canvas.replay(shapes);
            }
            painter.restore();
        }
    }
    painter.restore();
}

// Each layer is rendered into its own white image the size of the cache. The ink of a pixel, 255
// minus its darkest channel, is multiplied by kStackOpacity to give the alpha of the layer colour,
// stored premultiplied. Example: the pixel (255, 128, 200) has ink 127. Overlapping layers mix
// their colours instead of hiding each other.
void PageView::drawStack(QPainter& painter, QSize pixels, qreal ratio) const
{
    // The pages without their titles, then the one title on the first page's paper.
    std::vector<std::pair<const PreviewPage*, bool>> layers;
    for (const PreviewPage* layer : m_layers) layers.push_back({layer, false});
    PreviewPage title;
    if (!m_layers.empty() && !m_stackTitle.canvas.empty()) {
        // The title layer borrows the first layer's size, dpi and mapping but draws only the
        // stack's title. It is the only layer drawn with texts, so the titles of the stacked pages
        // do not pile up on one another.
        title = *m_layers.front();
        title.document = &m_stackTitle;
        title.stackColour = stackTitleColour();
        layers.push_back({&title, true});
    }
    for (const auto& [layer, withText] : layers) {
        // The page on white, then each pixel's ink (how far it is from white) becomes the
        // opacity of the layer's colour.
        QImage ink(pixels, QImage::Format_RGB32);
        ink.setDevicePixelRatio(ratio);
        ink.fill(Qt::white);
        {
            QPainter p(&ink);
            drawPage(p, *layer, withText);
        }
        const QColor c = layer->stackColour.value_or(QColor(Qt::black));
        QImage tint(pixels, QImage::Format_ARGB32_Premultiplied);
        tint.setDevicePixelRatio(ratio);
        for (int y = 0; y < ink.height(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(tint.scanLine(y));
            for (int x = 0; x < ink.width(); ++x) {
                const int amount = 255 - std::min({qRed(in[x]), qGreen(in[x]), qBlue(in[x])});
                const int a = int(std::lround(amount * kStackOpacity));
                out[x] = qRgba(c.red() * a / 255, c.green() * a / 255, c.blue() * a / 255, a);
            }
        }
        painter.drawImage(QPointF(0, 0), tint);
    }
}

// The cache is made in device pixels for sharp drawing on high-DPI screens. It holds a dark
// background, a translucent shadow offset 3 px, then the paper: stackPaper with the blended layers
// when stacked, white with the page otherwise. The dashed printable area and the paper's outline
// go over the top.
void PageView::renderCache()
{
    const qreal ratio = devicePixelRatioF();
    m_cache = QPixmap(size() * ratio);
    m_cache.setDevicePixelRatio(ratio);
    m_cache.fill(palette().color(QPalette::Dark));
    m_cacheValid = true;
    const QSizeF size = paperSize();
    if (size.isEmpty()) return;
    QPainter painter(&m_cache);
    const QRectF paper(m_origin, size * m_zoom);
    painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 70));
    if (m_stacked) {
        painter.fillRect(paper, stackPaper());
        painter.setClipRect(paper);
        drawStack(painter, m_cache.size(), ratio);
        painter.setClipping(false);
    } else {
        painter.fillRect(paper, Qt::white);
        drawPage(painter, *m_page);
    }

    // The printable area the job places the board in.
    const int dpi = m_stacked && !m_layers.empty() ? m_layers.front()->dpi : m_page->dpi;
    const double pxPerMm = dpi / 25.4;
    const double widthMm = printableMm(size.width(), 25.4 / dpi, kGerberPlacement);
    const double heightMm = printableMm(size.height(), 25.4 / dpi, kGerberPlacement);
    const QRectF printable(pageToView(QPointF(kPageOriginMm, kPageOriginMm) * pxPerMm),
                           QSizeF(widthMm, heightMm) * pxPerMm * m_zoom);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(70, 130, 220), 0, Qt::DashLine));
    painter.drawRect(printable);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(paper);
}

void PageView::paintEvent(QPaintEvent*)
{
    // The cache is rebuilt when it is invalid, or when the widget's size or pixel ratio no longer
    // matches it.
    if (!m_cacheValid || m_cache.size() != size() * devicePixelRatioF()) renderCache();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
    // The measured line is drawn over the cache on every paint but is not part of it, so moving
    // the mouse while measuring repaints without re-rendering the page.
    if (m_measuring && m_measureFrom) {
        // The measured line over the page, with a small cross at each end.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(230, 40, 40), 1.5));
        const QPointF a = pageToView(*m_measureFrom);
        const QPointF b = pageToView(m_measureTo.value_or(*m_measureFrom));
        painter.drawLine(a, b);
        for (const QPointF& p : {a, b}) {
            painter.drawLine(p + QPointF(-5, 0), p + QPointF(5, 0));
            painter.drawLine(p + QPointF(0, -5), p + QPointF(0, 5));
        }
    }
}

// A resize re-applies an active fit; after a pan or zoom, the fit is None and the page stays where
// it was.
void PageView::resizeEvent(QResizeEvent*)
{
    m_cacheValid = false;
    applyFit();
    updateScrollBars();
}

void PageView::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units and zooms by 1.25; two notches zoom by 1.5625. Finer wheels
    // give fractional steps, and the page point under the cursor stays fixed.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    zoomAbout(event->position(), std::pow(1.25, steps));
    event->accept();
}

namespace {

// The points a measurement snaps to on a page: the ends of lines, the centres of ellipses
// and rectangles (flashes, drill marks); the nearest within radius is kept in best.
void nearestDrawnPoint(const RecordingCanvas& page, QPointF at, double radius, std::optional<QPointF>& best,
                       double& bestDistance)
{
    // bestDistance is shared by the caller across all pages, so the nearest point over every
    // stacked page wins.
    const auto consider = [&](double x, double y) {
        const double d = std::hypot(x - at.x(), y - at.y());
        if (d <= radius && d < bestDistance) {
            bestDistance = d;
            best = QPointF(x, y);
        }
    };
    for (const CanvasOp& op : page.ops()) {
        switch (op.kind) {
        case CanvasOpKind::LineTo:
            // Both ends of each recorded line are candidates, so the end of a track is a snap
            // point.
            consider(op.a[0], op.a[1]);
            consider(op.a[2], op.a[3]);
            break;
        case CanvasOpKind::Ellipse:
        case CanvasOpKind::Rectangle:
            consider((op.a[0] + op.a[2]) / 2.0, (op.a[1] + op.a[3]) / 2.0);
            break;
        default: break;
        }
    }
}

// The file's own point nearest to at within radius on page, kept in best.
void nearestFilePoint(const PreviewPage& page, QPointF at, double radius, std::optional<MeasureEnd>& best,
                      double& bestDistance)
{
    // Board millimetres go through the page's mapping into device pixels. The box test skips far
    // points before the hypot is computed.
    if (!page.snaps || !page.mapping) return;
    for (const SnapPoint& p : page.snaps->points()) {
        const Point d = boardToDevice(*page.mapping, p.xMm, p.yMm);
        const double dx = d.x - at.x(), dy = d.y - at.y();
        if (std::fabs(dx) > radius || std::fabs(dy) > radius) continue;
        const double distance = std::hypot(dx, dy);
        if (distance <= radius && distance < bestDistance) {
            bestDistance = distance;
            best = MeasureEnd{QPointF(d.x, d.y), p};
        }
    }
}

}  // namespace

// The file's own points take priority: any one within the radius wins, even when a drawn point
// lies nearer. Both searches start at radius + 1, so any point inside the radius beats that
// starting value.
std::optional<MeasureEnd> PageView::snapAt(QPointF pagePoint, double radius) const
{
    std::vector<const PreviewPage*> pages;
    if (m_stacked) pages = m_layers;
    else if (m_page) pages.push_back(m_page);
    std::optional<MeasureEnd> exact;
    double exactDistance = radius + 1;
    for (const PreviewPage* page : pages) nearestFilePoint(*page, pagePoint, radius, exact, exactDistance);
    if (exact) return exact;
    std::optional<QPointF> drawn;
    double drawnDistance = radius + 1;
    for (const PreviewPage* page : pages)
        if (page->document) nearestDrawnPoint(page->document->canvas, pagePoint, radius, drawn, drawnDistance);
    if (drawn) return MeasureEnd{*drawn, std::nullopt};
    return std::nullopt;
}

void PageView::mousePressEvent(QMouseEvent* event)
{
    const bool middle = event->button() == Qt::MiddleButton;
    // The middle button always drags, even while measuring. Other buttons are ignored.
    if (event->button() != Qt::LeftButton && !middle) return;
    if (m_measuring && !middle) {
        MeasureEnd at{viewToPage(event->position()), std::nullopt};
        // Shift turns snapping off. The snap radius of kSnapPixels screen pixels is divided by the
        // zoom to give page pixels, so it stays the same size on screen.
        if (!(event->modifiers() & Qt::ShiftModifier))
            if (auto snapped = snapAt(at.page, kSnapPixels / m_zoom)) at = *snapped;
        // A first click, or a click after a fixed measurement, starts a new measurement with both
        // ends at the point; the next click fixes the end.
        if (!m_measureFrom || m_measureFixed) {
            m_measureFrom = at.page;
            m_measureTo = at.page;
            m_fromExact = at.exact;
            m_toExact = at.exact;
            m_measureFixed = false;
        } else {
            m_measureTo = at.page;
            m_toExact = at.exact;
            m_measureFixed = true;
        }
        update();
        emit measureChanged(*m_measureFrom, *m_measureTo);
        return;
    }
    m_dragging = true;
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

// While dragging, the view pans by the mouse's movement since the last event.
void PageView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        const QPointF delta = event->position() - m_dragFrom;
        m_dragFrom = event->position();
        pan(delta);
    }
    const QPointF at = viewToPage(event->position());
    // Until fixed, the far end follows the mouse, and its exact point is cleared because a free
    // point is not snapped.
    if (m_measuring && m_measureFrom && !m_measureFixed && !m_dragging) {
        m_measureTo = at;
        m_toExact.reset();
        update();
        emit measureChanged(*m_measureFrom, *m_measureTo);
    }
    emit cursorMoved(at);
}

void PageView::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the release of the button that started a drag ends it.
    if ((event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) || !m_dragging) return;
    m_dragging = false;
    setCursor(m_measuring ? Qt::CrossCursor : Qt::OpenHandCursor);
}

// ---------------------------------------------------------------- window

TPreview::TPreview(PreviewRun run, QWidget* parent) : QMainWindow(parent, Qt::Window), m_run(std::move(run))
{
    // Closing only hides the window. Its owner keeps it until it is replaced, and the pages it
    // points into stay alive inside m_run.
    setAttribute(Qt::WA_DeleteOnClose, false);
    const PageGeometry geometry = m_run.pages->geometry();
    const auto& documents = m_run.pages->documents();
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const RecordedDocument& d = documents[i];
        // Only ended documents become pages. Mappings, snaps and stack colours are looked up by
        // document index i, not by page index, because they were recorded per document.
        if (d.state != RecordedDocument::State::Ended) continue;
        PageGeometry g = geometry;
        g.orientation = d.orientation;
        PreviewPage p;
        p.document = &d;
        p.size = QSizeF(g.widthPx(), g.heightPx());
        p.dpi = g.dpi;
        if (i < m_run.mappings.size()) p.mapping = m_run.mappings[i];
        if (i < m_run.snaps.size()) p.snaps = &m_run.snaps[i];
        if (i < m_run.stackColours.size()) {
            const Colour c = m_run.stackColours[i];
            p.stackColour = QColor(redOf(c), greenOf(c), blueOf(c));
        }
        m_pages.push_back(p);
    }
    bool anyLayer = false;
    // Side 0 holds the old pages and side 1 the new ones. Each layer gets an entry on both sides
    // even when that revision lacks it (document null), so index i matches across both lists and
    // the revision check boxes.
    for (std::size_t i = 0; i < m_run.revisionLayers.size(); ++i) {
        const DiffLayerPages& layer = m_run.revisionLayers[i];
        const Colour c = i < m_run.revisionColours.size() ? m_run.revisionColours[i] : kBlack;
        for (int side = 0; side < 2; ++side) {
            const std::optional<DiffLayerPage>& kept = side == 0 ? layer.oldPage : layer.newPage;
            PreviewPage p;
            p.stackColour = QColor(redOf(c), greenOf(c), blueOf(c));
            if (kept) {
                PageGeometry g = geometry;
                g.orientation = kept->page.orientation;
                p.document = &kept->page;
                p.size = QSizeF(g.widthPx(), g.heightPx());
                p.dpi = g.dpi;
                p.mapping = kept->mapping;
                p.snaps = &kept->snaps;
                anyLayer = true;
            }
            m_revisionPages[side].push_back(p);
        }
    }
    // When no layer has a page on either side, both lists are emptied and the stacked view uses
    // the pages with stack colours instead.
    if (!anyLayer) {
        m_revisionPages[0].clear();
        m_revisionPages[1].clear();
    }

    auto* bar = addToolBar(QStringLiteral("表示"));
    bar->setMovable(false);
    FitPageButton = new QPushButton(QStringLiteral("全体"));
    FitWidthButton = new QPushButton(QStringLiteral("幅に合わせる"));
    TrueSizeButton = new QPushButton(QStringLiteral("実寸"));
    StackButton = new QPushButton(QStringLiteral("重ね表示"));
    MeasureButton = new QPushButton(QStringLiteral("測定"));
    ScreenSizeButton = new QPushButton(QStringLiteral("画面の実寸合わせ"));
    ScreenSizeButton->setToolTip(QStringLiteral("定規を画面に当てて、実寸表示の大きさを合わせます"));
    PrintButton = new QPushButton(QStringLiteral("印  刷"));
    StackButton->setCheckable(true);
    MeasureButton->setCheckable(true);
    StackButton->setToolTip(QStringLiteral("ガーバーのページを重ねて、各行の色で表示します"));
    MeasureButton->setToolTip(QStringLiteral("2 点をクリックして距離を測ります（基板 mm）"));
    for (QPushButton* b :
         {FitPageButton, FitWidthButton, TrueSizeButton, ScreenSizeButton, StackButton, MeasureButton, PrintButton}) {
        // Turning off autoDefault keeps Enter from pressing a toolbar button.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }

    auto* split = new QSplitter(this);
    auto* side = new QWidget;
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    PageList = new QListWidget;
    PageList->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    PageList->setViewMode(QListView::ListMode);
    PageList->setMinimumWidth(kThumbnailSide + 120);
    sideLayout->addWidget(PageList, 1);
    // The stacked view's pages: a check box each, in its colour.
    StackPanel = new QGroupBox(QStringLiteral("重ねるページ"));
    auto* stackLayout = new QVBoxLayout(StackPanel);
    OldRevisionButton = new QRadioButton(QStringLiteral("旧版"));
    NewRevisionButton = new QRadioButton(QStringLiteral("新版"));
    OldRevisionButton->setToolTip(QStringLiteral("旧の版の層を重ねて表示します"));
    NewRevisionButton->setToolTip(QStringLiteral("新の版の層を重ねて表示します"));
    NewRevisionButton->setChecked(true);
    auto* revisions = new QButtonGroup(StackPanel);
    revisions->addButton(OldRevisionButton);
    revisions->addButton(NewRevisionButton);
    auto* revisionRow = new QHBoxLayout;
    revisionRow->addWidget(OldRevisionButton);
    revisionRow->addWidget(NewRevisionButton);
    revisionRow->addStretch(1);
    stackLayout->addLayout(revisionRow);
    OldRevisionButton->setVisible(hasRevisions());
    NewRevisionButton->setVisible(hasRevisions());
    connect(NewRevisionButton, &QRadioButton::toggled, this, [this] { updateStack(); });
    // The revision layers' check boxes are added before the stack-coloured pages' check boxes,
    // which lets updateStack use index i both in m_stackChecks and in the revision lists.
    for (std::size_t i = 0; i < m_revisionPages[1].size(); ++i) {
        // A layer's check box names it as either revision has it, in its colour.
        const PreviewPage& p = m_revisionPages[1][i].document ? m_revisionPages[1][i] : m_revisionPages[0][i];
        QPixmap swatch(14, 14);
        swatch.fill(*p.stackColour);
        auto* check = new QCheckBox(p.document ? qs(p.document->title) : QString());
        check->setIcon(QIcon(swatch));
        check->setChecked(true);
        stackLayout->addWidget(check);
        m_stackChecks.push_back(check);
        connect(check, &QCheckBox::toggled, this, [this] { updateStack(); });
    }
    // m_stackPages maps each of these check boxes to its index in m_pages.
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        const PreviewPage& p = m_pages[i];
        if (!p.stackColour) continue;
        QPixmap swatch(14, 14);
        swatch.fill(*p.stackColour);
        auto* check = new QCheckBox(qs(p.document->title));
        check->setIcon(QIcon(swatch));
        check->setChecked(true);
        stackLayout->addWidget(check);
        m_stackChecks.push_back(check);
        m_stackPages.push_back(int(i));
        connect(check, &QCheckBox::toggled, this, [this] { updateStack(); });
    }
    sideLayout->addWidget(StackPanel);
    StackPanel->setVisible(false);
    // Without any check box there is nothing to stack. A drill preview is one such case, as it
    // records no stack colours.
    StackButton->setEnabled(!m_stackChecks.empty());
    View = new PageView;
    auto* viewArea = new QWidget;
    auto* viewGrid = new QGridLayout(viewArea);
    viewGrid->setContentsMargins(0, 0, 0, 0);
    viewGrid->setSpacing(0);
    HorizontalBar = new QScrollBar(Qt::Horizontal);
    VerticalBar = new QScrollBar(Qt::Vertical);
    viewGrid->addWidget(View, 0, 0);
    viewGrid->addWidget(VerticalBar, 0, 1);
    viewGrid->addWidget(HorizontalBar, 1, 0);
    View->setScrollBars(HorizontalBar, VerticalBar);
    // The keys belong to the page: the list follows the page shown.
    PageList->setFocusPolicy(Qt::NoFocus);
    split->addWidget(side);
    split->addWidget(viewArea);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);

    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        const PreviewPage& p = m_pages[i];
        // Thumbnails are drawn from the same recorded operations as the view, at kThumbnailSide on
        // a side.
        QImage thumb = pageThumbnail(p.document->canvas, p.size, p.dpi, kThumbnailSide);
        {
            // The paper's edge, so that a white page reads as a page on the white list.
            QPainter edge(&thumb);
            edge.setPen(QColor(150, 150, 150));
            edge.drawRect(thumb.rect().adjusted(0, 0, -1, -1));
        }
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumb)),
                                         QString::number(i + 1) + ": " + qs(p.document->title));
        PageList->addItem(item);
    }

    PositionLabel = new QLabel;
    MeasureLabel = new QLabel;
    ScaleLabel = new QLabel;
    ZoomLabel = new QLabel;
    ZoomLabel->setToolTip(QStringLiteral("画面での大きさ（実寸 = 100%）"));
    statusBar()->addWidget(PositionLabel, 1);
    statusBar()->addWidget(MeasureLabel, 1);
    statusBar()->addPermanentWidget(ScaleLabel);
    statusBar()->addPermanentWidget(ZoomLabel);

    connect(FitPageButton, &QPushButton::clicked, View, &PageView::fitPage);
    connect(FitWidthButton, &QPushButton::clicked, View, &PageView::fitWidth);
    connect(TrueSizeButton, &QPushButton::clicked, View, &PageView::trueSize);
    connect(StackButton, &QPushButton::toggled, this, &TPreview::setStacked);
    connect(MeasureButton, &QPushButton::toggled, this, [this](bool on) {
        View->setMeasuring(on);
        MeasureLabel->setText(on ? QStringLiteral("測定: 1 点目をクリック") : QString());
    });
    connect(View, &PageView::measureChanged, this, [this](QPointF from, QPointF to) {
        MeasureLabel->setText(measureText(from, to, View->measureFromExact(), View->measureToExact()));
    });
    // showPage ignores steps past the first or last page.
    connect(View, &PageView::pageStep, this, [this](int step) { showPage(m_current + step); });
    // m_print and m_screenSize are optional callbacks set by the owner; without them these buttons
    // do nothing.
    connect(PrintButton, &QPushButton::clicked, this, [this] {
        if (m_print) m_print();
    });
    connect(ScreenSizeButton, &QPushButton::clicked, this, [this] {
        if (m_screenSize) m_screenSize();
    });
    connect(PageList, &QListWidget::currentRowChanged, this, [this](int row) { showPage(row); });
    connect(View, &PageView::cursorMoved, this, [this](QPointF p) { PositionLabel->setText(positionText(p)); });
    connect(View, &PageView::zoomChanged, this, [this](double) { ZoomLabel->setText(zoomText(View->trueSizeRatio())); });

    setWindowTitle(QString::fromUtf8(kCaption) + QStringLiteral(" - %1 ページ").arg(pageCount()));
    resize(1000, 760);
    // Selecting row 0 raises currentRowChanged, which shows the first page and places it by the
    // current fit.
    if (!m_pages.empty()) PageList->setCurrentRow(0);
    View->setFocus();
}

// The first Escape ends measuring; the next one closes the window.
void TPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    if (MeasureButton->isChecked()) MeasureButton->setChecked(false);
    else close();
    event->accept();
}

// Example: "1.2500" is trimmed to "1.25" and "2.0000" to "2". The loop stops at the dot once it
// has removed it.
QString TPreview::scaleText(float scale)
{
    // The float's own digits, then at most four decimals without trailing zeros.
    QString text = QString::number(double(std::stod(floatToStr(double(scale)))), 'f', 4);
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.'))) text.chop(1);
    return QStringLiteral("スケール ") + text;
}

QString TPreview::zoomText(double trueSizeRatio)
{
    // Below 10% one decimal is kept, so 0.0543 reads "表示 5.4%"; at or above 10%, 1.0 reads "表示
    // 100%".
    const double percent = trueSizeRatio * 100;
    return QStringLiteral("表示 %1%").arg(percent, 0, 'f', percent < 10 ? 1 : 0);
}

TPreview::~TPreview() = default;

void TPreview::setStacked(bool stacked)
{
    // With no check boxes, stacking is forced off. setChecked emits toggled and so re-enters this
    // method with the same value; that second call skips this line because the button already
    // matches.
    if (stacked && m_stackChecks.empty()) stacked = false;
    if (StackButton->isChecked() != stacked) StackButton->setChecked(stacked);  // comes back here
    StackPanel->setVisible(stacked);
    updateStack();
}

void TPreview::setStackRevision(bool newRevision)
{
    (newRevision ? NewRevisionButton : OldRevisionButton)->setChecked(true);  // comes to updateStack
}

bool TPreview::stackShowsNew() const
{
    return NewRevisionButton->isChecked();
}

void TPreview::updateStack()
{
    std::vector<const PreviewPage*> layers;
    const std::vector<PreviewPage>& revision = m_revisionPages[stackShowsNew() ? 1 : 0];
    for (std::size_t i = 0; i < m_stackChecks.size(); ++i) {
        if (!m_stackChecks[i]->isChecked()) continue;
        // With revisions, check i picks layer i of the chosen revision; otherwise m_stackPages
        // leads to the page. A layer missing from that revision has no document and is skipped.
        const PreviewPage* page = hasRevisions() ? &revision[i] : &m_pages[std::size_t(m_stackPages[i])];
        if (page->document) layers.push_back(page);
    }
    // One title for the stack: the revision's or the job's name, else the names of the
    // pages stacked, with the job's one scale.
    std::string name = m_run.jobName;
    // The revision's name takes priority, then the job's name. When both are empty, the stacked
    // file names are joined with " + ".
    if (hasRevisions()) name = stackShowsNew() ? "新版 " + m_run.newName : "旧版 " + m_run.oldName;
    if (name.empty())
        for (const PreviewPage* layer : layers)
            name += (name.empty() ? "" : " + ") + fileNamePart(layer->document->title);
    std::string title;
    if (!layers.empty()) {
        const std::optional<DeviceMapping>& mapping = layers.front()->mapping;
        // The title carries the first layer's scale, as the job writes it on a page.
        title = mapping ? pageTitle(name, float(mapping->scale)) : name;
    }
    // The layers are passed even when not stacked, so they are ready the moment the stack button
    // is pressed.
    View->setStack(StackButton->isChecked(), std::move(layers), title);
}

void TPreview::showPage(int index)
{
    if (index < 0 || index >= pageCount()) return;
    m_current = index;
    // setCurrentRow raises currentRowChanged and calls this again with the same index. That call
    // finds the list already on the row and goes no further.
    if (PageList->currentRow() != index) PageList->setCurrentRow(index);
    const PreviewPage& p = m_pages[std::size_t(index)];
    View->setPage(&p);
    ScaleLabel->setText(p.mapping ? scaleText(p.mapping->scale) : QString());
    ZoomLabel->setText(zoomText(View->trueSizeRatio()));
    setWindowTitle(QString::fromUtf8(kCaption) + " - " + qs(p.document->title));
}

QString TPreview::positionText(QPointF pagePoint) const
{
    // The board coordinates always come from the current page's mapping, even in the stacked view.
    if (m_current < 0) return {};
    const PreviewPage& p = m_pages[std::size_t(m_current)];
    if (p.mapping) {
        const BoardPoint b = boardPointOf(*p.mapping, pagePoint.x(), pagePoint.y());
        return QStringLiteral("X %1 mm   Y %2 mm").arg(b.xMm, 0, 'f', 3).arg(b.yMm, 0, 'f', 3);
    }
    // Without a mapping, paper millimetres from the top left are shown: at 600 dpi, x = 1200 reads
    // 50.80 mm.
    const double mmPerPx = 25.4 / p.dpi;
    return QStringLiteral("用紙 X %1 mm   Y %2 mm")
        .arg(pagePoint.x() * mmPerPx, 0, 'f', 2)
        .arg(pagePoint.y() * mmPerPx, 0, 'f', 2);
}

QString TPreview::measureText(QPointF from, QPointF to, const std::optional<SnapPoint>& exactFrom,
                              const std::optional<SnapPoint>& exactTo) const
{
    if (m_current < 0) return {};
    const PreviewPage& p = m_pages[std::size_t(m_current)];
    double dx, dy;
    QString where;
    QString holes;
    if (p.mapping) {
        // A snapped end uses the file's own millimetres instead of its pixel position mapped back,
        // so the distance between two snapped holes has no pixel rounding.
        const auto board = [&](QPointF at, const std::optional<SnapPoint>& exact) {
            return exact ? BoardPoint{exact->xMm, exact->yMm} : boardPointOf(*p.mapping, at.x(), at.y());
        };
        const BoardPoint a = board(from, exactFrom);
        const BoardPoint b = board(to, exactTo);
        dx = b.xMm - a.xMm;
        dy = b.yMm - a.yMm;
        // A drill hit at either end: its tool and size, with its position.
        const auto hole = [&](const std::optional<SnapPoint>& e) -> QString {
            if (!e || e->kind != SnapKind::Hole) return {};
            // The tool number is padded to two digits, so tool 3 reads "T03", followed by its size
            // from the snap table when that size is known.
            QString text = QStringLiteral("T%1").arg(e->tool, 2, 10, QLatin1Char('0'));
            if (p.snaps) {
                const auto it = p.snaps->toolSizes.find(e->tool);
                if (it != p.snaps->toolSizes.end() && !it->second.empty()) text += " φ" + qs(it->second);
            }
            return text + QStringLiteral(" (X %1, Y %2)").arg(e->xMm, 0, 'f', 3).arg(e->yMm, 0, 'f', 3);
        };
        const QString h1 = hole(exactFrom), h2 = hole(exactTo);
        if (!h1.isEmpty() || !h2.isEmpty())
            holes = "   " + (h1.isEmpty() ? QStringLiteral("-") : h1) + " → " + (h2.isEmpty() ? QStringLiteral("-") : h2);
    } else {
        // Example: from (0, 0) to (600, 800) px at 600 dpi gives ΔX 25.400, ΔY 33.867 and a
        // distance of 42.333 mm.
        const double mmPerPx = 25.4 / p.dpi;
        dx = (to.x() - from.x()) * mmPerPx;
        dy = (to.y() - from.y()) * mmPerPx;
        where = QStringLiteral("用紙 ");
    }
    return QStringLiteral("%1距離 %2 mm   ΔX %3 mm   ΔY %4 mm")
               .arg(where)
               .arg(std::hypot(dx, dy), 0, 'f', 3)
               .arg(dx, 0, 'f', 3)
               .arg(dy, 0, 'f', 3) +
           holes;
}

}  // namespace perlido
