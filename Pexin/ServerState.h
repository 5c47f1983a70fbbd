// What every Pexin server object and module controller of the process
// shares: the error texts handed to the clients and the run flags of the
// status poll. Made when the library loads and gone when it unloads; each
// use holds its lock (`SharedServerState`), which the holding thread may
// take again.
#pragma once

#include <mutex>

#include "Pexin/ErrorTextBuffer.h"

struct ServerState {
    ErrorTextBuffer errors;
    // A module reported running, or gradient complete, since the last
    // download.
    bool runningSeen = false;
    bool completeSeen = false;
    // The armed value of the last download: 1 when an idle module waits for
    // its trigger.
    int armed = 0;
    // "Communications error." was reported since the last initialisation.
    bool communicationsErrorLatch = false;
};

// The process's shared state, held for the object's life.
class SharedServerState {
public:
    SharedServerState();
    SharedServerState(const SharedServerState&) = delete;
    SharedServerState& operator=(const SharedServerState&) = delete;

    ServerState* operator->() { return &m_state; }
    ServerState& operator*() { return m_state; }

private:
    std::unique_lock<std::recursive_mutex> m_hold;
    ServerState& m_state;
};
