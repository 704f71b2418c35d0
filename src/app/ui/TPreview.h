// TPreview: the print preview. A job of either tab runs exactly as its print button would
// run it, but into recorded pages instead of the printer; the window lists the pages with
// thumbnails and shows the current one large on its paper, with the printable area, zoom
// (fit page, fit width, true size, the wheel about the cursor), panning by dragging, and the
// cursor's position in board millimetres in the status bar.
#pragma once

#include "gerber/GerberInFormat.h"
#include "platform/PageGeometry.h"
#include "platform/RecordingPrinter.h"

#include <QMainWindow>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace perlido {

class DesktopUi;
struct MainModel;

// The pages of a job run for the preview: the recorded documents, and for each document
// begun the mapping from board millimetres to its page pixels, when the job has one.
struct PreviewRun {
    std::unique_ptr<RecordingPrinter> pages;
    std::vector<std::optional<DeviceMapping>> mappings;
};

// The paper, orientation and resolution the next job would print on with printer.
PageGeometry previewGeometry(Printer& printer);

// Runs the Gerber tab's job (drill tab's job) as its print button would, without the print
// dialog, on the paper of printer's page set-up. Aperture questions and failures are asked
// and shown through ui as when printing. The model is left as it was found: the aperture
// table with its file field, both input formats and both tabs.
PreviewRun recordGerberJob(MainModel& model, Printer& printer, DesktopUi& ui);
PreviewRun recordDrillJob(MainModel& model, Printer& printer, DesktopUi& ui);

// One page on screen.
struct PreviewPage {
    const RecordedDocument* document = nullptr;
    QSizeF size;  // page pixels
    int dpi = 600;
    std::optional<DeviceMapping> mapping;
};

// The current page large: paper, printable area and the page drawn at the zoom in use.
class PageView : public QWidget {
    Q_OBJECT
public:
    // Largest zoom: this many screen pixels for one page pixel.
    static constexpr double kMaxZoom = 4.0;

    explicit PageView(QWidget* parent = nullptr);

    void setPage(const PreviewPage* page);
    void fitPage();
    void fitWidth();
    void trueSize();
    // Zooms by factor keeping the page point under viewPos where it is.
    void zoomAbout(QPointF viewPos, double factor);

    double zoom() const { return m_zoom; }  // screen pixels per page pixel
    QPointF pageToView(QPointF page) const { return m_origin + page * m_zoom; }
    QPointF viewToPage(QPointF view) const { return (view - m_origin) / m_zoom; }

signals:
    void cursorMoved(QPointF pagePoint);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Fit { Page, Width, None };
    void applyFit();
    void setZoom(double zoom, QPointF origin);
    double minZoom() const;
    void renderCache();

    const PreviewPage* m_page = nullptr;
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

    // The status bar's text for the cursor at a page point of the current page.
    QString positionText(QPointF pagePoint) const;

    QListWidget* PageList = nullptr;
    PageView* View = nullptr;
    QPushButton* FitPageButton = nullptr;   // "全体"
    QPushButton* FitWidthButton = nullptr;  // "幅に合わせる"
    QPushButton* TrueSizeButton = nullptr;  // "実寸"
    QPushButton* PrintButton = nullptr;     // "印  刷"
    QLabel* PositionLabel = nullptr;
    QLabel* ScaleLabel = nullptr;
    QLabel* ZoomLabel = nullptr;

private:
    PreviewRun m_run;
    std::vector<PreviewPage> m_pages;
    int m_current = -1;
    std::function<void()> m_print;
};

}  // namespace perlido
