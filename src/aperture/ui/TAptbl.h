// TAptbl: the aperture table window. It shows the program's one ApertureTable: the table
// file field, the grid of D codes with their shapes and sizes, and the buttons that load
// and save the table and macro files through the shared dialogs.
#pragma once

#include "aperture/ApertureTable.h"
#include "aperture/CellEditing.h"
#include "aperture/MacroPreviewFrame.h"

#include <QAbstractTableModel>
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace perlido {

class DesktopUi;
class Printer;
class TSel;
class TSizeIn;
class TMacro;

// The grid's view of the table: the 990 rows under a header row, columns "番号", "Dｺｰﾄﾞ",
// shape and size.
class ApertureGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ApertureGridModel(ApertureTable& table, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_table(table) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Shows the table again after a load or any other change behind the grid's back.
    void refresh();

    static const char* const kHeaders[4];

private:
    ApertureTable& m_table;
};

class TAptbl : public QDialog, public CellWindows {
    Q_OBJECT
public:
    // painter draws the macro preview.
    TAptbl(ApertureTable& table, DesktopUi& ui, MacroPreviewPainter painter, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;          // "アパーチャテーブル："
    QLineEdit* Edit1 = nullptr;        // the table file field
    QLabel* EditedMark = nullptr;      // "*" beside the field while cell edits are unsaved
    QTableView* StringGrid1 = nullptr;
    QPushButton* Button14 = nullptr;   // "ロード"
    QPushButton* Button20 = nullptr;   // "セーブ"
    QPushButton* Button15 = nullptr;   // "テーブル印刷"
    QPushButton* Button16 = nullptr;   // "GAPの取込"
    QPushButton* Button1 = nullptr;    // "閉じる"

    // Labels, headers and column widths, then the table's current contents.
    void FormShow();
    void loadTable();       // "ロード": a table file with its macro library
    void saveTable();       // "セーブ"
    void printTableList();  // "テーブル印刷"
    void importGapFile();   // "GAPの取込"

    // Whether cells were edited since the table was last loaded, imported or saved.
    bool edited() const { return m_edited; }
    // Before the edits would be dropped: asks "アパーチャテーブル「name」の変更を保存しますか？"
    // (the table named by its file). Yes saves through the save dialog, No drops them; false (go no further) for キャンセル or when the save
    // did not happen. True at once when nothing is edited.
    // reason, when given, comes first on its own line (why the edits would be dropped).
    bool confirmDropEdits(const std::string& reason = {});

    // The printer the table list goes to (the main window's).
    void setPrinter(Printer& printer) { m_printer = &printer; }

    // A cell of the grid selected (column 0 ... 3, row 1 ... 990): the window it opens and
    // what comes back; afterwards no cell is selected and "閉じる" has the focus.
    void CellSel(int column, int row);

    TSel* Shape = nullptr;      // the shape picker (TShape)
    TSizeIn* SizeIn = nullptr;  // the size input
    TMacro* Macro = nullptr;    // the macro preview

    // CellWindows: the pickers and the preview, shown modally.
    std::optional<std::string> pickShape() override;
    SizeInput::Closed editSize(SizeInput& input) override;
    void showMacroPreview(int row) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void setEdited(bool edited);
    // Saves through the dialogs; true when the table was written.
    bool save();

    ApertureTable& m_table;
    DesktopUi& m_ui;
    MacroPreviewPainter m_painter;
    ApertureGridModel* m_model;
    Printer* m_printer = nullptr;
    std::string m_result;       // the pickers' hidden result field (Edit3)
    bool m_inCellSel = false;
    bool m_edited = false;
};

}  // namespace perlido
