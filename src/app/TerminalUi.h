// TerminalUi: the Ui of perlido-print. Messages go to a stream (stderr), questions are
// answered by a flag given on the command line and the answer is shown beside them, the
// printing window's status becomes a progress line, and nothing is ever cancelled.
#pragma once

#include "platform/Ui.h"

#include <ostream>
#include <string>

namespace perlido {

class TerminalUi : public Ui {
public:
    TerminalUi(std::ostream& out, bool answerYes) : m_out(out), m_answerYes(answerYes) {}

    MsgResult messageDlg(const std::string& text, MsgType type, MsgButtons buttons) override;
    bool printDialog(Printer&) override { return true; }
    void showPrinting(const std::string& status) override;
    void hidePrinting() override {}
    std::string printingStatus() const override { return m_status; }
    void processEvents() override {}
    void setBusy(bool) override {}

private:
    std::ostream& m_out;
    bool m_answerYes;
    std::string m_status;
};

}  // namespace perlido
