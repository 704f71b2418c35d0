// DrillComposer: the stand-in composer.
#include "drill/DrillComposer.h"

#include "platform/Ui.h"

namespace perlido {

ComposeMeasure StubDrillComposer::measure(const std::string&, CancelPoll&)
{
    if (!m_told) {
        m_told = true;
        m_ui.messageDlg("ガーバーファイルの合成はまだできません。ドリルデータだけを印刷します。",
                        MsgType::Warning, MsgButtons::Ok);
    }
    return {};
}

}  // namespace perlido
