// Whether the threads of a process are at work: a thread that runs or waits
// for a processor (or for the disk) is busy; one that sleeps in the system (on
// a lock, a condition, a descriptor) is not. Read from /proc.
#pragma once

#include <sys/types.h>

#include <initializer_list>

namespace tolk {

// Whether a thread of process `pid`, other than the threads `ignored`, is
// busy. False when the process is gone.
bool AnyThreadBusy(pid_t pid, std::initializer_list<pid_t> ignored = {});

}  // namespace tolk
