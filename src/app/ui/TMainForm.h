// TMainForm: the main window. A bar of five buttons above two tabs: the Gerber tab with the
// file grid, the colour swatches, the job options and the buttons that select files, open
// the format and aperture windows, load and save print parameters and print; the drill tab
// with the drill file and composition lists and its options. The window shows and edits
// the MainModel; the print button runs the Gerber job on a copy of the grid.
#pragma once

#include "app/MainModel.h"
#include "job/DiffJob.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;

namespace perlido {
class TCalibration;
}
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace perlido {

class ColourSwatch;
class DesktopUi;
class Printer;
class QtUi;
class RadioGroup;
class TAptbl;
class TGinFormat;
class THelp;
class TNinFormat;
class TPreview;
struct PreviewRun;
class TSel;
class TVerDisp;

class TMainForm : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Perlido Ver2";
    static constexpr const char* kHelpFileName = "Perlido.CHM";

    // The window shows and edits model and prints on printer. ui gives the message boxes
    // and dialogs; without one the window makes the desktop's own. StartFolder is the
    // model's when set, else the current folder. The settings file is read here.
    TMainForm(MainModel& model, Printer& printer, DesktopUi* ui = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    DesktopUi& ui() { return *m_ui; }
    bool jobRunning() const { return m_jobRunning; }

    // Controls, named as the program's handlers know them.
    QPushButton* Button1 = nullptr;   // "ガーバー印刷"
    QPushButton* Button2 = nullptr;   // "ドリル印刷"
    QPushButton* Button3 = nullptr;   // "ヘルプ"
    QPushButton* Button11 = nullptr;  // "バージョン情報"
    QPushButton* Button4 = nullptr;   // "終　了"
    QPushButton* DiffButton = nullptr;  // "比較...": two revisions compared in the preview
    QTabWidget* PageControl1 = nullptr;

    QTableWidget* StringGrid1 = nullptr;  // the Gerber file grid
    QPushButton* ColourButton = nullptr;  // "カラー"
    std::array<ColourSwatch*, 16> Swatches{};  // index = row 1 ... 15
    QPushButton* Button5 = nullptr;   // "ﾌｧｲﾙ選択"
    QPushButton* Button8 = nullptr;   // "ﾌｫｰﾏｯﾄ設定"
    QPushButton* Button9 = nullptr;   // "ｱﾊﾟｰﾁｬ"
    QPushButton* Button10 = nullptr;  // "ﾊﾟﾗﾒｰﾀﾛｰﾄﾞ"
    QToolButton* RecentButton = nullptr;  // beside it: the menu of recent parameter files
    QMenu* RecentMenu = nullptr;
    QPushButton* Button17 = nullptr;  // "ﾊﾟﾗﾒｰﾀｾｰﾌﾞ"
    QPushButton* Button6 = nullptr;   // "ﾌﾟﾘﾝﾀ設定"
    QPushButton* Button7 = nullptr;   // "印  刷"
    RadioGroup* RadioGroupScale = nullptr;   // "印刷ｽｹｰﾙ"
    QLineEdit* Edit1 = nullptr;              // scale
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* GerberRulerBox = nullptr;     // "定規": the scale ruler on the pages
    QCheckBox* GerberTileBox = nullptr;      // "分割印刷": boards that do not fit are tiled
    QPushButton* GerberCalibrationButton = nullptr;  // "校正..."
    RadioGroup* RadioGroupTitle = nullptr;   // "ﾀｲﾄﾙ印刷"
    RadioGroup* RadioGroupRegion = nullptr;  // "G36/G37ﾓｰﾄﾞ"
    RadioGroup* RadioGroupMode = nullptr;    // "印刷ﾓｰﾄﾞ"
    QLineEdit* Edit19 = nullptr;             // offset X
    QLineEdit* Edit20 = nullptr;             // offset Y

    QListWidget* ListBox1 = nullptr;  // drill files
    QListWidget* ListBox2 = nullptr;  // composition list
    QPushButton* Button14 = nullptr;  // "ﾌｧｲﾙ選択"
    QPushButton* Button15 = nullptr;  // "ﾌｫｰﾏｯﾄ" (drill)
    QPushButton* Button19 = nullptr;  // "ｱﾊﾟｰﾁｬﾃｰﾌﾞﾙ"
    QPushButton* Button20 = nullptr;  // "ﾌｫｰﾏｯﾄ" (Gerber, for composition)
    QPushButton* Button18 = nullptr;  // "ﾌﾟﾘﾝﾀ設定"
    QPushButton* Button16 = nullptr;  // "印  刷"
    RadioGroup* RadioGroupDrillScale = nullptr;
    QLineEdit* Edit15 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* DrillRulerBox = nullptr;      // "定規"
    QCheckBox* DrillTileBox = nullptr;       // "分割印刷"
    QPushButton* DrillCalibrationButton = nullptr;   // "校正..."
    TCalibration* Calibration = nullptr;     // made at the first use of "校正..."
    RadioGroup* RadioGroupDrillTitle = nullptr;
    QLineEdit* Edit21 = nullptr;
    QLineEdit* Edit22 = nullptr;

    // The windows the main window opens; each lives as long as the main window.
    TVerDisp* VerDisp = nullptr;
    TNinFormat* NinFormat = nullptr;
    TAptbl* Aptbl = nullptr;
    TGinFormat* GinFormat = nullptr;
    TSel* Sel1 = nullptr;
    TSel* Sel2 = nullptr;
    TSel* Sel3 = nullptr;
    TSel* Sel4 = nullptr;
    THelp* Help = nullptr;  // made at the first use of "ヘルプ"

    // Print preview: "プレビュー" on each tab runs that tab's job into the preview window.
    QPushButton* GerberPreviewButton = nullptr;
    QPushButton* DrillPreviewButton = nullptr;
    TPreview* Preview = nullptr;  // the open preview, replaced by the next one
    void previewGerberJob();
    void previewDrillJob();

    // Keyboard shortcuts of the window: Ctrl+O chooses files on the current tab, Ctrl+P
    // prints it, Ctrl+Shift+P previews it, F1 opens the help, Ctrl+Q quits as "終　了" does.
    QAction* OpenAction = nullptr;
    QAction* PrintAction = nullptr;
    QAction* PreviewAction = nullptr;  // Ctrl+Shift+P: "プレビュー" of the tab shown
    QAction* HelpAction = nullptr;
    QAction* QuitAction = nullptr;

    // Handlers of the buttons and lists, named by what they do (the button's caption).
    void chooseGerberFiles();        // "ﾌｧｲﾙ選択" on the Gerber tab
    void GridCellClick(int row, int column);
    void SwatchClick(int row);
    void printGerberJob();           // "印  刷" on the Gerber tab
    void loadPrintParameters();      // "ﾊﾟﾗﾒｰﾀﾛｰﾄﾞ"
    void savePrintParameters();      // "ﾊﾟﾗﾒｰﾀｾｰﾌﾞ"
    void openGerberInFormat();       // "ﾌｫｰﾏｯﾄ設定": the Gerber input format window
    void openDrillInFormat();        // "ﾌｫｰﾏｯﾄ" on the drill tab: the drill input format window
    void openApertureTable();        // "ｱﾊﾟｰﾁｬ": the aperture table window
    void setUpPrinter();             // "ﾌﾟﾘﾝﾀ設定"
    void openCalibration();          // "校正...": the calibration window
    // The preview's "画面の実寸合わせ": measures the screen once and keeps it in the settings.
    void measureScreen();
    void openHelp();                 // "ヘルプ"
    void chooseDrillFiles();         // "ﾌｧｲﾙ選択" on the drill tab
    void chooseCompositionFile();    // double-click on a drill file: the Gerber file under it
    void printDrillJob();            // "印  刷" on the drill tab
    void finishOutput(bool printed);
    // Loads entry index of the recent parameter files; a file gone since is dropped from
    // the list with a message.
    void loadRecentParameterFile(int index);
    // The recent parameter files as the menu offers them.
    void fillRecentMenu();

    // Shows the model again in every control.
    void refresh();

    // Files dropped on the Gerber grid (drill list): appended after the rows already
    // there, in the order dropped; beyond the grid's 15 rows a warning, the rest not taken.
    void dropGerberFiles(const std::vector<std::string>& files);
    // Opens a board package (folder, zip archive, job file): shows what it holds and, on
    // OK, fills both tabs from it. False when it could not be opened or was not taken.
    bool openPackage(const std::string& path);
    void dropDrillFiles(const std::vector<std::string>& files);
    // "比較...": the comparison window, then the comparison of its two revisions in the
    // preview (whose "印  刷" prints the comparison).
    void compareRevisions();
    // What the comparison window showed last, offered again.
    std::vector<std::string> diffOldFiles, diffNewFiles;
    DiffOptions diffOptions;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopBar();
    void buildGerberTab(QWidget* page);
    void buildDrillTab(QWidget* page);
    void buildShortcuts();
    void readSettingsFile();
    void writeSettingsFile();
    void refreshGrid();
    void refreshDrillLists();
    void showColourMode();
    void setJobRunning(bool running);
    void showPreview(bool drill);
    // Opens run in the preview window; print is its "印  刷".
    void openPreview(PreviewRun run, std::function<void()> print);
    void printDiff();

    MainModel& m_model;
    Printer& m_printer;
    std::unique_ptr<QtUi> m_ownUi;
    DesktopUi* m_ui;
    bool m_jobRunning = false;
};

}  // namespace perlido
