// TMainForm: layout, start-up, the Gerber and drill tab handlers, printing and exit.
#include "app/ui/TMainForm.h"

#include "app/FileFilters.h"
#include "app/PackageTabs.h"
#include "app/ui/TPackage.h"
#include "job/FabPackage.h"

#include "app/DesktopCommand.h"
#include "app/ParameterFile.h"
#include "app/CalibrationCommand.h"
#include "app/ui/TCalibration.h"
#include "app/ui/TFormatWindows.h"
#include "app/ui/THelp.h"
#include "app/ui/TDiff.h"
#include "app/ui/TPreview.h"
#include "app/ui/TScreenSize.h"
#include "platform/qt/widgets/TSel.h"
#include "app/ui/TVerDisp.h"
#include "platform/qt/widgets/Widgets.h"
#include "aperture/ui/TAptbl.h"
#include "drill/DrillComposer.h"
#include "drill/DrillJob.h"
#include "gerber/Rs274xParameters.h"
#include "job/GerberJob.h"
#include "platform/BusyCursor.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/qt/DesktopPrinter.h"
#include "platform/qt/OutputPrinters.h"
#include "render/MacroPreview.h"
#include "platform/qt/QtUi.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>

#include <cmath>
#include <cstdio>

namespace perlido {

namespace {

// A list row as wide as the list, whatever its text: a long path is then cut in the
// middle to the list's width instead of running past its right edge.
class ListWidthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Reports a width of 1 and keeps the base height. No row is ever wider than the list, so there
    // is no horizontal scrolling, and the elide mode cuts the text to the list's width.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(1, QStyledItemDelegate::sizeHint(option, index).height());
    }
};

// The client area that an outer size of 770 x 563 leaves inside a classic window frame
// (4-pixel borders, 19-pixel caption); the window system adds its own frame around it.
constexpr int kClientWidth = 762;
// The figures come from subtracting the frame from the outer size: 770 − 2·4 = 762 wide and 563 −
// 19 − 2·4 = 536 high.
constexpr int kClientHeight = 536;

constexpr int kGridWidth = 593;
constexpr int kGridHeight = 323;
// One width per grid column; each is widened by one pixel when applied, for the grid line.
constexpr int kColumnWidths[GerberTab::kColumns] = {20, 175, 52, 52, 52, 20, 37, 20, 37, 20, 37, 20, 37};

const char* const kGerberSelectTitle = "ｶﾞｰﾊﾞｰﾌｧｲﾙの選択";
const char* const kDrillSelectTitle = "ﾄﾞﾘﾙﾌｧｲﾙの選択";
// Asked before a job's RS-274X files (a Gerber job's, or those composed under drill files)
// replace a table with hand edits.
const char* const kRs274xReplacesTable = "このジョブの RS-274X ファイルのアパーチャ定義が、アパーチャテーブルの内容を置き換えます。";

// Fixed geometry with a default height of 25. autoDefault is off, so a focused button never
// becomes the default button.
QPushButton* makeButton(const char* caption, QWidget* parent, int x, int y, int w, int h = 25)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setGeometry(x, y, w, h);
    b->setAutoDefault(false);
    return b;
}

// The label is sized to its text. A positive w widens it and keeps the text's height.
QLabel* makeLabel(const char* text, QWidget* parent, int x, int y, int w = -1)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->adjustSize();
    l->move(x, y);
    if (w > 0) l->resize(w, l->height());
    return l;
}

QLineEdit* makeEdit(QWidget* parent, int x, int y, int w)
{
    auto* e = new QLineEdit(parent);
    e->setGeometry(x, y, w, 21);
    return e;
}

// Returns early when the text is already shown, which leaves the cursor where it is. Otherwise
// signals are blocked, so the bindText handler does not copy the value straight back into the
// model.
void setText(QLineEdit* edit, const std::string& text)
{
    const QString t = qs(text);
    if (edit->text() == t) return;
    edit->blockSignals(true);
    edit->setText(t);
    edit->blockSignals(false);
}

// Every text change, typed or set with signals on, is copied into the field. The field is captured
// by reference, so it must live as long as the edit.
void bindText(QLineEdit* edit, std::string& field)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [&field](const QString& t) { field = t.toStdString(); });
}

}  // namespace

namespace {

// The pickers of the Gerber grid's columns.
TSel* makeTSel1(std::string& result, QWidget* parent)
{
    // All four pickers write into the same result string. GridCellClick clears it before each pick
    // and reads it afterwards.
    return new TSel("合成", pickerEntries(PickerKind::Composite), result, parent);
}

TSel* makeTSel2(std::string& result, QWidget* parent)
{
    return new TSel("単独出力", pickerEntries(PickerKind::YesNo), result, parent);
}

TSel* makeTSel3(std::string& result, QWidget* parent)
{
    return new TSel("ﾈｶﾞﾎﾟｼﾞ", pickerEntries(PickerKind::Polarity), result, parent);
}

TSel* makeTSel4(std::string& result, QWidget* parent)
{
    return new TSel("式", pickerEntries(PickerKind::Sign), result, parent);
}

}  // namespace

