// Ctrl-C (SIGINT) in the host stand-in: while a run is under way it asks the
// run to stop, so that the instruments are stopped before the program ends;
// at any other time, and a second time during a run, it ends the program at
// once, as without a handler.
#pragma once

namespace tolk::host {

void InstallInterruptHandler();

// Whether Ctrl-C asked the run under way to stop.
bool RunInterrupted();

// While one lives, Ctrl-C asks the run to stop rather than ending the program.
class RunUnderWay {
public:
    RunUnderWay();
    ~RunUnderWay();
    RunUnderWay(const RunUnderWay&) = delete;
    RunUnderWay& operator=(const RunUnderWay&) = delete;
};

}  // namespace tolk::host
