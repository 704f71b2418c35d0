// Window tests of the print preview: the pages it shows are the pages printing records,
// running it changes nothing the print job would change, the status bar reads board
// millimetres back under the cursor, zoom and pan keep the page under the cursor, the
// stacked view shows every page in its colour, and measuring reads board millimetres.
// Also the files dropped on the main window's grid and drill list.
#include "TestSupport.h"
#include "WindowTestTools.h"

#include "aperture/ApertureFiles.h"
#include "app/MainModel.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TPreview.h"
#include "app/ui/TScreenSize.h"
#include "gerber/Coordinates.h"
#include "platform/RasterCanvas.h"
#include "platform/RecordingPrinter.h"
#include "platform/qt/QtTextPainter.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QTableWidget>
#include <QUrl>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace perlido {
namespace {

using test::TempDir;
using test::TestUi;

struct PreviewWindowTest : ::testing::Test {
    TempDir folder;
    MainModel model;
    RecordingPrinter printer;
    TestUi ui;
    std::unique_ptr<TMainForm> window;

    void SetUp() override
    {
        model.startFolder = folder.path();
        window = std::make_unique<TMainForm>(model, printer, &ui);
        ui.messages.clear();
        loadTableFile(model.apertures, ui, test::example("board.apt"));
        window->show();
    }
    void chooseFiles(std::vector<std::string> files)
    {
        ui.filesAnswers.push_back(files);
        window->chooseGerberFiles();
    }
    // Board millimetres in the status bar's text.
    static std::pair<double, double> readout(const QString& text)
    {
        const QRegularExpression re(QStringLiteral("X (-?[0-9.]+) mm +Y (-?[0-9.]+) mm"));
        const auto m = re.match(text);
        EXPECT_TRUE(m.hasMatch()) << text.toStdString();
        return {m.captured(1).toDouble(), m.captured(2).toDouble()};
    }
    static void moveMouse(QWidget* w, QPointF at)
    {
        QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void click(QWidget* w, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, w->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
            QApplication::sendEvent(w, &e);
        }
    }
    // The ends of the example top layer's 100 mm scale bar in page pixels, from the
    // recorded operations: a level line 2362 pixels long.
    static std::pair<QPointF, QPointF> scaleBar(const RecordedDocument& page)
    {
        const auto lines = page.canvas.dumpLines();
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            int x0, y0, x1, y1;
            if (std::sscanf(lines[i].c_str(), "MoveTo %d %d", &x0, &y0) == 2 &&
                std::sscanf(lines[i + 1].c_str(), "LineTo %d %d", &x1, &y1) == 2 && y1 == y0 && x1 - x0 == 2362)
                return {QPointF(x0, y0), QPointF(x1, y1)};
        }
        ADD_FAILURE() << "scale bar not found";
        return {};
    }
    // Drops files (local paths) on widget as a file manager does.
    static void dropFiles(QWidget* widget, const std::vector<std::string>& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& f : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f)));
        data.setUrls(urls);
        const QPointF at(20, 20);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
};

TEST_F(PreviewWindowTest, PagesAreTheOperationsPrintingRecordsAndNothingIsAskedOrLeftChanged)
{
    ui.openAnswers.push_back(test::example("board.prm"));
    window->loadPrintParameters();
    const std::string fieldBefore = model.apertures.fileField();
    const GerberInFormat formatBefore = model.gerberIn;

    window->GerberPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    TPreview& preview = *window->Preview;
    EXPECT_TRUE(preview.isVisible());
    EXPECT_TRUE(preview.windowTitle().contains(QStringLiteral("プレビュー")));
    EXPECT_EQ(ui.printDialogs, 0);
    EXPECT_TRUE(ui.messages.empty());  // no end message: the window is the result
    EXPECT_EQ(model.apertures.fileField(), fieldBefore);
    EXPECT_TRUE(model.gerberIn == formatBefore);
    EXPECT_TRUE(printer.documents().empty());
    EXPECT_EQ(preview.PageList->count(), preview.pageCount());
    EXPECT_FALSE(preview.PageList->item(0)->icon().isNull());

    // "印  刷" in the preview prints the same job through the print dialog.
    preview.PrintButton->click();
    EXPECT_EQ(ui.printDialogs, 1);
    const auto printed = printer.printedDocuments();
    ASSERT_EQ(printed.size(), 3u);
    ASSERT_EQ(preview.pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const RecordedDocument& shown = *preview.page(i).document;
        EXPECT_EQ(shown.title, printed[std::size_t(i)]->title);
        EXPECT_EQ(shown.orientation, printed[std::size_t(i)]->orientation);
        EXPECT_EQ(shown.canvas.dumpLines(), printed[std::size_t(i)]->canvas.dumpLines()) << "page " << i + 1;
    }
}