TMainForm::TMainForm(MainModel& model, Printer& printer, DesktopUi* ui, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_model(model), m_printer(printer)
{
    // StartFolder: the folder current when the main window is made.
    if (m_model.startFolder.empty()) m_model.startFolder = QDir::currentPath().toStdString();
    // Without an injected ui the form makes its own QtUi and owns it through m_ownUi. An injected
    // ui stays the caller's.
    if (!ui) {
        m_ownUi = std::make_unique<QtUi>(this);
        ui = m_ownUi.get();
    }
    m_ui = ui;

    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowIcon(programIcon());
    // The window keeps the client size above; with the hints given it has no maximise button.
    setFixedSize(kClientWidth, kClientHeight);

    buildTopBar();
    PageControl1 = new QTabWidget(this);
    // The tabs start at y 44, just below the 40-pixel top bar, and fill the rest of the client
    // area less a 4-pixel margin.
    PageControl1->setGeometry(4, 44, kClientWidth - 8, kClientHeight - 48);
    auto* gerberPage = new QWidget;
    auto* drillPage = new QWidget;
    PageControl1->addTab(gerberPage, QStringLiteral("ガーバー印刷"));
    PageControl1->addTab(drillPage, QStringLiteral("ドリル印刷"));
    buildGerberTab(gerberPage);
    buildDrillTab(drillPage);
    PageControl1->setCurrentIndex(0);
    buildShortcuts();

    // The windows the main window opens, in the order the program makes them.
    VerDisp = new TVerDisp(this);
    // These windows bind directly to the model's records, so their edits reach m_model without a
    // copy.
    NinFormat = new TNinFormat(m_model.drillIn, this);
    Aptbl = new TAptbl(m_model.apertures, *m_ui, drawMacroPreview, this);
    Aptbl->setPrinter(m_printer);
    GinFormat = new TGinFormat(m_model.gerberIn, this);
    Sel1 = makeTSel1(m_model.pickerResult, this);
    Sel2 = makeTSel2(m_model.pickerResult, this);
    Sel3 = makeTSel3(m_model.pickerResult, this);
    Sel4 = makeTSel4(m_model.pickerResult, this);

    // A print queue's jobs are stretched by its kept calibration.
    if (auto* desktop = dynamic_cast<DesktopPrinter*>(&m_printer))
        desktop->setCalibrationLookup([this](const std::string& queue) { return storedCalibration(m_model.settingsExtras, queue); });

    // refresh shows the model's defaults first. readSettingsFile then applies the settings file
    // and refreshes again.
    refresh();
    readSettingsFile();

    // Puts the window's centre on the centre of the primary screen's free area. With no primary
    // screen, the window keeps the position the window system gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
}

TMainForm::~TMainForm() = default;

// ---------------------------------------------------------------- layout

void TMainForm::buildTopBar()
{
    auto* bar = new QFrame(this);
    bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bar->setGeometry(0, 0, kClientWidth, 40);
    Button1 = makeButton("ガーバー印刷", bar, 8, 7, 104, 26);
    Button2 = makeButton("ドリル印刷", bar, 116, 7, 104, 26);
    Button3 = makeButton("ヘルプ", bar, 224, 7, 104, 26);
    Button11 = makeButton("バージョン情報", bar, 332, 7, 104, 26);
    DiffButton = makeButton("比較...", bar, 440, 7, 104, 26);
    DiffButton->setToolTip(QStringLiteral("基板の 2 つの版を比べ、変わった所をプレビューに表示します"));
    connect(DiffButton, &QPushButton::clicked, this, [this] { compareRevisions(); });
    Button4 = makeButton("終　了", bar, kClientWidth - 112, 7, 104, 26);
    connect(Button1, &QPushButton::clicked, this, [this] { PageControl1->setCurrentIndex(0); });
    connect(Button2, &QPushButton::clicked, this, [this] { PageControl1->setCurrentIndex(1); });
    connect(Button3, &QPushButton::clicked, this, [this] { openHelp(); });
    // The version window runs modally through the ui, like the other dialogs.
    connect(Button11, &QPushButton::clicked, this, [this] { m_ui->execModal(*VerDisp); });
    // close() goes through closeEvent, which can refuse to close while a job runs or table edits
    // are pending.
    connect(Button4, &QPushButton::clicked, this, [this] { close(); });
}

void TMainForm::buildShortcuts()
{
    // WindowShortcut limits each key to this window, so the keys are not live while another
    // top-level window has focus.
    auto add = [this](const QKeySequence& keys, auto handler) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        return action;
    };
    // The shared key actions follow the shown tab: index 0 is the Gerber tab, any other index the
    // drill tab.
    const auto onGerberTab = [this] { return PageControl1->currentIndex() == 0; };
    OpenAction = add(QKeySequence(Qt::CTRL | Qt::Key_O), [this, onGerberTab] {
        if (onGerberTab()) chooseGerberFiles();
        else chooseDrillFiles();
    });
    PrintAction = add(QKeySequence(Qt::CTRL | Qt::Key_P), [this, onGerberTab] {
        if (onGerberTab()) printGerberJob();
        else printDrillJob();
    });
    PreviewAction = add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), [this, onGerberTab] {
        if (onGerberTab()) previewGerberJob();
        else previewDrillJob();
    });
    HelpAction = add(QKeySequence(Qt::Key_F1), [this] { openHelp(); });
    // Goes through Button4, so quitting takes the same path as the exit button. A disabled button
    // ignores click().
    QuitAction = add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { Button4->click(); });
}

