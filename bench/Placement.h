// Where the measured exchanges run. Left to the scheduler, a wake-up that
// lands on the waking thread's own CPU costs a fraction of one that crosses
// to another CPU, and which of the two a run gets changes from run to run:
// the suite and its yardstick could each be timed under a placement of its
// own, and their ratio would follow the placements, not the paths. A
// CrossCpuPlacement fixes one placement for both: the measuring thread on
// one CPU, every thread that answers it on another, so each exchange wakes
// a thread across the same two CPUs.
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

class CrossCpuPlacement {
public:
    // Pins the calling thread to the first CPU it may use, and every other
    // thread of this process, of its descendants and of `processes` to the
    // second. Threads started later take the CPU of the thread that starts
    // them. Nothing is pinned when the calling thread may use one CPU only.
    explicit CrossCpuPlacement(const std::vector<pid_t>& processes = {});
    // Gives the calling thread, and every thread it pinned that still
    // lives, the CPUs the calling thread had, so threads that outlive the
    // case do not stay on one CPU for the cases after it.
    ~CrossCpuPlacement();
    CrossCpuPlacement(const CrossCpuPlacement&) = delete;
    CrossCpuPlacement& operator=(const CrossCpuPlacement&) = delete;

    // "measuring on CPU 2, answering on CPU 3", or that the scheduler
    // placed the threads.
    std::string Label() const;

private:
    cpu_set_t m_before{};
    int m_measuring = -1;
    int m_answering = -1;
    std::vector<pid_t> m_pinned;
};

}  // namespace bench
