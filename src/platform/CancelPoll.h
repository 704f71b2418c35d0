// CancelPoll: the per-unit check for the printing window's cancel button, and the job's
// progress. The check itself is a counter; every few thousand units (characters read,
// records painted, bytes written) the progress is handed to the Ui, window events are
// handled (the Ui limits real event processing to about every 20 ms) and the status label
// is read right after, which is the only moment a cancel can have happened.
#pragma once

#include "platform/Ui.h"

namespace perlido {

class CancelPoll {
public:
    static constexpr int kCharactersPerEventPass = 4096;

    // progress, when given, is the job's progress: each event pass shows it with the units
    // counted since the last beginPhase().
    explicit CancelPoll(Ui& ui, JobProgress* progress = nullptr) : m_ui(ui), m_progress(progress) {}

    // Starts counting the units of a phase of total units; an event pass comes every
    // unitsPerPass units.
    void beginPhase(JobProgress::Phase phase, std::uint64_t total, int unitsPerPass = kCharactersPerEventPass)
    {
        m_done = 0;
        m_unitsPerPass = unitsPerPass > 0 ? unitsPerPass : 1;
        m_countdown = 0;
        m_countFrom = 0;
        m_beyondCountdown = 0;
        if (m_progress) {
            m_progress->phase = phase;
            m_progress->total = total;
            m_progress->done = 0;
        }
    }

    // Counts one unit; true once the cancel button has been pressed.
    // It is called for every character read, so it only counts down; the units done are
    // summed up at each event pass.
    bool cancelled()
    {
        if (--m_countdown <= 0) eventPass();
        return m_cancelled;
    }
    // Counts units units at once (a block written).
    bool advance(std::uint64_t units)
    {
        if (units <= std::uint64_t(m_unitsPerPass)) {
            m_countdown -= int(units);
        } else {
            m_beyondCountdown += units - std::uint64_t(m_unitsPerPass);
            m_countdown -= m_unitsPerPass;
        }
        if (m_countdown <= 0) eventPass();
        return m_cancelled;
    }
    // Polls now, whatever the counter says.
    bool pollNow()
    {
        eventPass();
        return m_cancelled;
    }

    Ui& ui() const { return m_ui; }

private:
    // Rare next to the counting: kept out of line so that the callers' loops stay small.
    [[gnu::noinline, gnu::cold]] void eventPass()
    {
        m_done += std::uint64_t(std::int64_t(m_countFrom) - m_countdown) + m_beyondCountdown;
        m_beyondCountdown = 0;
        m_countdown = m_countFrom = m_unitsPerPass;
        if (m_progress) {
            m_progress->done = m_done;
            m_ui.showProgress(*m_progress);
        }
        m_ui.processEvents();
        m_cancelled = m_ui.printingStatus() == kCancelledStatus || m_ui.stopRequested() || m_ui.stopAllRequested();
    }

    Ui& m_ui;
    JobProgress* m_progress;
    std::uint64_t m_done = 0;
    int m_unitsPerPass = kCharactersPerEventPass;
    int m_countdown = 0;
    int m_countFrom = 0;                   // what the countdown started from
    std::uint64_t m_beyondCountdown = 0;   // units of advance() the countdown did not take
    bool m_cancelled = false;
};

}  // namespace perlido
