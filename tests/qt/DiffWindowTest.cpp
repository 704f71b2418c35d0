// Window tests of "比較...": the comparison window's two lists run the comparison into the
// preview, whose pages carry the board mapping and both files' points for measuring;
// identical revisions open no preview and say so.
#include "TestSupport.h"
#include "WindowTestTools.h"

#include "app/MainModel.h"
#include "app/ui/TDiff.h"
#include "app/ui/TMainForm.h"
#include "app/ui/TPreview.h"
#include "gerber/Coordinates.h"
#include "platform/RecordingPrinter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace perlido {
namespace {

using test::TempDir;
using test::TestUi;

struct DiffWindowTest : ::testing::Test {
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
        window->show();
    }
    // Presses "比較...", puts the files into the window's lists through its buttons and
    // presses "比較" in it.
    void compare(const std::vector<std::string>& oldFiles, const std::vector<std::string>& newFiles)
    {
        ui.filesAnswers.push_back(oldFiles);
        ui.filesAnswers.push_back(newFiles);
        ui.modalScript = [](QDialog& dialog) {
            auto& diff = dynamic_cast<TDiff&>(dialog);
            diff.findChild<QPushButton*>(QStringLiteral("旧Files"))->click();
            diff.findChild<QPushButton*>(QStringLiteral("新Files"))->click();
            diff.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        };
        window->DiffButton->click();
        ui.modalScript = nullptr;
    }
    static void click(QWidget* w, QPointF at)
    {
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, w->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    }
};

TEST_F(DiffWindowTest, TheRevisionOpensInThePreviewAndMeasuresOnItsPages)
{
    const std::string oldCopper = test::fixture("diff/old/board-F_Cu.gbr");
    const std::string newCopper = test::fixture("diff/new/board-F_Cu.gbr");
    compare({oldCopper, test::fixture("diff/old/board-F_Mask.gbr")},
            {newCopper, test::fixture("diff/new/board-F_Mask.gbr")});
    ASSERT_NE(window->Preview, nullptr) << (ui.messages.empty() ? "" : ui.messages.back());
    TPreview& preview = *window->Preview;
    // The copper page, the mask page, the list.
    ASSERT_EQ(preview.pageCount(), 3);
    EXPECT_EQ(preview.page(0).document->title, "比較 F.Cu");
    EXPECT_EQ(preview.page(2).document->title, "比較の一覧");
    ASSERT_TRUE(preview.page(0).mapping.has_value());
    EXPECT_FALSE(preview.page(2).mapping.has_value());
    ASSERT_NE(preview.page(0).snaps, nullptr);

    // Measuring from the removed pad (old file) to the new via (new file): both snap to
    // the files' own points, 10 mm across and 3 mm down.
    preview.resize(900, 700);
    preview.showPage(0);
    QApplication::processEvents();
    PageView* view = preview.View;
    const DeviceMapping& m = *preview.page(0).mapping;
    preview.MeasureButton->click();
    ASSERT_TRUE(view->measuring());
    for (auto [x, y] : {std::pair{20.0, 25.0}, std::pair{30.0, 22.0}}) {
        const Point p = boardToDevice(m, x, y);
        click(view, view->pageToView(QPointF(p.x + 2, p.y + 1)));
    }
    const QRegularExpression re(QStringLiteral("距離 ([0-9.]+) mm +ΔX (-?[0-9.]+) mm +ΔY (-?[0-9.]+) mm"));
    const auto match = re.match(preview.MeasureLabel->text());
    ASSERT_TRUE(match.hasMatch()) << preview.MeasureLabel->text().toStdString();
    EXPECT_EQ(match.captured(2), QStringLiteral("10.000"));
    EXPECT_EQ(match.captured(3), QStringLiteral("-3.000"));

    // The window offers the same files next time.
    EXPECT_EQ(window->diffOldFiles.front(), oldCopper);
    EXPECT_EQ(window->diffNewFiles.front(), newCopper);
}

