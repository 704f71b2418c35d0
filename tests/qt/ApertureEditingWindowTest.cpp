// The aperture table window's cell editing: grid clicks open the shape picker and the size
// input, typed keys pass the size box's filter, and the grid keeps no selection.
#include "TestSupport.h"
#include "WindowTestTools.h"
#include "aperture/ui/TAptbl.h"
#include "aperture/ui/TMacro.h"
#include "render/MacroPreview.h"
#include "aperture/ui/TSizeIn.h"
#include "platform/qt/widgets/TSel.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

#include <filesystem>

using namespace perlido;
using perlido::test::TestUi;

TEST(ApertureEditingWindow, ShapeThenSizeThroughThePickers)
{
    ApertureTable table;
    table.setShape(1, "丸");
    table.setSize(1, "0.5");
    TestUi ui;
    TAptbl window(table, ui, drawMacroPreview);
    window.show();
    std::vector<std::string> seen;
    ui.modalScript = [&](QDialog& dialog) {
        if (auto* picker = dynamic_cast<TSel*>(&dialog)) {
            seen.push_back(picker->windowTitle().toStdString());
            EXPECT_EQ(picker->ListBox1->count(), 13);
            picker->choose(3);  // 長方形
        } else if (auto* size = dynamic_cast<TSizeIn*>(&dialog)) {
            seen.push_back(size->windowTitle().toStdString());
            EXPECT_EQ(size->Label2->text().toStdString(), "D10");
            EXPECT_EQ(size->Edit1->text().toStdString(), "0.5");
            size->Edit1->clear();
            test::type(size->Edit1, QStringLiteral("1X.2 -0.8"));  // "X" and the blank are discarded
            test::key(size->Edit1, Qt::Key_Return, QStringLiteral("\r"));
        }
    };
    // A click on the shape cell of D10.
    QWidget* cells = window.StringGrid1->viewport();
    const QPoint at = window.StringGrid1->visualRect(window.StringGrid1->model()->index(0, 2)).center();
    test::pressAt(cells, at);
    test::pressAt(cells, at, QEvent::MouseButtonRelease);
    EXPECT_EQ(seen, (std::vector<std::string>{"形状の選択", "アパーチャサイズ入力"}));
    EXPECT_EQ(table.shape(1), "長方形");
    EXPECT_EQ(table.size(1), "1.2-0.8");
    EXPECT_FALSE(window.StringGrid1->selectionModel()->currentIndex().isValid());
    EXPECT_FALSE(window.StringGrid1->selectionModel()->hasSelection());
    EXPECT_EQ(window.StringGrid1->model()->index(0, 3).data().toString().toStdString(), "1.2-0.8");
}

TEST(ApertureEditingWindow, CancelEscapeAndLockedRows)
{
    ApertureTable table;
    table.setShape(2, "丸");
    table.setSize(2, "0.5");
    table.setShape(3, "カスタム");
    TestUi ui;
    TAptbl window(table, ui, drawMacroPreview);
    window.show();

    ui.modalScript = [&](QDialog& dialog) {
        auto& size = dynamic_cast<TSizeIn&>(dialog);
        size.Edit1->setText(QStringLiteral("9"));
        size.Button2->click();  // キャンセル
    };
    window.CellSel(3, 2);
    EXPECT_EQ(table.size(2), "0.5");

    ui.modalScript = [&](QDialog& dialog) {
        auto& size = dynamic_cast<TSizeIn&>(dialog);
        size.Edit1->setText(QStringLiteral("9"));
        // left open: the test Ui closes it by its close box
    };
    window.CellSel(3, 2);
    EXPECT_EQ(table.size(2), "9");

    ui.modalsShown.clear();
    window.CellSel(2, 3);
    window.CellSel(3, 3);
    window.CellSel(0, 2);
    EXPECT_TRUE(ui.modalsShown.empty());
}

