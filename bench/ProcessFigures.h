// What /proc tells of a process: its threads, their CPU time and wake-ups
// (its resident memory is BenchHome.h's ResidentMegabytes).
#pragma once

#include <cstdint>
#include <vector>

#include <sys/types.h>

namespace bench {

struct ThreadFigures {
    // CPU time in seconds, to the nanosecond the scheduler counts.
    double cpuSeconds = 0;
    // Times a thread gave up or lost its processor: each is a sleep and a
    // wake-up, or a preemption.
    uint64_t switches = 0;
};

// The sums over the live threads of process `pid` so far. A thread that
// ends between two readings takes its figures with it; the idle server's
// threads live as long as it does.
ThreadFigures FiguresOfThreads(pid_t pid);

// The live threads of process `pid`; none when it has ended.
std::vector<pid_t> ThreadsOf(pid_t pid);

}  // namespace bench
