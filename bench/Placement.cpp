/*
 * Pins the calling thread to one CPU and the threads that answer it to the same or a second one,
 * and gives them back the caller's earlier mask on destruction. The constructor finds the
 * answering processes by following parent links in /proc, so it sees just those already running. A
 * measuring CPU of -1 means nothing was pinned, and the destructor, the label and the check all go
 * by it.
 */
#include "bench/Placement.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "bench/ProcessFigures.h"

namespace bench {

namespace {

// The parent of process `pid`, from the fourth field of its "stat" (the
// second, the program's name, is in parentheses and may hold spaces).
pid_t ParentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The last ')' ends the name even if the name holds one: "7 (a) b) S 3" leaves " S 3", so the
    // parent is 3. A process that ended meanwhile gives an empty line and so 0.
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream rest(stat.substr(end + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

// The processes started by process `root`, by its children, and so on.
std::set<pid_t> DescendantsOf(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> parents;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        parents.emplace_back(pid, ParentOf(pid));
    }
    std::set<pid_t> found;
    // Passes repeat until one adds nothing, as a child may be listed before its parent: with root
    // 10 and pairs (30, 20), (20, 10), the first pass finds 20 and the second 30.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents) {
            if ((parent == root || found.count(parent)) && found.insert(pid).second) grew = true;
        }
    }
    return found;
}

void Pin(pid_t thread, int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ::sched_setaffinity(thread, sizeof(one), &one);
}

}  // namespace

Placement::Placement(Cpus cpus, const std::vector<pid_t>& processes) : m_cpus(cpus) {
    if (::sched_getaffinity(0, sizeof(m_before), &m_before) != 0) return;
    const int needed = cpus == Cpus::One ? 1 : 2;
    if (CPU_COUNT(&m_before) < needed) return;
    std::vector<int> usable;
    for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(usable.size()) < needed; ++cpu) {
        if (CPU_ISSET(cpu, &m_before)) usable.push_back(cpu);
    }
    // With CPUs 2, 3 and 5 allowed, Cpus::Two gives 2 and 3; Cpus::One collects only 2, so front
    // and back are the same.
    m_measuring = usable.front();
    m_answering = usable.back();
    Pin(0, m_measuring);
    const pid_t self = ::getpid();
    std::set<pid_t> answering = DescendantsOf(self);
    answering.insert(processes.begin(), processes.end());
    answering.insert(self);
    for (const pid_t process : answering) {
        for (const pid_t thread : ThreadsOf(process)) {
            // The calling thread is among this process's threads and would otherwise be moved to
            // the answering CPU.
            if (thread == ::gettid()) continue;
            Pin(thread, m_answering);
            m_pinned.push_back(thread);
        }
    }
}

Placement::~Placement() {
    if (!Placed()) return;
    ::sched_setaffinity(0, sizeof(m_before), &m_before);
    // A thread that has ended meanwhile is not found.
    for (const pid_t thread : m_pinned) ::sched_setaffinity(thread, sizeof(m_before), &m_before);
}

std::string Placement::Label() const {
    if (!Placed())
        return m_cpus == Cpus::One ? "no CPU to place on" : "two CPUs needed, one usable";
    if (m_measuring == m_answering)
        return "measuring and answering on CPU " + std::to_string(m_measuring);
    return "measuring on CPU " + std::to_string(m_measuring) + ", answering on CPU " +
           std::to_string(m_answering);
}

void RegisterInBothPlacements(
    const std::string& name, const PlacedBenchmark& measure,
    const std::function<void(benchmark::internal::Benchmark*)>& configure) {
    for (const auto& [cpus, suffix] :
         {std::pair{Cpus::One, "/one_cpu"}, std::pair{Cpus::Two, "/two_cpus"}}) {
        // The benchmark runs after this function has returned, so the lambda holds its own copy of
        // `measure`.
        configure(benchmark::RegisterBenchmark(
            (name + suffix).c_str(),
            [measure, cpus = cpus](benchmark::State& state) { measure(state, cpus); }));
    }
}

bool CheckPlaced(benchmark::State& state, const Placement& placement) {
    // After SkipWithError the caller's measuring loop runs no iterations, so a caller may ignore
    // the result.
    if (!placement.Placed()) state.SkipWithError(placement.Label().c_str());
    return placement.Placed();
}

}  // namespace bench
