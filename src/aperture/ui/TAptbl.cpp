// TAptbl: layout of the aperture table window and its load and save buttons.
#include "aperture/ui/TAptbl.h"

#include "aperture/ApertureFiles.h"
#include "aperture/GapImport.h"
#include "aperture/TablePrintout.h"
#include "aperture/ui/TMacro.h"
#include "aperture/ui/TSizeIn.h"
#include "platform/qt/widgets/TSel.h"
#include "platform/qt/widgets/Widgets.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/qt/OutputPrinters.h"
#include "platform/qt/QtUi.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace perlido {

namespace {


// The grid's pixel size; kGridWidth also places the buttons and picks the column widths in
// FormShow.
constexpr int kGridWidth = 297;
constexpr int kGridHeight = 324;
constexpr int kRowHeight = 19;

// Shows a command's failure as the run-time shows it.
void showFailure(DesktopUi& ui, const PerlidoError& e)
{
    // The error's context, when it has one, goes on a line of its own below the message.
    std::string text = e.what();
    if (!e.context().empty()) text += "\n" + e.context();
    ui.messageDlg(text, MsgType::Error, MsgButtons::Ok);
}

}  // namespace

// ---------------------------------------------------------------- ApertureGridModel

const char* const ApertureGridModel::kHeaders[4] = {"番号", "Dｺｰﾄﾞ", "      形  状", "      サイズ(mm)"};

int ApertureGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, always 990, whether or not they are filled.
    return parent.isValid() ? 0 : ApertureTable::kRowCount;
}

int ApertureGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

// Every call reads the table afresh; the model holds no copy, so a reset is enough to show a
// change.
QVariant ApertureGridModel::data(const QModelIndex& index, int role) const
{
    // Model row i is table row i + 1; the header row is the view's fixed header.
    const int row = index.row() + 1;
    const int column = index.column();
    // Column 0 takes the button colour so that the row numbers look like a fixed column.
    if (role == Qt::BackgroundRole && column == 0) return QGuiApplication::palette().button();
    if (role != Qt::DisplayRole) return {};
    switch (column) {
    case 0: return QString::number(row);
    case 1: return qs(m_table.label(row));
    case 2: return qs(m_table.shape(row));
    case 3: return qs(m_table.size(row));
    }
    return {};
}

