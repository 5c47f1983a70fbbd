// The module controller behind one address of the Pexin server: its own bus
// access (PexinServerBus) and its own copy of the Pexin module protocol
// (pexin::TrovProtocol), spoken with the server's policies:
// - one pair of pressure limits for the whole module, 4000 and 0 psi after
//   the initialisation, tested against the mean pressure of pumps A and B;
// - a module answers the identification when its "I" reply has 'I' at 0
//   and ',' at 3 and 6; more than three failures since the initialisation
//   report "Communications error." once;
// - low pressure counts polls (the 17th in a row shuts down), not seconds;
// - shutdown texts 71-77 and the other failures go to the process's error
//   texts (ServerState.h), not to an alarm queue;
// - initial flows go out rounded to the nearest count, each gradient
//   segment and segment block is logged (level 4, "PexinCONTROL"), and a
//   read of the error word does not restart the count of polls;
// - the run flags and the armed value of the last download are shared by
//   every controller of the process.
//
// Not thread-safe: the server object serialises calls.
#pragma once

#include <string>

#include "Pexin/PexinServerBus.h"
#include "PexinProtocol/IPumpLuskControlServer.h"
#include "PexinProtocol/TrovProtocol.h"

class PexinController : private PexinServerBus, public pexin::TrovProtocol {
public:
    static constexpr float kInitialHighLimit = 4000.0f;

    explicit PexinController(int address);

    using PexinServerBus::Address;

    // Interface clear, then the initialisation of the module.
    void Initialise();
    // The module's version text and which pumps answer present; false when
    // "I" gets no reply. The controller's own present flags stay as they are.
    bool Configuration(std::string* version, bool* hasA, bool* hasB, bool* hasC);
    // Polls the module into `status` (zeroed first; haveErrors is the
    // caller's). `trigger` is the kept method's trigger kind. False when the
    // module does not answer its identification: `status` holds nothing read.
    bool Poll(PumpLuskStatus* status, PumpLuskTriggerType trigger);
    // Loads `method` through the setup chain, sets the switches and outputs
    // and enables the run. With `armed` an idle module reports waiting for a
    // contact-closure trigger until it runs.
    void Download(const PumpLuskInstrumentMethod& method, int armed);
    // Quick stop: "X,0", every flow 0, then the error word is read.
    void QuickStop();
    // A device trigger; with `all` also a group trigger to addresses 0 to 30.
    void Trigger(bool all);

    // Whether the module answers the identification; counts the failures.
    bool IdentificationCheck();
    // Adds the shutdown text of `code` to the process's error texts.
    static void AddShutdownText(int code);

    int PumpMissingCount() const { return m_pumpMissing; }

private:
    // The initialisation after the interface clear.
    void InitialiseModule();
    // Steps of the poll: run state, pumps and flows, pressure limits and the
    // outputs; each sets `shutdown` when it found a shutdown condition.
    void PollErrorWord();
    PumpLuskStates RunState(PumpLuskTriggerType trigger);
    void PollPumps(PumpLuskStatus* status, bool* shutdown);
    void CheckPressure(const PumpLuskStatus& status, bool* shutdown);
    void PollOutputs(PumpLuskStatus* status, bool* shutdown);

    uint8_t m_pumpMissing = 0;  // one count for the three pumps
    uint8_t m_identificationFailures = 0;
};
