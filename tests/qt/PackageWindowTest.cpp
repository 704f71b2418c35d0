// The package window: what it shows of a package, and the layout the user makes of it by
// reordering, unticking and the two check boxes.
#include "TestSupport.h"

#include "app/ui/TPackage.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace perlido;

TEST(PackageWindowTest, ReorderAndUntickChangeTheRowsAndTheLayout)
{
    FabPackage package(test::fixture("packages/kicad-board"));
    TPackage window(package);
    QTreeWidget* list = window.FileList;
    ASSERT_EQ(list->topLevelItemCount(), 9);  // 7 Gerber files, 2 drill files
    EXPECT_EQ(list->topLevelItem(3)->text(1).toStdString(), "F.Cu (Copper,L1,Top)");
    EXPECT_EQ(list->topLevelItem(3)->text(2).toStdString(), "4");
    EXPECT_EQ(list->topLevelItem(0)->text(3).toStdString(), "ジョブファイル");
    EXPECT_EQ(list->topLevelItem(8)->text(2).toStdString(), "ドリル");

    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);  // the paste layer
    EXPECT_EQ(list->topLevelItem(0)->text(2).toStdString(), "－");
    EXPECT_EQ(list->topLevelItem(3)->text(2).toStdString(), "3");
    list->setCurrentItem(list->topLevelItem(4));  // B.Cu one place up
    window.moveCurrent(-1);
    window.MirrorBottom->setChecked(true);

    const PackageLayout layout = window.layout();
    EXPECT_EQ(layout.gerberOrder, (std::vector<std::size_t>{0, 1, 2, 4, 3, 5, 6}));
    EXPECT_EQ(layout.gerberTaken[0], false);
    EXPECT_TRUE(layout.mirrorBottom);
    EXPECT_FALSE(layout.composeDrills);
    EXPECT_EQ(list->topLevelItem(3)->text(2).toStdString(), "3");  // B.Cu now in row 3
}
