// TPackage: the package window.
#include "app/ui/TPackage.h"

#include "platform/Paths.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace perlido {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Columns of the file tree. ColRow is never set when an item is added; refreshRows writes it for
// every item after each change.
enum Column { ColFile = 0, ColFunction = 1, ColRow = 2, ColReason = 3 };
// Item data: the kind (Gerber or drill) and the index in the package's list.
constexpr int kKindRole = Qt::UserRole;
// Both roles are stored on the ColFile column. Because the package index travels with the item,
// layout() can map any display order back to the package's own lists, however the user has dragged
// or moved rows.
constexpr int kIndexRole = Qt::UserRole + 1;

// An unknown function shows only a dash. A known one shows its short name with the attribute in
// parentheses, and " ネガ" is appended when the layer is negative.
QString functionText(const PackageMember& m)
{
    if (!m.function.known()) return QStringLiteral("－");
    return qs(m.function.shortName() + " (" + m.function.attribute + ")" + (m.function.negative ? " ネガ" : ""));
}

}  // namespace

TPackage::TPackage(const FabPackage& package, QWidget* parent) : QDialog(parent), m_package(package)
{
    setWindowTitle(qs("パッケージを開く - " + fileNamePart(package.path())));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("見つかったファイル（ガーバーファイルは上面から下面の順。"
                                                "ドラッグか ↑↓ で並べ替え、チェックを外すと使いません）:"),
                                 this));
    FileList = new QTreeWidget(this);
    FileList->setColumnCount(4);
    FileList->setHeaderLabels({QStringLiteral("ファイル"), QStringLiteral("機能"), QStringLiteral("行"),
                               QStringLiteral("理由")});
    FileList->setRootIsDecorated(false);
    FileList->setDragDropMode(QAbstractItemView::InternalMove);
    FileList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Each item is marked with kind 0 for Gerber or 1 for drill, plus its package index, and
    // starts checked. ItemIsDropEnabled is removed so an internal drag can only drop between rows,
    // never onto an item as its child; this keeps every item top-level, which is all that
    // moveCurrent, layout and refreshRows walk.
    const auto add = [&](const PackageMember& m, int kind, std::size_t index) {
        auto* item = new QTreeWidgetItem(FileList);
        item->setText(ColFile, qs(m.name));
        item->setText(ColFunction, functionText(m));
        item->setText(ColReason, qs(sourceText(m.source)));
        item->setData(ColFile, kKindRole, kind);
        item->setData(ColFile, kIndexRole, qulonglong(index));
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsDropEnabled);
        item->setCheckState(ColFile, Qt::Checked);
    };
    // Gerber files come first, in package order, followed by the drill files. Drill items can
    // still be dragged among them.
    for (std::size_t i = 0; i < package.gerberFiles().size(); ++i) add(package.gerberFiles()[i], 0, i);
    for (std::size_t i = 0; i < package.drillFiles().size(); ++i) add(package.drillFiles()[i], 1, i);
    layout->addWidget(FileList, 1);

    auto* moves = new QHBoxLayout;
    auto* up = new QPushButton(QStringLiteral("↑"), this);
    auto* down = new QPushButton(QStringLiteral("↓"), this);
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch();
    layout->addLayout(moves);
    MirrorBottom = new QCheckBox(QStringLiteral("下面の層をミラーで印刷する"), this);
    ComposeDrills = new QCheckBox(QStringLiteral("ドリルを銅箔層の上に重ねて印刷する"), this);
    layout->addWidget(MirrorBottom);
    layout->addWidget(ComposeDrills);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveCurrent(+1); });
    // itemChanged fires for a toggled check and also for the setText calls that refreshRows makes
    // itself; the m_refreshing flag stops that from recursing.
    connect(FileList, &QTreeWidget::itemChanged, this, [this] { refreshRows(); });
    // A drag inside the tree reaches the model as rowsMoved, so the row column follows drags as
    // well as the ↑↓ buttons.
    connect(FileList->model(), &QAbstractItemModel::rowsMoved, this, [this] { refreshRows(); });
    resize(720, 420);
    refreshRows();
}

// With no current item, at is -1 and nothing moves; a step past either end is also ignored. For
// example, at 0 with step -1 gives to = -1. The item is taken out and reinserted at the new place,
// then kept current so repeated clicks keep moving the same file.
void TPackage::moveCurrent(int step)
{
    const int at = FileList->indexOfTopLevelItem(FileList->currentItem());
    const int to = at + step;
    if (at < 0 || to < 0 || to >= FileList->topLevelItemCount()) return;
    QTreeWidgetItem* item = FileList->takeTopLevelItem(at);
    FileList->insertTopLevelItem(to, item);
    FileList->setCurrentItem(item);
    refreshRows();
}

// drillTaken starts as one true per package drill file, and only the checks found in the tree
// change it. Gerber entries are appended in display order, so gerberOrder[k] is the package index
// of the k-th Gerber item shown and gerberTaken[k] is its check. The position of drill items is
// not recorded.
PackageLayout TPackage::layout() const
{
    PackageLayout result;
    result.drillTaken.assign(m_package.drillFiles().size(), true);
    for (int i = 0; i < FileList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = FileList->topLevelItem(i);
        const bool taken = item->checkState(ColFile) == Qt::Checked;
        const std::size_t index = item->data(ColFile, kIndexRole).toULongLong();
        if (item->data(ColFile, kKindRole).toInt() == 0) {
            result.gerberOrder.push_back(index);
            result.gerberTaken.push_back(taken);
        } else if (index < result.drillTaken.size()) {
            result.drillTaken[index] = taken;
        }
    }
    result.mirrorBottom = MirrorBottom->isChecked();
    result.composeDrills = ComposeDrills->isChecked();
    return result;
}

void TPackage::refreshRows()
{
    // Setting row texts raises itemChanged, which calls back here; this early return ends that
    // loop.
    if (m_refreshing) return;
    m_refreshing = true;
    const PackageLayout now = layout();
    // layoutRows yields one grid row per entry of gerberOrder, and g counts only Gerber items so
    // it walks that same order. A row of 0, or a missing one, reads "入りません" when the file is
    // checked and a dash when it is unchecked; a drill file reads "ドリル" when checked.
    const std::vector<int> rows = layoutRows(now);
    std::size_t g = 0;
    for (int i = 0; i < FileList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FileList->topLevelItem(i);
        const bool taken = item->checkState(ColFile) == Qt::Checked;
        if (item->data(ColFile, kKindRole).toInt() == 1) {
            item->setText(ColRow, taken ? QStringLiteral("ドリル") : QStringLiteral("－"));
            continue;
        }
        const int row = g < rows.size() ? rows[g] : 0;
        ++g;
        item->setText(ColRow, row > 0 ? QString::number(row) : taken ? QStringLiteral("入りません") : QStringLiteral("－"));
    }
    m_refreshing = false;
}

// The two check boxes start from the caller's layout, but the order and the ticks always start
// from the package as found. The caller's layout is overwritten only when the user presses OK.
bool choosePackageLayout(QWidget* parent, const FabPackage& package, PackageLayout& layout)
{
    TPackage window(package, parent);
    window.MirrorBottom->setChecked(layout.mirrorBottom);
    window.ComposeDrills->setChecked(layout.composeDrills);
    if (window.exec() != QDialog::Accepted) return false;
    layout = window.layout();
    return true;
}

}  // namespace perlido