TEST_F(DiffWindowTest, TheStackedViewSwitchesBetweenTheRevisionsLayers)
{
    compare({test::fixture("diff/old/board-F_Cu.gbr"), test::fixture("diff/old/board-F_Mask.gbr")},
            {test::fixture("diff/new/board-F_Cu.gbr"), test::fixture("diff/new/board-F_Mask.gbr")});
    ASSERT_NE(window->Preview, nullptr) << (ui.messages.empty() ? "" : ui.messages.back());
    TPreview& preview = *window->Preview;
    // The stacked view is of the layers, not of the printed pages, which stay as they were.
    ASSERT_EQ(preview.pageCount(), 3);
    ASSERT_TRUE(preview.hasRevisions());
    ASSERT_EQ(preview.stackChecks().size(), 2u);
    EXPECT_EQ(preview.stackChecks()[0]->text(), QStringLiteral("F.Cu"));
    preview.resize(900, 700);
    preview.showPage(0);
    preview.StackButton->click();
    ASSERT_TRUE(preview.View->stacked());
    EXPECT_TRUE(preview.stackShowsNew());
    EXPECT_EQ(preview.View->stackTitle().rfind("新版 board-F_Cu.gbr", 0), 0u) << preview.View->stackTitle();

    // A page pixel to a screen pixel, about the middle of the removed pad and the new via.
    PageView* view = preview.View;
    const DeviceMapping& m = *preview.page(0).mapping;
    const auto at = [&](double x, double y) {
        const Point p = boardToDevice(m, x, y);
        return view->pageToView(QPointF(p.x, p.y));
    };
    view->zoomAbout(at(25, 23.5), 1 / view->zoom());
    QApplication::processEvents();
    const auto colourAt = [&](double x, double y) { return view->grab().toImage().pixelColor(at(x, y).toPoint()); };
    struct Picture {
        QColor pad, via, corner;
    };
    const auto picture = [&] { return Picture{colourAt(20, 25), colourAt(30, 22), colourAt(35, 25)}; };

    const Picture newer = picture();
    EXPECT_NE(newer.via, PageView::stackPaper());
    // "旧版" clicked: the old copper's pad is back, the via gone; the corner pad's middle is
    // in both.
    click(preview.OldRevisionButton, QPointF(5, preview.OldRevisionButton->height() / 2.0));
    ASSERT_FALSE(preview.stackShowsNew());
    EXPECT_EQ(view->stackTitle().rfind("旧版 board-F_Cu.gbr", 0), 0u) << view->stackTitle();
    const Picture older = picture();
    EXPECT_EQ(older.via, PageView::stackPaper());
    EXPECT_NE(older.pad, newer.pad);
    EXPECT_EQ(older.corner, newer.corner);
    EXPECT_NE(older.corner, PageView::stackPaper());

    // A layer unchecked leaves the stack in either revision.
    preview.setStackRevision(true);
    preview.stackChecks()[0]->click();
    EXPECT_EQ(colourAt(30, 22), PageView::stackPaper());
}

TEST_F(DiffWindowTest, IdenticalRevisionsOpenNoPreviewAndSaySo)
{
    const std::string copper = test::fixture("diff/old/board-F_Cu.gbr");
    compare({copper}, {copper});
    EXPECT_EQ(window->Preview, nullptr);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().find("同じ"), std::string::npos) << ui.messages.back();

    // The window offers the files of last time; a side emptied by "削除" is told and the
    // window stays open for it.
    ui.messages.clear();
    ui.modalScript = [](QDialog& dialog) {
        auto& diff = dynamic_cast<TDiff&>(dialog);
        EXPECT_EQ(diff.OldList->count(), 1);
        diff.OldList->selectAll();
        diff.findChild<QPushButton*>(QStringLiteral("旧Remove"))->click();
        EXPECT_EQ(diff.OldList->count(), 0);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        EXPECT_TRUE(dialog.isVisible());
    };
    window->DiffButton->click();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.front().find("旧の版のファイル"), std::string::npos);
}

}  // namespace
}  // namespace perlido
