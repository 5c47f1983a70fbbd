// Serves a GpibBus on a Unix-domain socket, on a thread of its own.
//
// The serving thread waits on its descriptors in real time: the bus answers
// other processes, whatever clock a test gave its own process. When the
// process runs out of descriptors, the bus drops its oldest idle client to
// let a new one in, and with none to drop it stops accepting for a moment
// instead of spinning.
#pragma once

#include <atomic>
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

    // Takes the lock file beside the socket ("<socket>.lock"), binds the
    // socket (taking over a stale one left by a dead bus) and starts
    // serving. False, with a reason, when the socket cannot be had, also when
    // another bus holds the lock: of two buses started at once only one
    // serves.
    bool Start(std::string* reason = nullptr);
    // Stops serving and removes the socket and its lock file.
    void Stop();

    // While paused the server neither reads its clients nor accepts new
    // ones, as a bus program stopped by a signal: requests wait unanswered
    // until Resume.
    void Pause() { m_paused = true; }
    void Resume() { m_paused = false; }

    // The lock file of the socket at `socketPath`.
    static std::string LockPath(const std::string& socketPath);

private:
    bool TakeLock(std::string* why);
    void Serve();

    GpibBus& m_bus;
    std::string m_path;
    UniqueFd m_lock;
    UniqueFd m_listener;
    UniqueFd m_wake;
    std::thread m_thread;
    std::atomic<bool> m_paused = false;
};

}  // namespace tolk::sim