// An RS-274X job rebuilds the table from its files, and a board too large for portrait
// turns the page: the preview shows that, but leaves the table, its file field, the input
// format and the printer's orientation as they were.
TEST_F(PreviewWindowTest, AnRs274xJobLeavesTableFormatAndOrientationAsTheyWere)
{
    model.gerberIn.format = GerberFormat::RS274X;
    model.gerber.scaleText = "2.0";
    model.gerber.fixedScale = false;
    chooseFiles({test::example("rs274x/mm-top.gbr")});
    window->refresh();
    const std::string field = model.apertures.fileField();
    const std::string shape = model.apertures.shape(1), size = model.apertures.size(1);
    const GerberInFormat format = model.gerberIn;
    const Orientation orientation = printer.orientation();

    window->GerberPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    ASSERT_EQ(window->Preview->pageCount(), 1);
    EXPECT_EQ(model.apertures.fileField(), field);
    EXPECT_EQ(model.apertures.shape(1), shape);
    EXPECT_EQ(model.apertures.size(1), size);
    EXPECT_TRUE(model.gerberIn == format);
    EXPECT_EQ(printer.orientation(), orientation);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();

    // Printing the same job does change them, as printing does.
    window->printGerberJob();
    ASSERT_EQ(printer.printedDocuments().size(), 1u);
    EXPECT_NE(model.apertures.fileField(), field);
    EXPECT_EQ(window->Preview->page(0).document->orientation, printer.printedDocuments()[0]->orientation);
    EXPECT_EQ(window->Preview->page(0).document->canvas.dumpLines(),
              printer.printedDocuments()[0]->canvas.dumpLines());
}

// The scale bar of the example's top layer starts at board (20, 20) mm and runs 100 mm to
// the right: 2362 pixels at 600 dpi.
TEST_F(PreviewWindowTest, StatusBarReadsBoardMillimetresAndZoomKeepsThePointUnderTheCursor)
{
    chooseFiles({test::example("board-top.gbr")});
    window->GerberPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    TPreview& preview = *window->Preview;
    preview.resize(900, 700);
    QApplication::processEvents();
    ASSERT_EQ(preview.pageCount(), 1);

    // The bar's start in page pixels, from the recorded operations.
    const auto lines = preview.page(0).document->canvas.dumpLines();
    QPointF start(-1, -1);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        int x0, y0, x1, y1;
        if (std::sscanf(lines[i].c_str(), "MoveTo %d %d", &x0, &y0) == 2 &&
            std::sscanf(lines[i + 1].c_str(), "LineTo %d %d", &x1, &y1) == 2 && y1 == y0 && x1 - x0 == 2362) {
            start = QPointF(x0, y0);
            break;
        }
    }
    ASSERT_GE(start.x(), 0) << "scale bar not found";

    PageView* view = preview.View;
    for (double factor : {1.0, 3.0}) {
        view->zoomAbout(QPointF(view->width() / 2.0, view->height() / 2.0), factor);
        const QPointF at = view->pageToView(start + QPointF(0.5, 0.5));
        moveMouse(view, at);
        const auto [x, y] = readout(preview.PositionLabel->text());
        // Within one screen pixel at the zoom in use.
        const double pixelMm = 25.4 / 600 / view->zoom() + 0.001;
        EXPECT_NEAR(x, 20.0, pixelMm) << "zoom " << view->zoom();
        EXPECT_NEAR(y, 20.0, pixelMm) << "zoom " << view->zoom();
    }
    EXPECT_EQ(preview.ScaleLabel->text(), QStringLiteral("スケール 1"));

    // The wheel zooms about the cursor: the point under it stays.
    const QPointF at = view->pageToView(start);
    const double before = view->zoom();
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_NEAR(view->zoom(), before * 1.5625, 1e-9);
    EXPECT_NEAR(view->viewToPage(at).x(), start.x(), 1e-6);
    EXPECT_NEAR(view->viewToPage(at).y(), start.y(), 1e-6);

    // Dragging pans by the drag.
    const QPointF from(100, 100), to(160, 130);
    const QPointF pageBefore = view->viewToPage(from);
    test::pressAt(view, from.toPoint());
    QMouseEvent drag(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drag);
    test::pressAt(view, to.toPoint(), QEvent::MouseButtonRelease);
    EXPECT_NEAR(view->viewToPage(to).x(), pageBefore.x(), 1e-6);
    EXPECT_NEAR(view->viewToPage(to).y(), pageBefore.y(), 1e-6);

    // The page is drawn at the screen's zoom: the bar is dark where it lies on screen.
    view->fitWidth();
    const QImage shot = view->grab().toImage();
    const QPoint mid = view->pageToView(start + QPointF(1181, 0)).toPoint();
    int dark = 0;
    for (int dy = -2; dy <= 2; ++dy) dark += qGray(shot.pixel(mid + QPoint(0, dy))) < 128;
    EXPECT_GE(dark, 1);
    EXPECT_EQ(qGray(shot.pixel(view->pageToView(start + QPointF(0, 300)).toPoint())), 255);
}

