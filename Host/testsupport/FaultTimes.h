// How soon the host hears of a fault: the main job's run, driven by the
// host stand-in through the local server program, with a fault put into
// the simulated system at the host's first answer RUNNING. The host's first
// GetStatus with errors marks the time; then the host is interrupted as by
// Ctrl-C, so that it stops the run and fetches the error entries, and the
// time until its Stop answered is taken too. The end-to-end tests assert
// these times against their bounds; the benchmark prints them.
//
// Real time throughout: the programs act on periods of their own. Every
// wait is bounded; nothing waits a fixed time.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Host/testsupport/MainJobSystem.h"

namespace tolk::mainjob {

struct FaultCase {
    const char* name;
    // Puts the fault into the system; `heal` takes it away again.
    std::function<void(MainJobSystem&)> inject;
    std::function<void(MainJobSystem&)> heal;
    // Whether the Ixtal pump still answers (the host's Stop must reach it).
    bool ixtalAnswers;
};

// The faults the host must hear of within seconds: the bus program killed
// or stopped, the Ixtal pump killed, silent, or trickling its answers.
const std::vector<FaultCase>& HostFaultCases();

struct FaultTimes {
    std::vector<std::string> lines;  // the host's output
    int exitCode = -1;
    // From the fault to the host's first GetStatus with errors.
    std::optional<std::chrono::duration<double>> toErrors;
    // From the host's interrupt to its Stop's answer.
    std::optional<std::chrono::duration<double>> toStop;
    // Stop commands the Ixtal pump received after the interrupt.
    size_t ixtalStops = 0;
};

// Runs the main job's method (`methodPath`, its run time long enough for
// the case) with `hostProgram` against `system`, which must have been
// installed (InstallMainJob), and puts in `fault` at the first RUNNING.
// Waits at most `patience` for the host. The fault is healed before it
// returns, and the host has ended.
FaultTimes TimeFault(MainJobSystem& system, const FaultCase& fault, const std::string& hostProgram,
                     const std::string& methodPath, std::chrono::seconds patience);

// The main job's method with its run time set to `minutes`, written to
// `path`; false when the method no longer holds the run time it replaces.
bool WriteMethodWithRunTime(const std::string& path, const char* minutes);

}  // namespace tolk::mainjob