void TMainForm::buildGerberTab(QWidget* page)
{
    GerberTab& tab = m_model.gerber;

    // One row more than there are file rows. Row 0 and column 0 are header cells, painted in the
    // button colour below.
    StringGrid1 = new QTableWidget(GerberTab::kFileRows + 1, GerberTab::kColumns, page);
    StringGrid1->setGeometry(8, 8, kGridWidth, kGridHeight);
    // Files dropped from a file manager are added below the rows already filled.
    StringGrid1->setAcceptDrops(true);
    StringGrid1->viewport()->setAcceptDrops(true);
    // Drag and drop on the grid goes through eventFilter, which sees the viewport's events first.
    StringGrid1->viewport()->installEventFilter(this);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height: the grid height shared by its 16 rows, less one, rounded (19 here). Qt
    // draws a grid line inside its row and column, so each gets one pixel more.
    const int rowHeight = int(std::lround(double(kGridHeight) / 16 - 1));
    for (int r = 0; r <= GerberTab::kFileRows; ++r) StringGrid1->setRowHeight(r, rowHeight + 1);
    for (int c = 0; c < GerberTab::kColumns; ++c) StringGrid1->setColumnWidth(c, kColumnWidths[c] + 1);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    // With no editing, selection or focus, a cell changes only through GridCellClick and its
    // pickers.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setFocusPolicy(Qt::NoFocus);
    StringGrid1->setWordWrap(false);
    // Long file names are cut in the middle, so that names differing near their end stay
    // apart; the cells' texts are not changed, and the full path is the cell's tool tip.
    StringGrid1->setItemDelegate(new GridCellDelegate(StringGrid1, Qt::ElideMiddle));
    for (int r = 0; r <= GerberTab::kFileRows; ++r)
        for (int c = 0; c < GerberTab::kColumns; ++c) {
            auto* item = new QTableWidgetItem;
            // Enabled only: the cell can be clicked but neither selected nor edited.
            item->setFlags(Qt::ItemIsEnabled);
            if (r == 0 || c == 0) item->setBackground(palette().button());
            StringGrid1->setItem(r, c, item);
        }
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int r, int c) { GridCellClick(r, c); });

    // Colour swatches right of the grid, one per file row, under the "カラー" button.
    const int sx = 8 + kGridWidth + 5;
    ColourButton = makeButton("カラー", page, sx, 9, 46, rowHeight + 1);
    for (int r = 1; r <= GerberTab::kFileRows; ++r) {
        auto* swatch = new ColourSwatch(r, page);
        swatch->setGeometry(sx + 4, 9 + r * (rowHeight + 1), 38, rowHeight);
        connect(swatch, &ColourSwatch::clicked, this, [this](int row) { SwatchClick(row); });
        // Swatches is indexed by grid row, so index 0 is never set.
        Swatches[std::size_t(r)] = swatch;
    }

    // Buttons on the right.
    const int bx = 664;
    Button5 = makeButton("ﾌｧｲﾙ選択", page, bx, 8, 76);
    Button8 = makeButton("ﾌｫｰﾏｯﾄ設定", page, bx, 42, 76);
    Button9 = makeButton("ｱﾊﾟｰﾁｬ", page, bx, 76, 76);
    // This button is 62 wide rather than 76, which leaves 14 pixels at bx + 62 for the arrow of
    // the recent-files menu.
    Button10 = makeButton("ﾊﾟﾗﾒｰﾀﾛｰﾄﾞ", page, bx, 130, 62);
    RecentButton = new QToolButton(page);
    RecentButton->setGeometry(bx + 62, 130, 14, 25);
    RecentButton->setArrowType(Qt::DownArrow);
    RecentButton->setToolTip(QStringLiteral("最近使ったパラメータファイル"));
    RecentButton->setPopupMode(QToolButton::InstantPopup);
    RecentMenu = new QMenu(RecentButton);
    RecentButton->setMenu(RecentMenu);
    // The menu is rebuilt each time it opens, so it always shows the current list.
    connect(RecentMenu, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
    Button17 = makeButton("ﾊﾟﾗﾒｰﾀｾｰﾌﾞ", page, bx, 164, 76);
    Button6 = makeButton("ﾌﾟﾘﾝﾀ設定", page, bx, 218, 76);
    GerberCalibrationButton = makeButton("校正...", page, bx, 191, 76, 25);
    connect(GerberCalibrationButton, &QPushButton::clicked, this, [this] { openCalibration(); });
    Button7 = makeButton("印  刷", page, bx, 290, 76, 40);
    GerberPreviewButton = makeButton("プレビュー", page, bx, 252, 76, 30);
    connect(GerberPreviewButton, &QPushButton::clicked, this, [this] { previewGerberJob(); });
    connect(Button5, &QPushButton::clicked, this, [this] { chooseGerberFiles(); });
    connect(Button8, &QPushButton::clicked, this, [this] { openGerberInFormat(); });
    connect(Button9, &QPushButton::clicked, this, [this] { openApertureTable(); });
    connect(Button10, &QPushButton::clicked, this, [this] { loadPrintParameters(); });
    connect(Button17, &QPushButton::clicked, this, [this] { savePrintParameters(); });
    connect(Button6, &QPushButton::clicked, this, [this] { setUpPrinter(); });
    connect(Button7, &QPushButton::clicked, this, [this] { printGerberJob(); });

    // Job options below the grid.
    const int gy = 340;
    const int gh = 96;
    RadioGroupScale = new RadioGroup("印刷ｽｹｰﾙ", {"ｽｹｰﾙ指定", "自動ｽｹｰﾙ"}, page,
                                     [&tab](int i) { tab.scaleGiven = i == 0; });
    RadioGroupScale->setGeometry(8, gy, 170, gh);
    // The scale box and its check box sit inside the scale group, level with the first radio
    // button.
    Edit1 = makeEdit(RadioGroupScale, 88, 17, 50);
    CheckBox1 = new QCheckBox(RadioGroupScale);
    CheckBox1->setGeometry(144, 19, 18, 18);
    connect(CheckBox1, &QCheckBox::toggled, this, [&tab](bool on) { tab.fixedScale = on; });
    GerberTileBox = new QCheckBox(QStringLiteral("分割印刷"), RadioGroupScale);
    GerberTileBox->setGeometry(10, 70, 100, 20);
    GerberTileBox->setToolTip(QStringLiteral("指定スケールで用紙に収まらない基板を、縮小せずに 10 mm ずつ重ねて複数枚の用紙に印刷する"));
    connect(GerberTileBox, &QCheckBox::toggled, this, [&tab](bool on) { tab.tilePages = on; });
    RadioGroupTitle = new RadioGroup("ﾀｲﾄﾙ印刷", {"有り", "無し"}, page, [&tab](int i) { tab.printTitle = i == 0; });
    RadioGroupTitle->setGeometry(186, gy, 80, gh);
    GerberRulerBox = new QCheckBox(QStringLiteral("定規"), RadioGroupTitle);
    GerberRulerBox->setGeometry(10, 70, 66, 20);
    GerberRulerBox->setToolTip(QStringLiteral("下と左の余白に 100 mm の定規を印刷する"));
    connect(GerberRulerBox, &QCheckBox::toggled, this, [&tab](bool on) { tab.printRuler = on; });
    RadioGroupRegion = new RadioGroup("G36/G37ﾓｰﾄﾞ", {"塗潰し", "ﾊｯﾁﾝｸﾞ"}, page, [&tab](int i) {
        tab.regionFill = i == 0 ? RegionFill::Solid : RegionFill::Hatch;
    });
    RadioGroupRegion->setGeometry(274, gy, 96, gh);
    // Index 1 ("ｶﾗｰ") sets colourMode, and the swatches are shown or hidden at once.
    RadioGroupMode = new RadioGroup("印刷ﾓｰﾄﾞ", {"ﾓﾉｸﾛ", "ｶﾗｰ"}, page, [this, &tab](int i) {
        tab.colourMode = i == 1;
        showColourMode();
    });
    RadioGroupMode->setGeometry(378, gy, 80, gh);

    auto* offset = new QGroupBox(QStringLiteral("ｵﾌｾｯﾄ印刷"), page);
    offset->setGeometry(466, gy, 180, gh);
    makeLabel("X座標値 :", offset, 12, 27);
    Edit19 = makeEdit(offset, 68, 24, 70);
    makeLabel("mm", offset, 144, 27);
    makeLabel("Y座標値 :", offset, 12, 59);
    Edit20 = makeEdit(offset, 68, 56, 70);
    makeLabel("mm", offset, 144, 59);

    bindText(Edit1, tab.scaleText);
    bindText(Edit19, tab.offsetXText);
    bindText(Edit20, tab.offsetYText);
    // Keys typed into the scale box are passed through scaleBoxAccepts, and keys typed into the
    // offset boxes through offsetBoxAccepts. One filter object serves both offset boxes.
    auto* scaleKeys = new KeyFilter(scaleBoxAccepts, this);
    auto* offsetKeys = new KeyFilter(offsetBoxAccepts, this);
    scaleKeys->attach(Edit1);
    offsetKeys->attach(Edit19);
    offsetKeys->attach(Edit20);
}

