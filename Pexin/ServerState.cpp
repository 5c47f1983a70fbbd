/*
 * Defines the process's one state, the recursive lock that each SharedServerState holds, and a
 * reset to the starting values under that lock.
 */
#include "Pexin/ServerState.h"

#include "Platform/process/ProcessState.h"

namespace {

std::recursive_mutex g_lock;
ServerState g_state;

const tolk::ProcessStateReset g_forgetState([] {
    std::lock_guard hold(g_lock);
    g_state.errors.Reset();
    g_state.runningSeen = g_state.completeSeen = false;
    g_state.armed = 0;
    g_state.communicationsErrorLatch = false;
});

}  // namespace

SharedServerState::SharedServerState() : m_hold(g_lock), m_state(g_state) {}
