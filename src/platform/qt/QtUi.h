// QtUi: the desktop program's Ui. Message boxes are QMessageBoxes with Japanese buttons; the
// open, save, colour, print and printer set-up dialogs are single instances owned by the
// main window and shared by every window; the printing window TPrtAbort shows a job's
// status and its cancel button; window events are handled at most every ~20 ms while a job
// reads. DesktopUi is what the windows use, so that tests can script the dialogs.
#pragma once

#include "platform/Canvas.h"
#include "platform/Ui.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QColorDialog;
class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QPrintDialog;
class QWidget;

namespace perlido {

class DesktopPrinter;

// The printing window: caption "印刷中" ("プレビュー作成中" while a preview runs), a status
// label, the page and phase of the job, one progress bar for the whole job, "キャンセル" and
// "すべて中止". キャンセル writes "NG" into the label and closes the window; the job finds
// the cancel in the label and gives up the page being read. すべて中止 does the same and
// also stops the job's further pages. The window has no border icons and shows without
// making the main window wait; it stays up for the whole job.
class TPrtAbort : public QDialog {
    Q_OBJECT
public:
    explicit TPrtAbort(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* PageLabel = nullptr;
    QProgressBar* Bar = nullptr;
    QPushButton* Button1 = nullptr;  // "キャンセル"
    QPushButton* StopAllButton = nullptr;  // "すべて中止"

    void setStatus(const std::string& status);
    std::string status() const;
    // The bar shows the whole job: the extents pass first, then each page's phases, each
    // with its share of a page's time; it never goes back within a job.
    void setProgress(const JobProgress& progress);
    // The share of the whole job done, 0 ... 1, for where the job stands.
    static double jobFraction(const JobProgress& progress);
    void showCentred();
    bool stopAll() const { return m_stopAll; }
    // A new job: no stop, the bar at its start.
    void startJob();

    // Escape and the window system's close do nothing: only the button cancels.
    void reject() override {}

private:
    void cancelClicked();
    bool m_stopAll = false;
    double m_shown = 0;  // the bar's share shown so far in this job
};

// The dialogs the windows need beyond the Ui of the jobs.
class DesktopUi : public Ui {
public:
    // The open dialog with several files allowed: the chosen full paths in the dialog's
    // order, empty when cancelled.
    virtual std::vector<std::string> openFilesDialog(const FileDialogRequest& request) = 0;
    // The colour dialog, starting at the colour last chosen in it; nothing when cancelled.
    virtual std::optional<Colour> colourDialog() = 0;
    // The printer set-up dialog for printer: paper and orientation of the following jobs.
    virtual void printerSetupDialog(Printer& printer) = 0;
    // Shows a window modally and returns its result when it closes.
    virtual int execModal(QDialog& dialog) = 0;
    // Offers a file to the desktop's viewer for its type.
    virtual void openWithDesktop(const std::string& path) = 0;
    // The printing window's caption: "印刷中", or what a job that does not print shows.
    virtual void setPrintingCaption(const std::string& caption) { (void)caption; }
    // Where the file dialogs find and note the last folder of each kind of file (owned by
    // the caller; nullptr: no folder is offered or noted).
    void setLastFolders(LastFolders* folders) { m_lastFolders = folders; }
    LastFolders* lastFolders() const { return m_lastFolders; }

protected:
    // The folder offered first for a kind of file: its last folder when that still exists.
    std::optional<std::string> folderFor(FileKind kind) const;
    // Notes the folder of a chosen file as the last one of its kind.
    void noteChosen(FileKind kind, const std::string& path);

private:
    LastFolders* m_lastFolders = nullptr;
};

class QtUi : public DesktopUi {
public:
    // owner: the main window, parent of the shared dialogs.
    explicit QtUi(QWidget* owner);
    ~QtUi() override;

    MsgResult messageDlg(const std::string& text, MsgType type, MsgButtons buttons) override;
    bool printDialog(Printer& printer) override;
    void showPrinting(const std::string& status) override;
    void hidePrinting() override;
    std::string printingStatus() const override;
    void processEvents() override;
    void showProgress(const JobProgress& progress) override;
    bool stopAllRequested() const override;
    void clearStopAll() override;
    void setPrintingCaption(const std::string& caption) override;
    void setBusy(bool busy) override;
    std::optional<std::string> openFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override;

    std::vector<std::string> openFilesDialog(const FileDialogRequest& request) override;
    std::optional<Colour> colourDialog() override;
    void printerSetupDialog(Printer& printer) override;
    int execModal(QDialog& dialog) override;
    void openWithDesktop(const std::string& path) override;

    TPrtAbort& printingWindow() { return *m_printing; }
    // The print dialog of a desktop printer, made at its first use.
    QPrintDialog& printDialogFor(DesktopPrinter& printer);

    // Minimum time between two real event passes while a job reads.
    static constexpr int kEventIntervalMs = 20;

protected:
    QWidget* dialogParent() const;

private:
    QFileDialog& openDialog();
    QFileDialog& saveDialog();
    void prepare(QFileDialog& dialog, const FileDialogRequest& request);

    QWidget* m_owner;
    TPrtAbort* m_printing;
    QFileDialog* m_open = nullptr;
    QFileDialog* m_save = nullptr;
    QColorDialog* m_colour = nullptr;
    QPrintDialog* m_print = nullptr;
    DesktopPrinter* m_printFor = nullptr;
    QElapsedTimer m_sinceEvents;
    bool m_busy = false;
};

// "Desc(*.ext)|*.ext|..." as Qt name filters ("Desc(*.ext)", ...).
QStringList qtNameFilters(const std::string& filter);

// The Japanese captions of the message box types: 警告, エラー, 情報, 確認.
const char* messageCaption(MsgType type);

}  // namespace perlido
