// tolk-ixtal-sim: a simulated Ixtal pump on loopback (see SimulatorProgram.h).
#include "Simulators/ethernet/IxtalPumpModel.h"
#include "Simulators/ethernet/SimulatorProgram.h"

// The pump is declared first because the state callback keeps a reference to it while the program
// runs.
int main(int argc, char** argv) {
    tolk::sim::IxtalPumpModel pump;
    const tolk::sim::SimulatorProgram program{
        "tolk-ixtal-sim",
        "The Ixtal pump: status 21, alarm 18, load method 22, start 15, stop 16,\n"
        "pump on 1005, pump off 1006. States: 0 initializing, 1 idle, 2 running, 3 error,\n"
        "4 and 5 diagnostic, 6 priming.\n",
        pump, [&](unsigned state) {
            // Tested before the cast to eight bits, which would turn 257 into state 1; a refused
            // number leaves the pump as it was.
            if (state > 6) return false;
            pump.SetState(static_cast<uint8_t>(state));
            return true;
        }};
    return tolk::sim::RunSimulatorProgram(program, argc, argv);
}