TEST_F(PreviewWindowTest, DrillTabPreviewShowsTheDrillJobsPages)
{
    ui.filesAnswers.push_back({test::example("drill/board.drl")});
    window->chooseDrillFiles();
    window->DrillPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    EXPECT_EQ(ui.printDialogs, 0);
    EXPECT_EQ(window->Preview->pageCount(), 2);  // drawing page and tool table page
    window->Preview->PrintButton->click();
    const auto printed = printer.printedDocuments();
    ASSERT_EQ(printed.size(), 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(window->Preview->page(i).document->canvas.dumpLines(), printed[std::size_t(i)]->canvas.dumpLines());
}

// Board millimetres on a drill page too: the first round mark of the example is the
// first hole of T02, at (40, 44) mm.
// The tool table page has no board: the readout is in paper millimetres there.
TEST_F(PreviewWindowTest, DrillPagesReadBoardMillimetres)
{
    ui.filesAnswers.push_back({test::example("drill/board.drl")});
    window->chooseDrillFiles();
    window->DrillPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    TPreview& preview = *window->Preview;
    ASSERT_EQ(preview.pageCount(), 2);
    ASSERT_TRUE(preview.page(0).mapping.has_value());
    EXPECT_FALSE(preview.page(1).mapping.has_value());

    // The mark: the first recorded ellipse, centred on the hole.
    const auto lines = preview.page(0).document->canvas.dumpLines();
    QPointF hole(-1, -1);
    for (const std::string& line : lines) {
        int x1, y1, x2, y2;
        if (std::sscanf(line.c_str(), "Ellipse %d %d %d %d", &x1, &y1, &x2, &y2) == 4) {
            hole = QPointF((x1 + x2) / 2.0, (y1 + y2) / 2.0);
            break;
        }
    }
    ASSERT_GE(hole.x(), 0) << "no hole mark recorded";
    moveMouse(preview.View, preview.View->pageToView(hole));
    const auto [x, y] = readout(preview.PositionLabel->text());
    const double pixelMm = 25.4 / 600 / preview.View->zoom();
    EXPECT_NEAR(x, 40.0, pixelMm);
    EXPECT_NEAR(y, 44.0, pixelMm);

    preview.showPage(1);
    moveMouse(preview.View, preview.View->pageToView(QPointF(600, 1200)));
    EXPECT_TRUE(preview.PositionLabel->text().startsWith(QStringLiteral("用紙 X 25.40 mm   Y 50.80 mm")))
        << preview.PositionLabel->text().toStdString();
}

// Measuring the scale bar between its ends, clicked on whole screen pixels as a user
// does (Shift: no snapping): 100.0 mm within one screen pixel, at a fitted zoom, closer
// in, and at the device pixel, where the page device draws the rows in view. Without
// Shift a click near the bar's end snaps to the file's own point: exactly 100.000 mm,
// and the outline's corners exactly 120.000 mm apart.
TEST_F(PreviewWindowTest, MeasuringTheScaleBarGivesOneHundredMillimetres)
{
    chooseFiles({test::example("board-top.gbr")});
    window->GerberPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    TPreview& preview = *window->Preview;
    preview.resize(900, 700);
    QApplication::processEvents();
    const auto [start, end] = scaleBar(*preview.page(0).document);
    PageView* view = preview.View;
    preview.MeasureButton->click();
    ASSERT_TRUE(view->measuring());

    const QRegularExpression re(QStringLiteral("距離 ([0-9.]+) mm +ΔX (-?[0-9.]+) mm +ΔY (-?[0-9.]+) mm"));
    for (double zoom : {0.0, 0.6, 2.0}) {
        if (zoom > 0) view->zoomAbout(view->pageToView(start), zoom / view->zoom());
        // At the device pixel the whole bar is not in view: measure what is, from the
        // start to a point on the bar 10 mm on.
        const QPointF to = zoom >= 1 ? start + QPointF(2362 / 10.0, 0) : end;
        const double expected = zoom >= 1 ? 10.0 : 100.0;
        click(view, view->pageToView(start).toPoint(), Qt::ShiftModifier);
        click(view, view->pageToView(to).toPoint(), Qt::ShiftModifier);
        const auto m = re.match(preview.MeasureLabel->text());
        ASSERT_TRUE(m.hasMatch()) << preview.MeasureLabel->text().toStdString();
        const double pixelMm = 25.4 / 600 / view->zoom();
        EXPECT_NEAR(m.captured(1).toDouble(), expected, pixelMm) << "zoom " << view->zoom();
        EXPECT_NEAR(m.captured(2).toDouble(), expected, pixelMm);
        EXPECT_NEAR(m.captured(3).toDouble(), 0.0, pixelMm);
        ASSERT_TRUE(view->measureTo().has_value());
    }

    // A click a few screen pixels off a line's end takes the end itself; with Shift held
    // the point clicked is kept.
    view->fitPage();
    const auto measureClicks = [&](Qt::KeyboardModifiers modifiers) {
        for (QPointF at : {start, end}) {
            const QPointF off = view->pageToView(at) + QPointF(3, -2);
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(t, off, view->mapToGlobal(off), Qt::LeftButton,
                              t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
                QApplication::sendEvent(view, &e);
            }
        }
    };
    measureClicks(Qt::NoModifier);
    EXPECT_EQ(*view->measureFrom(), start);
    EXPECT_EQ(*view->measureTo(), end);
    EXPECT_EQ(preview.MeasureLabel->text(), QStringLiteral("距離 100.000 mm   ΔX 100.000 mm   ΔY 0.000 mm"));
    measureClicks(Qt::ShiftModifier);
    EXPECT_NE(*view->measureFrom(), start);

    // The outline's lower corners, (10, 10) and (130, 10) mm on the board.
    const DeviceMapping& map = *preview.page(0).mapping;
    for (const auto& [x, y] : {std::pair{10.0, 10.0}, std::pair{130.0, 10.0}}) {
        const Point p = boardToDevice(map, x, y);
        click(view, view->pageToView(QPointF(p.x, p.y)) + QPointF(2, 3));
    }
    EXPECT_EQ(preview.MeasureLabel->text(), QStringLiteral("距離 120.000 mm   ΔX 120.000 mm   ΔY 0.000 mm"));

    // Measuring is off again: a click drags the page and sets no point.
    preview.MeasureButton->click();
    EXPECT_FALSE(view->measuring());
    EXPECT_FALSE(view->measureFrom().has_value());
}

// At a screen pixel or more per page pixel the view shows the pixels the page device
// (the PNG pages' rasteriser) makes of the rows in view, each as a square of the zoom.
TEST_F(PreviewWindowTest, AtTheDevicePixelTheViewShowsThePageDevicesPixels)
{
    chooseFiles({test::example("board-top.gbr")});
    window->GerberPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    TPreview& preview = *window->Preview;
    preview.resize(900, 700);
    QApplication::processEvents();
    const PreviewPage& page = preview.page(0);
    const QPointF start = scaleBar(*page.document).first;
    PageView* view = preview.View;
    view->zoomAbout(view->pageToView(start), 3.0 / view->zoom());
    ASSERT_DOUBLE_EQ(view->zoom(), 3.0);
    const QImage shot = view->grab().toImage();

    // The same rows drawn by the page device.
    const int top = int(start.y()) - 40, rows = 80, width = int(page.size.width());
    QImage band(width, rows, QImage::Format_RGB32);
    band.fill(Qt::white);
    PageBand b{reinterpret_cast<std::uint32_t*>(band.bits()), width, top, rows, int(page.size.height())};
    QtTextPainter text(page.dpi);
    RasterCanvas canvas(b, &text);
    page.document->canvas.replay(canvas);

    int compared = 0, differing = 0, dark = 0;
    for (int y = top; y < top + rows; ++y)
        for (int x = int(start.x()) - 40; x < int(start.x()) + 40; ++x) {
            const QPoint at = view->pageToView(QPointF(x + 0.5, y + 0.5)).toPoint();
            if (!shot.rect().contains(at)) continue;
            ++compared;
            const QRgb device = band.pixel(x, y - top);
            dark += qGray(device) < 128;
            differing += shot.pixel(at) != device;
        }
    EXPECT_GT(compared, 3000);
    EXPECT_GT(dark, 50);  // the bar and its tick are there
    EXPECT_EQ(differing, 0);
}

// The stacked view lays the job's pages over one another on dark paper, each page's ink
// in its row's colour; a page unticked leaves the view.
TEST_F(PreviewWindowTest, StackedViewShowsEachPageInItsRowColour)
{
    ui.openAnswers.push_back(test::example("board.prm"));
    window->loadPrintParameters();
    window->GerberPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    TPreview& preview = *window->Preview;
    preview.resize(900, 700);
    QApplication::processEvents();
    ASSERT_EQ(preview.pageCount(), 3);
    ASSERT_EQ(preview.stackChecks().size(), 3u);
    EXPECT_FALSE(preview.StackPanel->isVisible());

    preview.StackButton->click();
    EXPECT_TRUE(preview.View->stacked());
    EXPECT_TRUE(preview.StackPanel->isVisible());

    // A pixel of full ink of one page alone: the paper with the page's colour over it.
    const auto layerPixel = [](const QColor& c) {
        const QColor paper = PageView::stackPaper();
        const double a = std::lround(255 * PageView::kStackOpacity) / 255.0;
        return QColor(int(paper.red() * (1 - a) + c.red() * a), int(paper.green() * (1 - a) + c.green() * a),
                      int(paper.blue() * (1 - a) + c.blue() * a));
    };
    const auto count = [&](const QImage& shot, const QColor& want) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += std::abs(c.red() - want.red()) <= 2 && std::abs(c.green() - want.green()) <= 2 &&
                     std::abs(c.blue() - want.blue()) <= 2;
            }
        return n;
    };
    std::vector<QColor> colours;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(preview.page(i).stackColour.has_value());
        colours.push_back(*preview.page(i).stackColour);
        // The row colours of the example's rows, as the grid's swatches show them.
        const Colour row = model.gerber.rowColours[std::size_t(i == 2 ? 4 : i + 1)];
        EXPECT_EQ(colours.back(), QColor(redOf(row), greenOf(row), blueOf(row))) << "page " << i + 1;
    }
    // Pixels of the paper tinted towards a colour by a good share of ink.
    const auto tinted = [](const QImage& shot, const QColor& c) {
        const QColor p = PageView::stackPaper();
        const double dr = c.red() - p.red(), dg = c.green() - p.green(), db = c.blue() - p.blue();
        const double length = dr * dr + dg * dg + db * db;
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor q = shot.pixelColor(x, y);
                const double qr = q.red() - p.red(), qg = q.green() - p.green(), qb = q.blue() - p.blue();
                const double t = (qr * dr + qg * dg + qb * db) / length;
                n += t >= 0.3 && std::abs(qr - t * dr) <= 3 && std::abs(qg - t * dg) <= 3 && std::abs(qb - t * db) <= 3;
            }
        return n;
    };
    const QImage all = preview.View->grab().toImage();
    for (int i : {0, 2}) EXPECT_GT(count(all, layerPixel(colours[std::size_t(i)])), 50) << "page " << i + 1;
    // One title for the stack, not the three pages' titles over one another.
    const std::string title = preview.View->stackTitle();
    EXPECT_NE(title.find("board-top.gbr + board-bottom.gbr"), std::string::npos) << title;
    EXPECT_NE(title.find("Scale:"), std::string::npos) << title;

    // Each page alone shows in its colour; unticked, it leaves the view.
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) preview.stackChecks()[std::size_t(k)]->setChecked(k == i);
        EXPECT_GT(tinted(preview.View->grab().toImage(), colours[std::size_t(i)]), 50) << "page " << i + 1;
    }
    for (int k = 0; k < 3; ++k) preview.stackChecks()[std::size_t(k)]->setChecked(k != 0);
    const QImage two = preview.View->grab().toImage();
    EXPECT_EQ(count(two, layerPixel(colours[0])), 0);

    preview.StackButton->click();
    EXPECT_FALSE(preview.View->stacked());
    EXPECT_FALSE(preview.StackPanel->isVisible());
}

