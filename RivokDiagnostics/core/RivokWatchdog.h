// The watchdog of the Rivok diagnostics program, ticked every 300 ms on the
// window thread (after the service-button step, and only while polling is
// allowed): a tick while an exchange holds or waits for the organizer's
// mutex counts; the 21st such tick in a row reports "Communications
// Failure!" once per program run and starts the count again. A tick
// without an exchange under way clears the count and lets the view copy
// the worker's texts to its controls.
#pragma once

namespace rivok {

class RivokWatchdog {
public:
    static constexpr int kTickMs = 300;
    // Ticks with an exchange under way beyond which it counts as hanging.
    static constexpr int kLimit = 20;
    static constexpr char kFailureText[] = "Communications Failure!";

    struct Verdict {
        bool showFailure = false;  // show kFailureText with an exclamation icon
        bool copyTexts = false;    // put the worker's texts on the screen
    };

    Verdict Tick(bool communicating);
    int Ticks() const { return m_ticks; }
    bool FailureShown() const { return m_failureShown; }

private:
    int m_ticks = 0;
    bool m_failureShown = false;
};

}  // namespace rivok
