// How wide the pickers are: each wide enough for its caption.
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
