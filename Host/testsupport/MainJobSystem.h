// The main job's system (scripts/mainjob) with its instruments simulated
// inside the calling process, for the end-to-end test and the benchmarks:
// the Ixtal pump and the Rivok organizer models on loopback ports, a test
// bus with the devices of "bus-devices.txt", and the registry configuration
// of "system.reg" with the two ports put in. The models run on the suite's
// clock of this process; the bus is named by TOLK_GPIB_BUS while the object
// lives, so programs started meanwhile reach it.
//
// The class registrations are not made here: they are the install step's
// and the generic pump's own (InstallMainJob).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "Simulators/ethernet/EthernetInstrument.h"
#include "Simulators/ethernet/IxtalPumpModel.h"
#include "Simulators/ethernet/RivokOrganizerModel.h"
#include "Simulators/gpibbus/ScriptedDevice.h"
#include "Simulators/gpibbus/TestBus.h"

namespace tolk::mainjob {

// The file `name` of the main job's folder scripts/mainjob.
std::string DataFile(const std::string& name);

// What the main job installs before it starts anything, for the current
// TOLK_HOME: scripts/install.sh on the programs of `binFolder`, the fake
// generic-pump program of that folder registered as the generic kind's
// server, and the variables with which activation starts it (its script,
// and its call record written to `callRecord`). False, said on stderr, when
// a program failed.
bool InstallMainJob(const std::string& binFolder, const std::string& callRecord);

// The local server programs (TolkInstrument of `binFolder`) that run in
// the current IPC namespace.
std::vector<pid_t> LocalServerPrograms(const std::string& binFolder);

class MainJobSystem {
public:
    // Starts the instruments and imports the configuration; throws
    // std::runtime_error when a data file is missing or does not import.
    MainJobSystem();
    ~MainJobSystem();
    MainJobSystem(const MainJobSystem&) = delete;
    MainJobSystem& operator=(const MainJobSystem&) = delete;

    sim::IxtalPumpModel& IxtalPump() { return m_ixtalModel; }
    sim::EthernetInstrument& IxtalInstrument() { return m_ixtal; }
    sim::EthernetInstrument& RivokInstrument() { return m_rivok; }
    sim::RivokOrganizerModel& RivokOrganizer() { return m_rivokModel; }
    // The bus device at `primary` (as bus-devices.txt puts it there).
    sim::ScriptedDevice& BusDevice(int primary);
    sim::GpibBus& Bus() { return m_bus.Bus(); }
    // Stops serving the bus, as when the bus program is killed.
    void StopBus() { m_bus.Stop(); }
    // Answers nothing on the bus until ResumeBus, as when the bus program
    // is stopped by a signal.
    void PauseBus() { m_bus.Pause(); }
    void ResumeBus() { m_bus.Resume(); }

    // The generic pump's class, as system.reg names it "ProxyCLSID".
    static constexpr const char* kGenericPumpClass = "{7C4B1E20-5A3D-4E8F-9B61-2D0C7A9E4F11}";

private:
    sim::IxtalPumpModel m_ixtalModel;
    sim::RivokOrganizerModel m_rivokModel;
    sim::EthernetInstrument m_ixtal;
    sim::EthernetInstrument m_rivok;
    sim::TestBus m_bus;
    std::vector<std::pair<int, std::shared_ptr<sim::ScriptedDevice>>> m_devices;
};

}  // namespace tolk::mainjob