void TMainForm::buildDrillTab(QWidget* page)
{
    DrillTab& drill = m_model.drill;

    makeLabel("ドリルファイル", page, 8, 8);
    ListBox1 = new QListWidget(page);
    ListBox1->setGeometry(8, 26, 320, 250);
    makeLabel("合成用ガーバーファイル", page, 336, 8);
    ListBox2 = new QListWidget(page);
    ListBox2->setGeometry(336, 26, 320, 250);
    // The two lists are read as pairs: highlighting an entry highlights its partner.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (ListBox2->currentRow() != row && row < ListBox2->count()) ListBox2->setCurrentRow(row);
    });
    connect(ListBox2, &QListWidget::currentRowChanged, this, [this](int row) {
        if (ListBox1->currentRow() != row && row < ListBox1->count()) ListBox1->setCurrentRow(row);
    });
    // Only the drill list takes drops and double-clicks; a double-click picks the composition file
    // for the highlighted drill file.
    ListBox1->viewport()->installEventFilter(this);
    ListBox1->setAcceptDrops(true);
    ListBox1->viewport()->setAcceptDrops(true);
    // Full paths: cut in the middle, whole in the tool tip.
    for (QListWidget* list : {ListBox1, ListBox2}) {
        list->setTextElideMode(Qt::ElideMiddle);
        list->setItemDelegate(new ListWidthDelegate(list));
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    // These buttons are enabled or disabled from the model in refreshDrillLists.
    Button19 = makeButton("ｱﾊﾟｰﾁｬﾃｰﾌﾞﾙ", page, 336, 284, 100);
    Button20 = makeButton("ﾌｫｰﾏｯﾄ", page, 444, 284, 76);

    const int bx = 664;
    Button14 = makeButton("ﾌｧｲﾙ選択", page, bx, 26, 76);
    Button15 = makeButton("ﾌｫｰﾏｯﾄ", page, bx, 60, 76);
    Button18 = makeButton("ﾌﾟﾘﾝﾀ設定", page, bx, 114, 76);
    DrillCalibrationButton = makeButton("校正...", page, bx, 148, 76, 25);
    connect(DrillCalibrationButton, &QPushButton::clicked, this, [this] { openCalibration(); });
    Button16 = makeButton("印  刷", page, bx, 290, 76, 40);
    DrillPreviewButton = makeButton("プレビュー", page, bx, 252, 76, 30);
    connect(DrillPreviewButton, &QPushButton::clicked, this, [this] { previewDrillJob(); });
    connect(Button14, &QPushButton::clicked, this, [this] { chooseDrillFiles(); });
    connect(Button15, &QPushButton::clicked, this, [this] { openDrillInFormat(); });
    connect(Button19, &QPushButton::clicked, this, [this] { openApertureTable(); });
    // The drill tab's "ﾌｫｰﾏｯﾄ" beside the aperture button opens the Gerber input format, the
    // format that the composed Gerber files are read with.
    connect(Button20, &QPushButton::clicked, this, [this] { openGerberInFormat(); });
    connect(Button18, &QPushButton::clicked, this, [this] { setUpPrinter(); });
    connect(Button16, &QPushButton::clicked, this, [this] { printDrillJob(); });

    const int gy = 340;
    const int gh = 96;
    RadioGroupDrillScale = new RadioGroup("印刷ｽｹｰﾙ", {"ｽｹｰﾙ指定", "自動ｽｹｰﾙ"}, page,
                                          [&drill](int i) { drill.scaleGiven = i == 0; });
    RadioGroupDrillScale->setGeometry(8, gy, 170, gh);
    Edit15 = makeEdit(RadioGroupDrillScale, 88, 17, 50);
    CheckBox2 = new QCheckBox(RadioGroupDrillScale);
    CheckBox2->setGeometry(144, 19, 18, 18);
    connect(CheckBox2, &QCheckBox::toggled, this, [&drill](bool on) { drill.fixedScale = on; });
    DrillTileBox = new QCheckBox(QStringLiteral("分割印刷"), RadioGroupDrillScale);
    DrillTileBox->setGeometry(10, 70, 100, 20);
    DrillTileBox->setToolTip(QStringLiteral("指定スケールで用紙に収まらない図面を、縮小せずに 10 mm ずつ重ねて複数枚の用紙に印刷する"));
    connect(DrillTileBox, &QCheckBox::toggled, this, [&drill](bool on) { drill.tilePages = on; });
    RadioGroupDrillTitle = new RadioGroup("ﾀｲﾄﾙ印刷", {"有り", "無し"}, page,
                                          [&drill](int i) { drill.printTitle = i == 0; });
    RadioGroupDrillTitle->setGeometry(186, gy, 80, gh);
    DrillRulerBox = new QCheckBox(QStringLiteral("定規"), RadioGroupDrillTitle);
    DrillRulerBox->setGeometry(10, 70, 66, 20);
    DrillRulerBox->setToolTip(QStringLiteral("下と左の余白に 100 mm の定規を印刷する"));
    connect(DrillRulerBox, &QCheckBox::toggled, this, [&drill](bool on) { drill.printRuler = on; });
    auto* offset = new QGroupBox(QStringLiteral("ｵﾌｾｯﾄ印刷"), page);
    offset->setGeometry(274, gy, 150, gh);
    makeLabel("X :", offset, 12, 27);
    Edit21 = makeEdit(offset, 36, 24, 70);
    makeLabel("mm", offset, 112, 27);
    makeLabel("Y :", offset, 12, 59);
    Edit22 = makeEdit(offset, 36, 56, 70);
    makeLabel("mm", offset, 112, 59);

    bindText(Edit15, drill.scaleText);
    bindText(Edit21, drill.offsetXText);
    bindText(Edit22, drill.offsetYText);
    auto* scaleKeys = new KeyFilter(scaleBoxAccepts, this);
    auto* offsetKeys = new KeyFilter(offsetBoxAccepts, this);
    scaleKeys->attach(Edit15);
    offsetKeys->attach(Edit21);
    offsetKeys->attach(Edit22);
}

// ---------------------------------------------------------------- showing the model

void TMainForm::refresh()
{
    const GerberTab& tab = m_model.gerber;
    refreshGrid();
    RadioGroupScale->display(tab.scaleGiven ? 0 : 1);
    setText(Edit1, tab.scaleText);
    CheckBox1->blockSignals(true);
    CheckBox1->setChecked(tab.fixedScale);
    CheckBox1->blockSignals(false);
    GerberTileBox->blockSignals(true);
    GerberTileBox->setChecked(tab.tilePages);
    GerberTileBox->blockSignals(false);
    RadioGroupTitle->display(tab.printTitle ? 0 : 1);
    GerberRulerBox->blockSignals(true);
    GerberRulerBox->setChecked(tab.printRuler);
    GerberRulerBox->blockSignals(false);
    RadioGroupRegion->display(tab.regionFill == RegionFill::Solid ? 0 : 1);
    // Here index 1 stands for true, the reverse of the scale and title groups, matching the
    // mapping set in buildGerberTab.
    RadioGroupMode->display(tab.colourMode ? 1 : 0);
    setText(Edit19, tab.offsetXText);
    setText(Edit20, tab.offsetYText);
    for (int r = 1; r <= GerberTab::kFileRows; ++r) Swatches[std::size_t(r)]->setColour(tab.rowColours[std::size_t(r)]);
    // Runs after the swatches are coloured, so hidden swatches already hold the right colour when
    // shown.
    showColourMode();

    const DrillTab& drill = m_model.drill;
    refreshDrillLists();
    RadioGroupDrillScale->display(drill.scaleGiven ? 0 : 1);
    setText(Edit15, drill.scaleText);
    CheckBox2->blockSignals(true);
    CheckBox2->setChecked(drill.fixedScale);
    CheckBox2->blockSignals(false);
    DrillTileBox->blockSignals(true);
    DrillTileBox->setChecked(drill.tilePages);
    DrillTileBox->blockSignals(false);
    RadioGroupDrillTitle->display(drill.printTitle ? 0 : 1);
    DrillRulerBox->blockSignals(true);
    DrillRulerBox->setChecked(drill.printRuler);
    DrillRulerBox->blockSignals(false);
    setText(Edit21, drill.offsetXText);
    setText(Edit22, drill.offsetYText);
}

