// Ctrl-C (SIGINT), SIGTERM and SIGHUP in the host stand-in: while a run is
// under way they ask the run to stop, so that the instruments are stopped
// before the program ends; at any other time, and a second time during a
// run, they end the program at once, as without a handler.
#pragma once

namespace tolk::host {

void InstallInterruptHandler();

// The signal that asked the run under way to stop; 0 while none did.
int RunInterruption();

// While one lives, the signals ask the run to stop rather than ending the
// program.
class RunUnderWay {
public:
    RunUnderWay();
    ~RunUnderWay();
    RunUnderWay(const RunUnderWay&) = delete;
    RunUnderWay& operator=(const RunUnderWay&) = delete;
};

}  // namespace tolk::host
