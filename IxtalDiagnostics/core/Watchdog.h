// The watchdog of the status poller, counted once a second on the window
// thread: a tick without a heartbeat of the poller since the last one is
// missed, and after `Limit` missed ticks in a row it reports the
// "Communications Failure!" (not while that message is still open). The
// limit is 15, and 60 while a Reset Pump is queued or being served (the pump
// takes its time). Once the program's exit is requested, the first tick
// counts and the second ends the program.
#pragma once

namespace ixtal {

class Watchdog {
public:
    static constexpr int kTickMs = 1000;
    static constexpr int kLimit = 15;
    static constexpr int kResetLimit = 60;
    static constexpr char kFailureText[] = "Communications Failure!";

    struct Verdict {
        bool showFailure = false;  // show kFailureText, then call FailureClosed
        bool endProgram = false;
    };

    static int Limit(bool resetPending) { return resetPending ? kResetLimit : kLimit; }

    Verdict Tick(bool heartbeat, bool resetPending, bool exitRequested);
    // The failure message was closed.
    void FailureClosed() { m_failureOpen = false; }
    int Missed() const { return m_missed; }

private:
    int m_missed = 0;
    bool m_failureOpen = false;
    int m_exitTicks = 0;
};

}  // namespace ixtal
