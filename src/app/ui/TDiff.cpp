// TDiff: the comparison window.
#include "app/ui/TDiff.h"

#include "job/FabPackage.h"
#include "platform/Paths.h"
#include "platform/qt/QtUi.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace perlido {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Builds the two revision columns, the tolerance box, the two check boxes and the button box. The
// caller's exec returns Accepted only when "比較" is pressed and both sides pass checkSide.
TDiff::TDiff(DesktopUi& ui, QWidget* parent) : QDialog(parent), m_ui(ui)
{
    setWindowTitle(QString::fromUtf8(kCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("比べる 2 つの版（それぞれパッケージ・フォルダ 1 つか、ガーバーファイル）:"),
                                 this));
    auto* sides = new QGridLayout;
    // One table row per side drives the loop below, so both columns get the same widgets. Each row
    // holds the address of the member pointer that the loop fills in.
    const struct {
        Side side;
        const char* caption;
        QListWidget** list;
    } columns[] = {{Side::Old, "旧", &OldList}, {Side::New, "新", &NewList}};
    int column = 0;
    for (const auto& c : columns) {
        sides->addWidget(new QLabel(QString::fromUtf8(c.caption), this), 0, column);
        *c.list = new QListWidget(this);
        (*c.list)->setSelectionMode(QAbstractItemView::ExtendedSelection);
        (*c.list)->setMinimumWidth(280);
        sides->addWidget(*c.list, 1, column);
        auto* buttons = new QHBoxLayout;
        auto* files = new QPushButton(QStringLiteral("ファイル追加..."), this);
        auto* folder = new QPushButton(QStringLiteral("フォルダ・パッケージ..."), this);
        auto* remove = new QPushButton(QStringLiteral("削除"), this);
        // The object names join the side's caption with "Files" or "Remove", so each side's
        // buttons can be found by name. The folder button gets no name.
        files->setObjectName(QString::fromUtf8(c.caption) + QStringLiteral("Files"));
        remove->setObjectName(QString::fromUtf8(c.caption) + QStringLiteral("Remove"));
        buttons->addWidget(files);
        buttons->addWidget(folder);
        buttons->addWidget(remove);
        sides->addLayout(buttons, 2, column);
        // The side is copied out of the row because the lambdas outlive the loop and the local
        // table. They must capture a value, not the row.
        const Side side = c.side;
        connect(files, &QPushButton::clicked, this, [this, side] { addFiles(side); });
        connect(folder, &QPushButton::clicked, this, [this, side] { addFolder(side); });
        connect(remove, &QPushButton::clicked, this, [this, side] { removeSelected(side); });
        ++column;
    }
    // The stretch factor 1 gives the two lists all the spare height of the window.
    layout->addLayout(sides, 1);

    auto* tolerance = new QHBoxLayout;
    tolerance->addWidget(new QLabel(QStringLiteral("許容（もう一方の縁からこのピクセル数以内の変更は数えない）:"), this));
    Tolerance = new QSpinBox(this);
    // QSpinBox clamps to 0 through 100. setOptions with a tolerance of 150 therefore shows 100,
    // and options() then returns 100.
    Tolerance->setRange(0, 100);
    Tolerance->setSuffix(QStringLiteral(" ピクセル"));
    tolerance->addWidget(Tolerance);
    tolerance->addStretch();
    layout->addLayout(tolerance);
    DiffPages = new QCheckBox(QStringLiteral("単色のページ「旧 − 新」「新 − 旧」も作る"), this);
    AllLayers = new QCheckBox(QStringLiteral("同一の層も表示する"), this);
    layout->addWidget(DiffPages);
    layout->addWidget(AllLayers);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("比較"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    layout->addWidget(buttons);
    // The old side is checked first, and && stops at the first failure. So at most one warning
    // shows per press, and the dialog stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (checkSide(Side::Old) && checkSide(Side::New)) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Returns the full paths kept under Qt::UserRole, not the shown text, which is only the file name.
std::vector<std::string> TDiff::files(Side side) const
{
    std::vector<std::string> result;
    const QListWidget* l = list(side);
    for (int i = 0; i < l->count(); ++i) result.push_back(l->item(i)->data(Qt::UserRole).toString().toStdString());
    return result;
}

// Clears the list, then shows each path's file name, with the full path stored in UserRole and in
// the tool tip. An empty vector leaves the side empty.
void TDiff::setFiles(Side side, const std::vector<std::string>& files)
{
    QListWidget* l = list(side);
    l->clear();
    for (const std::string& f : files) {
        auto* item = new QListWidgetItem(qs(fileNamePart(f)), l);
        item->setData(Qt::UserRole, qs(f));
        item->setToolTip(qs(f));
    }
}

// Only tolerance, diffPages and allLayers come from the widgets; every other DiffOptions field
// keeps its default.
DiffOptions TDiff::options() const
{
    DiffOptions o;
    o.tolerance = Tolerance->value();
    o.diffPages = DiffPages->isChecked();
    o.allLayers = AllLayers->isChecked();
    return o;
}

void TDiff::setOptions(const DiffOptions& o)
{
    Tolerance->setValue(o.tolerance);
    DiffPages->setChecked(o.diffPages);
    AllLayers->setChecked(o.allLayers);
}

// The picked files are appended to what the side already holds; duplicates are not filtered. A
// cancelled dialog adds nothing, and the list is rewritten unchanged.
void TDiff::addFiles(Side side)
{
    FileDialogRequest request;
    request.title = side == Side::Old ? "旧の版のファイル" : "新の版のファイル";
    request.kind = FileKind::Gerber;
    std::vector<std::string> current = files(side);
    for (const std::string& f : m_ui.openFilesDialog(request)) current.push_back(f);
    setFiles(side, current);
}

// A chosen folder replaces the whole side, since checkSide refuses a package that stands beside
// other entries. A cancelled dialog returns an empty string and leaves the list alone.
void TDiff::addFolder(Side side)
{
    const QString folder = QFileDialog::getExistingDirectory(this, side == Side::Old ? QStringLiteral("旧の版のフォルダ")
                                                                                     : QStringLiteral("新の版のフォルダ"));
    if (!folder.isEmpty()) setFiles(side, {folder.toStdString()});
}

void TDiff::removeSelected(Side side)
{
    // Deleting a QListWidgetItem takes it out of its list. The loop walks the list that
    // selectedItems returned, so the deletions do not disturb the iteration.
    for (QListWidgetItem* item : list(side)->selectedItems()) delete item;
}

// Warns and returns false for an empty side, or for a side of several entries where any entry is a
// package. One entry alone passes whether it is a package or a single file.
bool TDiff::checkSide(Side side)
{
    const std::vector<std::string> f = files(side);
    const char* name = side == Side::Old ? "旧" : "新";
    if (f.empty()) {
        m_ui.messageDlg(std::string(name) + "の版のファイルを選んで下さい", MsgType::Warning, MsgButtons::Ok);
        return false;
    }
    // With two or more entries, the first package met is named in the warning, and the rest are
    // not examined.
    if (f.size() > 1)
        for (const std::string& path : f)
            if (FabPackage::isPackage(path)) {
                m_ui.messageDlg(std::string(name) + "の版: パッケージ（フォルダ、.zip、.gbrjob）はほかのファイルと一緒に比べられません: " +
                                    fileNamePart(path),
                                MsgType::Warning, MsgButtons::Ok);
                return false;
            }
    return true;
}

}  // namespace perlido
