// ScriptedUi: a Ui for tests and for batch runs. Messages are logged; Yes/No questions take
// the scripted answer; the print dialog can be refused; a cancel can be pressed when the
// printing window shows a given status.
#pragma once

#include "platform/Ui.h"

#include <functional>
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
    void setBusy(bool busy) override { m_busy = busy; }

    // Script.
    bool answerYes = true;            // answer to every Yes/No question
    bool acceptPrintDialog = true;
    std::string cancelWhenStatus;     // press cancel at the first event pass showing this status
    int cancelAfterEventPasses = 0;   // ... after this many further event passes
    // Called for every message, e.g. to print it on a terminal.
    std::function<void(const Message&, MsgResult)> onMessage;

    // Observations.
    std::vector<Message> messages;
    std::vector<std::string> statuses;  // every status shown, in order
    bool printingVisible() const { return m_printingVisible; }
    bool busy() const { return m_busy; }
    int eventPasses = 0;

private:
    std::string m_status;
    bool m_printingVisible = false;
    bool m_busy = false;
    int m_passesSinceMatch = -1;
};

}  // namespace perlido