void TMainForm::refreshGrid()
{
    const GerberTab& tab = m_model.gerber;
    for (int r = 0; r <= GerberTab::kFileRows; ++r)
        for (int c = 0; c < GerberTab::kColumns; ++c) StringGrid1->item(r, c)->setText(qs(tab.cell(r, c)));
    for (int r = 1; r <= GerberTab::kFileRows; ++r) {
        const bool named = !tab.cell(r, GerberTab::ColFileName).empty();
        // A row with a file name gets its full path as the tool tip; an empty row gets none.
        StringGrid1->item(r, GerberTab::ColFileName)->setToolTip(named ? qs(tab.paths[std::size_t(r)]) : QString());
    }
}

void TMainForm::refreshDrillLists()
{
    const DrillTab& drill = m_model.drill;
    // The highlighted row is remembered before the lists are cleared and restored only if it still
    // exists.
    const int current = ListBox1->currentRow();
    ListBox1->clear();
    ListBox2->clear();
    for (const std::string& f : drill.drillFiles) {
        ListBox1->addItem(qs(f));
        ListBox1->item(ListBox1->count() - 1)->setToolTip(qs(f));
    }
    for (const std::string& f : drill.compositionList) {
        ListBox2->addItem(qs(f));
        ListBox2->item(ListBox2->count() - 1)->setToolTip(qs(f));
    }
    if (current >= 0 && current < ListBox1->count()) ListBox1->setCurrentRow(current);
    // The composition buttons are enabled or disabled from the model's flag alone.
    Button19->setEnabled(drill.compositionButtonsEnabled);
    Button20->setEnabled(drill.compositionButtonsEnabled);
}

void TMainForm::showColourMode()
{
    // The swatches keep their colours while hidden.
    const bool colour = m_model.gerber.colourMode;
    ColourButton->setVisible(colour);
    for (int r = 1; r <= GerberTab::kFileRows; ++r) Swatches[std::size_t(r)]->setVisible(colour);
}

// ---------------------------------------------------------------- settings

void TMainForm::readSettingsFile()
{
    // The file's values are read into settings built from the current model and then applied back
    // to it.
    AppSettings settings = settingsOf(m_model);
    readSettings(settingsPath(m_model.startFolder), settings, *m_ui);
    applySettings(settings, m_model);
    // The ui is handed a pointer to the model's own lastFolders list.
    m_ui->setLastFolders(&m_model.lastFolders);
    // Choosing a radio button from the file acts as a click: "ｶﾗｰ" shows the swatches.
    refresh();
    // The format windows hold no copy of their own, so they are reloaded to show the values just
    // applied.
    GinFormat->load();
    NinFormat->load();
}

