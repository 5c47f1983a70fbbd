// Where the measured exchanges run. Left to the scheduler, a wake-up that
// lands on the waking thread's own CPU costs a fraction of one that crosses
// to another CPU, and which of the two a run gets changes from run to run:
// the suite and its yardstick could each be timed under a placement of its
// own, and their ratio would follow the placements, not the paths. A
// Placement fixes one for both, and every comparison is made under each of
// the two there are:
//   one_cpu: the measuring thread and every thread that answers it share
//     one CPU, so each exchange costs its work and a switch on that CPU,
//     and the suite's own work per exchange shows in full;
//   two_cpus: the measuring thread on one CPU, every answering thread on
//     another, so each exchange wakes a thread across the same two CPUs;
//     that wake-up costs both sides alike and draws their ratio toward 1.
// A target holds only when it holds under both.
#pragma once

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace bench {

enum class Cpus { One, Two };

class Placement {
public:
    // Pins the calling thread to the first CPU it may use, and every other
    // thread of this process, of its descendants and of `processes` to the
    // same CPU (Cpus::One) or to the second (Cpus::Two). Threads started
    // later take the CPU of the thread that starts them. Pins nothing when
    // the calling thread may use fewer CPUs than the placement needs.
    Placement(Cpus cpus, const std::vector<pid_t>& processes = {});
    // Gives the calling thread, and every thread it pinned that still
    // lives, the CPUs the calling thread had, so threads that outlive the
    // case do not stay on one CPU for the cases after it.
    ~Placement();
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    // Whether the threads are placed as asked.
    bool Placed() const { return m_measuring >= 0; }
    // "measuring and answering on CPU 2", "measuring on CPU 2, answering on
    // CPU 3", or why nothing is placed.
    std::string Label() const;

private:
    cpu_set_t m_before{};
    Cpus m_cpus;
    int m_measuring = -1;
    int m_answering = -1;
    std::vector<pid_t> m_pinned;
};

// A benchmark measured under a placement.
using PlacedBenchmark = std::function<void(benchmark::State&, Cpus)>;

// Registers `measure` twice, as "<name>/one_cpu" and "<name>/two_cpus", one
// after the other, each set up by `configure`.
void RegisterInBothPlacements(
    const std::string& name, const PlacedBenchmark& measure,
    const std::function<void(benchmark::internal::Benchmark*)>& configure);

// Skips the case with an error when `placement` could not place its
// threads; false then.
bool CheckPlaced(benchmark::State& state, const Placement& placement);

}  // namespace bench
