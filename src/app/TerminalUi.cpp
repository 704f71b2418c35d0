// TerminalUi: messages, answers and progress on a terminal.
#include "app/TerminalUi.h"

#include <csignal>
#include <cstdio>

namespace perlido {

namespace {

// Zero means no stop has been asked for; otherwise it holds the first signal received. It is
// volatile sig_atomic_t so the handler's write is seen by the polling code.
volatile std::sig_atomic_t g_stop = 0;  // the signal that stopped the command

void onInterrupt(int signal) { TerminalUi::requestStop(signal); }

const char* phaseName(JobProgress::Phase phase)
{
    switch (phase) {
    case JobProgress::Phase::Measuring: return "範囲計算";
    case JobProgress::Phase::Reading: return "読込み";
    case JobProgress::Phase::Painting: return "描画";
    case JobProgress::Phase::Writing: return "書込み";
    }
    return "";
}

}  // namespace

void TerminalUi::requestStop(int signal)
{
    // Only the first signal is kept, so a later SIGHUP cannot hide an earlier Ctrl+C. A zero or
    // negative argument becomes SIGINT so that the flag is never left at 0.
    if (g_stop == 0) g_stop = signal > 0 ? signal : SIGINT;
}

void TerminalUi::catchInterrupt()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // The same handler serves all three signals. The zero-initialised sigaction leaves sa_flags
    // empty, and the earlier handlers are not saved.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int TerminalUi::stopSignal() { return int(g_stop); }

bool TerminalUi::stopRequested() const { return g_stop != 0; }

std::string TerminalUi::shownPath(const std::string& path) const
{
    const auto it = m_given.find(path);
    return it == m_given.end() ? path : it->second;
}

std::string TerminalUi::progressLine(const JobProgress& p, double elapsedSeconds)
{
    constexpr int kBarWidth = 20;
    const double fraction = p.fraction();
    // The fill is truncated: a fraction of 0.47 gives 9 '#' and 11 '-', and the label reads "
    // 47%".
    const int filled = int(fraction * kBarWidth);
    std::string bar(std::size_t(filled), '#');
    bar.append(std::size_t(kBarWidth - filled), '-');
    char tail[96];
    std::snprintf(tail, sizeof tail, "] %3d%%  %.1fs", int(fraction * 100), elapsedSeconds);
    std::string line = p.file;
    // Page k/n appears only when the progress gives a page number above 0.
    if (p.page > 0) line += "  " + std::to_string(p.page) + "/" + std::to_string(p.pages);
    line += "  " + std::string(phaseName(p.phase)) + " [" + bar + tail;
    return line;
}

void TerminalUi::showProgress(const JobProgress& p)
{
    if (m_progress == Progress::None) return;
    const auto now = std::chrono::steady_clock::now();
    if (m_progress == Progress::PlainLines) {
        // One line per file, page and phase: a log keeps what happened, not every percent.
        std::string line = p.file;
        if (p.page > 0) line += " " + std::to_string(p.page) + "/" + std::to_string(p.pages);
        line += " " + std::string(phaseName(p.phase));
        if (line != m_lastPlain) {
            m_out << line << std::endl;
            m_lastPlain = line;
        }
        return;
    }
    // Once a line is on screen, redraws come at most every 100 ms; the first call always draws.
    if (m_lineShown && now - m_lastDrawn < std::chrono::milliseconds(100)) return;
    m_lastDrawn = now;
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    // The carriage return and ESC[K erase the old line first, so a shorter line leaves no tail of
    // the longer one.
    m_out << "\r\x1b[K" << progressLine(p, elapsed) << std::flush;
    m_lineShown = true;
}

void TerminalUi::clearLine()
{
    // Does nothing unless a redrawn line is on screen, so plain and quiet modes never write escape
    // codes.
    if (!m_lineShown) return;
    m_out << "\r\x1b[K" << std::flush;
    m_lineShown = false;
}

MsgResult TerminalUi::messageDlg(const std::string& text, MsgType type, MsgButtons buttons)
{
    // The progress line is erased first so that the message does not start in the middle of it.
    clearLine();
    switch (type) {
    case MsgType::Warning: m_out << "警告: "; break;
    case MsgType::Error: m_out << "エラー: "; break;
    case MsgType::Information:
    case MsgType::Confirmation: break;
    }
    m_out << text;
    MsgResult result = MsgResult::Ok;
    // A question is answered from the command-line flag without reading any input; a box with only
    // Ok always returns Ok.
    if (buttons != MsgButtons::Ok) {
        result = m_answerYes ? MsgResult::Yes : MsgResult::No;
        m_out << " → " << (m_answerYes ? "はい" : "いいえ");
    }
    m_out << std::endl;
    return result;
}

void TerminalUi::showPrinting(const std::string& status)
{
    // The status is kept even when quiet, because printingStatus() returns it.
    m_status = status;
    if (m_progress == Progress::None) return;
    clearLine();
    // In Line mode the status is not printed; only the progress line is cleared.
    if (m_progress == Progress::PlainLines) m_out << status << std::endl;
}

}  // namespace perlido
