/*
 * Brings a bus server up inside the test process and tears it down in reverse. The environment
 * variable is set last, so it never names a bus that failed to start.
 */
#include "Simulators/gpibbus/TestBus.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tolk::sim {

TestBus::TestBus() {
    std::string folder = (std::filesystem::temp_directory_path() / "tolkbus-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("no temporary folder for the bus");
    m_folder = folder;
    m_path = m_folder + "/gpib.sock";
    m_server = std::make_unique<BusServer>(m_bus, m_path);
    std::string reason;
    if (!m_server->Start(&reason)) throw std::runtime_error("bus did not start: " + reason);
    setenv("TOLK_GPIB_BUS", m_path.c_str(), 1);
}

TestBus::~TestBus() {
    // The server goes before the folder, which holds its socket.
    m_server.reset();
    unsetenv("TOLK_GPIB_BUS");
    std::error_code ignored;
    // With an error code a failed removal does not throw out of the destructor.
    std::filesystem::remove_all(m_folder, ignored);
}

std::shared_ptr<ScriptedDevice> TestBus::AddScriptedDevice(int primary) {
    auto device = std::make_shared<ScriptedDevice>();
    m_bus.Attach(primary, device);
    return device;
}

}  // namespace tolk::sim
