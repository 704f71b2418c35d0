// TerminalUi: messages and answers on a terminal.
#include "app/TerminalUi.h"

namespace perlido {

MsgResult TerminalUi::messageDlg(const std::string& text, MsgType type, MsgButtons buttons)
{
    switch (type) {
    case MsgType::Warning: m_out << "警告: "; break;
    case MsgType::Error: m_out << "エラー: "; break;
    case MsgType::Information:
    case MsgType::Confirmation: break;
    }
    m_out << text;
    MsgResult result = MsgResult::Ok;
    if (buttons != MsgButtons::Ok) {
        result = m_answerYes ? MsgResult::Yes : MsgResult::No;
        m_out << " → " << (m_answerYes ? "はい" : "いいえ");
    }
    m_out << std::endl;
    return result;
}

void TerminalUi::showPrinting(const std::string& status)
{
    m_status = status;
    m_out << status << std::endl;
}

}  // namespace perlido