QVariant ApertureGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the column headers are answered; the vertical header is hidden.
    if (orientation != Qt::Horizontal || section < 0 || section >= 4) return {};
    if (role == Qt::DisplayRole) return qs(kHeaders[section]);
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void ApertureGridModel::refresh()
{
    // An empty reset makes the view read every cell again from the table.
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------- TAptbl

TAptbl::TAptbl(ApertureTable& table, DesktopUi& ui, MacroPreviewPainter painter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_table(table), m_ui(ui), m_painter(painter), m_model(new ApertureGridModel(table, this))
{
    setModal(true);
    setFixedSize(435, 442);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 4, 419, 392);
    Label1 = new QLabel(QStringLiteral("アパーチャテーブル："), GroupBox1);
    Label1->setGeometry(12, 18, 110, 20);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setGeometry(124, 16, 249, 22);
    // Read-only: the field changes only through load, save and GAP import.
    Edit1->setReadOnly(true);
    // The field's text feeds the printout, so the unsaved mark is a label of its own.
    EditedMark = new QLabel(QStringLiteral("*"), GroupBox1);
    EditedMark->setGeometry(377, 16, 12, 22);
    EditedMark->setToolTip(QStringLiteral("変更が保存されていません"));
    QFont bold = EditedMark->font();
    bold.setBold(true);
    EditedMark->setFont(bold);
    EditedMark->hide();

    StringGrid1 = new QTableView(GroupBox1);
    StringGrid1->setGeometry(12, 50, kGridWidth, kGridHeight);
    StringGrid1->setModel(m_model);
    // The header row stays in place while the 990 rows scroll under it.
    StringGrid1->horizontalHeader()->setFixedHeight(kRowHeight + 1);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    // Qt draws the grid line inside a row, so each row is one pixel taller than its text.
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight + 1);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A selected cell opens its window at once and is then let go: no cell stays selected.
    StringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setWordWrap(false);
    StringGrid1->setItemDelegate(new GridCellDelegate(StringGrid1));

    // The buttons start 12 pixels right of the grid: 12 + 297 + 12 = 321.
    const int bx = 12 + kGridWidth + 12;
    auto button = [this, bx](const char* caption, int y) {
        auto* b = new QPushButton(QString::fromUtf8(caption), GroupBox1);
        b->setGeometry(bx, y, 86, 25);
        // Kept from becoming the default button on focus, so that Enter does not press it.
        b->setAutoDefault(false);
        return b;
    };
    Button14 = button("ロード", 50);
    Button20 = button("セーブ", 84);
    Button15 = button("テーブル印刷", 138);
    Button16 = button("GAPの取込", 172);
    Button1 = new QPushButton(QStringLiteral("閉じる"), this);
    // (435 - 86) / 2 = 174 centres the close button across the window.
    Button1->setGeometry((435 - 86) / 2, 406, 86, 25);
    Button1->setAutoDefault(false);

    connect(Button14, &QPushButton::clicked, this, [this] { loadTable(); });
    connect(Button20, &QPushButton::clicked, this, [this] { saveTable(); });
    connect(Button15, &QPushButton::clicked, this, [this] { printTableList(); });
    connect(Button16, &QPushButton::clicked, this, [this] { importGapFile(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Selecting a cell by mouse or keyboard runs CellSel; the grid's selection never stays.
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The grid's row i is table row i + 1; the column goes to CellSel unchanged, 0 ...
                // 3.
                if (current.isValid()) CellSel(current.column(), current.row() + 1);
            });

    // The picker writes the chosen entry into m_result, which pickShape reads after the modal run.
    Shape = new TSel(kShapePickerCaption, shapePickerEntries(), m_result, this);
    SizeIn = new TSizeIn(this);
    Macro = new TMacro(m_table, m_ui, m_painter, this);
    refresh();
}

void TAptbl::CellSel(int column, int row)
{
    // A cell selected again while its windows are still open is ignored.
    if (m_inCellSel) return;
    m_inCellSel = true;
    const bool valid = ApertureTable::validRow(row);
    // Taken before the windows open, so that the edited mark is set only when shape or size really
    // changed; reopening a cell and closing it with the same texts leaves the mark as it was.
    const std::string shape = valid ? m_table.shape(row) : std::string();
    const std::string size = valid ? m_table.size(row) : std::string();
    cellSel(m_table, *this, column, row);
    if (valid && (m_table.shape(row) != shape || m_table.size(row) != size)) setEdited(true);
    m_result.clear();
    // Clearing the current cell lets the same cell be selected, and so handled, again.
    StringGrid1->selectionModel()->clear();
    m_inCellSel = false;
    refresh();
    Button1->setFocus();
}

std::optional<std::string> TAptbl::pickShape()
{
    m_result.clear();
    m_ui.execModal(*Shape);
    std::optional<std::string> result;
    // An empty m_result means the picker closed with no choice; the blank entry is " ", not empty,
    // so it comes back as a choice.
    if (!m_result.empty()) result = m_result;
    m_result.clear();
    return result;
}

SizeInput::Closed TAptbl::editSize(SizeInput& input) { return SizeIn->run(input, m_ui); }

void TAptbl::showMacroPreview(int row) { Macro->showRow(row); }

void TAptbl::showEvent(QShowEvent* event)
{
    // FormShow runs before the base class shows the window, so labels and column widths are
    // already set when it appears; with no primary screen the window is not moved.
    FormShow();
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TAptbl::FormShow()
{
    // Every label written by a GAP import is replaced by "D" + (r + 9) each time the window is
    // shown.
    m_table.resetLabels();
    static const int kWide[4] = {38, 46, 109, 150};
    static const int kNarrow[4] = {28, 36, 87, 122};
    // Each width gets one pixel more for the grid line, as the rows do; the narrow set then totals
    // 277 pixels and the wide set 347.
    const int* widths = StringGrid1->width() > kGridWidth ? kWide : kNarrow;
    for (int c = 0; c < 4; ++c) StringGrid1->setColumnWidth(c, widths[c] + 1);
    refresh();
}

void TAptbl::refresh()
{
    // The caption, the file field and the grid are all reread from the table.
    setWindowTitle(qs(m_table.caption()));
    Edit1->setText(qs(m_table.fileField()));
    m_model->refresh();
}

void TAptbl::setEdited(bool edited)
{
    m_edited = edited;
    EditedMark->setVisible(edited);
}

bool TAptbl::confirmDropEdits(const std::string& reason)
{
    // True means the caller may go on; with no unsaved edits nothing is asked.
    if (!m_edited) return true;
    // The question names the table, so that quitting says which edits would be lost.
    const std::string& field = m_table.fileField();
    const std::string table = field.empty() ? "アパーチャテーブル" : "アパーチャテーブル「" + fileNamePart(field) + "」";
    const std::string lead = reason.empty() ? std::string() : reason + "\n";
    switch (m_ui.messageDlg(lead + table + "の変更を保存しますか？", MsgType::Confirmation, MsgButtons::YesNoCancel)) {
    // Yes goes on only when the save went through; No drops the edits' mark; Cancel or closing the
    // question stops the caller.
    case MsgResult::Yes: return save();
    case MsgResult::No: setEdited(false); return true;
    default: return false;
    }
}

bool TAptbl::save()
{
    bool saved = false;
    try {
        // Any result but Cancelled counts as saved.
        saved = saveTableWithDialogs(m_table, m_ui) != TableSaveResult::Cancelled;
    } catch (const PerlidoError& e) {
        // The window is refreshed and the busy state turned off before the error is shown, so the
        // message appears over the table as it stood after the failure.
        refresh();
        m_ui.setBusy(false);
        showFailure(m_ui, e);
    }
    if (saved) setEdited(false);
    refresh();
    return saved;
}

void TAptbl::loadTable()
{
    // Declining or cancelling the question leaves the table and its edits untouched.
    if (!confirmDropEdits()) return;
    try {
        // The mark is cleared only when a table was loaded; after a failure it stays as it was.
        if (loadTableWithDialogs(m_table, m_ui) != TableLoadResult::Cancelled) setEdited(false);
    } catch (const PerlidoError& e) {
        refresh();
        m_ui.setBusy(false);
        showFailure(m_ui, e);
    }
    refresh();
}

void TAptbl::saveTable() { save(); }

void TAptbl::printTableList()
{
    // With no printer set nothing happens; the table is only read, so nothing is refreshed.
    if (!m_printer) return;
    try {
        if (printApertureTable(m_table, m_ui, *m_printer) == TablePrintResult::Printed)
            if (auto* output = dynamic_cast<OutputPrinter*>(m_printer)) output->finish();
    } catch (const PerlidoError& e) {
        m_ui.setBusy(false);
        showFailure(m_ui, e);
    }
}

void TAptbl::importGapFile()
{
    if (!confirmDropEdits()) return;
    try {
        // A cancelled dialog leaves the mark; after a failure rows may already be emptied, and the
        // refresh shows that state.
        if (importGapWithDialogs(m_table, m_ui)) setEdited(false);
    } catch (const PerlidoError& e) {
        refresh();
        m_ui.setBusy(false);
        showFailure(m_ui, e);
    }
    refresh();
}

}  // namespace perlido