// A cancel in the printing window abandons that page of the preview as it does in
// printing, and the user is told which pages are shown and which were abandoned. A
// cancel before any page opens no window.
TEST_F(PreviewWindowTest, CancelledPagesAreToldAsPrintingTellsThem)
{
    chooseFiles({test::example("board-top.gbr"), test::example("board-bottom.gbr")});
    TPrtAbort& printing = ui.printingWindow();
    const std::string second = "board-top.gbr のプレビューを作成中です";
    ui.onEvents = [&] {
        if (printing.isVisible() && printing.status() == second) printing.Button1->click();
    };
    window->GerberPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    EXPECT_EQ(window->Preview->pageCount(), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.back(), "中止したページはプレビューに表示されません。\n"
                                  "表示したページ: 1（board-bottom.gbr）　中止したページ: 1（board-top.gbr）");

    // Cancelled while the files are measured: nothing to show.
    delete window->Preview;
    window->Preview = nullptr;
    ui.messages.clear();
    ui.onEvents = [&] {
        if (printing.isVisible()) printing.Button1->click();
    };
    window->GerberPreviewButton->click();
    EXPECT_EQ(window->Preview, nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.back(), "プレビューを中止しました。表示するページはありません。");

    // "すべて中止" on the second of three pages: that page and the one after it are given up.
    ui.messages.clear();
    chooseFiles({test::example("board-top.gbr"), test::example("board-mask.gbr"), test::example("board-bottom.gbr")});
    const std::string mask = "board-mask.gbr のプレビューを作成中です";
    ui.onEvents = [&] {
        if (printing.isVisible() && printing.status() == mask) printing.StopAllButton->click();
    };
    window->GerberPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    EXPECT_EQ(window->Preview->pageCount(), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.back(), "中止したページはプレビューに表示されません。\n"
                                  "表示したページ: 1（board-bottom.gbr）　中止したページ: 2（board-mask.gbr, board-top.gbr）");
}

