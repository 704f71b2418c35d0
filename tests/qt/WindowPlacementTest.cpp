// Where windows open and how wide the pickers are: every window inside the screen's usable
// area, and each picker wide enough for its caption.
#include "platform/qt/widgets/OnScreen.h"
#include "platform/qt/widgets/TSel.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <gtest/gtest.h>

#include <algorithm>

using namespace perlido;

TEST(WindowPlacement, FramesAreMovedInsideTheArea)
{
    const QRect area(0, 30, 1600, 970);  // a panel across the top
    struct Case {
        const char* name;
        QRect frame;
        QPoint topLeft;
    } cases[] = {
        {"inside stays", QRect(100, 100, 400, 300), QPoint(100, 100)},
        {"off the right and bottom", QRect(1500, 900, 400, 300), QPoint(1200, 700)},
        {"off the left and under the panel", QRect(-50, 0, 400, 300), QPoint(0, 30)},
        {"larger than the area: its title bar in view", QRect(200, 200, 2000, 1200), QPoint(0, 30)},
    };
    for (const Case& c : cases) {
        const QRect r = keptInside(c.frame, area);
        EXPECT_EQ(r.topLeft(), c.topLeft) << c.name;
        EXPECT_EQ(r.size(), c.frame.size()) << c.name;
    }
}

TEST(WindowPlacement, AShownWindowIsMovedOntoTheScreen)
{
    OnScreenGuard::install();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.resize(200, 100);
    dialog.move(area.right() + 500, area.bottom() + 500);
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y();

    // A resizable window larger than the screen is made to fit it.
    QDialog large;
    large.resize(area.width() + 300, area.height() + 300);
    large.show();
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(large.frameGeometry()));
}

TEST(WindowPlacement, PickersAreWideEnoughForTheirCaption)
{
    std::string result;
    TSel picker("形状の選択", {" ", "丸"}, result);
    const int caption = picker.fontMetrics().horizontalAdvance(QStringLiteral("形状の選択"));
    EXPECT_GE(picker.width(), caption + 100);
    EXPECT_EQ(picker.ListBox1->width(), picker.width() - 4);
    // A short caption keeps the list's own width; a caption changed later widens it.
    TSel narrow("式", {"＋", "－"}, result);
    EXPECT_LE(narrow.width(), std::max(96, narrow.fontMetrics().horizontalAdvance(QStringLiteral("式")) + 110));
    narrow.setCaption("単独出力とミラーの選択");
    EXPECT_GT(narrow.width(), 96);
}
