// ScriptedUi: scripted answers and cancel.
#include "platform/ScriptedUi.h"

namespace perlido {

MsgResult ScriptedUi::messageDlg(const std::string& text, MsgType type, MsgButtons buttons)
{
    messages.push_back({text, type, buttons});
    MsgResult result = MsgResult::Ok;
    // Only questions take a scripted answer: queued answers come first, in order, then answerYes.
    // A plain Ok message always returns Ok and consumes no answer.
    if (buttons != MsgButtons::Ok) {
        result = answerYes ? MsgResult::Yes : MsgResult::No;
        if (!answers.empty()) {
            result = answers.front();
            answers.pop_front();
        }
    }
    if (onMessage) onMessage(messages.back(), result);
    return result;
}

bool ScriptedUi::printDialog(Printer&) { return acceptPrintDialog; }

static std::optional<std::string> takeAnswer(std::deque<std::optional<std::string>>& answers)
{
    // An empty queue yields nullopt, which is the same as a queued cancel.
    if (answers.empty()) return std::nullopt;
    auto answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedUi::openFileDialog(const FileDialogRequest& request)
{
    openDialogsShown.push_back(request);
    return takeAnswer(openDialogAnswers);
}

std::optional<std::string> ScriptedUi::saveFileDialog(const FileDialogRequest& request)
{
    saveDialogsShown.push_back(request);
    return takeAnswer(saveDialogAnswers);
}

void ScriptedUi::showPrinting(const std::string& status)
{
    m_status = status;
    m_printingVisible = true;
    statuses.push_back(status);
    // Showing a status runs an event pass at once, so a cancel scripted for that status with
    // cancelAfterEventPasses 0 fires right here.
    processEvents();
}

void ScriptedUi::showProgress(const JobProgress& p)
{
    progress.push_back(p);
    // This fires only once, because the phase is reset after the first match. With stopInstead it
    // sets the stop request; otherwise it acts as the cancel button.
    if (cancelInPhase && *cancelInPhase == p.phase) {
        cancelInPhase.reset();
        if (stopInstead) {
            m_stopped = true;
        } else {
            m_status = kCancelledStatus;
            m_printingVisible = false;
        }
    }
}

void ScriptedUi::processEvents()
{
    ++eventPasses;
    // This is checked before the cancel below. Once it sets kCancelledStatus, a cancelWhenStatus
    // waiting for another status no longer matches.
    if (!stopAllWhenStatus.empty() && m_status == stopAllWhenStatus) {
        // The stop-all button: the page is given up as by the cancel, and the job stops.
        m_stopAll = true;
        m_status = kCancelledStatus;
        m_printingVisible = false;
        stopAllWhenStatus.clear();
    }
    if (cancelWhenStatus.empty() || m_status != cancelWhenStatus) return;
    // The counter stays at -1 until the status is first seen. With cancelAfterEventPasses 2, the
    // counter reads 0, 1 and 2 on successive matching passes, so the cancel comes on the third.
    if (m_passesSinceMatch < 0) m_passesSinceMatch = 0;
    if (m_passesSinceMatch++ >= cancelAfterEventPasses) {
        // The cancel button: label := "NG", window closed.
        m_status = kCancelledStatus;
        m_printingVisible = false;
        // The counter is reset and the script cleared so that this cancel is pressed only once.
        m_passesSinceMatch = -1;
        cancelWhenStatus.clear();
    }
}

}  // namespace perlido
