// TPreview: running a job into recorded pages, the page view and the preview window.
#include "app/ui/TPreview.h"

#include "app/MainModel.h"
#include "drill/DrillComposer.h"
#include "drill/DrillJob.h"
#include "gerber/Coordinates.h"
#include "gerber/Rs274xParameters.h"
#include "job/GerberJob.h"
#include "job/Placement.h"
#include "platform/Convert.h"
#include "platform/qt/DesktopPrinter.h"
#include "platform/qt/PagePainter.h"
#include "platform/qt/QtUi.h"
#include "platform/qt/widgets/Widgets.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace perlido {

namespace {

// The job's Ui while it runs for the preview: everything goes to the window's Ui, except
// that there is no print dialog to ask and no end message to show (the preview window is
// the job's result).
class PreviewUi : public Ui {
public:
    explicit PreviewUi(Ui& ui) : m_ui(ui) {}

    MsgResult messageDlg(const std::string& text, MsgType type, MsgButtons buttons) override
    {
        if (type == MsgType::Information && buttons == MsgButtons::Ok) return MsgResult::Ok;
        return m_ui.messageDlg(text, type, buttons);
    }
    bool printDialog(Printer&) override { return true; }
    void showPrinting(const std::string& status) override { m_ui.showPrinting(status); }
    void hidePrinting() override { m_ui.hidePrinting(); }
    std::string printingStatus() const override { return m_ui.printingStatus(); }
    void processEvents() override { m_ui.processEvents(); }
    void showProgress(const JobProgress& progress) override { m_ui.showProgress(progress); }
    bool stopRequested() const override { return m_ui.stopRequested(); }
    std::string shownPath(const std::string& path) const override { return m_ui.shownPath(path); }
    void setBusy(bool busy) override { m_ui.setBusy(busy); }
    std::optional<std::string> openFileDialog(const FileDialogRequest& r) override { return m_ui.openFileDialog(r); }
    std::optional<std::string> saveFileDialog(const FileDialogRequest& r) override { return m_ui.saveFileDialog(r); }

private:
    Ui& m_ui;
};

// What a job may change in the model, put back when the preview's run ends: a print job
// turns the RS-274X table over to its files and may change the input formats.
class ModelKeeper {
public:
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

PreviewRun recordGerberJob(MainModel& model, Printer& printer, DesktopUi& ui)
{
    PreviewRun run;
    run.pages = std::make_unique<RecordingPrinter>(previewGeometry(printer));
    ModelKeeper keep(model);
    PreviewUi previewUi(ui);
    GerberTab tab = model.gerber;
    Rs274xParameters params(model.apertures, model.gerberIn);
    const GerberJobReport report = GerberJob(tab, model.gerberIn, model.apertures, previewUi, *run.pages, params).run();
    for (const DeviceMapping& m : report.pageMappings) run.mappings.push_back(m);
    return run;
}

PreviewRun recordDrillJob(MainModel& model, Printer& printer, DesktopUi& ui)
{
    PreviewRun run;
    run.pages = std::make_unique<RecordingPrinter>(previewGeometry(printer));
    ModelKeeper keep(model);
    PreviewUi previewUi(ui);
    DrillTab tab = model.drill;
    GerberDrillComposer composer(previewUi, model.gerberIn, model.apertures, model.gerber.regionFill);
    DrillJob(tab, model.drillIn, previewUi, *run.pages, &composer).run();
    return run;
}

// ---------------------------------------------------------------- page view

namespace {

constexpr double kFitMargin = 12;  // screen pixels around a fitted page

}  // namespace

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(200, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
}

void PageView::setPage(const PreviewPage* page)
{
    const bool sameSize = m_page && page && m_page->size == page->size;
    m_page = page;
    m_cacheValid = false;
    if (!sameSize) applyFit();
    update();
}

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
    emit zoomChanged(m_zoom);
}

void PageView::applyFit()
{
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
    // The screen's own report of its size: a ruler on it reads true where that is honest.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const double screenDpi = s ? s->physicalDotsPerInchX() : 96.0;
    const double z = screenDpi / m_page->dpi;
    const QPointF centre(width() / 2.0, height() / 2.0);
    zoomAbout(centre, z / m_zoom);
}

void PageView::zoomAbout(QPointF viewPos, double factor)
{
    if (!(factor > 0)) return;
    m_fit = Fit::None;
    const QPointF pagePoint = viewToPage(viewPos);
    const double z = std::clamp(m_zoom * factor, std::min(minZoom(), kMaxZoom), kMaxZoom);
    setZoom(z, viewPos - pagePoint * z);
}

void PageView::renderCache()
{
    const qreal ratio = devicePixelRatioF();
    m_cache = QPixmap(size() * ratio);
    m_cache.setDevicePixelRatio(ratio);
    m_cache.fill(palette().color(QPalette::Dark));
    m_cacheValid = true;
    if (!m_page) return;
    QPainter painter(&m_cache);
    const QRectF paper(m_origin, m_page->size * m_zoom);
    painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 70));
    painter.fillRect(paper, Qt::white);
    painter.setClipRect(paper);
    QTransform toView;
    toView.translate(m_origin.x(), m_origin.y());
    toView.scale(m_zoom, m_zoom);
    if (m_page->document) paintRecordedPage(painter, m_page->document->canvas, m_page->size, m_page->dpi, toView);
    painter.setClipping(false);

    // The printable area the job places the board in.
    const double pxPerMm = m_page->dpi / 25.4;
    const double widthMm = printableMm(m_page->size.width(), 25.4 / m_page->dpi, kGerberPlacement);
    const double heightMm = printableMm(m_page->size.height(), 25.4 / m_page->dpi, kGerberPlacement);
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
    if (!m_cacheValid || m_cache.size() != size() * devicePixelRatioF()) renderCache();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
}

