// QtUi: message boxes, the shared dialogs, the printing window and event handling.
#include "platform/qt/QtUi.h"

#include "platform/Errors.h"
#include "platform/qt/DesktopPrinter.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace perlido {

namespace {

// Every std::string handed to Qt in this file is treated as UTF-8 and converted through here.
QString qs(const std::string& text) { return QString::fromUtf8(text.c_str()); }

// Centres the whole frame, title bar included, on the available area of the widget's own screen,
// or of the primary screen when the widget has none yet; with no screen at all it leaves the
// widget where it is.
void centreOnScreen(QWidget& w)
{
    const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = w.frameGeometry().size();
    w.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

}  // namespace

// ================================================================ TPrtAbort

TPrtAbort::TPrtAbort(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // Fixed pixel layout: the two labels, the bar and the two buttons are stacked in a 323 by 110
    // window that cannot be resized.
    setWindowTitle(QStringLiteral("印刷中"));
    setFixedSize(323, 110);
    setModal(false);
    Label1 = new QLabel(this);
    Label1->setGeometry(8, 8, 307, 18);
    Label1->setAlignment(Qt::AlignCenter);
    PageLabel = new QLabel(this);
    PageLabel->setGeometry(8, 30, 307, 18);
    PageLabel->setAlignment(Qt::AlignCenter);
    Bar = new QProgressBar(this);
    Bar->setGeometry(8, 52, 307, 16);
    // The bar counts in thousandths, so setProgress turns a job share of 0 to 1 into 0 to 1000.
    Bar->setRange(0, 1000);
    Bar->setTextVisible(false);
    Button1 = new QPushButton(QStringLiteral("キャンセル"), this);
    Button1->setGeometry(68, 78, 85, 25);
    Button1->setAutoDefault(false);
    Button1->setToolTip(QStringLiteral("読込み中のページだけを中止し、次のページへ進みます"));
    StopAllButton = new QPushButton(QStringLiteral("すべて中止"), this);
    StopAllButton->setGeometry(170, 78, 85, 25);
    StopAllButton->setAutoDefault(false);
    StopAllButton->setToolTip(QStringLiteral("読込み中のページとそれ以降のページをすべて中止します"));
    // Both buttons end in cancelClicked; すべて中止 sets m_stopAll first, so stopAll() is already true
    // by the time the window hides and the job notices the cancel in the label.
    connect(Button1, &QPushButton::clicked, this, [this] { cancelClicked(); });
    connect(StopAllButton, &QPushButton::clicked, this, [this] {
        m_stopAll = true;
        cancelClicked();
    });
}

// Must be called before each job: setProgress only ever raises m_shown, so without this reset a
// new job's bar would start where the last one ended.
void TPrtAbort::startJob()
{
    m_stopAll = false;
    m_shown = 0;
    Bar->setRange(0, 1000);
    Bar->setValue(0);
}

void TPrtAbort::cancelClicked()
{
    // The job reads this text back through status() to learn that the page was cancelled; hiding
    // alone would not tell it.
    Label1->setText(QString::fromLatin1(kCancelledStatus));
    hide();
}

void TPrtAbort::setStatus(const std::string& status) { Label1->setText(qs(status)); }

std::string TPrtAbort::status() const { return Label1->text().toStdString(); }

double TPrtAbort::jobFraction(const JobProgress& p)
{
    // The shares of a job's time, as the example boards and larger real boards spend it:
    // the extents pass before the first page, then on each page the reading, the painting
    // of the drawing list and the writing of the page (a drill file's own measuring counts
    // with its page's reading).
    constexpr double kMeasuringShare = 0.15;
    // Indexed by int(phase) in the order measuring, reading, painting, writing. The reading phase
    // takes the first 60% of a page, painting the next 20% and writing the last 20%.
    constexpr double kPhaseStart[] = {0.0, 0.0, 0.6, 0.8};
    constexpr double kPhaseShare[] = {0.0, 0.6, 0.2, 0.2};
    const double f = p.fraction();
    // Before the first page only measuring moves the bar, up to 15%. For example, measuring at
    // fraction 0.4 gives 0.06, and any other phase at page 0 gives 0.15.
    if (p.page <= 0) return p.phase == JobProgress::Phase::Measuring ? kMeasuringShare * f : kMeasuringShare;
    // Taking the larger value means a page count that is zero or behind the current page never
    // divides by zero and never pushes the share past the current page. For example, page 3 with
    // pages 0 divides by 3.
    const int pages = std::max(p.pages, p.page);
    const int phase = int(p.phase);
    const double inPage = kPhaseStart[phase] + kPhaseShare[phase] * f;
    // Worked case: page 2 of 4 while painting at fraction 0.5 gives inPage 0.6 + 0.2 × 0.5 = 0.7,
    // and the result is 0.15 + 0.85 × (1 + 0.7) / 4 ≈ 0.511. The min caps rounding at 1.
    return std::min(1.0, kMeasuringShare + (1 - kMeasuringShare) * ((p.page - 1) + inPage) / pages);
}

void TPrtAbort::setProgress(const JobProgress& p)
{
    // Same order as the phase enum, since it is indexed by int(p.phase).
    static const char* const phases[] = {"範囲計算中", "読込み中", "描画中", "書込み中"};
    QString page = p.page > 0 ? QStringLiteral("ページ %1 / %2  ").arg(p.page).arg(p.pages) : QString();
    PageLabel->setText(page + QString::fromUtf8(phases[int(p.phase)]));
    // The maximum keeps the bar from moving back when a report arrives with a lower share than one
    // already shown.
    m_shown = std::max(m_shown, jobFraction(p));
    Bar->setRange(0, 1000);
    // The value is truncated, so 0.51125 shows as 511.
    Bar->setValue(int(m_shown * 1000));
}

void TPrtAbort::showCentred()
{
    // Shown and centred only when hidden, so a window the user moved during the job stays put;
    // centring after show() means the frame size is known. raise() runs every time to bring the
    // window back on top.
    if (!isVisible()) {
        show();
        centreOnScreen(*this);
    }
    raise();
}

// ================================================================ helpers

QStringList qtNameFilters(const std::string& filter)
{
    // The filter alternates description and patterns, separated by '|'. A trailing description
    // with no patterns is dropped. For example, "Drill|*.drl;*.txt" becomes "Drill (*.drl *.txt)",
    // while "Gerber(*.gtl)|*.gtl" keeps "Gerber(*.gtl)" as it is.
    QStringList parts = qs(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses at the end of a filter.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
            filters << description;
        else
            filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    // The list is never empty, so prepare can always select filters.front().
    if (filters.isEmpty()) filters << QStringLiteral("すべてのファイル (*)");
    return filters;
}

const char* messageCaption(MsgType type)
{
    switch (type) {
    case MsgType::Warning: return "警告";
    case MsgType::Error: return "エラー";
    case MsgType::Information: return "情報";
    case MsgType::Confirmation: return "確認";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

// ================================================================ QtUi

QtUi::QtUi(QWidget* owner) : m_owner(owner), m_printing(new TPrtAbort(owner))
{
    // An invalid timer makes the first processEvents call serve the event loop at once.
    m_sinceEvents.invalidate();
}

QtUi::~QtUi()
{
    // Pops the wait cursor that setBusy(true) pushed, so the application's override-cursor stack
    // is left balanced.
    if (m_busy) QApplication::restoreOverrideCursor();
    // With an owner the windows go with it; without one they are this object's.
    if (!m_owner) {
        delete m_print;
        delete m_colour;
        delete m_save;
        delete m_open;
        delete m_printing;
    }
}

// Falls back to the main window when no modal window is up; that may be null when QtUi has no
// owner.
QWidget* QtUi::dialogParent() const
{
    // A message or dialog opened from a modal window belongs on top of that window.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return m_owner;
}

MsgResult QtUi::messageDlg(const std::string& text, MsgType type, MsgButtons buttons)
{
    QMessageBox box(dialogParent());
    switch (type) {
    case MsgType::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgType::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgType::Information: box.setIcon(QMessageBox::Information); break;
    case MsgType::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    box.setWindowTitle(QString::fromUtf8(messageCaption(type)));
    box.setText(qs(text));
    if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) {
        const bool cancel = buttons == MsgButtons::YesNoCancel;
        // Cancel is added only for YesNoCancel; NoButton adds nothing to the flags.
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | (cancel ? QMessageBox::Cancel : QMessageBox::NoButton));
        box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
        if (cancel) box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
        box.setDefaultButton(QMessageBox::Yes);
        // Escape gives Cancel when there is one, otherwise No, so closing the box never counts as
        // Yes.
        box.setEscapeButton(cancel ? QMessageBox::Cancel : QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    }
    // A message must be readable while the hourglass is up.
    const bool busy = m_busy;
    // An arrow is pushed over the wait cursor and popped after the box closes, which brings the
    // wait cursor back.
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    // An Ok box always reports Ok. Otherwise any answer other than Yes or Cancel, including
    // closing the window, reports No.
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    if (answer == QMessageBox::Yes) return MsgResult::Yes;
    if (answer == QMessageBox::Cancel) return MsgResult::Cancel;
    return MsgResult::No;
}

QPrintDialog& QtUi::printDialogFor(DesktopPrinter& printer)
{
    // A QPrintDialog is bound to one QPrinter, so it is made again whenever a different
    // DesktopPrinter is asked for; m_printFor records which printer the current one serves.
    if (!m_print || m_printFor != &printer) {
        delete m_print;
        m_print = new QPrintDialog(&printer.setup(), m_owner);
        m_print->setWindowTitle(QStringLiteral("印刷"));
        // Copies, collation, two-sided printing and a page range go with the job.
        m_print->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                            QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies);
        m_printFor = &printer;
    }
    return *m_print;
}

bool QtUi::printDialog(Printer& printer)
{
    auto* desktop = dynamic_cast<DesktopPrinter*>(&printer);
    // Returning true lets the job go ahead with no dialog.
    if (!desktop) return true;  // a printer without choices (a file given beforehand)
    // (Read before the dialog is made: making it can switch the printer to a queue.)
    const bool toFile = desktop->setup().outputFormat() == QPrinter::PdfFormat;
    QPrintDialog& dialog = printDialogFor(*desktop);
    // Qt's dialog opens on the default queue whenever queues exist; a printer last used for
    // a PDF file opens on the file choice (the last entry of the printer list) instead.
    // The dialog sets its list when it is shown, so the choice is made right after.
    if (toFile) {
        // The zero-delay timer fires once exec's event loop runs, after the dialog has filled its
        // list. The combo box is found by Qt's internal object name; if it is not there, nothing
        // changes.
        QTimer::singleShot(0, &dialog, [&dialog] {
            auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
            if (printers && printers->count() > 0) printers->setCurrentIndex(printers->count() - 1);
        });
    }
    // A cancelled dialog returns false before any output is started.
    if (dialog.exec() != QDialog::Accepted) return false;
    try {
        // If starting the output fails, the error text and its context, when there is any, are
        // shown on two lines, and false stops the job.
        desktop->startOutput();
    } catch (const PerlidoError& e) {
        const std::string text = e.context().empty() ? e.what() : std::string(e.what()) + "\n" + e.context();
        messageDlg(text, MsgType::Error, MsgButtons::Ok);
        return false;
    }
    return true;
}

void QtUi::showPrinting(const std::string& status)
{
    m_printing->setStatus(status);
    m_printing->showCentred();
    // One event pass paints the window before the job takes over the thread; restarting the timer
    // then spaces out the next pass.
    QCoreApplication::processEvents();
    m_sinceEvents.start();
}

void QtUi::hidePrinting() { m_printing->hide(); }

void QtUi::showProgress(const JobProgress& progress) { m_printing->setProgress(progress); }

bool QtUi::stopAllRequested() const { return m_printing->stopAll(); }

// Clears the stop flag and resets the bar together through startJob.
void QtUi::clearStopAll() { m_printing->startJob(); }

void QtUi::setPrintingCaption(const std::string& caption) { m_printing->setWindowTitle(qs(caption)); }

std::string QtUi::printingStatus() const { return m_printing->status(); }

void QtUi::processEvents()
{
    // A job asks every few thousand characters; the window system is served at most every
    // kEventIntervalMs, which keeps windows responsive without slowing the reading.
    if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < kEventIntervalMs) return;
    QCoreApplication::processEvents();
    m_sinceEvents.start();
}

void QtUi::setBusy(bool busy)
{
    // Repeated calls with the same value do nothing, so each setOverrideCursor is matched by
    // exactly one restore.
    if (busy == m_busy) return;
    m_busy = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void QtUi::prepare(QFileDialog& dialog, const FileDialogRequest& request)
{
    // The open and save dialogs are shared and keep their state between uses, so each request sets
    // the title, filters, suffix, folder and name again.
    dialog.setWindowTitle(qs(request.title));
    const QStringList filters = qtNameFilters(request.filter);
    // CAD tools write their extensions in either case (.GTL, .gtl): the filters match both.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.front());
    if (request.defaultExtension) dialog.setDefaultSuffix(qs(*request.defaultExtension));
    // If no last folder is offered, the dialog stays in the folder of its previous use, which
    // starts as the current directory.
    if (const std::optional<std::string> folder = folderFor(request.kind)) dialog.setDirectory(qs(*folder));
    // An absent name leaves the name box as it was; an empty name clears it.
    if (request.fileName) {
        // Qt's selectFile passes over an empty name; the name box is emptied by hand.
        if (request.fileName->empty()) {
            if (auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) box->clear();
        } else {
            dialog.selectFile(qs(*request.fileName));
        }
    }
}

std::optional<std::string> DesktopUi::folderFor(FileKind kind) const
{
    // No folder is offered when no map is set, for FileKind::Other, for a kind never noted, or
    // when the noted folder is empty or no longer a directory.
    if (!m_lastFolders || kind == FileKind::Other) return std::nullopt;
    const auto it = m_lastFolders->find(kind);
    if (it == m_lastFolders->end() || it->second.empty() || !QFileInfo(qs(it->second)).isDir()) return std::nullopt;
    return it->second;
}

void DesktopUi::noteChosen(FileKind kind, const std::string& path)
{
    if (!m_lastFolders || kind == FileKind::Other) return;
    (*m_lastFolders)[kind] = QFileInfo(qs(path)).absolutePath().toStdString();
}

QFileDialog& QtUi::openDialog()
{
    if (!m_open) {
        m_open = new QFileDialog(m_owner);
        // The Qt-drawn dialog is used, so the Japanese labels below apply and prepare can reach
        // its "fileNameEdit" box.
        m_open->setOption(QFileDialog::DontUseNativeDialog);
        m_open->setAcceptMode(QFileDialog::AcceptOpen);
        m_open->setLabelText(QFileDialog::LookIn, QStringLiteral("ファイルの場所:"));
        m_open->setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名:"));
        m_open->setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
        m_open->setLabelText(QFileDialog::Accept, QStringLiteral("開く"));
        m_open->setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
        m_open->setDirectory(QDir::current());
    }
    return *m_open;
}

QFileDialog& QtUi::saveDialog()
{
    if (!m_save) {
        m_save = new QFileDialog(m_owner);
        // The overwrite question is asked below, in the program's words.
        m_save->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        m_save->setAcceptMode(QFileDialog::AcceptSave);
        m_save->setFileMode(QFileDialog::AnyFile);
        m_save->setLabelText(QFileDialog::LookIn, QStringLiteral("保存する場所:"));
        m_save->setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名:"));
        m_save->setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
        m_save->setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
        m_save->setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
        m_save->setDirectory(QDir::current());
    }
    return *m_save;
}

std::vector<std::string> QtUi::openFilesDialog(const FileDialogRequest& request)
{
    QFileDialog& dialog = openDialog();
    prepare(dialog, request);
    // The file mode is set on each call because one dialog serves both single and multiple
    // selection.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> files;
    if (dialog.exec() != QDialog::Accepted) return files;
    for (const QString& f : dialog.selectedFiles()) files.push_back(QFileInfo(f).absoluteFilePath().toStdString());
    // Only the first file's folder is noted.
    if (!files.empty()) noteChosen(request.kind, files.front());
    return files;
}

std::optional<std::string> QtUi::openFileDialog(const FileDialogRequest& request)
{
    QFileDialog& dialog = openDialog();
    prepare(dialog, request);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const std::string path = QFileInfo(dialog.selectedFiles().front()).absoluteFilePath().toStdString();
    noteChosen(request.kind, path);
    return path;
}

std::optional<std::string> QtUi::saveFileDialog(const FileDialogRequest& request)
{
    QFileDialog& dialog = saveDialog();
    prepare(dialog, request);
    // After a "No" to the overwrite question, the dialog opens again with the same name chosen;
    // only cancelling it ends the loop without a path.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        const QFileInfo chosen(dialog.selectedFiles().front());
        const std::string path = chosen.absoluteFilePath().toStdString();
        const std::string question = chosen.fileName().toStdString() + " は既に存在します。\n上書きしますか?";
        // A file that does not exist yet skips the question.
        if (!chosen.exists() || messageDlg(question, MsgType::Warning, MsgButtons::YesNo) == MsgResult::Yes) {
            noteChosen(request.kind, path);
            return path;
        }
        dialog.selectFile(chosen.fileName());
    }
}

std::optional<Colour> QtUi::colourDialog()
{
    if (!m_colour) {
        // Made once and reused, so after the first use it opens on the last colour chosen rather
        // than black.
        m_colour = new QColorDialog(Qt::black, m_owner);
        m_colour->setOption(QColorDialog::DontUseNativeDialog);
        m_colour->setWindowTitle(QStringLiteral("色の設定"));
    }
    if (m_colour->exec() != QDialog::Accepted) return std::nullopt;
    const QColor c = m_colour->selectedColor();
    // Red goes in the low byte, green in the next and blue in the third; for example, (255, 128,
    // 0) packs to 0x0080FF.
    return Colour(c.red()) | (Colour(c.green()) << 8) | (Colour(c.blue()) << 16);
}

void QtUi::printerSetupDialog(Printer& printer)
{
    auto* desktop = dynamic_cast<DesktopPrinter*>(&printer);
    if (!desktop) return;
    // Built fresh on each call, over the printer's own QPrinter, so paper and orientation chosen
    // here apply to the printer's later jobs.
    QPageSetupDialog dialog(&desktop->setup(), dialogParent());
    dialog.setWindowTitle(QStringLiteral("プリンタの設定"));
    dialog.exec();
}

// Returns exec's result code, such as QDialog::Accepted or Rejected.
int QtUi::execModal(QDialog& dialog) { return dialog.exec(); }

void QtUi::openWithDesktop(const std::string& path)
{
    // The result of openUrl is ignored, so a file with no viewer fails silently.
    QDesktopServices::openUrl(QUrl::fromLocalFile(qs(path)));
}

}  // namespace perlido
