// Window tests of the main window: file selection, pickers, key filters, colour mode,
// the settings file at start and close, print parameter files, the drill tab lists and a
// print job from the grid, with the dialogs scripted and the printing window real.
#include "TestSupport.h"
#include "WindowTestTools.h"

#include "aperture/ApertureFiles.h"
#include "aperture/ui/TAptbl.h"
#include "aperture/ui/TSizeIn.h"
#include "app/Settings.h"
#include "app/FileFilters.h"
#include "app/MainModel.h"
#include "app/ParameterFile.h"
#include "app/ui/TFormatWindows.h"
#include "app/ui/THelp.h"
#include "app/ui/TMainForm.h"
#include "platform/qt/widgets/TSel.h"
#include "app/ui/TVerDisp.h"
#include "platform/qt/widgets/Widgets.h"
#include "app/PrintCommand.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"
#include "platform/TextFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <filesystem>

namespace perlido {
namespace {

using test::TempDir;
using test::TestUi;

// A main window started in a fresh start folder (with no settings file unless a test
// writes one first).
struct MainWindowTest : ::testing::Test {
    // Each test gets its own temporary folder as the start folder, so the settings file there is
    // absent until a test writes one or a window closes.
    TempDir folder;
    // The model the window is built on; tests change it directly or check it after acting on the
    // window.
    MainModel model;
    // Records every document the window prints, so the tests can inspect pages, titles, drawing
    // operations and whether a document ended or was aborted.
    RecordingPrinter printer;
    // The scripted user interface: tests queue file dialog answers, message box answers and dialog
    // scripts here, and read back the requests and messages the window produced.
    TestUi ui;
    // Declared last, so the window is destroyed before the user interface, printer and model it
    // was built with.
    std::unique_ptr<TMainForm> window;

    // The start folder must be set before the window is built, because the window reads the
    // settings file while it is being built (the first-start message appears at once).
    void start()
    {
        model.startFolder = folder.path();
        window = std::make_unique<TMainForm>(model, printer, &ui);
    }
    // Clears the first-start message about the missing settings file, so a test's message checks
    // see only the messages its own steps produced.
    void startQuietly()
    {
        start();
        ui.messages.clear();
        ui.messageTypes.clear();
    }
    // Reads the text the grid shows in a cell; row 0 holds the captions and rows 1 to 15 the
    // files, so the row and column must address an existing item.
    std::string cell(int row, int column) const { return window->StringGrid1->item(row, column)->text().toStdString(); }
    // Writes a real file in the start folder and returns its full path, so the selection and
    // parameter loading find it on disk; the default content is a minimal Gerber program.
    std::string gerberFile(const std::string& name, const std::string& content = "X0Y0D02*\nM02*\n")
    {
        return folder.write(name, content);
    }
};

// Checks the window's captions, sizes and start values just after a quiet start, before any
// action.
TEST_F(MainWindowTest, LayoutCaptionsAndStartValues)
{
    startQuietly();
    EXPECT_EQ(window->windowTitle().toStdString(), "Perlido Ver2");
    EXPECT_EQ(window->PageControl1->tabText(0).toStdString(), "ガーバー印刷");
    EXPECT_EQ(window->PageControl1->tabText(1).toStdString(), "ドリル印刷");
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);
    EXPECT_EQ(window->Button4->text().toStdString(), "終　了");
    EXPECT_EQ(window->Button7->text().toStdString(), "印  刷");
    // The grid and column sizes are fixed pixel values, so a layout change that moves them fails
    // here.
    EXPECT_EQ(window->StringGrid1->size(), QSize(593, 323));
    EXPECT_EQ(window->StringGrid1->rowHeight(5), 20);  // 19 rows of text plus the grid line
    EXPECT_EQ(window->StringGrid1->columnWidth(1), 176);
    // The caption texts keep their leading spaces; they are compared as the grid holds them.
    EXPECT_EQ(cell(0, 1), "             ファイル名");
    EXPECT_EQ(cell(0, 3), "  ミラー");
    // Column 0 numbers the file rows, and the last numbered row is 15, matching the limit of
    // fifteen files.
    EXPECT_EQ(cell(15, 0), "15");
    EXPECT_EQ(window->Edit1->text().toStdString(), "1.00");
    EXPECT_EQ(window->Edit19->text().toStdString(), "0");
    // The two composition buttons of the drill tab stay disabled until a composition file has been
    // chosen.
    EXPECT_FALSE(window->Button19->isEnabled());
    EXPECT_FALSE(window->Button20->isEnabled());
    // Monochrome at start: swatches hidden.
    EXPECT_TRUE(window->ColourButton->isHidden());
    EXPECT_TRUE(window->Swatches[1]->isHidden());
    // A swatch keeps its row's default colour even while hidden in monochrome mode.
    EXPECT_EQ(window->Swatches[2]->colour(), 0x0000FFu);
}

// Checks that a Gerber selection is sorted by the bytes of its paths and that a new selection
// replaces the whole grid.
TEST_F(MainWindowTest, FileSelectionSortsByPathBytesAndClearsEarlierRows)
{
    startQuietly();
    const std::string a = gerberFile("a.gbr"), b = gerberFile("b.gbr"), c = gerberFile("c.gbr");
    // The queued answer is handed out of order (b, a, c), so the sorted grid shows that the window
    // sorts it.
    ui.filesAnswers.push_back({b, a, c});
    window->chooseGerberFiles();
    // Each file dialog the window opens is recorded once, with its title and filter.
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].title, "ｶﾞｰﾊﾞｰﾌｧｲﾙの選択");
    EXPECT_EQ(ui.requests[0].filter, gerberOpenFilter());
    EXPECT_EQ(cell(1, 1), "a.gbr");
    EXPECT_EQ(cell(2, 1), "b.gbr");
    EXPECT_EQ(cell(3, 1), "c.gbr");
    // The paths are indexed by grid row, so index 1 is the first file row and index 0 belongs to
    // the caption row.
    EXPECT_EQ(model.gerber.paths[1], a);
    EXPECT_EQ(model.gerber.paths[3], c);

    // Upper-case letters sort before lower-case ones, and "Z" before a multi-byte name.
    model.gerber.cell(2, GerberTab::ColMirror) = GerberTab::kYes;
    // Byte order: "Z" is 0x5A and "z" is 0x7A, and a UTF-8 multi-byte name starts with a byte of
    // 0xE0 or more, so the order is Z.gbr, z.gbr, 日本.gbr.
    ui.filesAnswers.push_back({folder.file("日本.gbr"), folder.file("z.gbr"), folder.file("Z.gbr")});
    window->chooseGerberFiles();
    EXPECT_EQ(cell(1, 1), "Z.gbr");
    EXPECT_EQ(cell(2, 1), "z.gbr");
    EXPECT_EQ(cell(3, 1), "日本.gbr");
    // The mirror mark set on row 2 before the second selection is gone, so a selection clears
    // every column of the earlier rows, not only the names.
    EXPECT_EQ(cell(2, GerberTab::ColMirror), "");
    // Rows past the end of the selection keep no path.
    EXPECT_TRUE(model.gerber.paths[4].empty());

    // A cancelled dialog changes nothing.
    window->chooseGerberFiles();
    EXPECT_EQ(cell(1, 1), "Z.gbr");
    EXPECT_TRUE(ui.messages.empty());
}