TEST(ApertureEditingWindow, MacroLabelOpensThePreviewFittedToTheWindow)
{
    ApertureTable table;
    table.putMacroLine(1, "THERM1");
    table.putMacroLine(2, "1,1,1.0,0,0");
    table.putMacroLine(3, "1,0,0.5,0,0");
    table.putMacroLine(4, "END");
    table.putMacroLine(5, "BIG");  // a disc of 10 mm: seven times that overflows the window
    table.putMacroLine(6, "1,1,10,0,0");
    table.putMacroLine(7, "END");
    table.setShape(6, "Macro 1");
    table.setShape(7, "Macro 5");
    TestUi ui;
    TAptbl window(table, ui, drawMacroPreview);
    window.show();

    struct Seen {
        std::string title;
        QImage picture;
        double magnification = 0;
    };
    std::vector<Seen> seen;
    ui.modalScript = [&](QDialog& dialog) {
        auto& preview = dynamic_cast<TMacro&>(dialog);
        seen.push_back({preview.windowTitle().toStdString(), preview.Image1->pixmap().toImage(), preview.magnification()});
    };
    window.CellSel(1, 6);
    window.CellSel(1, 7);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "マクロアパーチャ形状 - THERM1");
    EXPECT_EQ(seen[1].title, "マクロアパーチャ形状 - BIG");
    EXPECT_GT(seen[0].magnification, 7.0) << "a small shape is enlarged";
    EXPECT_LT(seen[1].magnification, 7.0) << "a large one reduced";
    EXPECT_NEAR(seen[0].magnification / seen[1].magnification, 10.0, 1.0) << "both fill the same room";

    for (const Seen& s : seen) {
        const QImage& p = s.picture;
        const int cx = p.width() / 2, cy = p.height() / 2;
        // The disc's rim: the first black pixel from the left on the middle row, inside the
        // margin and near it.
        int rim = 0;
        while (rim < cx && p.pixelColor(rim, cy) != QColor(Qt::black)) ++rim;
        EXPECT_GE(rim, 4) << s.title;
        EXPECT_LT(rim, cx / 2) << s.title;
        EXPECT_EQ(p.pixelColor(cx + (cx - rim) * 3 / 4, cy), QColor(Qt::black)) << s.title;
    }
    // The exposure-off hole of THERM1 at the centre.
    EXPECT_EQ(seen[0].picture.pixelColor(seen[0].picture.width() / 2, seen[0].picture.height() / 2), QColor(Qt::white));
    EXPECT_TRUE(window.Macro->Image1->pixmap().isNull());  // emptied on closing
    EXPECT_EQ(TMacro::scaleText(12.345).toStdString(), "表示倍率 12.3 倍（画面上の大きさ / 実寸）");

    // The label of a row without a macro opens nothing.
    ui.modalsShown.clear();
    window.CellSel(1, 8);
    EXPECT_TRUE(ui.modalsShown.empty());
}

// The size input shows the form of the size for the row's shape beside its box.
TEST(ApertureEditingWindow, SizeInputShowsTheFormOfTheShapesSize)
{
    ApertureTable table;
    table.setShape(1, "長方形");
    table.setShape(2, "サーマル×");
    table.setShape(3, "Macro 1");
    TestUi ui;
    TAptbl window(table, ui, drawMacroPreview);
    std::vector<std::string> hints;
    ui.modalScript = [&](QDialog& dialog) {
        auto& size = dynamic_cast<TSizeIn&>(dialog);
        hints.push_back(size.FormHint->text().toStdString());
        EXPECT_LE(size.FormHint->geometry().right(), size.width()) << "the form fits the window";
        EXPECT_GE(size.FormHint->x(), size.Edit1->geometry().right()) << "beside the box";
    };
    for (int row : {1, 2, 3}) window.CellSel(3, row);
    EXPECT_EQ(hints, (std::vector<std::string>{"幅-高さ　例 1.2-0.8", "外径-内径[-隙間]　例 2-1.2-0.3", ""}));
}

