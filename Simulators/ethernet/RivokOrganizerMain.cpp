// tolk-rivok-sim: a simulated Rivok organizer on loopback (see
// SimulatorProgram.h).
#include "Simulators/ethernet/RivokOrganizerModel.h"
#include "Simulators/ethernet/SimulatorProgram.h"

int main(int argc, char** argv) {
    // Declared before the program, whose state callback captures it by reference, so it outlives
    // that callback.
    tolk::sim::RivokOrganizerModel organizer;
    const tolk::sim::SimulatorProgram program{
        "tolk-rivok-sim",
        "The Rivok organizer: status 21, alarm 18, load method 22, start 15, stop 16,\n"
        "and the diagnostics commands 2, 12, 20, 40, 41, 1000 to 1010.\n"
        "States: 0 initializing, 1 idle, 2 running, 3 run complete, 4 error.\n",
        organizer, [&](unsigned state) {
            // State 5 returns false here and leaves the model's state unchanged; an unsigned value
            // needs no lower bound.
            if (state > 4) return false;
            organizer.SetState(state);
            return true;
        }};
    return tolk::sim::RunSimulatorProgram(program, argc, argv);
}