void TMainForm::writeSettingsFile()
{
    const std::string path = settingsPath(m_model.startFolder);
    try {
        // A failed write only shows the error with the path. closeEvent still closes the window
        // afterwards.
        writeSettings(path, settingsOf(m_model));
    } catch (const PerlidoError& e) {
        m_ui->messageDlg(std::string(e.what()) + "\n" + path, MsgType::Error, MsgButtons::Ok);
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A running job uses the window's model and printer: the window stays until it ends.
    if (m_jobRunning || !Aptbl->confirmDropEdits()) {
        event->ignore();
        return;
    }
    writeSettingsFile();
    // The help window is a top-level window of its own, so it is closed here with the main window.
    if (Help) Help->close();
    event->accept();
}

// ---------------------------------------------------------------- Gerber tab

void TMainForm::chooseGerberFiles()
{
    FileDialogRequest request;
    request.title = kGerberSelectTitle;
    request.filter = gerberOpenFilter();
    request.kind = FileKind::Gerber;
    const std::vector<std::string> files = m_ui->openFilesDialog(request);
    // An empty result, as from a cancelled dialog, leaves the grid and the open package untouched.
    if (files.empty()) return;
    // A zip archive or a job file chosen alone opens as a package.
    if (files.size() == 1 && FabPackage::isPackage(files[0])) {
        openPackage(files[0]);
        return;
    }
    // Choosing plain files drops any package that was open.
    m_model.package.reset();
    // selectGerberFiles returns how many files did not fit. The warning reports the total chosen,
    // not that count.
    const int dropped = selectGerberFiles(m_model.gerber, files);
    refreshGrid();
    if (dropped > 0) {
        m_ui->messageDlg("ガーバーファイルは 15 個までです。選択された " + std::to_string(files.size()) +
                             " 個のファイルのうち、パスの順で先頭の 15 個を読み込みました。",
                         MsgType::Warning, MsgButtons::Ok);
    }
}

void TMainForm::GridCellClick(int row, int column)
{
    // Clicks on the header row, on column 0, or below the file rows do nothing.
    if (row < 1 || row > GerberTab::kFileRows || column < 1) return;
    const PickerKind kind = pickerForColumn(column);
    // A click on a file name keeps the row's file: nothing to pick there.
    if (kind == PickerKind::None) return;
    TSel* picker = nullptr;
    switch (kind) {
    case PickerKind::Composite: picker = Sel1; break;
    case PickerKind::YesNo:
        picker = Sel2;
        // The yes/no picker is shared by several columns, so its caption is set for the clicked
        // column before it opens.
        Sel2->setCaption(yesNoPickerCaption(column));
        break;
    case PickerKind::Polarity: picker = Sel3; break;
    case PickerKind::Sign: picker = Sel4; break;
    case PickerKind::None: return;
    }
    // Clearing first means a picker closed without a choice leaves an empty result, not the
    // previous pick.
    m_model.pickerResult.clear();
    m_ui->execModal(*picker);
    applyPickerResult(m_model, row, column);
    // Only the clicked cell is redrawn from the model after the pick is applied.
    StringGrid1->item(row, column)->setText(qs(m_model.gerber.cell(row, column)));
    StringGrid1->clearSelection();
    Button2->setFocus();
}

void TMainForm::SwatchClick(int row)
{
    // A cancelled colour dialog gives no value, and the row keeps its colour.
    if (const std::optional<Colour> colour = m_ui->colourDialog()) {
        m_model.gerber.rowColours[std::size_t(row)] = *colour;
        Swatches[std::size_t(row)]->setColour(*colour);
    }
    ColourButton->setFocus();
}

void TMainForm::setJobRunning(bool running)
{
    m_jobRunning = running;
    // While a job runs the window keeps painting and answering, but nothing that the job
    // reads or writes can be changed, and no second job can start.
    PageControl1->widget(0)->setEnabled(!running);
    PageControl1->widget(1)->setEnabled(!running);
    Button4->setEnabled(!running);
    for (QAction* action : {OpenAction, PrintAction, PreviewAction, QuitAction}) action->setEnabled(!running);
}

void TMainForm::printGerberJob()
{
    // The window keeps answering while a job runs, so a second request can arrive. It returns
    // here.
    if (m_jobRunning) return;
    setJobRunning(true);
    {
        // The job reads a copy of the grid and options as they were when it started. The
        // format of an RS-274X file governs the job that reads it, on a copy of the input
        // format: afterwards the window and the settings file hold the user's format again.
        GerberTab tab = m_model.gerber;
        // The format choice is set on the copy only; the model's grid keeps its own.
        tab.formatChoice = desktopFormatChoice(tab);
        GerberInFormat format = m_model.gerberIn;
        Rs274xParameters params(m_model.apertures, format);
        params.setUi(m_ui);
        GerberJob job(tab, format, m_model.apertures, *m_ui, m_printer, params);
        // Hand edits of the table would be overwritten by the files' own apertures.
        job.setTableGuard([this] {
            return Aptbl->confirmDropEdits(kRs274xReplacesTable);
        });
        const GerberJobReport report = job.run();
        // Pages go out unless the print dialog was cancelled. The block ends before
        // setJobRunning(false), so the job's objects are destroyed while the controls are still
        // disabled.
        finishOutput(report.outcome != GerberJobReport::Outcome::DialogCancelled);
    }
    setJobRunning(false);
}

// Sends the job's pages: the print queue's job, or the PDF file chosen in the print dialog.
void TMainForm::finishOutput(bool printed)
{
    // Only an OutputPrinter has pages to send here. Any other printer, or a cancelled dialog, ends
    // the call.
    auto* output = dynamic_cast<OutputPrinter*>(&m_printer);
    if (!output || !printed) return;
    try {
        output->finish();
    } catch (const PerlidoError& e) {
        std::string text = e.what();
        // The error's context, when present, follows its text on a new line.
        if (!e.context().empty()) text += "\n" + e.context();
        m_ui->messageDlg(text, MsgType::Error, MsgButtons::Ok);
    }
}

void TMainForm::loadPrintParameters()
{
    // chosen stays empty when the dialog is cancelled. A file picked whose load then threw is
    // still remembered, because chosen is tested after the catch.
    std::string chosen;
    try {
        loadParametersWithDialog(m_model.gerber, *m_ui, &chosen);
    } catch (const PerlidoError& e) {
        m_ui->messageDlg(e.what(), MsgType::Error, MsgButtons::Ok);
    }
    if (!chosen.empty()) rememberRecentFile(m_model.recentParameterFiles, chosen);
    // The grid is redrawn in every case, whatever the load did.
    refreshGrid();
}

void TMainForm::savePrintParameters()
{
    std::string chosen;
    try {
        saveParametersWithDialog(m_model.gerber, *m_ui, &chosen);
    } catch (const PerlidoError& e) {
        m_ui->messageDlg(e.what(), MsgType::Error, MsgButtons::Ok);
    }
    if (!chosen.empty()) rememberRecentFile(m_model.recentParameterFiles, chosen);
}

void TMainForm::fillRecentMenu()
{
    RecentMenu->clear();
    const std::vector<std::string>& recent = m_model.recentParameterFiles;
    if (recent.empty()) {
        RecentMenu->addAction(QStringLiteral("（履歴はありません）"))->setEnabled(false);
        return;
    }
    const QFontMetrics metrics(RecentMenu->font());
    // Mnemonics run &1 to &9, then &0 for the tenth entry; later entries get their plain number,
    // e.g. "&11". Paths are cut to 480 pixels in the middle, and '&' is doubled so it shows rather
    // than marking a key.
    for (std::size_t i = 0; i < recent.size(); ++i) {
        const QString path = qs(recent[i]);
        const QString text = QStringLiteral("&%1  %2").arg(i + 1 == 10 ? 0 : int(i + 1)).arg(
            metrics.elidedText(path, Qt::ElideMiddle, 480).replace(QLatin1Char('&'), QStringLiteral("&&")));
        QAction* action = RecentMenu->addAction(text);
        action->setToolTip(path);
        // The action captures the index, not the path. loadRecentParameterFile reads the list as
        // it is when the entry is chosen.
        connect(action, &QAction::triggered, this, [this, i] { loadRecentParameterFile(int(i)); });
    }
}

void TMainForm::loadRecentParameterFile(int index)
{
    std::vector<std::string>& recent = m_model.recentParameterFiles;
    // A stale or out-of-range index, or a running job, does nothing.
    if (m_jobRunning || index < 0 || std::size_t(index) >= recent.size()) return;
    const std::string path = recent[std::size_t(index)];
    // A missing file is taken off the list with a warning and nothing is loaded.
    if (!fileExists(path)) {
        recent.erase(recent.begin() + index);
        m_ui->messageDlg(path + " が見つかりません。最近使ったファイルの一覧から外しました。", MsgType::Warning,
                         MsgButtons::Ok);
        return;
    }
    try {
        loadParameterFile(path, m_model.gerber, *m_ui);
        // The file is remembered only after a load that did not throw.
        rememberRecentFile(recent, path);
    } catch (const PerlidoError& e) {
        m_ui->messageDlg(e.what(), MsgType::Error, MsgButtons::Ok);
    }
    refreshGrid();
}

void TMainForm::openGerberInFormat()
{
    // The window always opens on "ASCII" with "EBCDIC" out of reach.
    m_model.gerberIn.code = GerberCode::Ascii;
    GinFormat->load();
    // The "EBCDIC" button is disabled only for this modal run and re-enabled once the window
    // closes.
    GinFormat->RadioGroupCode->button(1)->setEnabled(false);
    m_ui->execModal(*GinFormat);
    GinFormat->RadioGroupCode->button(1)->setEnabled(true);
}

void TMainForm::openDrillInFormat()
{
    // As for the Gerber window: the drill code is forced to ASCII, and "EIA" is out of reach while
    // the window is open.
    m_model.drillIn.code = DrillCode::Ascii;
    NinFormat->load();
    NinFormat->RadioGroupCode->button(1)->setEnabled(false);
    m_ui->execModal(*NinFormat);
    NinFormat->RadioGroupCode->button(1)->setEnabled(true);
}

void TMainForm::openApertureTable() { m_ui->execModal(*Aptbl); }

void TMainForm::setUpPrinter() { m_ui->printerSetupDialog(m_printer); }

void TMainForm::openCalibration()
{
    // Calibration needs a DesktopPrinter; with any other printer the button does nothing.
    auto* desktop = dynamic_cast<DesktopPrinter*>(&m_printer);
    if (!desktop) return;
    // The window is made once and reused. Its saved callback writes the settings file, and
    // showQueue refreshes it for the queue set up now.
    if (!Calibration)
        Calibration = new TCalibration(m_model.settingsExtras, *desktop, *m_ui, [this] { writeSettingsFile(); }, this);
    Calibration->showQueue();
    m_ui->execModal(*Calibration);
}

void TMainForm::openHelp()
{
    // The help window is made on first use and raised afterwards. If the help file exists in the
    // start folder, it is also opened through the desktop.
    if (!Help) Help = new THelp(this);
    Help->show();
    Help->raise();
    Help->activateWindow();
    const std::string chm = m_model.startFolder + "/" + kHelpFileName;
    if (fileExists(chm)) m_ui->openWithDesktop(chm);
}

// ---------------------------------------------------------------- drill tab

void TMainForm::chooseDrillFiles()
{
    DrillTab& drill = m_model.drill;
    // The tab is emptied and shown empty before the dialog opens. A cancelled dialog, which gives
    // no files, leaves the drill tab empty.
    selectDrillFiles(drill, {});
    refreshDrillLists();
    FileDialogRequest request;
    request.title = kDrillSelectTitle;
    request.filter = drillOpenFilter();
    request.kind = FileKind::Drill;
    selectDrillFiles(drill, m_ui->openFilesDialog(request));
    refreshDrillLists();
}

void TMainForm::chooseCompositionFile()
{
    const int index = ListBox1->currentRow();
    // Without a highlighted drill file there is nothing to compose with.
    if (index < 0 || !ListBox1->item(index)->isSelected()) return;
    FileDialogRequest request;
    request.title = kGerberSelectTitle;
    request.filter = gerberOpenFilter();
    request.fileName = "";
    request.kind = FileKind::Gerber;
    const std::optional<std::string> path = m_ui->openFileDialog(request);
    if (!path) return;
    // A cancelled dialog returns before this line. Otherwise the chosen file becomes the
    // composition of the drill file at index.
    setComposition(m_model.drill, index, *path);
    refreshDrillLists();
}

void TMainForm::printDrillJob()
{
    if (m_jobRunning) return;
    setJobRunning(true);
    {
        // The drill job reads a copy of the drill tab; the composed Gerber files use the
        // program's aperture table and a copy of its Gerber input format, which the first
        // RS-274X file's format then governs for the rest of the job only.
        DrillTab tab = m_model.drill;
        GerberInFormat format = m_model.gerberIn;
        // The composer uses the model's aperture table itself, not a copy, guarded by the same
        // question as the Gerber job.
        GerberDrillComposer composer(*m_ui, format, m_model.apertures, m_model.gerber.regionFill,
                                     m_model.drill.pageNames.empty() ? kDesktopFormatChoice : FormatChoice::Auto);
        composer.setTableGuard([this] { return Aptbl->confirmDropEdits(kRs274xReplacesTable); });
        // The drill input format is passed from the model as it is, not copied like the tab.
        const DrillJobReport report = DrillJob(tab, m_model.drillIn, *m_ui, m_printer, &composer).run();
        finishOutput(report.outcome != DrillJobReport::Outcome::DialogCancelled);
    }
    setJobRunning(false);
}

// ---------------------------------------------------------------- preview

void TMainForm::previewGerberJob() { showPreview(false); }
void TMainForm::previewDrillJob() { showPreview(true); }

void TMainForm::showPreview(bool drill)
{
    if (m_jobRunning) return;
    setJobRunning(true);
    // The job is recorded rather than printed. The controls are disabled for the run, as when
    // printing.
    PreviewRun run = drill ? recordDrillJob(m_model, m_printer, *m_ui) : recordGerberJob(m_model, m_printer, *m_ui);
    setJobRunning(false);
    // The model is as it was before the run; the windows show it again.
    GinFormat->load();
    NinFormat->load();
    refresh();
    // As printing tells of a cancel and of pages abandoned, so does the preview; a run
    // without a page to show opens no window.
    const std::string message = previewEndMessage(run);
    if (!message.empty()) m_ui->messageDlg(message, MsgType::Information, MsgButtons::Ok);
    if (!previewHasPages(run)) return;
    // Printing from the preview runs the real job again on the model as it is then, not the
    // recorded pages.
    openPreview(std::move(run), [this, drill] {
        if (drill) printDrillJob();
        else printGerberJob();
    });
}

void TMainForm::openPreview(PreviewRun run, std::function<void()> print)
{
    // Only one preview exists at a time; the old one goes first. Deleting a null pointer does
    // nothing.
    delete Preview;
    Preview = new TPreview(std::move(run), this);
    Preview->setPrintAction(std::move(print));
    Preview->setScreenSizeAction([this] { measureScreen(); });
    // The stored DPI applies only if it parses as a number above 0; otherwise the view keeps its
    // own value.
    if (const std::string* dpi = m_model.settingsExtras.find(kScreenDpiKey)) {
        double value = 0;
        if (tryStrToFloat(*dpi, value) && value > 0) Preview->View->setScreenDpi(value);
    }
    Preview->show();
    Preview->raise();
    Preview->activateWindow();
}

void TMainForm::compareRevisions()
{
    if (m_jobRunning) return;
    // The dialog opens on the last files and options. They are stored back only when the dialog is
    // accepted.
    TDiff dialog(*m_ui, this);
    dialog.setFiles(TDiff::Side::Old, diffOldFiles);
    dialog.setFiles(TDiff::Side::New, diffNewFiles);
    dialog.setOptions(diffOptions);
    if (m_ui->execModal(dialog) != QDialog::Accepted) return;
    diffOldFiles = dialog.files(TDiff::Side::Old);
    diffNewFiles = dialog.files(TDiff::Side::New);
    diffOptions = dialog.options();
    setJobRunning(true);
    DiffReport report;
    PreviewRun run = recordDiffJob(m_model, m_printer, *m_ui, diffOldFiles, diffNewFiles, diffOptions, &report);
    setJobRunning(false);
    // A finished run with no differences and no abandoned layers ends with the report's message
    // alone; no preview opens.
    if (run.end == PreviewRun::End::Finished && !report.differ() && report.layersAbandoned() == 0) {
        m_ui->messageDlg(diffEndMessage(report), MsgType::Information, MsgButtons::Ok);
        return;
    }
    const std::string message = previewEndMessage(run);
    if (!message.empty()) m_ui->messageDlg(message, MsgType::Information, MsgButtons::Ok);
    if (!previewHasPages(run)) return;
    // Printing from this preview prints the comparison with the stored files and options.
    openPreview(std::move(run), [this] { printDiff(); });
}

void TMainForm::printDiff()
{
    if (m_jobRunning) return;
    setJobRunning(true);
    try {
        const DiffRevision oldRevision(diffOldFiles), newRevision(diffNewFiles);
        DiffOptions options = diffOptions;
        // The Gerber tab's page settings go into a copy of the options. The format and aperture
        // table are copied too, so the job leaves the model's own unchanged.
        options.page = m_model.gerber;
        GerberInFormat format = m_model.gerberIn;
        ApertureTable table = m_model.apertures;
        const DiffReport report = DiffJob(oldRevision, newRevision, options, format, table, *m_ui, m_printer).run();
        finishOutput(report.outcome != JobOutcome::DialogCancelled);
    } catch (const PerlidoError& e) {
        // The error is described with the path as the ui shows it.
        m_ui->messageDlg(describeError(e, m_ui->shownPath(e.context())), MsgType::Error, MsgButtons::Ok);
    }
    setJobRunning(false);
}

void TMainForm::measureScreen()
{
    if (!Preview) return;
    PageView* view = Preview->View;
    const std::string* stored = m_model.settingsExtras.find(kScreenDpiKey);
    std::optional<double> current;
    double value = 0;
    // The current override is taken only from a stored value that parses as a number above 0.
    if (stored && tryStrToFloat(*stored, value) && value > 0) current = value;
    // Clearing the override briefly reads the system DPI; the override is then put back, so a
    // cancel leaves the view unchanged.
    view->setScreenDpi(std::nullopt);
    const double systemDpi = view->screenDpi();
    view->setScreenDpi(current);
    TScreenSize dialog(systemDpi, current, Preview);
    if (m_ui->execModal(dialog) != QDialog::Accepted) return;
    if (dialog.result()) {
        char text[32];
        // Kept with two decimals, e.g. 96 becomes "96.00". A dialog that returns no value removes
        // the key instead.
        std::snprintf(text, sizeof text, "%.2f", *dialog.result());
        m_model.settingsExtras.set(kScreenDpiKey, text);
    } else {
        m_model.settingsExtras.erase(kScreenDpiKey);
    }
    view->setScreenDpi(dialog.result());
    Preview->ZoomLabel->setText(TPreview::zoomText(view->trueSizeRatio()));
    // The zoom label is updated for the new DPI, and the settings file is written at once.
    writeSettingsFile();
}

namespace {

// The local files of a drop, in the order dropped; what is not a local file that exists
// (a folder, a web address) goes to skipped.
std::vector<std::string> droppedFiles(const QMimeData* data, std::vector<std::string>& skipped)
{
    std::vector<std::string> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        const QFileInfo info(url.toLocalFile());
        // Local existing files are kept as absolute paths. A local folder is skipped by its path,
        // and a non-local URL by its full text.
        if (url.isLocalFile() && info.isFile()) files.push_back(info.absoluteFilePath().toStdString());
        else skipped.push_back(url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString().toStdString());
    }
    return files;
}

bool hasLocalFiles(const QMimeData* data)
{
    // True when at least one URL is local. Non-local ones in the same drag are reported when
    // dropped.
    if (!data || !data->hasUrls()) return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return true;
    return false;
}

}  // namespace

