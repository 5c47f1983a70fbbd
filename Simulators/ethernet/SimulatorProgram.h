// The main loop the Ethernet simulator programs share:
//
//   <program> [--port N] [--state N] [--alarm LEVEL:TEXT]... [--trace FILE]
//
// Serves one instrument model on 127.0.0.1 at port N (default 0: a free
// one) until SIGINT or SIGTERM, in state N (the model's states), with the
// given alarms queued, and with --trace a line per uploaded and answered
// packet appended to FILE (TransferTrace.h). Says "<program>: serving 127.0.0.1:<port>" on its
// output once it answers. Exit codes: 0 after a stop signal or --help, 1
// when the port cannot be bound or the trace file not opened, 2 for a bad argument (one line on the
// error output).
#pragma once

#include <functional>
#include <string>

#include "Simulators/ethernet/InstrumentModel.h"

namespace tolk::sim {

struct SimulatorProgram {
    const char* name;
    // What the model answers, for --help.
    const char* description;
    InstrumentModel& model;
    // Sets the model's state; false when the model has no such state.
    std::function<bool(unsigned state)> setState;
};

int RunSimulatorProgram(const SimulatorProgram& program, int argc, char** argv);

}  // namespace tolk::sim
