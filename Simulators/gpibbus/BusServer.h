// Serves a GpibBus on a Unix-domain socket, on a thread of its own.
#pragma once

#include <string>
#include <thread>

#include "Platform/io/UniqueFd.h"
#include "Simulators/gpibbus/GpibBus.h"

namespace tolk::sim {

class BusServer {
public:
    // Serves `bus` (which must outlive the server) at `socketPath`.
    BusServer(GpibBus& bus, std::string socketPath);
    ~BusServer();
    BusServer(const BusServer&) = delete;
    BusServer& operator=(const BusServer&) = delete;

    // Binds the socket (taking over a stale one left by a dead bus) and
    // starts serving. False, with a reason, when the socket cannot be had,
    // also when another bus already serves it.
    bool Start(std::string* reason = nullptr);
    // Stops serving and removes the socket.
    void Stop();

private:
    void Serve();

    GpibBus& m_bus;
    std::string m_path;
    UniqueFd m_listener;
    UniqueFd m_wake;
    std::thread m_thread;
};

}  // namespace tolk::sim
