// TPreview: the print preview. A job of either tab runs exactly as its print button would
// run it, but into recorded pages instead of the printer; the window lists the pages with
// thumbnails and shows the current one large on its paper, with the printable area, zoom
// (fit page, fit width, true size, the wheel about the cursor), panning by dragging, and the
// cursor's position in board millimetres in the status bar. The stacked view lays the
// Gerber pages over one another, each in its row's colour, and the measuring tool gives
// the distance between two points clicked, in board millimetres.
#pragma once

#include "gerber/GerberInFormat.h"
#include "gerber/SnapPoints.h"
#include "platform/PageGeometry.h"
#include "job/DiffJob.h"
#include "platform/RecordingPrinter.h"

#include <QMainWindow>
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace perlido {

class DesktopUi;
struct MainModel;

// The pages of a job run for the preview: the recorded documents, and for each document
// begun the mapping from board millimetres to its page pixels, when the job has one.
struct PreviewRun {
    enum class End {
        Finished,     // every page was walked (some may have been abandoned)
        Cancelled,    // a cancel ended the job before its first page
        Interrupted,  // the job was stopped: nothing to show, nothing to say
        Failed,       // a failure ended the job; its message was shown
    };
    std::unique_ptr<RecordingPrinter> pages;
    std::vector<std::optional<DeviceMapping>> mappings;
    // A Gerber job's documents begun: each one's colour in the stacked view, its row's
    // colour. Empty for the drill job, which has no stacked view.
    std::vector<Colour> stackColours;
    // The job's name (a package's), for the stacked view's one title; empty: the stacked
    // pages' names.
    std::string jobName;
    // A comparison's layers as each revision drew them, one for each layer pair, with each
    // layer's colour and the revisions' names: the stacked view lays either revision's
    // layers over one another. Empty for other jobs.
    std::vector<DiffLayerPages> revisionLayers;
    std::vector<Colour> revisionColours;
    std::string oldName, newName;
    // For each document begun, the exact points drawn on it (line ends, flash centres,
    // region vertices, arc centres, drill hits) in board millimetres.
    std::vector<SnapPoints> snaps;
    End end = End::Finished;
    std::vector<std::string> shownFiles;      // the pages finished, named by their files
    std::vector<std::string> abandonedFiles;  // the pages abandoned
};

// What the user is told when a preview run ends, beyond what the job showed itself:
// the pages abandoned beside those shown, or that there is nothing to show. Empty when
// the window says it all.
std::string previewEndMessage(const PreviewRun& run);
// Whether the run has pages for the window.
bool previewHasPages(const PreviewRun& run);

// The paper, orientation and resolution the next job would print on with printer.
PageGeometry previewGeometry(Printer& printer);

// Runs the Gerber tab's job (drill tab's job) as its print button would, without the print
// dialog, on the paper of printer's page set-up. Aperture questions and failures are asked
// and shown through ui as when printing. The model is left as it was found: the aperture
// table with its file field, both input formats and both tabs.
PreviewRun recordGerberJob(MainModel& model, Printer& printer, DesktopUi& ui);
PreviewRun recordDrillJob(MainModel& model, Printer& printer, DesktopUi& ui);
// Runs the comparison of two revisions (each a package, or Gerber files) on the Gerber
// tab's scale and offsets, as perlido-print diff would, for the preview: its pages keep
// their mappings and both files' exact points for measuring.
PreviewRun recordDiffJob(MainModel& model, Printer& printer, DesktopUi& ui, const std::vector<std::string>& oldFiles,
                         const std::vector<std::string>& newFiles, DiffOptions options,
                         DiffReport* reportOut = nullptr);

// One page on screen.
struct PreviewPage {
    const RecordedDocument* document = nullptr;
    QSizeF size;  // page pixels
    int dpi = 600;
    std::optional<DeviceMapping> mapping;
    std::optional<QColor> stackColour;  // Gerber pages: the colour in the stacked view
    const SnapPoints* snaps = nullptr;  // the page's exact points, when it has them
};

// A point a measurement took: where on the page, and the file's own point when it
// snapped to one.
struct MeasureEnd {
    QPointF page;
    std::optional<SnapPoint> exact;
};

// The current page large: paper, printable area and the page drawn at the zoom in use.
class PageView : public QWidget {
    Q_OBJECT
public:
    // Largest zoom: this many screen pixels for one page pixel.
    static constexpr double kMaxZoom = 4.0;
    // Opacity of a page's ink in the stacked view.
    static constexpr double kStackOpacity = 0.6;
    // The stacked view's paper: dark, as every row colour but black reads on it.
    static QColor stackPaper() { return QColor(40, 40, 40); }

    explicit PageView(QWidget* parent = nullptr);

    void setPage(const PreviewPage* page);
    // The stacked view: layers drawn over one another on the size of the first, each page's
    // ink in its stack colour but without its texts (the page titles would lie on top of
    // one another), and title once in their place; page stays the page the position is
    // read on. Without stacked, the page alone.
    void setStack(bool stacked, std::vector<const PreviewPage*> layers, const std::string& title = {});
    // The stacked view's title, as drawn.
    const std::string& stackTitle() const { return m_stackTitleText; }
    // The stacked view's title colour: light, on the dark paper.
    static QColor stackTitleColour() { return QColor(235, 235, 235); }
    bool stacked() const { return m_stacked; }
    // Measuring: while on, a click sets the first point and the next the second (the one
    // after starts again) instead of dragging the page (the middle button still drags). A
    // click within kSnapPixels of a point the file gives (a line's end, a flash's or arc's
    // centre, a region's vertex, a drill hit) takes the file's point in board units; of
    // other drawn points (copies of a repeat, transformed images) the nearest line end or
    // mark centre on the page. With Shift held the point is taken where it is.
    static constexpr double kSnapPixels = 6.0;
    void setMeasuring(bool on);
    bool measuring() const { return m_measuring; }
    std::optional<QPointF> measureFrom() const { return m_measureFrom; }
    std::optional<QPointF> measureTo() const { return m_measureTo; }
    const std::optional<SnapPoint>& measureFromExact() const { return m_fromExact; }
    const std::optional<SnapPoint>& measureToExact() const { return m_toExact; }
    // The point a click at pagePoint snaps to within radius page pixels, on the page shown
    // (on every layer in the stacked view): the nearest of the file's own points, or when
    // there is none the nearest drawn point.
    std::optional<MeasureEnd> snapAt(QPointF pagePoint, double radius) const;
    std::optional<QPointF> snapPoint(QPointF pagePoint, double radius) const
    {
        const auto s = snapAt(pagePoint, radius);
        return s ? std::optional<QPointF>(s->page) : std::nullopt;
    }
    void fitPage();
    void fitWidth();
    void trueSize();
    // Zooms by factor keeping the page point under viewPos where it is.
    void zoomAbout(QPointF viewPos, double factor);
    // Moves the page by delta screen pixels.
    void pan(QPointF delta);
    // The scroll bars that show and move the part of the page in view.
    void setScrollBars(QScrollBar* horizontal, QScrollBar* vertical);

    double zoom() const { return m_zoom; }  // screen pixels per page pixel
    // The screen's pixels per inch that true size is reckoned with: the screen's own report,
    // or the value set (a screen measured by the user).
    double screenDpi() const;
    void setScreenDpi(std::optional<double> dpi) { m_screenDpi = dpi; }
    // The zoom against true size: 1 when a millimetre of paper is a millimetre on screen.
    double trueSizeRatio() const;
    QPointF pageToView(QPointF page) const { return m_origin + page * m_zoom; }
    QPointF viewToPage(QPointF view) const { return (view - m_origin) / m_zoom; }

signals:
    void cursorMoved(QPointF pagePoint);
    void zoomChanged(double zoom);
    // The points measured between, in page pixels; to follows the cursor until the second
    // click fixes it.
    void measureChanged(QPointF from, QPointF to);
    // Page Up / Page Down: the page before or after.
    void pageStep(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // + and - zoom about the centre, 0 fits the page, 1 shows true size, the arrows pan.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateScrollBars();
    void scrolled();
    enum class Fit { Page, Width, None };
    void applyFit();
    void setZoom(double zoom, QPointF origin);
    double minZoom() const;
    void renderCache();
    QSizeF paperSize() const;
    // Draws page on painter (the cache's) at the view's zoom and origin, clipped to the
    // paper; without its texts unless withText.
    void drawPage(QPainter& painter, const PreviewPage& page, bool withText = true) const;
    // Draws the stacked layers: each page's ink over the paper in its colour.
    void drawStack(QPainter& painter, QSize pixels, qreal ratio) const;

    const PreviewPage* m_page = nullptr;
    bool m_stacked = false;
    std::vector<const PreviewPage*> m_layers;
    std::string m_stackTitleText;
    RecordedDocument m_stackTitle;  // the title alone, drawn as the pages' titles are
    bool m_measuring = false;
    std::optional<QPointF> m_measureFrom;
    std::optional<QPointF> m_measureTo;
    std::optional<SnapPoint> m_fromExact;
    std::optional<SnapPoint> m_toExact;
    bool m_measureFixed = false;
    std::optional<double> m_screenDpi;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    bool m_syncingBars = false;
    Fit m_fit = Fit::Page;
    double m_zoom = 0.1;
    QPointF m_origin;
    bool m_dragging = false;
    QPointF m_dragFrom;
    QPixmap m_cache;
    bool m_cacheValid = false;
};

class TPreview : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "プレビュー";
    static constexpr int kThumbnailSide = 96;

    // Shows the pages that reached paper in run; pages that were abandoned are not shown.
    explicit TPreview(PreviewRun run, QWidget* parent = nullptr);
    ~TPreview() override;

    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_current; }
    const PreviewPage& page(int index) const { return m_pages[std::size_t(index)]; }
    void showPage(int index);

    // What "印  刷" does: print the same job through the print dialog.
    void setPrintAction(std::function<void()> action) { m_print = std::move(action); }
    // What "画面の実寸合わせ" does: measure the screen for true size.
    void setScreenSizeAction(std::function<void()> action) { m_screenSize = std::move(action); }

    // The status bar's text for the cursor at a page point of the current page.
    QString positionText(QPointF pagePoint) const;
    // The measured distance and its X and Y parts between two page points of the current
    // page, in board millimetres (paper millimetres on a page without a board).
    // A point the file gives (exact) is read as the file gives it; a drill hit also names
    // its tool and size.
    QString measureText(QPointF from, QPointF to, const std::optional<SnapPoint>& exactFrom = std::nullopt,
                        const std::optional<SnapPoint>& exactTo = std::nullopt) const;
    // The status bar's scale: at most four decimals.
    static QString scaleText(float scale);
    // The status bar's zoom against true size.
    static QString zoomText(double trueSizeRatio);

    // The stacked view of the Gerber pages, with a check box for each; of a comparison, the
    // layers of one revision, a check box for each layer and the switch between the revisions.
    void setStacked(bool stacked);
    const std::vector<QCheckBox*>& stackChecks() const { return m_stackChecks; }
    // Whether the stacked view switches between revisions (the run was a comparison).
    bool hasRevisions() const { return !m_revisionPages[0].empty(); }
    // The revision the stacked view lays over one another: the new one, else the old.
    void setStackRevision(bool newRevision);
    bool stackShowsNew() const;

    QListWidget* PageList = nullptr;
    PageView* View = nullptr;
    QPushButton* FitPageButton = nullptr;   // "全体"
    QPushButton* FitWidthButton = nullptr;  // "幅に合わせる"
    QPushButton* TrueSizeButton = nullptr;  // "実寸"
    QPushButton* StackButton = nullptr;     // "重ね表示" (checkable)
    QPushButton* MeasureButton = nullptr;   // "測定" (checkable)
    QPushButton* ScreenSizeButton = nullptr;  // "画面の実寸合わせ"
    QPushButton* PrintButton = nullptr;     // "印  刷"
    QWidget* StackPanel = nullptr;          // the stacked view's check boxes
    QRadioButton* OldRevisionButton = nullptr;  // "旧版": a comparison's old layers stacked
    QRadioButton* NewRevisionButton = nullptr;  // "新版"
    QLabel* PositionLabel = nullptr;
    QLabel* MeasureLabel = nullptr;
    QLabel* ScaleLabel = nullptr;
    QLabel* ZoomLabel = nullptr;
    QScrollBar* HorizontalBar = nullptr;
    QScrollBar* VerticalBar = nullptr;

protected:
    // Esc leaves measuring, and when not measuring closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateStack();

    PreviewRun m_run;
    std::vector<PreviewPage> m_pages;
    std::vector<QCheckBox*> m_stackChecks;  // with m_stackPages, one per Gerber page
    std::vector<int> m_stackPages;
    // A comparison's layer pages, old [0] and new [1], one per layer and check box (no
    // document where the side was abandoned).
    std::vector<PreviewPage> m_revisionPages[2];
    int m_current = -1;
    std::function<void()> m_print;
    std::function<void()> m_screenSize;
};

}  // namespace perlido
