// UI timers for tests: while it lives, every UI timer of library code
// follows the test's virtual clock. A timer is due when the virtual time
// reaches its deadline; due timers fire on the GUI thread after an Advance
// of the clock (at once when the GUI thread advanced it, else when the GUI
// thread next processes its events), each once per Advance and earliest
// deadline first (a timer that becomes due while another's callback sleeps
// fires in the same round); a repeating timer's next deadline is an interval
// after the time it fired. Nothing fires before its time, and an Advance
// inside a callback fires nothing of its own.
#pragma once

#include <vector>

#include "Platform/clock/VirtualClock.h"
#include "Platform/ui/UiTimer.h"
#include "TolkCommon/controls/QueuedCalls.h"

namespace tolk::testing {

class VirtualUiTimers {
public:
    explicit VirtualUiTimers(VirtualClock& clock);
    ~VirtualUiTimers();
    VirtualUiTimers(const VirtualUiTimers&) = delete;
    VirtualUiTimers& operator=(const VirtualUiTimers&) = delete;

    class Timer;

private:
    friend class Timer;
    // Fires the due timers (GUI thread).
    void FireDue();

    VirtualClock& m_clock;
    std::vector<Timer*> m_timers;
    bool m_firing = false;
    UiTimerMaker m_previousMaker;
    // Runs the checks posted from other threads; they end with it.
    QueuedCalls m_calls;
};

}  // namespace tolk::testing
