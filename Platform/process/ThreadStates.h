// What the threads of a process are doing: a thread that runs or waits for a
// processor (or for the disk) is busy; one that sleeps in the system (on a
// lock, a condition, a descriptor) is not. Read from /proc.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <initializer_list>

namespace tolk {

struct ThreadWork {
    // Whether any of the threads is busy.
    bool busy = false;
    // The processor time the threads have used so far, together. A thread
    // that is busy only waiting for a processor adds nothing to it.
    std::chrono::nanoseconds used{0};
};

// The work of the threads of process `pid` other than the threads `ignored`.
// Nothing busy and nothing used when the process is gone.
ThreadWork ReadThreadWork(pid_t pid, std::initializer_list<pid_t> ignored = {});

}  // namespace tolk