// A file gone since it was chosen ends the job, before any page, with the error that
// printing shows; no empty preview opens and nothing more is said.
TEST_F(PreviewWindowTest, AFailureShowsItsErrorAndNoEmptyWindow)
{
    const std::string gone = folder.path() + "/gone.gbr";
    chooseFiles({test::example("board-bottom.gbr"), gone});
    window->GerberPreviewButton->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messageTypes[0], MsgType::Error);
    EXPECT_NE(ui.messages[0].find("gone.gbr"), std::string::npos) << ui.messages[0];
    EXPECT_EQ(window->Preview, nullptr);
}

// Dropped files go below the rows already filled, in the order dropped and unsorted;
// beyond 15 rows a warning and the rest left out. Drill files dropped on the drill list
// are appended to it.
TEST_F(PreviewWindowTest, DroppedFilesAreAppendedInTheOrderDropped)
{
    chooseFiles({test::example("board-top.gbr")});
    model.gerber.cell(1, GerberTab::ColMirror) = GerberTab::kYes;
    window->refresh();
    QWidget* grid = window->StringGrid1->viewport();

    dropFiles(grid, {test::example("board-silk.gbr"), test::example("board-bottom.gbr")});
    EXPECT_EQ(model.gerber.paths[1], test::example("board-top.gbr"));
    EXPECT_EQ(model.gerber.cell(1, GerberTab::ColMirror), GerberTab::kYes);
    EXPECT_EQ(model.gerber.paths[2], test::example("board-silk.gbr"));
    EXPECT_EQ(model.gerber.paths[3], test::example("board-bottom.gbr"));
    EXPECT_EQ(window->StringGrid1->item(3, GerberTab::ColFileName)->text(), QStringLiteral("board-bottom.gbr"));
    EXPECT_TRUE(ui.messages.empty());

    // After the last filled row, even with an empty row above it.
    model.gerber.paths[2].clear();
    model.gerber.cell(2, GerberTab::ColFileName).clear();
    std::vector<std::string> many(14, test::example("board-mask.gbr"));
    many[0] = test::example("board-top.gbr");
    dropFiles(grid, many);
    EXPECT_TRUE(model.gerber.paths[2].empty());
    EXPECT_EQ(model.gerber.paths[4], test::example("board-top.gbr"));
    EXPECT_EQ(model.gerber.paths[15], test::example("board-mask.gbr"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "ガーバーファイルは 15 個までです。ドロップされた 14 個のファイルのうち、2 個は入りませんでした。");

    // A folder is no file: told, and not taken.
    ui.messages.clear();
    ui.filesAnswers.push_back({test::example("drill/board.drl")});
    window->chooseDrillFiles();
    dropFiles(window->ListBox1->viewport(), {test::example("drill/tools36.drl"), folder.path(),
                                             test::example("drill/board-inch.drl")});
    ASSERT_EQ(model.drill.drillFiles.size(), 3u);
    EXPECT_EQ(model.drill.drillFiles[1], test::example("drill/tools36.drl"));
    EXPECT_EQ(model.drill.drillFiles[2], test::example("drill/board-inch.drl"));
    EXPECT_EQ(model.drill.compositionList.size(), 3u);
    EXPECT_EQ(window->ListBox1->count(), 3);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find(folder.path()), std::string::npos);
}

}  // namespace
}  // namespace perlido

