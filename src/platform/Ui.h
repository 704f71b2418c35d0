// Ui: what a command needs of the user interface: message boxes, the print dialog, the
// printing window with its cancel button, and the busy cursor. The desktop program shows
// real windows, perlido-print answers on the terminal, tests script the answers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace perlido {

class Printer;

enum class MsgType { Warning, Error, Information, Confirmation };
enum class MsgButtons { Ok, YesNo, YesNoCancel };
enum class MsgResult { Ok, Yes, No, Cancel };

// The kinds of file whose last folder is remembered, each apart: a dialog for one kind
// opens in the folder where a file of that kind was last chosen.
enum class FileKind { Other, Gerber, Drill, Table, Parameter };
using LastFolders = std::map<FileKind, std::string>;

// What a command sets on the shared open or save dialog before showing it. The filter is
// the program's own text ("Description|pattern|Description|pattern"). An unset default
// extension or file name leaves what the dialog held from its last use.
struct FileDialogRequest {
    std::string title;
    std::string filter;
    std::optional<std::string> defaultExtension;  // without the dot, e.g. "apt"
    std::optional<std::string> fileName;          // the proposed name ("" empties it)
    FileKind kind = FileKind::Other;              // whose last folder is offered first
};

// The status text that the printing window's cancel button writes.
inline constexpr const char* kCancelledStatus = "NG";

// Where a print job stands, for the printing window and the command line's progress line.
struct JobProgress {
    enum class Phase {
        Measuring,  // the extents pass before the first page
        Reading,    // a file's drawing pass (units: bytes read)
        Painting,   // the page's drawing list painted (units: records)
        Writing,    // the page or the output written (units: bytes or canvas operations)
    };
    std::string file;  // the file being worked on, without its folder
    int page = 0;      // page k of pages; 0 before the first page
    int pages = 0;
    Phase phase = Phase::Measuring;
    std::uint64_t done = 0;
    std::uint64_t total = 0;  // 0 when not known

    // The share of the phase done, 0 ... 1.
    double fraction() const
    {
        if (total == 0) return 0;
        return done >= total ? 1.0 : double(done) / double(total);
    }
};

class Ui {
public:
    virtual ~Ui() = default;

    virtual MsgResult messageDlg(const std::string& text, MsgType type, MsgButtons buttons) = 0;

    // The standard print dialog for printer; false when the user cancels it.
    virtual bool printDialog(Printer& printer) = 0;

    // The printing window: its status label becomes status, the window is shown and
    // pending window events are handled.
    virtual void showPrinting(const std::string& status) = 0;
    virtual void hidePrinting() = 0;
    // The label's text: "NG" once the cancel button was pressed.
    virtual std::string printingStatus() const = 0;
    // Handles pending window events; a job calls it often while it reads, and the
    // implementation decides how often events really are processed.
    virtual void processEvents() = 0;
    // Shows where the job stands; called at most once per event pass of a job.
    virtual void showProgress(const JobProgress&) {}
    // True once the whole command is to end without output (Ctrl+C on the command line).
    virtual bool stopRequested() const { return false; }
    // True once the user chose to stop the whole job (the printing window's "すべて中止"):
    // the page being read is abandoned and no further page is begun; what was finished
    // stays printed. A job clears it when it starts.
    virtual bool stopAllRequested() const { return false; }
    virtual void clearStopAll() {}
    // A file as the user named it, for messages (the command line keeps the words given).
    virtual std::string shownPath(const std::string& path) const { return path; }
    // True on the command line: a message may then name an option ("--drill-format
    // header"); a window names the control instead.
    virtual bool commandLine() const { return false; }

    virtual void setBusy(bool busy) = 0;

    // The shared open and save dialogs: the chosen full path, or nothing when the user
    // cancels. A Ui without dialogs (a batch run) cancels them.
    virtual std::optional<std::string> openFileDialog(const FileDialogRequest&) { return std::nullopt; }
    virtual std::optional<std::string> saveFileDialog(const FileDialogRequest&) { return std::nullopt; }
};

}  // namespace perlido