void PageView::resizeEvent(QResizeEvent*)
{
    m_cacheValid = false;
    applyFit();
}

void PageView::wheelEvent(QWheelEvent* event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    zoomAbout(event->position(), std::pow(1.25, steps));
    event->accept();
}

void PageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    m_dragging = true;
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void PageView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        m_fit = Fit::None;
        m_origin += event->position() - m_dragFrom;
        m_dragFrom = event->position();
        m_cacheValid = false;
        update();
    }
    emit cursorMoved(viewToPage(event->position()));
}

void PageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
}

// ---------------------------------------------------------------- window

TPreview::TPreview(PreviewRun run, QWidget* parent) : QMainWindow(parent, Qt::Window), m_run(std::move(run))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    const PageGeometry geometry = m_run.pages->geometry();
    const auto& documents = m_run.pages->documents();
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const RecordedDocument& d = documents[i];
        if (d.state != RecordedDocument::State::Ended) continue;
        PageGeometry g = geometry;
        g.orientation = d.orientation;
        PreviewPage p;
        p.document = &d;
        p.size = QSizeF(g.widthPx(), g.heightPx());
        p.dpi = g.dpi;
        if (i < m_run.mappings.size()) p.mapping = m_run.mappings[i];
        m_pages.push_back(p);
    }

    auto* bar = addToolBar(QStringLiteral("表示"));
    bar->setMovable(false);
    FitPageButton = new QPushButton(QStringLiteral("全体"));
    FitWidthButton = new QPushButton(QStringLiteral("幅に合わせる"));
    TrueSizeButton = new QPushButton(QStringLiteral("実寸"));
    PrintButton = new QPushButton(QStringLiteral("印  刷"));
    for (QPushButton* b : {FitPageButton, FitWidthButton, TrueSizeButton, PrintButton}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }

    auto* split = new QSplitter(this);
    PageList = new QListWidget;
    PageList->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    PageList->setViewMode(QListView::ListMode);
    PageList->setMinimumWidth(kThumbnailSide + 120);
    View = new PageView;
    split->addWidget(PageList);
    split->addWidget(View);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);

    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        const PreviewPage& p = m_pages[i];
        const QImage thumb = pageThumbnail(p.document->canvas, p.size, p.dpi, kThumbnailSide);
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumb)),
                                         QString::number(i + 1) + ": " + qs(p.document->title));
        PageList->addItem(item);
    }

    PositionLabel = new QLabel;
    ScaleLabel = new QLabel;
    ZoomLabel = new QLabel;
    statusBar()->addWidget(PositionLabel, 1);
    statusBar()->addPermanentWidget(ScaleLabel);
    statusBar()->addPermanentWidget(ZoomLabel);

    connect(FitPageButton, &QPushButton::clicked, View, &PageView::fitPage);
    connect(FitWidthButton, &QPushButton::clicked, View, &PageView::fitWidth);
    connect(TrueSizeButton, &QPushButton::clicked, View, &PageView::trueSize);
    connect(PrintButton, &QPushButton::clicked, this, [this] {
        if (m_print) m_print();
    });
    connect(PageList, &QListWidget::currentRowChanged, this, [this](int row) { showPage(row); });
    connect(View, &PageView::cursorMoved, this, [this](QPointF p) { PositionLabel->setText(positionText(p)); });
    connect(View, &PageView::zoomChanged, this,
            [this](double z) { ZoomLabel->setText(QStringLiteral("表示 %1%").arg(z * 100, 0, 'f', 1)); });

    setWindowTitle(QString::fromUtf8(kCaption) + QStringLiteral(" - %1 ページ").arg(pageCount()));
    resize(1000, 760);
    if (!m_pages.empty()) PageList->setCurrentRow(0);
}

TPreview::~TPreview() = default;

void TPreview::showPage(int index)
{
    if (index < 0 || index >= pageCount()) return;
    m_current = index;
    if (PageList->currentRow() != index) PageList->setCurrentRow(index);
    const PreviewPage& p = m_pages[std::size_t(index)];
    View->setPage(&p);
    ScaleLabel->setText(p.mapping ? QStringLiteral("スケール %1").arg(qs(floatToStr(double(p.mapping->scale))))
                                  : QString());
    setWindowTitle(QString::fromUtf8(kCaption) + " - " + qs(p.document->title));
}

QString TPreview::positionText(QPointF pagePoint) const
{
    if (m_current < 0) return {};
    const PreviewPage& p = m_pages[std::size_t(m_current)];
    if (p.mapping) {
        const BoardPoint b = boardPointOf(*p.mapping, pagePoint.x(), pagePoint.y());
        return QStringLiteral("X %1 mm   Y %2 mm").arg(b.xMm, 0, 'f', 3).arg(b.yMm, 0, 'f', 3);
    }
    const double mmPerPx = 25.4 / p.dpi;
    return QStringLiteral("用紙 X %1 mm   Y %2 mm")
        .arg(pagePoint.x() * mmPerPx, 0, 'f', 2)
        .arg(pagePoint.y() * mmPerPx, 0, 'f', 2);
}

}  // namespace perlido
