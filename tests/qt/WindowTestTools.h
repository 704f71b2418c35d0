// Helpers of the window tests: a desktop Ui whose dialogs are scripted while the printing
// window stays real, and synthetic mouse and key input.
#pragma once

#include "platform/qt/QtUi.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace perlido::test {

// Dialogs return scripted answers and record what was asked, while modal windows, the print dialog
// when realPrintDialog is set, and event processing still go through QtUi; each queued answer is
// used once, front first.
class TestUi : public QtUi {
public:
    TestUi() : QtUi(nullptr) {}

    MsgResult messageDlg(const std::string& text, MsgType type, MsgButtons buttons) override
    {
        messages.push_back(text);
        messageTypes.push_back(type);
        // An OK-only message consumes no scripted answer; questions take the answers queue in
        // order and then fall back on answerYes, so answers {No} with answerYes true give No, then
        // Yes.
        if (buttons == MsgButtons::Ok) return MsgResult::Ok;
        if (!answers.empty()) {
            const MsgResult answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return answerYes ? MsgResult::Yes : MsgResult::No;
    }
    std::vector<std::string> openFilesDialog(const FileDialogRequest& request) override
    {
        requests.push_back(request);
        // Once the queue is exhausted every further call returns an empty list.
        if (filesAnswers.empty()) return {};
        auto answer = filesAnswers.front();
        filesAnswers.pop_front();
        return answer;
    }
    std::optional<std::string> openFileDialog(const FileDialogRequest& request) override
    {
        requests.push_back(request);
        return take(openAnswers);
    }
    std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override
    {
        requests.push_back(request);
        return take(saveAnswers);
    }
    std::optional<Colour> colourDialog() override
    {
        ++colourDialogs;
        return colourAnswer;
    }
    void printerSetupDialog(Printer&) override {}
    // A modal window is shown (not run in its own loop); the script acts on it, and a
    // window still open afterwards is closed by its close box.
    int execModal(QDialog& dialog) override
    {
        modalsShown.push_back(&dialog);
        // Resetting the result first means a window the script never accepts reports 0.
        dialog.setResult(0);
        dialog.show();
        // Lets the show take effect before the script looks at or acts on the dialog.
        QApplication::processEvents();
        if (modalScript) modalScript(dialog);
        // Closing here keeps a dialog left open by the script from staying on screen after this
        // returns.
        if (dialog.isVisible()) dialog.close();
        return dialog.result();
    }
    bool printDialog(Printer& printer) override
    {
        // Counted on every call, including those that go on to the real dialog.
        ++printDialogs;
        if (realPrintDialog) return QtUi::printDialog(printer);
        return acceptPrintDialog;
    }
    void processEvents() override
    {
        QtUi::processEvents();
        // The hook runs after Qt's own event pass, on each call.
        if (onEvents) onEvents();
    }
    void openWithDesktop(const std::string& path) override { openedWithDesktop.push_back(path); }

    // Script.
    bool answerYes = true;
    std::deque<MsgResult> answers;  // taken first by questions, in order
    bool acceptPrintDialog = true;
    bool realPrintDialog = false;
    std::deque<std::vector<std::string>> filesAnswers;
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::optional<Colour> colourAnswer;
    std::function<void(QDialog&)> modalScript;
    std::function<void()> onEvents;

    // Observations.
    std::vector<std::string> messages;
    std::vector<MsgType> messageTypes;
    std::vector<FileDialogRequest> requests;
    std::vector<QDialog*> modalsShown;
    std::vector<std::string> openedWithDesktop;
    int colourDialogs = 0;
    int printDialogs = 0;

private:
    static std::optional<std::string> take(std::deque<std::optional<std::string>>& answers)
    {
        // A queued nullopt and an empty queue both give nullopt, so a scripted cancel and running
        // out look alike to the caller.
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

inline void pressAt(QWidget* widget, QPoint at, QEvent::Type type = QEvent::MouseButtonPress)
{
    // The global position comes from mapToGlobal, and the left button is both the event's button
    // and the held buttons; the type picks press, release, move or double-click.
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void key(QWidget* widget, int code, const QString& text = {})
{
    // Press then release, both delivered synchronously, so the widget has handled the key when
    // this returns.
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Types text character by character, as the keyboard would.
inline void type(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        int code = c.unicode();
        if (c == QLatin1Char('\b')) code = Qt::Key_Backspace;
        else if (c.isLetter()) code = c.toUpper().unicode();
        key(widget, code, QString(c));
    }
}

}  // namespace perlido::test