// OK on a size that does not fit the shape's form says what is wrong and keeps the window.
TEST(ApertureEditingWindow, SizeThatDoesNotFitTheFormIsRefusedOnOk)
{
    ApertureTable table;
    table.setShape(1, "長方形");
    table.setSize(1, "1-1");
    TestUi ui;
    TAptbl window(table, ui, drawMacroPreview);
    window.show();
    bool stayedOpen = false;
    ui.modalScript = [&](QDialog& dialog) {
        auto& size = dynamic_cast<TSizeIn&>(dialog);
        size.Edit1->clear();
        test::type(size.Edit1, QStringLiteral("1.2x0.8"));  // the "x" does not pass the filter
        test::key(size.Edit1, Qt::Key_Return, QStringLiteral("\r"));
        stayedOpen = size.isVisible();
        size.Edit1->setText(QStringLiteral("1.2-0.8"));
        size.Button1->click();
    };
    window.CellSel(3, 1);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("「1.20.8」は数値として読めません"), std::string::npos) << ui.messages[0];
    EXPECT_EQ(table.size(1), "1.2-0.8");
}

// Cell edits mark the table as unsaved; loading, importing or quitting asks first.
TEST(ApertureEditingWindow, UnsavedEditsAreMarkedAndAskedAboutBeforeTheyAreDropped)
{
    test::TempDir dir;
    ApertureTable table;
    table.setFileField("/t/board.apt");
    table.setShape(1, "丸");
    table.setSize(1, "0.5");
    TestUi ui;
    TAptbl window(table, ui, drawMacroPreview);
    window.show();
    auto editRow1 = [&](const char* size) {
        ui.modalScript = [size](QDialog& dialog) {
            auto& input = dynamic_cast<TSizeIn&>(dialog);
            input.Edit1->setText(QString::fromUtf8(size));
            input.Button1->click();
        };
        window.CellSel(3, 1);
        ui.modalScript = nullptr;
    };

    editRow1("0.5");  // the same size again: nothing changed
    EXPECT_FALSE(window.edited());
    EXPECT_FALSE(window.EditedMark->isVisible());
    editRow1("0.6");
    EXPECT_TRUE(window.edited());
    EXPECT_TRUE(window.EditedMark->isVisible());
    EXPECT_EQ(window.Edit1->text().toStdString(), "/t/board.apt") << "the field's text stays";

    // キャンセル: no dialog, the edits stay.
    ui.answers = {MsgResult::Cancel};
    window.loadTable();
    EXPECT_EQ(ui.messages.back(), "アパーチャテーブル「board.apt」の変更を保存しますか？");
    EXPECT_EQ(ui.messageTypes.back(), MsgType::Confirmation);
    EXPECT_TRUE(ui.requests.empty());
    EXPECT_EQ(table.size(1), "0.6");

    // はい with the save cancelled: nothing is loaded either.
    ui.answers = {MsgResult::Yes};
    window.importGapFile();
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests.back().title, "ｱﾊﾟｰﾁｬﾃｰﾌﾞﾙの保存");
    EXPECT_TRUE(window.edited());

    // はい: saved, then the GAP dialog opens.
    ui.answers = {MsgResult::Yes};
    ui.saveAnswers.push_back(dir.file("edited.apt"));
    window.importGapFile();
    EXPECT_TRUE(std::filesystem::exists(dir.file("edited.apt")));
    EXPECT_FALSE(window.edited());
    EXPECT_FALSE(window.EditedMark->isVisible());
    EXPECT_EQ(ui.requests.back().title, "GAPﾌｧｲﾙの選択");

    // いいえ: the edits are dropped and the table dialog opens.
    editRow1("0.7");
    ui.answers = {MsgResult::No};
    const std::size_t asked = ui.messages.size();
    window.loadTable();
    EXPECT_EQ(ui.messages.size(), asked + 1);
    EXPECT_EQ(ui.requests.back().title, "ｱﾊﾟｰﾁｬﾃｰﾌﾞﾙの選択");
    EXPECT_FALSE(window.edited());
}
