// CExeModule: the module of the local server program. It counts the locks
// that keep the program serving (one per live server object and one per
// LockServer(TRUE) of a client) and runs the shutdown monitor, a thread that
// wakes at the first lock and then whenever the count returns to 0, and
// looks at the count: at 0 it releases the statics (which clears the run
// flag and so ends the main loop) and posts the quit message to the main
// thread. Before the first lock the monitor never checks, so a program that
// no client ever locks keeps serving.
//
// Lock and Unlock run on any thread (the count is atomic); the monitor is
// started once, from the main thread, before the class is served.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Platform/com/ComTypes.h"
#include "Platform/thread/Event.h"
#include "Platform/thread/Thread.h"

class CExeModule {
public:
    CExeModule() = default;
    // Term.
    ~CExeModule();
    CExeModule(const CExeModule&) = delete;
    CExeModule& operator=(const CExeModule&) = delete;

    // Makes the calling thread the main thread, the target of the quit
    // message.
    void Init();
    // The module's end: logs "CExeModule destructor called" and ends a
    // monitor that still waits, without releasing anything. Once.
    void Term();
    // The new count; the first time the count reaches 1 it wakes the monitor.
    LONG Lock();
    // The new count; at 0 it wakes the monitor.
    LONG Unlock();
    LONG GetLockCount() const { return m_lockCount; }
    // True when no monitor is needed (a lock is held already) or the monitor
    // thread was started.
    bool StartShutdownMonitor();
    // The monitor thread's body.
    void RunShutdownMonitor();
    // SIGTERM, once every client's connection has been ended: with no lock
    // left to be given back, the program ends as the monitor ends it;
    // otherwise the last one given back ends it through the monitor.
    void EndOnTermination();

private:
    std::atomic<LONG> m_lockCount{0};
    std::atomic<uint32_t> m_mainThreadId{0};
    // Set once, when the count first reached 1.
    std::atomic<bool> m_firstLock{false};
    // Made by StartShutdownMonitor; lives as long as the module.
    std::unique_ptr<tolk::Event> m_shutdownEvent;
    std::unique_ptr<tolk::Thread> m_monitor;
    std::atomic<bool> m_ending{false};
};

// The module of the process. It is never destroyed: the program ends it
// with Term before it returns from main, while the libraries it logs
// through are still alive.
CExeModule& ExeModule();
