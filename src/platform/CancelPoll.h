// CancelPoll: the per-character check for the printing window's cancel button. The check
// itself is a counter; window events are handed to the Ui every few thousand characters
// (the Ui limits real event processing to about every 20 ms), and the status label is read
// right after, which is the only moment a cancel can have happened.
#pragma once

#include "platform/Ui.h"

namespace perlido {

class CancelPoll {
public:
    static constexpr int kCharactersPerEventPass = 4096;

    explicit CancelPoll(Ui& ui) : m_ui(ui) {}

    // True once the cancel button has been pressed.
    bool cancelled()
    {
        if (--m_countdown <= 0) {
            m_countdown = kCharactersPerEventPass;
            m_ui.processEvents();
            m_cancelled = m_ui.printingStatus() == kCancelledStatus;
        }
        return m_cancelled;
    }
    // Polls now, whatever the counter says.
    bool pollNow()
    {
        m_countdown = 0;
        return cancelled();
    }

private:
    Ui& m_ui;
    int m_countdown = 0;
    bool m_cancelled = false;
};

}  // namespace perlido