bool TMainForm::openPackage(const std::string& path)
{
    std::shared_ptr<FabPackage> package;
    try {
        // The busy cursor lasts only while the package is opened. Errors are shown with their
        // context, and the tabs stay unchanged.
        BusyCursor busy(*m_ui);
        package = std::make_shared<FabPackage>(path);
    } catch (const PerlidoError& e) {
        m_ui->messageDlg(describeError(e, e.context()), MsgType::Error, MsgButtons::Ok);
        return false;
    }
    // A package with neither Gerber nor drill files is refused.
    if (package->gerberFiles().empty() && package->drillFiles().empty()) {
        m_ui->messageDlg(fileNamePart(package->path()) + " にガーバーファイルもドリルファイルもありません",
                         MsgType::Error, MsgButtons::Ok);
        return false;
    }
    if (const std::string ignored = ignoredFilesMessage(*package); !ignored.empty())
        m_ui->messageDlg(ignored, MsgType::Information, MsgButtons::Ok);
    PackageLayout layout = defaultLayout(*package);
    // Cancelling the layout choice returns false before the tabs are touched.
    if (!choosePackageLayout(this, *package, layout)) return false;
    const int left = fillTabsFromPackage(*package, layout, m_model.gerber, m_model.drill);
    // The package is recorded only after the tabs have been filled from it.
    m_model.package = package;
    refresh();
    // With no layout rows, or a first row of 0, the drill tab (index 1) is shown; otherwise the
    // Gerber tab.
    PageControl1->setCurrentIndex(layoutRows(layout).empty() || layoutRows(layout)[0] == 0 ? 1 : 0);
    if (left > 0)
        m_ui->messageDlg(tooManyLayersMessage(int(package->gerberFiles().size()), left), MsgType::Warning,
                         MsgButtons::Ok);
    return true;
}

