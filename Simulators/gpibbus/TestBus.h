// A bus started inside a test process: its socket lives in a fresh temporary
// folder and TOLK_GPIB_BUS names it while the bus lives, so the platform's
// bus calls of the test reach it.
#pragma once

#include <memory>
#include <string>

#include "Simulators/gpibbus/BusServer.h"
#include "Simulators/gpibbus/GpibBus.h"
#include "Simulators/gpibbus/ScriptedDevice.h"

namespace tolk::sim {

class TestBus {
public:
    TestBus();
    // Stops the bus, removes its folder and unsets TOLK_GPIB_BUS.
    ~TestBus();
    TestBus(const TestBus&) = delete;
    TestBus& operator=(const TestBus&) = delete;

    GpibBus& Bus() { return m_bus; }
    const std::string& SocketPath() const { return m_path; }
    // A scripted device put at `primary`.
    std::shared_ptr<ScriptedDevice> AddScriptedDevice(int primary);
    // Stops serving, as when the bus program ends.
    void Stop() { m_server->Stop(); }
    // Answers nothing until Resume, as when the bus program is stopped.
    void Pause() { m_server->Pause(); }
    void Resume() { m_server->Resume(); }

private:
    std::string m_folder;
    std::string m_path;
    GpibBus m_bus;
    std::unique_ptr<BusServer> m_server;
};

}  // namespace tolk::sim