// Selects seventeen files to check the cut to fifteen rows, and the warning that reports it.
TEST_F(MainWindowTest, MoreThanFifteenFilesKeepsTheFirstFifteenInPathOrderAndSaysSo)
{
    startQuietly();
    std::vector<std::string> files;
    // The loop builds f17.gbr down to f01.gbr, zero-padded (i = 9 gives "f09.gbr") so that the
    // byte order of the names equals their numeric order, and lists them in descending order to
    // make the sort visible.
    for (int i = 17; i >= 1; --i) files.push_back(folder.file("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".gbr"));
    ui.filesAnswers.push_back(files);
    window->chooseGerberFiles();
    EXPECT_EQ(cell(1, 1), "f01.gbr");
    // Rows 1 to 15 take f01 to f15 in order; f16 and f17 are dropped.
    EXPECT_EQ(cell(15, 1), "f15.gbr");
    EXPECT_TRUE(model.gerber.paths[16].empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    // The warning names the number of files selected, 17, not the number kept.
    EXPECT_NE(ui.messages[0].find("17"), std::string::npos);
    EXPECT_EQ(ui.messageTypes[0], MsgType::Warning);
}

// How a picker is left.
enum class PickerAction { PressEntry, EnterOnEntry, PressEmptyEntry, Escape, CloseBox };

// One parameterised case: which grid column's picker is opened on row 4, how the picker is left,
// and what the cell and caption must be afterwards.
struct PickerCase {
    int column;
    PickerAction action;
    int entry;              // the entry pressed or highlighted
    std::string expected;   // the cell afterwards
    std::string caption;    // the picker's caption
};

// Builds each case's test name from its column and action, for example "Column2_Press"; the
// kActions texts are indexed by the enum's value, so they must stay in the enum's order, and two
// cases with the same column and action would give a duplicate name, which GoogleTest rejects.
std::string pickerCaseName(const ::testing::TestParamInfo<PickerCase>& info)
{
    static const char* const kActions[] = {"Press", "Enter", "EmptyEntry", "Escape", "CloseBox"};
    return "Column" + std::to_string(info.param.column) + "_" + kActions[int(info.param.action)];
}

// Combines the main-window fixture with the case parameter, so each case starts its own window.
class PickerPaths : public MainWindowTest, public ::testing::WithParamInterface<PickerCase> {};

// Opens a picker from a grid cell, leaves it in the case's way, and checks that the cell, the grid
// and the hidden result field end as expected.
TEST_P(PickerPaths, FillOrEmptyTheCellThroughTheHiddenField)
{
    const PickerCase& c = GetParam();
    startQuietly();
    // The cell is seeded with a text that no picker entry gives, so a case that expects "" shows
    // that the cell was emptied, not left alone.
    model.gerber.cell(4, c.column) = "before";
    std::string caption;
    // The script runs when the window shows the picker modally, and acts in place of the user
    // before the modal call returns.
    ui.modalScript = [&](QDialog& dialog) {
        auto& picker = dynamic_cast<TSel&>(dialog);
        caption = picker.windowTitle().toStdString();
        EXPECT_TRUE(model.pickerResult.empty());  // empty before the picker opens
        QListWidget* list = picker.ListBox1;
        switch (c.action) {
        case PickerAction::PressEntry:
        case PickerAction::PressEmptyEntry:
            // The press goes to the list's viewport at the centre of the entry's rectangle, in
            // viewport coordinates, as a mouse press would.
            test::pressAt(list->viewport(), list->visualItemRect(list->item(c.entry)).center());
            break;
        case PickerAction::EnterOnEntry:
            list->setCurrentRow(c.entry);
            test::key(list, Qt::Key_Return, QStringLiteral("\r"));
            break;
        case PickerAction::Escape:
            list->setCurrentRow(c.entry);
            test::key(list, Qt::Key_Escape, QStringLiteral("\x1b"));
            break;
        case PickerAction::CloseBox:
            list->setCurrentRow(c.entry);
            picker.close();
            break;
        }
        // Every action, including Escape and the close box, must have closed the picker before
        // control returns to the window.
        EXPECT_FALSE(picker.isVisible());
    };
    // A click on row 4 in the case's column opens that column's picker.
    window->GridCellClick(4, c.column);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(model.gerber.cell(4, c.column), c.expected);
    EXPECT_EQ(cell(4, c.column), c.expected);
    EXPECT_TRUE(model.pickerResult.empty());  // emptied again after the cell is updated
}

// Worked cases: entry 9 in column 6 gives " 9", padded to two characters, while entry 15 in column
// 12 gives "15"; entry 0 of a composition picker is empty and empties the cell; Escape and the
// close box empty the cell even with an entry highlighted.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickerPaths,
    ::testing::Values(PickerCase{2, PickerAction::PressEntry, 1, " 要", "単独出力"},
                      PickerCase{3, PickerAction::EnterOnEntry, 2, "不要", "ミラー"},
                      PickerCase{4, PickerAction::PressEntry, 2, "○", "ﾈｶﾞﾎﾟｼﾞ"},
                      PickerCase{5, PickerAction::PressEntry, 2, "－", "式"},
                      PickerCase{11, PickerAction::EnterOnEntry, 1, "＋", "式"},
                      PickerCase{6, PickerAction::PressEntry, 9, " 9", "合成"},
                      PickerCase{12, PickerAction::EnterOnEntry, 15, "15", "合成"},
                      PickerCase{8, PickerAction::PressEmptyEntry, 0, "", "合成"},
                      PickerCase{2, PickerAction::Escape, 1, "", "単独出力"},
                      PickerCase{10, PickerAction::CloseBox, 3, "", "合成"}),
    // Cases are named by column and action, so the test names read in reports.
    pickerCaseName);

// Checks that the picker ignores Enter with no highlight and a press below its entries, and that
// it keeps the entry chosen last highlighted for its next use.
TEST_F(MainWindowTest, PickerKeepsItsHighlightAndIgnoresPressesBelowItsEntriesAndBareEnter)
{
    startQuietly();
    // The same picker object is reused for columns 5 and 7, which is what carries the highlight
    // from one use to the next.
    TSel* picker = window->Sel4;
    ui.modalScript = [&](QDialog&) {
        // Enter with nothing highlighted and a press below the last entry choose nothing.
        picker->ListBox1->setCurrentRow(-1);
        test::key(picker->ListBox1, Qt::Key_Return, QStringLiteral("\r"));
        // The press lands one pixel above the bottom of the viewport, below the last entry, where
        // there is no item to choose.
        test::pressAt(picker->ListBox1->viewport(), QPoint(10, picker->ListBox1->viewport()->height() - 1));
        EXPECT_TRUE(picker->isVisible());
        // choose(2) picks entry 2 directly, which gives "－" as in the column 5 case.
        picker->choose(2);
    };
    window->GridCellClick(1, 5);
    EXPECT_EQ(model.gerber.cell(1, 5), "－");
    // At the next use the entry chosen last is highlighted: Enter takes it.
    ui.modalScript = [&](QDialog&) { test::key(picker->ListBox1, Qt::Key_Return, QStringLiteral("\r")); };
    window->GridCellClick(2, 7);
    EXPECT_EQ(model.gerber.cell(2, 7), "－");
}

// Checks that clicking the file name column opens no picker and leaves the row's name and path
// unchanged.
TEST_F(MainWindowTest, AClickOnAFileNameKeepsTheRowsFile)
{
    startQuietly();
    ui.filesAnswers.push_back({gerberFile("a.gbr")});
    window->chooseGerberFiles();
    window->GridCellClick(1, 1);
    EXPECT_TRUE(ui.modalsShown.empty());
    EXPECT_EQ(cell(1, 1), "a.gbr");
    EXPECT_EQ(model.gerber.paths[1], folder.file("a.gbr"));
}

// Types into the number boxes and checks which characters each box's key filter lets through and
// which it discards.
TEST_F(MainWindowTest, NumberBoxesDiscardKeysOutsideTheirCharacters)
{
    startQuietly();
    struct Case {
        QLineEdit* box;
        QString typed;
        std::string expected;
    };
    // The cases run in order on the same boxes, so each expected text builds on the one before:
    // Edit1 starts at "1.00" and "2-x.5," leaves "1.002.5"; Edit19 starts at "0", the backspace
    // deletes it, and "1.5" follows.
    const Case cases[] = {
        {window->Edit1, QStringLiteral("2-x.5,"), "1.002.5"},    // scale: digits and "." only
        {window->Edit1, QStringLiteral("\b"), "1.002.5"},        // backspace is discarded too
        {window->Edit15, QStringLiteral("-3"), "1.003"},
        {window->Edit19, QStringLiteral("\b1.5"), "1.5"},        // offset: backspace, digits, ".", "-"
        {window->Edit20, QStringLiteral("-2a.5e"), "0-2.5"},
        {window->Edit22, QStringLiteral("--"), "0--"},
    };
    for (const Case& c : cases) {
        // The cursor is put at the end, so the typed characters are appended to the box's current
        // text.
        c.box->setFocus();
        c.box->end(false);
        test::type(c.box, c.typed);
        EXPECT_EQ(c.box->text().toStdString(), c.expected) << c.typed.toStdString();
    }
    // The model's texts follow the boxes as they are typed into, with no separate apply step.
    EXPECT_EQ(model.gerber.scaleText, "1.002.5");
    EXPECT_EQ(model.gerber.offsetXText, "1.5");
    EXPECT_EQ(model.drill.scaleText, "1.003");

    // Keys that produce no character edit the box as anywhere else: Home, Delete, the
    // arrows, and Ctrl+A to select all before typing over it.
    QLineEdit* box = window->Edit1;
    box->setText(QStringLiteral("1.50"));
    test::key(box, Qt::Key_Home);
    test::key(box, Qt::Key_Delete, QStringLiteral("\x7f"));
    EXPECT_EQ(box->text().toStdString(), ".50");
    test::key(box, Qt::Key_Right);
    test::key(box, Qt::Key_Delete, QStringLiteral("\x7f"));
    EXPECT_EQ(box->text().toStdString(), ".0");
    // Ctrl+A is sent with its control character as the event text, so this checks that the filter
    // passes the shortcut instead of discarding it as a character outside the box's set.
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(box, &selectAll);
    test::type(box, QStringLiteral("2"));
    EXPECT_EQ(box->text().toStdString(), "2");
    EXPECT_EQ(model.gerber.scaleText, "2");
}

// Switches to colour mode, sets a row colour through the colour dialog, cancels the dialog once,
// and switches back.
TEST_F(MainWindowTest, ColourModeShowsSwatchesAndTheColourDialogSetsTheRow)
{
    startQuietly();
    // The window is shown because isVisible is true only for widgets whose window is shown.
    window->show();
    // Button 1 of the mode group is colour mode and button 0 is monochrome.
    window->RadioGroupMode->button(1)->click();
    EXPECT_TRUE(model.gerber.colourMode);
    EXPECT_TRUE(window->ColourButton->isVisible());
    EXPECT_TRUE(window->Swatches[15]->isVisible());

    // The scripted colour dialog returns this value; once it is reset, the dialog counts as
    // cancelled.
    ui.colourAnswer = 0x123456;
    test::pressAt(window->Swatches[7], QPoint(3, 3));
    EXPECT_EQ(model.gerber.rowColours[7], 0x123456u);
    EXPECT_EQ(window->Swatches[7]->colour(), 0x123456u);
    ui.colourAnswer.reset();  // cancelled: the colour stays
    test::pressAt(window->Swatches[7], QPoint(3, 3));
    EXPECT_EQ(model.gerber.rowColours[7], 0x123456u);
    // Both presses opened the dialog, the cancelled one included.
    EXPECT_EQ(ui.colourDialogs, 2);

    window->RadioGroupMode->button(0)->click();
    EXPECT_FALSE(window->Swatches[7]->isVisible());
    EXPECT_EQ(window->Swatches[7]->colour(), 0x123456u);  // kept while hidden
}

// Changes settings in the window and the model, closes the window so that the settings file is
// written, then builds a second window on the same folder and checks what it reads back.
TEST_F(MainWindowTest, SettingsSurviveARestartThroughTheSettingsFile)
{
    // A plain start, so the first-start message is kept and checked.
    start();
    // The first start: no settings file yet, named after the file message.
    ASSERT_EQ(ui.messages,
              std::vector<std::string>{"ファイルが見つかりません\n" + folder.file("Perlido.INI") + "\n" + kFirstStartNote});
    window->RadioGroupMode->button(1)->click();
    window->RadioGroupTitle->button(1)->click();
    window->RadioGroupDrillTitle->button(1)->click();
    // Set in the model rather than through a swatch; the file is written from the model, so it
    // still lands in the file.
    model.gerber.rowColours[3] = 0x00C08040;
    model.gerberIn.unit = Unit::Inch;
    model.gerberIn.decimalDigits = "5";
    model.drillIn.x0y0 = X0Y0Hit::Yes;
    window->NinFormat->CheckBoxHeader->click();
    // A key the program does not know is kept in settingsExtras and written back unchanged.
    model.settingsExtras.set("Recent1", "/a/b.prm");  // a key of a later version
    model.gerber.scaleText = "2";  // not kept
    // Closing the window writes the settings file.
    window->close();
    const std::vector<std::string> lines = readTextLines(folder.file("Perlido.INI"));
    // The file has a fixed layout of 45 lines, so single settings can be checked at fixed line
    // indexes.
    ASSERT_EQ(lines.size(), 45u);
    EXPECT_EQ(lines[5], "Print Mode = Color");
    EXPECT_EQ(lines[8], "$00C08040");
    EXPECT_EQ(lines[41], "[Perlido Extras]");
    EXPECT_EQ(lines[42], "DrillFormatFromHeader=1");

    // The first window is destroyed before the second one is built; the settings file was already
    // written when it closed.
    window.reset();
    MainModel second;
    second.startFolder = folder.path();
    TestUi secondUi;
    // A new model and user interface on the same start folder, so everything the second window
    // shows came from the settings file.
    TMainForm restarted(second, printer, &secondUi);
    EXPECT_TRUE(secondUi.messages.empty());
    EXPECT_TRUE(second.gerber.colourMode);
    EXPECT_FALSE(restarted.ColourButton->isHidden());  // "ｶﾗｰ" from the file shows the swatches
    EXPECT_FALSE(second.gerber.printTitle);
    EXPECT_TRUE(restarted.RadioGroupTitle->button(1)->isChecked());
    EXPECT_FALSE(second.drill.printTitle);
    EXPECT_EQ(second.gerber.rowColours[3], 0x00C08040u);
    EXPECT_EQ(restarted.Swatches[3]->colour(), 0x00C08040u);
    EXPECT_EQ(second.gerberIn.unit, Unit::Inch);
    EXPECT_TRUE(restarted.GinFormat->RadioGroupUnit->button(1)->isChecked());
    EXPECT_EQ(restarted.GinFormat->ComboBoxDecimal->currentText().toStdString(), "5");
    EXPECT_EQ(second.drillIn.x0y0, X0Y0Hit::Yes);
    EXPECT_TRUE(second.drillIn.formatFromHeader);
    EXPECT_TRUE(restarted.NinFormat->CheckBoxHeader->isChecked());
    ASSERT_NE(second.settingsExtras.find("Recent1"), nullptr);
    EXPECT_EQ(*second.settingsExtras.find("Recent1"), "/a/b.prm");
    // The scale text is not among the saved settings, so it returns to its start value "1.00".
    EXPECT_EQ(second.gerber.scaleText, "1.00");
}

// Writes a settings file whose colour list has an unreadable line, and checks that reading stops
// at that line while the start goes on.
TEST_F(MainWindowTest, ABadColourLineStopsTheSettingsThereAndStartUpGoesOn)
{
    // Lines end in CR LF as in the settings file the window writes; the three lines after the mode
    // line are read as the colours of rows 1, 2 and 3.
    folder.write("Perlido.INI", "[Drill Print]\r\nTitle = No\r\n[Gerber Print]\r\nTitle = Yes\r\n"
                                "Print Mode = Color\r\nclRed\r\nnot-a-colour\r\nclBlue\r\n");
    start();
    // The only message names the line that could not be read as a colour.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"'not-a-colour' は整数ではありません"});
    EXPECT_TRUE(model.gerber.colourMode);
    // The colour line before the bad one is applied to row 1.
    EXPECT_EQ(model.gerber.rowColours[1], 0x0000FFu);
    // Row 3, whose line comes after the bad one, keeps its default; the default table is indexed
    // from 0 for row 1, hence index 2.
    EXPECT_EQ(model.gerber.rowColours[3], kDefaultRowColours[2]);
    // Colour mode read before the bad line still shows the swatches.
    EXPECT_FALSE(window->Swatches[1]->isHidden());
}

// Makes the settings file impossible to write and checks that closing reports it but still closes.
TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowStillCloses)
{
    startQuietly();
    // A folder with the settings file's name makes writing the file fail.
    std::filesystem::create_directory(folder.file("Perlido.INI"));  // a folder in the file's place
    window->show();
    // close() returns true, so a failed write does not keep the window open.
    EXPECT_TRUE(window->close());
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind with position 0 checks that the message starts with this text; more may follow it.
    EXPECT_EQ(ui.messages[0].rfind("ファイルに書き込めません: 同じ名前のフォルダーがあります", 0), 0u);
}

// Saves the grid to a parameter file, loads it over another selection, then loads it again with a
// Gerber file moved away, and finally loads a file that does not exist.
TEST_F(MainWindowTest, ParametersSaveLoadAndMissingFileThroughTheWindow)
{
    startQuietly();
    // A second temporary folder to move a Gerber file into, so that its saved path no longer
    // exists.
    TempDir other;
    const std::string a = gerberFile("a.gbr"), b = gerberFile("b.gbr");
    ui.filesAnswers.push_back({a, b});
    window->chooseGerberFiles();
    // The sign and member of row 2 are set, so the loaded file must bring back more than the file
    // names.
    model.gerber.cell(2, GerberTab::ColSign1) = GerberTab::kPlus;
    model.gerber.cell(2, GerberTab::ColMember1) = " 1";
    const std::string prm = folder.file("job.prm");
    ui.saveAnswers.push_back(prm);
    window->savePrintParameters();
    EXPECT_EQ(ui.requests.back().title, "印刷ﾊﾟﾗﾒｰﾀの保存");
    // The save dialog is offered "*.prm" as its file name.
    EXPECT_EQ(ui.requests.back().fileName, std::optional<std::string>("*.prm"));
    ASSERT_TRUE(fileExists(prm));

    // Load after another selection of 3 files: rows 1 and 2 come back, row 3 is empty.
    ui.filesAnswers.push_back({gerberFile("x.gbr"), gerberFile("y.gbr"), gerberFile("z.gbr")});
    window->chooseGerberFiles();
    ui.openAnswers.push_back(prm);
    // Loading replaces the three-file selection with the saved rows, so the saved file and the
    // grid have to agree row by row.
    window->loadPrintParameters();
    EXPECT_EQ(ui.requests.back().title, "印刷ﾊﾟﾗﾒｰﾀの選択");
    EXPECT_EQ(cell(1, 1), "a.gbr");
    EXPECT_EQ(cell(2, GerberTab::ColMember1), " 1");
    EXPECT_EQ(cell(3, 1), "");
    EXPECT_EQ(model.gerber.paths[2], b);
    EXPECT_TRUE(model.gerber.paths[3].empty());
    EXPECT_TRUE(ui.messages.empty());

    // The Gerber files moved away: the message for the first missing one, an empty grid.
    std::filesystem::rename(a, other.file("a.gbr"));
    ui.openAnswers.push_back(prm);
    window->loadPrintParameters();
    ASSERT_EQ(ui.messages.size(), 1u);
    // The message is the missing file's path followed by a fixed text.
    EXPECT_EQ(ui.messages[0], a + kMissingGerberFileMessage);
    // One missing file empties the whole grid, not only its row; row 2's file b.gbr still exists
    // but its row is empty too.
    EXPECT_EQ(cell(1, 1), "");
    EXPECT_EQ(cell(2, 1), "");
    EXPECT_TRUE(model.gerber.paths[2].empty());

    // A parameter file that cannot be opened changes nothing and says so.
    ui.filesAnswers.push_back({b});
    window->chooseGerberFiles();
    ui.openAnswers.push_back(folder.file("gone.prm"));
    window->loadPrintParameters();
    EXPECT_EQ(ui.messages.back(), "ファイルが見つかりません");
    EXPECT_EQ(cell(1, 1), "b.gbr");
}

// A long path in the drill list is cut in the middle to the list's width, its file name
// still in view, rather than running past the right edge.
TEST_F(MainWindowTest, LongDrillPathsAreCutInTheMiddle)
{
    // The window is shown and events processed so that the list has its real size before its
    // contents are measured.
    startQuietly();
    window->show();
    const std::string longPath = "/home/user/projects/customer-project/mainboard-2024/revB/fabrication/outputs/"
                                 "mainboard-2024-revB-PTH.drl";
    ui.filesAnswers.push_back({longPath});
    window->chooseDrillFiles();
    window->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    QListWidget* list = window->ListBox1;
    // A horizontal scroll range of 0 shows that the row is drawn within the list's width.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(list->visualItemRect(list->item(0)).right(), list->viewport()->width());
    const QImage shot = list->viewport()->grab().toImage();
    // Ink at the row's right end: the name's end is drawn, not cut off.
    const QRect row = list->visualItemRect(list->item(0));
    bool inkAtEnd = false;
    // Scans the 38 pixel columns that end 2 pixels short of the row's right edge, over the row's
    // full height; a gray value under 128 counts as ink.
    for (int x = row.right() - 40; x < row.right() - 2; ++x)
        for (int y = row.top(); y <= row.bottom(); ++y) inkAtEnd |= qGray(shot.pixel(x, y)) < 128;
    EXPECT_TRUE(inkAtEnd);
}

// Checks that the drill list and the composition list stay the same length and share their
// highlighted row through selection, composition and a cancelled selection.
TEST_F(MainWindowTest, DrillListsStayPairedThroughSelectionAndComposition)
{
    startQuietly();
    // The drill selection takes the paths as given, without opening the files, so paths that do
    // not exist still fill the list.
    ui.filesAnswers.push_back({"/d/one.drl", "/d/two.drl", "/d/three.drl"});
    window->chooseDrillFiles();
    EXPECT_EQ(ui.requests.back().title, "ﾄﾞﾘﾙﾌｧｲﾙの選択");
    ASSERT_EQ(window->ListBox1->count(), 3);
    ASSERT_EQ(window->ListBox2->count(), 3);
    // Unlike the Gerber selection, the drill selection keeps the order the dialog returned.
    EXPECT_EQ(window->ListBox1->item(2)->text().toStdString(), "/d/three.drl");  // dialog order

    // No drill file highlighted: a double click does nothing.
    window->chooseCompositionFile();
    EXPECT_EQ(ui.requests.size(), 1u);

    window->ListBox1->setCurrentRow(1);
    // Highlighting a drill file highlights the composition entry in the same row.
    EXPECT_EQ(window->ListBox2->currentRow(), 1);
    ui.openAnswers.push_back("/g/top.gbr");
    window->chooseCompositionFile();
    EXPECT_EQ(ui.requests.back().title, "ｶﾞｰﾊﾞｰﾌｧｲﾙの選択");
    EXPECT_EQ(ui.requests.back().filter, gerberOpenFilter());
    // The dialog is offered an empty file name.
    EXPECT_EQ(ui.requests.back().fileName, std::optional<std::string>(""));
    // The composition list holds one entry per drill file, empty where no Gerber file was chosen,
    // so it stays paired with the drill list.
    EXPECT_EQ(model.drill.compositionList, (std::vector<std::string>{"", "/g/top.gbr", ""}));
    EXPECT_EQ(window->ListBox2->item(1)->text().toStdString(), "/g/top.gbr");
    EXPECT_TRUE(window->Button19->isEnabled());
    EXPECT_TRUE(window->Button20->isEnabled());

    // A cancelled selection leaves both lists empty; the composition buttons stay enabled.
    window->chooseDrillFiles();
    EXPECT_EQ(window->ListBox1->count(), 0);
    EXPECT_EQ(window->ListBox2->count(), 0);
    EXPECT_TRUE(window->Button19->isEnabled());
}

// Prints two drill files, the first one composed over a Gerber file, and counts the pages and the
// painted pads.
TEST_F(MainWindowTest, DrillPrintButtonPrintsEachDrillFileOverItsGerberFile)
{
    startQuietly();
    // The example aperture table is loaded into the model before the job, so that the composed
    // Gerber file has apertures to draw.
    loadTableFile(model.apertures, ui, test::example("board.apt"));
    ui.filesAnswers.push_back({test::example("drill/board.drl"), test::example("drill/board-kicad.drl")});
    window->chooseDrillFiles();
    // Only the first drill file gets a composition file; the second is printed alone.
    window->ListBox1->setCurrentRow(0);
    ui.openAnswers.push_back(test::example("board-top.gbr"));
    window->chooseCompositionFile();
    window->printDrillJob();
    EXPECT_EQ(ui.printDialogs, 1);
    // Each drill file gives its drawing page and its tool table page.
    const auto pages = printer.printedDocuments();
    // Two drill files at two pages each give four pages.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(ui.messages.back(), "ドリル印刷が終了しました！");
    EXPECT_FALSE(window->jobRunning());
    // The first drawing page carries the composed copper: its pads are painted at once.
    int solidEllipses = 0;
    // Counts the operations that start with "Ellipse" and are drawn with a solid gray brush.
    for (const std::string& op : pages[0]->canvas.dumpLines())
        solidEllipses += op.rfind("Ellipse", 0) == 0 && op.find("brush=A0A0A0/solid") != std::string::npos;
    EXPECT_EQ(solidEllipses, 40);  // the round pads, vias and mounting holes of the top layer
}

// Starts with EBCDIC and EIA codes in the settings file, then opens both input format windows and
// checks that they open on ASCII with the other code disabled.
TEST_F(MainWindowTest, FormatWindowsOpenOnAsciiWithTheOtherCodeOutOfReach)
{
    folder.write("Perlido.INI", "[Drill-In Format]\r\nCode = Eia\r\n[Gerber-In Format]\r\nFormat = Rs274x\r\n"
                                "Code = Ebcdic\r\n");
    start();
    // The codes from the settings file are in the model before either window opens.
    ASSERT_EQ(model.gerberIn.code, GerberCode::Ebcdic);
    ASSERT_EQ(model.drillIn.code, DrillCode::Eia);
    // Each flag starts at the opposite of what the test expects, so a script that never ran fails
    // the checks.
    bool ebcdicEnabled = true, asciiChecked = false;
    std::string caption;
    ui.modalScript = [&](QDialog& dialog) {
        auto& f = dynamic_cast<TGinFormat&>(dialog);
        caption = f.windowTitle().toStdString();
        ebcdicEnabled = f.RadioGroupCode->button(1)->isEnabled();
        asciiChecked = f.RadioGroupCode->button(0)->isChecked();
        // Arc button 1 is the quarter-circle mode.
        f.RadioGroupArc->button(1)->click();
        f.ComboBoxInteger->setEditText(QStringLiteral("7"));  // any typed text is taken
        // The close button applies the dialog's choices to the model.
        f.ButtonClose->click();
    };
    window->openGerberInFormat();
    EXPECT_EQ(caption, "ガーバー入力フォーマット");
    EXPECT_FALSE(ebcdicEnabled);
    EXPECT_TRUE(asciiChecked);
    // The window's own format widget has EBCDIC enabled again after the dialog has closed.
    EXPECT_TRUE(window->GinFormat->RadioGroupCode->button(1)->isEnabled());
    // Opening the window turned the EBCDIC code into ASCII in the model.
    EXPECT_EQ(model.gerberIn.code, GerberCode::Ascii);
    EXPECT_EQ(model.gerberIn.format, GerberFormat::RS274X);
    EXPECT_EQ(model.gerberIn.arc, ArcMode::QuarterCircle);
    EXPECT_EQ(model.gerberIn.integerDigits, "7");

    std::vector<std::string> decimals;
    ui.modalScript = [&](QDialog& dialog) {
        auto& f = dynamic_cast<TNinFormat&>(dialog);
        caption = f.windowTitle().toStdString();
        ebcdicEnabled = f.RadioGroupCode->button(1)->isEnabled();
        for (int i = 0; i < f.ComboBoxDecimal->count(); ++i) decimals.push_back(f.ComboBoxDecimal->itemText(i).toStdString());
        // The drill decimal digits open at "2", from the list "1" to "5".
        EXPECT_EQ(f.ComboBoxDecimal->currentText().toStdString(), "2");
        EXPECT_EQ(f.RadioGroupX0Y0->button(0)->text().toStdString(), "ﾋｯﾄ認識なし");
        // The header check box fits its place beside the groups and sets the format's flag.
        EXPECT_EQ(f.CheckBoxHeader->text().toStdString(), "ヘッダの書式を使う");
        EXPECT_LE(f.CheckBoxHeader->sizeHint().width(), f.CheckBoxHeader->width());
        // The header check box must not overlap the hit group or the box that holds the integer
        // digits.
        for (QWidget* other : {static_cast<QWidget*>(f.RadioGroupX0Y0), f.ComboBoxInteger->parentWidget()})
            EXPECT_FALSE(f.CheckBoxHeader->geometry().intersects(other->geometry()));
        EXPECT_FALSE(f.CheckBoxHeader->isChecked());
        f.CheckBoxHeader->click();
    };
    window->openDrillInFormat();
    EXPECT_TRUE(model.drillIn.formatFromHeader);
    EXPECT_EQ(caption, "ドリル入力フォーマット");
    EXPECT_FALSE(ebcdicEnabled);
    EXPECT_EQ(decimals, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(model.drillIn.code, DrillCode::Ascii);
}

// Opens the aperture table window, checks its layout, loads a table file, prints it and closes,
// then checks that the model kept the table.
TEST_F(MainWindowTest, ApertureTableWindowLoadsThroughTheSharedDialog)
{
    startQuietly();
    ui.modalScript = [&](QDialog& dialog) {
        auto& t = dynamic_cast<TAptbl&>(dialog);
        EXPECT_EQ(t.windowTitle().toStdString(), "アパーチャテーブル");
        EXPECT_EQ(t.size(), QSize(435, 442));
        EXPECT_EQ(t.StringGrid1->size(), QSize(297, 324));
        EXPECT_EQ(t.StringGrid1->columnWidth(0), 29);
        EXPECT_EQ(t.StringGrid1->columnWidth(3), 123);
        const QAbstractItemModel* grid = t.StringGrid1->model();
        // One row per D code from D10 to D999: 999 - 10 + 1 = 990 rows, so the last row, index
        // 989, is D999.
        EXPECT_EQ(grid->rowCount(), 990);
        EXPECT_EQ(grid->headerData(2, Qt::Horizontal).toString().toStdString(), "      形  状");
        EXPECT_EQ(grid->index(989, 1).data().toString().toStdString(), "D999");
        // The answer is queued before the load button is pressed, because the button asks for the
        // file at once.
        ui.openAnswers.push_back(test::example("board.apt"));
        t.Button14->click();
        EXPECT_EQ(ui.requests.back().title, "ｱﾊﾟｰﾁｬﾃｰﾌﾞﾙの選択");
        EXPECT_EQ(t.Edit1->text().toStdString(), test::example("board.apt"));
        EXPECT_EQ(grid->index(0, 2).data().toString().toStdString(), "丸");
        // The print button prints the table as one document.
        t.Button15->click();
        EXPECT_EQ(ui.printDialogs, 1);
        EXPECT_EQ(printer.printedDocuments().size(), 1u);
        // Button1 closes the table window, which ends the modal call.
        t.Button1->click();
    };
    window->openApertureTable();
    // The file field stays in the model after the window has closed.
    EXPECT_EQ(model.apertures.fileField(), test::example("board.apt"));
    EXPECT_FALSE(model.apertures.shape(1).empty());
}

// Imports a GAP file through the aperture table window and checks its rows, the window title and
// the warning about codes out of range.
TEST_F(MainWindowTest, ApertureTableWindowImportsAGapFile)
{
    startQuietly();
    const std::string gap = test::fixture("gap/job.gap");
    ui.modalScript = [&](QDialog& dialog) {
        auto& t = dynamic_cast<TAptbl&>(dialog);
        const QAbstractItemModel* grid = t.StringGrid1->model();
        ui.openAnswers.push_back(gap);
        t.Button16->click();
        EXPECT_EQ(ui.requests.back().title, "GAPﾌｧｲﾙの選択");
        // After the import, the window title and the file field both show the GAP file's path.
        EXPECT_EQ(t.windowTitle().toStdString(), gap);
        EXPECT_EQ(t.Edit1->text().toStdString(), gap);
        EXPECT_EQ(grid->index(1, 2).data().toString().toStdString(), "長方形");
        EXPECT_EQ(grid->index(1, 3).data().toString().toStdString(), "1.2-0.8");
        // The codes without a row are named in one warning.
        EXPECT_EQ(ui.messages.back(), "D10～D999の範囲外のDコードの行は取り込みませんでした： D5 D1000");
        t.Button1->click();
    };
    window->openApertureTable();
    // The model keeps the imported shapes after the window has closed.
    EXPECT_EQ(model.apertures.shape(3), "サーマル×");
    EXPECT_EQ(model.apertures.caption(), gap);
}

// Opens the help window on its start page and changes the page; then, with a help file in the
// start folder, checks that opening help hands that file to the desktop.
TEST_F(MainWindowTest, HelpShowsTheGuideAndOffersTheHelpFileWhenThereIsOne)
{
    startQuietly();
    window->openHelp();
    ASSERT_NE(window->Help, nullptr);
    EXPECT_TRUE(window->Help->isVisible());
    // Help opens on index.html.
    EXPECT_EQ(window->Help->currentPage().toStdString(), "index.html");
    EXPECT_NE(window->Help->Browser->toPlainText().indexOf(QStringLiteral("実寸")), -1);
    window->Help->showPage(QStringLiteral("gerber.html"));
    EXPECT_NE(window->Help->Browser->toPlainText().indexOf(QStringLiteral("ﾌｧｲﾙ選択")), -1);
    // Without a help file in the start folder, nothing is handed to the desktop.
    EXPECT_TRUE(ui.openedWithDesktop.empty());

    // A file named Perlido.CHM in the start folder is enough for openHelp to pass it to the
    // desktop.
    folder.write("Perlido.CHM", "chm");
    window->openHelp();
    EXPECT_EQ(ui.openedWithDesktop, std::vector<std::string>{folder.file("Perlido.CHM")});
}

// Opens the version window with its button and checks its texts, font and OK button.
TEST_F(MainWindowTest, VersionWindow)
{
    startQuietly();
    ui.modalScript = [&](QDialog& dialog) {
        auto& v = dynamic_cast<TVerDisp&>(dialog);
        EXPECT_EQ(v.windowTitle().toStdString(), "バージョン情報");
        EXPECT_EQ(v.Label1->text().toStdString(), "Perlido");
        EXPECT_EQ(v.Label1->font().pixelSize(), 27);
        EXPECT_TRUE(v.Label1->font().bold());
        EXPECT_EQ(v.Label2->text().toStdString(), "Ver2.0.29");
        EXPECT_EQ(v.Button1->text().toStdString(), "O   K");
        v.Button1->click();
        EXPECT_FALSE(v.isVisible());
    };
    // Button11 opens the version window modally; exactly one modal dialog is shown.
    window->Button11->click();
    EXPECT_EQ(ui.modalsShown.size(), 1u);
}

// ---------------------------------------------------------------- printing from the grid

struct PrintFromGridTest : MainWindowTest {
    // Every printing test starts quietly with the example aperture table and two example Gerber
    // files in the grid, with the window shown.
    void SetUp() override
    {
        startQuietly();
        loadTableFile(model.apertures, ui, test::example("board.apt"));
        ui.filesAnswers.push_back({test::example("board-top.gbr"), test::example("board-bottom.gbr")});
        // After sorting, board-bottom.gbr is row 1 and board-top.gbr is row 2.
        window->chooseGerberFiles();
        window->show();
    }
};

// Prints both rows, and while the job runs presses print again and tries to close the window.
TEST_F(PrintFromGridTest, OnePagePerRowAndNoSecondJobWhileOneRuns)
{
    std::vector<std::string> statuses;
    std::vector<std::string> steps;  // the printing window's page and phase while it is up
    bool disabledDuringJob = false;
    // The script runs each time the job processes events, so it sees the printing window at each
    // stage of the job.
    ui.onEvents = [&] {
        statuses.push_back(ui.printingWindow().status());
        const std::string step = ui.printingWindow().PageLabel->text().toStdString();
        // A step is recorded only while the printing window is up, and only when it differs from
        // the last one, so steps lists each stage once in order.
        if (ui.printingWindow().isVisible() && (steps.empty() || steps.back() != step)) steps.push_back(step);
        // The flag is overwritten at every call, so it holds the state at the last call during the
        // job.
        disabledDuringJob = !window->Button7->isEnabled() && !window->Button4->isEnabled();
        // A second print request during the job must return without starting anything; exactly one
        // print dialog is counted.
        window->printGerberJob();  // a second press while the job runs starts nothing
        // Closing is refused while a job runs.
        EXPECT_FALSE(window->close());
    };
    window->printGerberJob();
    EXPECT_EQ(ui.printDialogs, 1);
    const auto pages = printer.printedDocuments();
    ASSERT_EQ(pages.size(), 2u);
    // Pages follow the grid's row order: board-bottom.gbr first, then board-top.gbr.
    EXPECT_EQ(pages[0]->title, "board-bottom.gbr");
    EXPECT_EQ(pages[1]->title, "board-top.gbr");
    EXPECT_TRUE(disabledDuringJob);
    EXPECT_FALSE(statuses.empty());
    // The window stays up from the extents pass to the writing of the last page.
    EXPECT_EQ(steps.front(), "範囲計算中");
    EXPECT_NE(std::find(steps.begin(), steps.end(), "ページ 1 / 2  書込み中"), steps.end());
    EXPECT_EQ(steps.back(), "ページ 2 / 2  書込み中");
    EXPECT_EQ(ui.messages.back(), "ガーバー印刷が終了しました！");
    EXPECT_FALSE(ui.printingWindow().isVisible());
    EXPECT_TRUE(window->Button7->isEnabled());
    EXPECT_FALSE(window->jobRunning());
}

// Presses the printing window's cancel button while the second page prints, and checks that only
// that page is aborted.
TEST_F(PrintFromGridTest, CancelInThePrintingWindowAbandonsThatPage)
{
    // The status shown while board-top.gbr, the second row, is printing.
    const std::string second = "board-top.gbrを印刷中です";
    TPrtAbort& printing = ui.printingWindow();
    ui.onEvents = [&] {
        if (printing.isVisible() && printing.status() == second) printing.Button1->click();
    };
    window->printGerberJob();
    // After the cancel, the printing window's status reads "NG".
    EXPECT_EQ(printing.status(), "NG");
    const auto& docs = printer.documents();
    ASSERT_EQ(docs.size(), 2u);
    // The first document was ended normally and the second aborted.
    EXPECT_EQ(docs[0].state, RecordedDocument::State::Ended);
    EXPECT_EQ(docs[1].state, RecordedDocument::State::Aborted);
    EXPECT_EQ(ui.messages.back(),
              "ガーバー印刷が終了しました！\n印刷したページ: 1（board-bottom.gbr）　中止したページ: 1（board-top.gbr）");
}

// Declines the print dialog and checks that no document is started and no message shown.
TEST_F(PrintFromGridTest, CancelledPrintDialogPrintsNothing)
{
    ui.acceptPrintDialog = false;
    window->printGerberJob();
    EXPECT_TRUE(printer.documents().empty());
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace perlido

namespace perlido {
namespace {

// The parameter file printed from the window and from the command line gives the same pages,
// operation for operation.
TEST_F(MainWindowTest, ParameterFileJobPrintsTheSamePagesAsTheCommandLine)
{
    // Loads the example parameter file in the window, prints it, then runs the command line with
    // the same table and parameter file, and compares the pages.
    startQuietly();
    // The same table file is given to the command line below, so both runs draw with the same
    // apertures.
    loadTableFile(model.apertures, ui, test::example("board.apt"));
    ui.openAnswers.push_back(test::example("board.prm"));
    window->loadPrintParameters();
    window->printGerberJob();
    const auto fromWindow = printer.printedDocuments();
    // The example parameter file prints three pages.
    ASSERT_EQ(fromWindow.size(), 3u);

    GerberCommandOptions options;
    options.apt = test::example("board.apt");
    options.prm = test::example("board.prm");
    RecordingPrinter cliPrinter;
    ScriptedUi cliUi;
    // The command line runs on the same start folder, with its own printer and user interface.
    ASSERT_EQ(runGerberCommand(options, model.startFolder, cliPrinter, cliUi), ExitOk);
    const auto fromCommand = cliPrinter.printedDocuments();
    ASSERT_EQ(fromCommand.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fromWindow[i]->title, fromCommand[i]->title);
        // Pages are compared by title and by the full dump of their drawing operations.
        EXPECT_EQ(fromWindow[i]->canvas.dumpLines(), fromCommand[i]->canvas.dumpLines()) << "page " << i + 1;
    }
}

}  // namespace
}  // namespace perlido

namespace perlido {
namespace {

// An RS-274X file's FS and MO govern the job that reads it; afterwards the window, the
// model and the settings file hold the format the user chose, on both tabs.
TEST_F(MainWindowTest, AnRs274xJobLeavesTheUsersInputFormat)
{
    // Prints an RS-274X file in inches whose format differs from the user's choice, on both tabs,
    // and checks that the chosen format survives in the model, the window and the settings file.
    startQuietly();
    model.gerberIn.format = GerberFormat::RS274X;
    // load() fills the format window from the model, so it shows RS-274X before the job.
    window->GinFormat->load();
    // A copy of the user's format, compared with the model after each job.
    const GerberInFormat chosen = model.gerberIn;
    ASSERT_EQ(chosen.integerDigits, "3");
    ASSERT_EQ(chosen.unit, Unit::Mm);
    const std::string inch = test::example("rs274x/inch-bottom.gbr");  // FS 2.4, inch

    ui.filesAnswers.push_back({inch});
    window->chooseGerberFiles();
    window->printGerberJob();
    ASSERT_EQ(ui.messages.back(), "ガーバー印刷が終了しました！");
    // The whole format compares equal to the copy, not just the unit and digits.
    EXPECT_TRUE(model.gerberIn == chosen);
    EXPECT_EQ(window->GinFormat->ComboBoxInteger->currentText().toStdString(), "3");
    EXPECT_TRUE(window->GinFormat->RadioGroupUnit->button(0)->isChecked());

    ui.filesAnswers.push_back({test::example("drill/board.drl")});
    window->chooseDrillFiles();
    window->ListBox1->setCurrentRow(0);
    // The same inch file is composed under the drill file, so the drill job reads it too.
    ui.openAnswers.push_back(inch);
    window->chooseCompositionFile();
    window->printDrillJob();
    ASSERT_EQ(ui.messages.back(), "ドリル印刷が終了しました！");
    EXPECT_TRUE(model.gerberIn == chosen);

    // Closing writes the settings file, whose lines must still hold the chosen unit and digits.
    window->close();
    const std::vector<std::string> lines = readTextLines(folder.file("Perlido.INI"));
    ASSERT_GE(lines.size(), 41u);
    EXPECT_EQ(lines[34], "Unit = mm");
    EXPECT_EQ(lines[38], "3");
    EXPECT_EQ(lines[39], "3");
}

// Hand edits of a loaded table are asked about before an RS-274X job replaces the table;
// the end message names the table replaced, and the table window's title follows the field.
TEST_F(MainWindowTest, AnRs274xJobAsksBeforeReplacingAnEditedTable)
{
    // Edits a loaded table through the size dialog, then prints an RS-274X file, answering キャンセル,
    // then いいえ, and then printing once more.
    startQuietly();
    model.gerberIn.format = GerberFormat::RS274X;
    // The model is given a loaded table with a file field and a caption, and row 1 gets a shape
    // and a size.
    model.apertures.setFileField("/t/board.apt");
    model.apertures.setCaption("board.apt");
    model.apertures.setShape(1, "丸");
    model.apertures.setSize(1, "0.5");
    // The script enters 0.6 in the size dialog and confirms it.
    ui.modalScript = [](QDialog& dialog) {
        auto& size = dynamic_cast<TSizeIn&>(dialog);
        size.Edit1->setText(QStringLiteral("0.6"));
        size.Button1->click();
    };
    // CellSel on column 3 of row 1 opens the size dialog and marks the table as edited.
    window->Aptbl->CellSel(3, 1);
    // The script is cleared, so later modal dialogs are not driven by it.
    ui.modalScript = nullptr;
    ASSERT_TRUE(window->Aptbl->edited());
    ui.filesAnswers.push_back({test::example("rs274x/inch-bottom.gbr")});
    window->chooseGerberFiles();

    // キャンセル: no page, the table and its edits as they were.
    ui.answers = {MsgResult::Cancel};
    window->printGerberJob();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "このジョブの RS-274X ファイルのアパーチャ定義が、アパーチャテーブルの内容を置き換えます。\n"
              "アパーチャテーブル「board.apt」の変更を保存しますか？");
    EXPECT_TRUE(printer.printedDocuments().empty());
    EXPECT_EQ(model.apertures.size(1), "0.6");
    EXPECT_TRUE(window->Aptbl->edited());

    // いいえ: printed without saving; the end message names the table replaced.
    ui.answers = {MsgResult::No};
    window->printGerberJob();
    EXPECT_EQ(ui.messages.back(), "ガーバー印刷が終了しました！\n"
                                  "アパーチャテーブル「board.apt」は、RS-274X ファイルのアパーチャ定義に置き換えられました（未保存）。");
    EXPECT_FALSE(window->Aptbl->edited());
    // After the replacement, the file field reads "未保存" instead of the table's path.
    EXPECT_EQ(model.apertures.fileField(), "未保存");
    std::string title;
    ui.modalScript = [&](QDialog& dialog) { title = dialog.windowTitle().toStdString(); };
    window->openApertureTable();
    EXPECT_EQ(title, "アパーチャテーブル") << "no longer the title of board.apt";

    // The next job has no loaded table to replace: no question, a plain end message.
    const std::size_t before = ui.messages.size();
    window->printGerberJob();
    ASSERT_EQ(ui.messages.size(), before + 1);
    EXPECT_EQ(ui.messages.back(), "ガーバー印刷が終了しました！");
}

// The drill job asks the same before an RS-274X file composed under a drill file replaces
// an edited table, and its end message names the table replaced.
TEST_F(MainWindowTest, AComposedRs274xFileAsksBeforeReplacingAnEditedTable)
{
    // The same sequence as the Gerber job, but the RS-274X file is composed under a drill file and
    // the drill job is printed.
    startQuietly();
    model.gerberIn.format = GerberFormat::RS274X;
    model.apertures.setFileField("/t/board.apt");
    model.apertures.setCaption("board.apt");
    model.apertures.setShape(1, "丸");
    model.apertures.setSize(1, "0.5");
    ui.modalScript = [](QDialog& dialog) {
        auto& size = dynamic_cast<TSizeIn&>(dialog);
        size.Edit1->setText(QStringLiteral("0.6"));
        size.Button1->click();
    };
    window->Aptbl->CellSel(3, 1);
    ui.modalScript = nullptr;
    ASSERT_TRUE(window->Aptbl->edited());
    ui.filesAnswers.push_back({test::example("drill/board.drl")});
    window->chooseDrillFiles();
    window->ListBox1->setCurrentRow(0);
    ui.openAnswers.push_back(test::example("rs274x/inch-bottom.gbr"));
    window->chooseCompositionFile();
    // Clears the messages from the earlier steps, so that the first message is the question.
    ui.messages.clear();

    // キャンセル: no page, no end message, the table and its edits as they were.
    ui.answers = {MsgResult::Cancel};
    window->printDrillJob();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "このジョブの RS-274X ファイルのアパーチャ定義が、アパーチャテーブルの内容を置き換えます。\n"
              "アパーチャテーブル「board.apt」の変更を保存しますか？");
    EXPECT_TRUE(printer.printedDocuments().empty());
    EXPECT_EQ(model.apertures.size(1), "0.6");
    // After キャンセル the file field is still the table's path.
    EXPECT_EQ(model.apertures.fileField(), "/t/board.apt");
    EXPECT_TRUE(window->Aptbl->edited());

    // いいえ: printed without saving; the end message names the table replaced.
    ui.answers = {MsgResult::No};
    window->printDrillJob();
    EXPECT_FALSE(printer.printedDocuments().empty());
    EXPECT_EQ(ui.messages.back(), "ドリル印刷が終了しました！\n"
                                  "アパーチャテーブル「board.apt」は、RS-274X ファイルのアパーチャ定義に置き換えられました（未保存）。");
    EXPECT_FALSE(window->Aptbl->edited());

    // The next job has no loaded table to replace: no question, a plain end message.
    const std::size_t before = ui.messages.size();
    window->printDrillJob();
    ASSERT_EQ(ui.messages.size(), before + 1);
    EXPECT_EQ(ui.messages.back(), "ドリル印刷が終了しました！");
}

// With RS274D chosen, a grid or composed file that carries RS-274X parameter blocks is asked
// about before it is read; the answer holds for that job, and the window keeps RS274D.
TEST_F(MainWindowTest, AnRs274xFileUnderRs274dIsAskedAboutForEachJob)
{
    // With RS274D chosen, prints an RS-274X file answering yes and then no, then composes it under
    // a drill file, and checks the question, the pages and that the model keeps RS274D.
    startQuietly();
    ASSERT_EQ(model.gerberIn.format, GerberFormat::RS274D);
    const std::string top = test::example("rs274x/mm-top.gbr");
    const std::string question = top + " は RS-274X 形式のファイルです。RS-274X として読みますか？";
    ui.filesAnswers.push_back({top});
    window->chooseGerberFiles();
    // Each answer gets its own job, with the messages cleared first so that the question is the
    // first message.
    for (MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
        const bool yes = answer == MsgResult::Yes;
        ui.messages.clear();
        ui.answers = {answer};
        // The document count before the job, so each job must add exactly one document.
        const std::size_t before = printer.documents().size();
        window->printGerberJob();
        ASSERT_GE(ui.messages.size(), 2u) << yes;
        EXPECT_EQ(ui.messages.front(), question) << yes;
        EXPECT_EQ(ui.messages.back().rfind("ガーバー印刷が終了しました！", 0), 0u) << yes;
        ASSERT_EQ(printer.documents().size(), before + 1) << yes;
        const std::vector<std::string> ops = printer.documents().back().canvas.dumpLines();
        ASSERT_FALSE(ops.empty());
        // Yes: true size. No: read as RS-274D, a dot, told with its likely cause.
        EXPECT_EQ(ops[0].find("    Scale:  1\"") != std::string::npos, yes) << ops[0];
        EXPECT_EQ(ui.messages.back().find("極端に小さく") != std::string::npos, !yes) << ui.messages.back();
        // Whatever the answer, the model's format stays RS274D after the job.
        EXPECT_EQ(model.gerberIn.format, GerberFormat::RS274D);
    }

    ui.filesAnswers.push_back({test::example("drill/board.drl")});
    window->chooseDrillFiles();
    window->ListBox1->setCurrentRow(0);
    ui.openAnswers.push_back(top);
    window->chooseCompositionFile();
    ui.messages.clear();
    // The drill job asks the same question for the composed file.
    ui.answers = {MsgResult::Yes};
    window->printDrillJob();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.front(), question);
    EXPECT_EQ(ui.messages.back(), "ドリル印刷が終了しました！");
    EXPECT_EQ(model.gerberIn.format, GerberFormat::RS274D);
}

// Long names are cut in the middle on the screen, so that names differing near their end
// still look different; the cells keep their texts and show the full path as a tool tip.
TEST_F(MainWindowTest, LongNamesAreCutInTheMiddleAndTheFullPathIsATip)
{
    // Selects two long Gerber names that differ near their end, and a long drill path, and checks
    // the texts, tool tips and the drawn cells.
    startQuietly();
    const std::string front = gerberFile("customer-project-mainboard-2024-revB-F_Cu.gbr");
    const std::string back = gerberFile("customer-project-mainboard-2024-revB-B_Cu.gbr");
    ui.filesAnswers.push_back({front, back});
    window->chooseGerberFiles();
    window->show();
    // B_Cu sorts before F_Cu, so it is row 1; the cell keeps the whole name.
    EXPECT_EQ(cell(1, 1), "customer-project-mainboard-2024-revB-B_Cu.gbr");
    EXPECT_EQ(window->StringGrid1->item(1, 1)->toolTip().toStdString(), back);
    EXPECT_EQ(window->StringGrid1->item(2, 1)->toolTip().toStdString(), front);
    // A row without a file has no tool tip.
    EXPECT_TRUE(window->StringGrid1->item(3, 1)->toolTip().isEmpty());

    const QImage grid = window->StringGrid1->grab().toImage();
    const QRect first = window->StringGrid1->visualItemRect(window->StringGrid1->item(1, 1));
    const QRect second = window->StringGrid1->visualItemRect(window->StringGrid1->item(2, 1));
    // The two cells have the same size, so their images can be compared pixel for pixel.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(grid.copy(first), grid.copy(second))
        << "the two names are drawn alike";

    ui.filesAnswers.push_back({"/very/long/folder/of/a/customer/project/drill/customer-board-revB-PTH.drl"});
    window->chooseDrillFiles();
    // In the drill list the tool tip is the item's text, which is the full path.
    EXPECT_EQ(window->ListBox1->item(0)->toolTip(), window->ListBox1->item(0)->text());
    EXPECT_EQ(window->ListBox1->textElideMode(), Qt::ElideMiddle);
}

// Ctrl+O and Ctrl+P act on the tab shown, F1 opens the help, Ctrl+Q quits as "終　了".
TEST_F(MainWindowTest, KeyboardShortcuts)
{
    // Checks the four shortcuts, that they belong to the window, and what each one does.
    startQuietly();
    EXPECT_EQ(window->OpenAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(window->PrintAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(window->HelpAction->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(window->QuitAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    // The actions must be added to the window itself for their shortcuts to work.
    for (QAction* action : {window->OpenAction, window->PrintAction, window->HelpAction, window->QuitAction})
        EXPECT_TRUE(window->actions().contains(action));

    window->OpenAction->trigger();
    EXPECT_EQ(ui.requests.back().title, "ｶﾞｰﾊﾞｰﾌｧｲﾙの選択");
    // With the drill tab shown, the open action asks for drill files instead of Gerber files.
    window->PageControl1->setCurrentIndex(1);
    // No answer is queued, so this selection is cancelled.
    window->OpenAction->trigger();
    EXPECT_EQ(ui.requests.back().title, "ﾄﾞﾘﾙﾌｧｲﾙの選択");

    // Printing the drill tab with one drill file: its two pages.
    ui.filesAnswers.push_back({test::example("drill/board.drl")});
    window->chooseDrillFiles();
    // Print acts on the drill tab, which is still shown.
    window->PrintAction->trigger();
    EXPECT_EQ(printer.printedDocuments().size(), 2u);
    EXPECT_EQ(ui.messages.back(), "ドリル印刷が終了しました！");

    window->HelpAction->trigger();
    ASSERT_NE(window->Help, nullptr);
    EXPECT_TRUE(window->Help->isVisible());

    window->show();
    // Quit closes the window, which writes the settings file.
    window->QuitAction->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(std::filesystem::exists(folder.file("Perlido.INI")));
}

// The menu beside "ﾊﾟﾗﾒｰﾀﾛｰﾄﾞ" offers the parameter files last used, kept in the settings
// file with the last folders; a file gone since leaves the list with a message.
TEST_F(MainWindowTest, RecentParameterFilesAndLastFoldersSurviveARestart)
{
    // Saves two parameter files, keeps the recent list and the last folder through a restart,
    // loads from the list with one file gone, and empties the list.
    startQuietly();
    TempDir other;
    gerberFile("a.gbr");
    ui.filesAnswers.push_back({folder.file("a.gbr")});
    window->chooseGerberFiles();
    const std::string kept = folder.file("kept.prm"), gone = other.file("gone.prm");
    // gone.prm is saved first and kept.prm second, so the list holds the latest first.
    ui.saveAnswers.push_back(gone);
    window->savePrintParameters();
    ui.saveAnswers.push_back(kept);
    window->savePrintParameters();
    EXPECT_EQ(ui.requests.back().kind, FileKind::Parameter);
    EXPECT_EQ(model.recentParameterFiles, (std::vector<std::string>{kept, gone}));
    // The last folder for parameter files is set in the model so that it is written to the
    // settings file.
    model.lastFolders[FileKind::Parameter] = folder.path();

    // fillRecentMenu rebuilds the menu from the model's list, one entry per file, each with its
    // path as the tool tip.
    window->fillRecentMenu();
    ASSERT_EQ(window->RecentMenu->actions().size(), 2);
    EXPECT_EQ(window->RecentMenu->actions()[0]->toolTip().toStdString(), kept);
    window->close();

    window.reset();
    // The file is removed only after the first window has closed, so the settings file still lists
    // it.
    std::filesystem::remove(gone);
    MainModel second;
    second.startFolder = folder.path();
    TestUi secondUi;
    TMainForm restarted(second, printer, &secondUi);
    // The list is read back as written; a gone file is found only when it is loaded.
    EXPECT_EQ(second.recentParameterFiles, (std::vector<std::string>{kept, gone}));
    ASSERT_NE(secondUi.lastFolders(), nullptr);
    EXPECT_EQ(secondUi.lastFolders()->at(FileKind::Parameter), folder.path());

    // Index 1 is gone.prm: loading it reports the missing file and drops it from the list.
    restarted.loadRecentParameterFile(1);
    EXPECT_EQ(secondUi.messages.back(), gone + " が見つかりません。最近使ったファイルの一覧から外しました。");
    EXPECT_EQ(second.recentParameterFiles, (std::vector<std::string>{kept}));
    // Index 0 is now kept.prm, which restores its row.
    restarted.loadRecentParameterFile(0);
    EXPECT_EQ(restarted.StringGrid1->item(1, 1)->text().toStdString(), "a.gbr");
    EXPECT_EQ(second.gerber.paths[1], folder.file("a.gbr"));

    // An empty list says so in a disabled entry.
    second.recentParameterFiles.clear();
    restarted.fillRecentMenu();
    ASSERT_EQ(restarted.RecentMenu->actions().size(), 1);
    EXPECT_FALSE(restarted.RecentMenu->actions()[0]->isEnabled());
}

// Quitting with unsaved table edits asks first; キャンセル keeps the program open.
TEST_F(MainWindowTest, QuittingAsksAboutUnsavedTableEdits)
{
    // Edits the table through the size dialog, then closes twice: キャンセル keeps the window open
    // without writing settings, いいえ closes it and writes them.
    startQuietly();
    window->show();
    ui.modalScript = [](QDialog& dialog) {
        auto& size = dynamic_cast<TSizeIn&>(dialog);
        size.Edit1->setText(QStringLiteral("1"));
        size.Button1->click();
    };
    // Row 1 is given a shape before its size cell is edited through the size dialog.
    model.apertures.setShape(1, "丸");
    window->Aptbl->CellSel(3, 1);
    ASSERT_TRUE(window->Aptbl->edited());

    ui.answers = {MsgResult::Cancel};
    // close() returns false and nothing is written, so the settings file is still absent.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(ui.messages.back(), "アパーチャテーブルの変更を保存しますか？");
    EXPECT_FALSE(std::filesystem::exists(folder.file("Perlido.INI")));
    ui.answers = {MsgResult::No};
    // With いいえ the window closes and the settings file is written.
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(std::filesystem::exists(folder.file("Perlido.INI")));
}

}  // namespace
}  // namespace perlido
