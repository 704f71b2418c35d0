// Window tests of the print preview: the pages it shows are the pages printing records,
// running it changes nothing the print job would change, the status bar reads board
// millimetres back under the cursor, and zoom and pan keep the page under the cursor.
#include "TestSupport.h"
#include "WindowTestTools.h"

#include "aperture/ApertureFiles.h"
#include "app/MainModel.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TPreview.h"
#include "platform/RecordingPrinter.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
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

}  // namespace
}  // namespace perlido
