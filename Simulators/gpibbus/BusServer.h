// Serves a GpibBus on a Unix-domain socket, on a thread of its own.
//
// The serving thread accepts the clients, and each client is served on a
// thread of its own. They wait on their descriptors in real time: the bus
// answers other processes, whatever clock a test gave its own process. When the
// process runs out of descriptors, the bus drops its oldest idle client to
// let a new one in, and with none to drop it stops accepting for a moment
// instead of spinning.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

    // While paused the server neither answers its clients nor accepts new
    // ones, as a bus program stopped by a signal: requests wait unanswered
    // until Resume.
    void Pause();
    void Resume();

    // The lock file of the socket at `socketPath`.
    static std::string LockPath(const std::string& socketPath);

private:
    struct Client;

    bool TakeLock(std::string* why);
    void Serve();
    void ServeClient(Client& client);
    void AwaitResume();
    bool DropOldestIdle();
    void EndClient(Client& client);
    void ReapEndedClients();

    GpibBus& m_bus;
    std::string m_path;
    UniqueFd m_lock;
    UniqueFd m_listener;
    UniqueFd m_wake;
    // Readable when a client's thread is done with its connection.
    UniqueFd m_clientEnded;
    std::thread m_thread;
    // Touched by the serving thread only (and by Stop once it has ended).
    std::vector<std::unique_ptr<Client>> m_clients;
    // Requests answered so far: the clock of the clients' last use.
    std::atomic<uint64_t> m_requests{0};
    // Held by Pause; the clients' threads wait on it before they answer.
    std::mutex m_pauseMutex;
    std::condition_variable m_resumed;
    bool m_paused = false;
    std::atomic<bool> m_acceptPaused{false};
};

}  // namespace tolk::sim