namespace perlido {
namespace {

// On a drill page a click near a mark takes the hole's centre, not a corner of the mark,
// and the readout names each hole's tool and size: two holes 70 mm apart read 70.000.
TEST_F(PreviewWindowTest, DrillMarksSnapToTheHoleCentreWithToolAndSize)
{
    const std::string drill =
        folder.write("two.drl", "M48\n;two holes 70 mm apart\nMETRIC,TZ\nT01C0.80\nT02C1.00\n%\nG90\nT01\nX1000Y2000\n"
                                "T02\nX8000Y2000\nM30\n");
    ui.filesAnswers.push_back({drill});
    window->chooseDrillFiles();
    window->DrillPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    TPreview& preview = *window->Preview;
    preview.resize(900, 700);
    QApplication::processEvents();
    PageView* view = preview.View;
    const DeviceMapping& map = *preview.page(0).mapping;
    preview.MeasureButton->click();
    // Near a corner of each mark (a mark is 24 page pixels wide at scale 1).
    for (const auto& [x, y] : {std::pair{10.0, 20.0}, std::pair{80.0, 20.0}}) {
        const Point p = boardToDevice(map, x, y);
        click(view, view->pageToView(QPointF(p.x + 11, p.y - 11)));
    }
    EXPECT_EQ(preview.MeasureLabel->text(),
              QStringLiteral("距離 70.000 mm   ΔX 70.000 mm   ΔY 0.000 mm   "
                             "T01 φ0.80 (X 10.000, Y 20.000) → T02 φ1.00 (X 80.000, Y 20.000)"));
}

// The view's keys and bars: + and - zoom, 0 fits, 1 is true size (said as 100 %),
// arrows and the middle button pan, the scroll bars follow and move the page; Esc leaves
// measuring, then closes the window.
TEST_F(PreviewWindowTest, KeysScrollBarsAndTheMiddleButtonMoveTheView)
{
    chooseFiles({test::example("board-top.gbr")});
    window->GerberPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    TPreview& preview = *window->Preview;
    preview.resize(900, 700);
    QApplication::processEvents();
    PageView* view = preview.View;
    view->setScreenDpi(100.0);
    const double fitted = view->zoom();
    EXPECT_FALSE(preview.HorizontalBar->isEnabled()) << "the fitted page needs no bar";

    test::key(view, Qt::Key_1, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(view->zoom(), 100.0 / 600);
    EXPECT_EQ(preview.ZoomLabel->text(), QStringLiteral("表示 100%"));
    EXPECT_TRUE(preview.HorizontalBar->isEnabled());
    EXPECT_TRUE(preview.VerticalBar->isEnabled());
    test::key(view, Qt::Key_Plus, QStringLiteral("+"));
    EXPECT_DOUBLE_EQ(view->zoom(), 100.0 / 600 * 1.25);
    EXPECT_EQ(preview.ZoomLabel->text(), QStringLiteral("表示 125%"));
    test::key(view, Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_DOUBLE_EQ(view->zoom(), 100.0 / 600);

    // Panning moves the page under the view, and the bars with it.
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    const QPointF under = view->viewToPage(centre);
    const int barBefore = preview.HorizontalBar->value();
    test::key(view, Qt::Key_Right);
    EXPECT_GT(view->viewToPage(centre).x(), under.x());
    EXPECT_GT(preview.HorizontalBar->value(), barBefore);
    preview.VerticalBar->setValue(preview.VerticalBar->value() + 50);
    EXPECT_NEAR(view->viewToPage(centre).y(), under.y() + 50 / view->zoom(), 1 / view->zoom());

    // The middle button drags the page, measuring or not.
    preview.MeasureButton->click();
    const QPointF before = view->viewToPage(centre);
    const auto mouse = [&](QEvent::Type t, QPointF at, Qt::MouseButtons held) {
        QMouseEvent e(t, at, view->mapToGlobal(at), t == QEvent::MouseMove ? Qt::NoButton : Qt::MiddleButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    mouse(QEvent::MouseButtonPress, centre, Qt::MiddleButton);
    mouse(QEvent::MouseMove, centre + QPointF(-40, 0), Qt::MiddleButton);
    mouse(QEvent::MouseButtonRelease, centre + QPointF(-40, 0), Qt::NoButton);
    EXPECT_NEAR(view->viewToPage(centre).x(), before.x() + 40 / view->zoom(), 1e-6);
    EXPECT_FALSE(view->measureFrom().has_value()) << "the middle button sets no point";

    test::key(view, Qt::Key_0, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(view->zoom(), fitted);

    test::key(view, Qt::Key_Escape);
    EXPECT_FALSE(view->measuring());
    EXPECT_TRUE(preview.isVisible());
    test::key(view, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
}

// While a preview is made the printing window says so, and afterwards it is the printing
// window again.
TEST_F(PreviewWindowTest, ThePrintingWindowSaysAPreviewIsBeingMade)
{
    chooseFiles({test::example("board-top.gbr")});
    QString caption, status;
    ui.onEvents = [&] {
        if (!ui.printingWindow().isVisible()) return;
        caption = ui.printingWindow().windowTitle();
        status = ui.printingWindow().Label1->text();
    };
    window->GerberPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    EXPECT_EQ(caption, QStringLiteral("プレビュー作成中"));
    EXPECT_EQ(status, QStringLiteral("board-top.gbr のプレビューを作成中です"));
    EXPECT_EQ(ui.printingWindow().windowTitle(), QStringLiteral("印刷中"));
}

// "画面の実寸合わせ": the bar dragged to the length of a rule held against the screen gives
// the screen's pixels per inch; true size uses them from then on and the settings keep
// them. A card's width keeps the screen as measured; "システムの値に戻す" forgets it.
TEST_F(PreviewWindowTest, TheScreenMeasuredOnceGivesTrueSize)
{
    chooseFiles({test::example("board-top.gbr")});
    window->GerberPreviewButton->click();
    ASSERT_NE(window->Preview, nullptr);
    TPreview& preview = *window->Preview;
    double cardDpi = 0;
    ui.modalScript = [&](QDialog& d) {
        auto* dialog = qobject_cast<TScreenSize*>(&d);
        ASSERT_NE(dialog, nullptr);
        ScreenBar* bar = dialog->Bar;
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease}) {
            const QPointF at(ScreenBar::kLeft + 400, 20);
            QMouseEvent e(t, at, bar->mapToGlobal(at), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &e);
        }
        EXPECT_EQ(bar->length(), 400);
        dialog->CardButton->click();
        cardDpi = dialog->dpi();
        dialog->RuleButton->click();
        dialog->OkButton->click();
    };
    preview.ScreenSizeButton->click();
    EXPECT_NEAR(cardDpi, 101.6, 0.2);
    ASSERT_NE(model.settingsExtras.find("ScreenDpi"), nullptr);
    EXPECT_EQ(*model.settingsExtras.find("ScreenDpi"), "101.60");
    EXPECT_DOUBLE_EQ(preview.View->screenDpi(), 101.6);
    preview.TrueSizeButton->click();
    EXPECT_DOUBLE_EQ(preview.View->zoom(), 101.6 / 600);
    EXPECT_EQ(preview.ZoomLabel->text(), QStringLiteral("表示 100%"));

    // The next preview starts from the measured screen.
    window->GerberPreviewButton->click();
    EXPECT_DOUBLE_EQ(window->Preview->View->screenDpi(), 101.6);
    ui.modalScript = [](QDialog& d) { qobject_cast<TScreenSize*>(&d)->ResetButton->click(); };
    window->Preview->ScreenSizeButton->click();
    EXPECT_EQ(model.settingsExtras.find("ScreenDpi"), nullptr);
}

TEST(PreviewTexts, ScaleHasAtMostFourDecimalsAndZoomIsAgainstTrueSize)
{
    const struct {
        float scale;
        const char* text;
    } scales[] = {{1.0f, "スケール 1"}, {0.5f, "スケール 0.5"}, {0.9f, "スケール 0.9"}, {0.123456f, "スケール 0.1235"},
                  {2.00004f, "スケール 2"}};
    for (const auto& c : scales) EXPECT_EQ(TPreview::scaleText(c.scale), QString::fromUtf8(c.text)) << c.scale;
    EXPECT_EQ(TPreview::zoomText(1.0), QStringLiteral("表示 100%"));
    EXPECT_EQ(TPreview::zoomText(0.0775), QStringLiteral("表示 7.8%"));
}

}  // namespace
}  // namespace perlido
