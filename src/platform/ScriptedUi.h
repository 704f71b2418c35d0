// ScriptedUi: a Ui for tests and for batch runs. Messages are logged; Yes/No questions take
// the scripted answer; the print dialog can be refused; a cancel can be pressed when the
// printing window shows a given status; file dialogs take queued answers.
#pragma once

#include "platform/Ui.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace perlido {

class ScriptedUi : public Ui {
public:
    struct Message {
        std::string text;
        MsgType type;
        MsgButtons buttons;
    };

    MsgResult messageDlg(const std::string& text, MsgType type, MsgButtons buttons) override;
    bool printDialog(Printer& printer) override;
    void showPrinting(const std::string& status) override;
    void hidePrinting() override { m_printingVisible = false; }
    std::string printingStatus() const override { return m_status; }
    void processEvents() override;
    void showProgress(const JobProgress& progress) override;
    bool stopRequested() const override { return m_stopped; }
    bool stopAllRequested() const override { return m_stopAll; }
    void clearStopAll() override { m_stopAll = false; }
    void setBusy(bool busy) override
    {
        m_busy = busy;
        if (busy) ++busyCalls;
    }
    std::optional<std::string> openFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override;

    // Script.
    bool answerYes = true;            // answer to every Yes/No question
    std::deque<MsgResult> answers;    // answers to the next questions, before answerYes
    bool acceptPrintDialog = true;
    std::string cancelWhenStatus;     // press cancel at the first event pass showing this status
    int cancelAfterEventPasses = 0;   // ... after this many further event passes
    // Press cancel (or Ctrl+C, with stopInstead) at the first progress shown in this phase,
    std::optional<JobProgress::Phase> cancelInPhase;
    bool stopInstead = false;
    // Press "すべて中止" at the first event pass showing this status.
    std::string stopAllWhenStatus;
    // Answers of the open and save dialogs, taken in order; nullopt, or an empty queue,
    // is a cancel.
    std::deque<std::optional<std::string>> openDialogAnswers;
    std::deque<std::optional<std::string>> saveDialogAnswers;
    // Called for every message, e.g. to print it on a terminal.
    std::function<void(const Message&, MsgResult)> onMessage;

    // Observations.
    std::vector<Message> messages;
    std::vector<std::string> statuses;  // every status shown, in order
    std::vector<FileDialogRequest> openDialogsShown;
    std::vector<FileDialogRequest> saveDialogsShown;
    int busyCalls = 0;                  // setBusy(true) calls, to see the hourglass shown
    bool printingVisible() const { return m_printingVisible; }
    bool busy() const { return m_busy; }
    int eventPasses = 0;
    std::vector<JobProgress> progress;  // every progress shown

private:
    std::string m_status;
    bool m_printingVisible = false;
    bool m_busy = false;
    int m_passesSinceMatch = -1;
    bool m_stopped = false;
    bool m_stopAll = false;
};

}  // namespace perlido