void TMainForm::dropGerberFiles(const std::vector<std::string>& files)
{
    // appendGerberFiles returns how many files did not fit below the filled rows.
    const int left = appendGerberFiles(m_model.gerber, files);
    refreshGrid();
    if (left > 0)
        m_ui->messageDlg("ガーバーファイルは 15 個までです。ドロップされた " + std::to_string(files.size()) +
                             " 個のファイルのうち、" + std::to_string(left) + " 個は入りませんでした。",
                         MsgType::Warning, MsgButtons::Ok);
}

void TMainForm::dropDrillFiles(const std::vector<std::string>& files)
{
    appendDrillFiles(m_model.drill, files);
    refreshDrillLists();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool onGrid = watched == StringGrid1->viewport();
    const bool onDrillList = watched == ListBox1->viewport();
    // Drag-enter and drag-move are taken only when no job runs and some URL is local. The filter
    // consumes them either way, so the widgets' own handling never sees them.
    if ((onGrid || onDrillList) && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!m_jobRunning && hasLocalFiles(drag->mimeData())) drag->acceptProposedAction();
        else drag->ignore();
        return true;
    }
    if ((onGrid || onDrillList) && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop during a job is swallowed without being accepted.
        if (m_jobRunning) return true;
        // A folder dropped alone is a board package; among files it is no file.
        const QList<QUrl> urls = drop->mimeData() ? drop->mimeData()->urls() : QList<QUrl>();
        // One local folder alone opens as a package. A folder among other items is skipped by
        // droppedFiles.
        if (urls.size() == 1 && urls[0].isLocalFile() && QFileInfo(urls[0].toLocalFile()).isDir()) {
            drop->acceptProposedAction();
            openPackage(QFileInfo(urls[0].toLocalFile()).absoluteFilePath().toStdString());
            return true;
        }
        std::vector<std::string> skipped;
        const std::vector<std::string> files = droppedFiles(drop->mimeData(), skipped);
        drop->acceptProposedAction();
        // One package file, with nothing skipped, opens as a package. Anything else is added as
        // plain files.
        if (files.size() == 1 && skipped.empty() && FabPackage::isPackage(files[0])) {
            openPackage(files[0]);
        } else if (onGrid) {
            // Drill files dropped onto the grid go to the drill tab, as on the command line.
            std::vector<std::string> gerber, drill;
            // Split by isDrillFileName. The drill files are added before the Gerber files.
            for (const std::string& f : files) (isDrillFileName(f) ? drill : gerber).push_back(f);
            if (!drill.empty()) dropDrillFiles(drill);
            if (!gerber.empty()) dropGerberFiles(gerber);
        } else if (!files.empty()) {
            // On the drill list every dropped file goes to the drill tab, with no split.
            dropDrillFiles(files);
        }
        if (!skipped.empty()) {
            std::string names;
            // Each skipped entry goes on a line of its own in the warning.
            for (const std::string& f : skipped) names += "\n" + f;
            m_ui->messageDlg("ファイルではないので読み込みませんでした:" + names, MsgType::Warning, MsgButtons::Ok);
        }
        return true;
    }
    // A double-click on the drill list picks the composition file and is consumed.
    if (onDrillList && event->type() == QEvent::MouseButtonDblClick) {
        chooseCompositionFile();
        return true;
    }
    // Events this filter does not handle go on to the base class.
    return QWidget::eventFilter(watched, event);
}

}  // namespace perlido
