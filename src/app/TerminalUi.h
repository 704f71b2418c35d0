// TerminalUi: the Ui of perlido-print. Messages go to a stream (stderr), questions are
// answered by a flag given on the command line and the answer is shown beside them. The
// job's progress is one line redrawn in place on a terminal (file, page k/n, percent,
// elapsed time), plain lines when the stream is not a terminal, nothing when quiet. The
// printing window's cancel is Ctrl+C, which ends the whole command (requestStop()); so do
// SIGTERM and SIGHUP, so that a command ended by the system leaves no temporary behind.
#pragma once

#include "platform/Ui.h"

#include <chrono>
#include <map>
#include <ostream>
#include <string>

namespace perlido {

class TerminalUi : public Ui {
public:
    enum class Progress { Line, PlainLines, None };

    TerminalUi(std::ostream& out, bool answerYes, Progress progress = Progress::PlainLines)
        : m_out(out), m_answerYes(answerYes), m_progress(progress), m_start(std::chrono::steady_clock::now()) {}

    MsgResult messageDlg(const std::string& text, MsgType type, MsgButtons buttons) override;
    bool printDialog(Printer&) override { return true; }
    void showPrinting(const std::string& status) override;
    void hidePrinting() override { clearLine(); }
    std::string printingStatus() const override { return stopRequested() ? kCancelledStatus : m_status; }
    void processEvents() override {}
    void setBusy(bool) override {}
    void showProgress(const JobProgress& progress) override;
    bool stopRequested() const override;
    std::string shownPath(const std::string& path) const override;
    bool commandLine() const override { return true; }

    // A file's full path and the words the user gave for it.
    void nameFile(const std::string& fullPath, const std::string& given) { m_given[fullPath] = given; }

    // Ctrl+C (or the signal given): from then on every poll of the job sees a cancel and
    // stopRequested() is true. Safe to call from a signal handler.
    static void requestStop(int signal = 2);
    // Installs the handler of SIGINT, SIGTERM and SIGHUP that calls requestStop().
    static void catchInterrupt();
    // The signal that stopped the command (SIGINT for Ctrl+C); 0 when none did.
    static int stopSignal();

    // The progress line as drawn (without the carriage return); for tests.
    static std::string progressLine(const JobProgress& progress, double elapsedSeconds);

private:
    void clearLine();

    std::ostream& m_out;
    bool m_answerYes;
    Progress m_progress;
    std::string m_status;
    std::map<std::string, std::string> m_given;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDrawn;
    bool m_lineShown = false;
    std::string m_lastPlain;  // the last plain line, so that a phase is told once
};

}  // namespace perlido
